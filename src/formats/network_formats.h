// Networks as other tools write them: GraphML (through libxml2), GML, UCINET DL, NCOL, and CSV
// edge lists and adjacency matrices (through libcsv). Each is read to what a network file
// gives: units, whole names and the tie values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "state/decl.h"

namespace karvelt {

struct AnalysisState;

struct ForeignNetwork {
  std::vector<std::string> names;  // one per unit, whole UTF-8
  std::vector<double> values;      // the tie from unit i to unit j at i * n + j (from 0)
  int Units() const { return static_cast<int>(names.size()); }
};

// Whether the file's extension (any case) is that of one of these formats: .graphml, .gml, .dl,
// .ncol or .csv.
bool IsForeignNetworkFile(const std::string& path);

// Reads `text`, the contents of the file `path` (whose extension tells the format and which the
// messages name). The values of ties come from the edge attribute (or CSV column) `weight`;
// empty: the one called "weight" when there is one, else 1 for every tie; an edge that leaves
// it out has the value 1. A pair given more than once has the sum of its values; an undirected
// edge is a tie both ways. Throws FileError, naming the file and what it should hold, for a file
// that cannot be read, more than `limit` units, two units of one name or id, an edge to a node
// the file does not declare, several edge attributes of which none is chosen, a weight that is
// not there, or a weight that is no finite number (naming the edge).
ForeignNetwork ReadForeignNetwork(std::string_view text, const std::string& path,
                                  const std::string& weight, int limit = MaxUnits);

// Fills the state as the network reader does (UnitCount, the names, the matrices, Title, the
// analysis line) from s.NetFile, opened on a file of one of these formats; the values come from
// the edge attribute s.EdgeWeightName.
void LoadForeignNetwork(AnalysisState& s);

}  // namespace karvelt
