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

// A missing cell (a tie nobody knows, such as a question a respondent left unanswered) is a
// quiet NaN in `values`, in one-mode and two-mode networks alike, on the diagonal too.
struct ForeignNetwork {
  std::vector<std::string> names;  // one per unit, whole UTF-8
  // One-mode (rows 0): the tie from unit i to unit j at i * n + j (from 0). Two-mode: the tie
  // from row unit r to column unit c at r * Columns() + c.
  std::vector<double> values;
  // 0 for a one-mode network; above 0 the first `rows` names are the row units (women, firms)
  // and the rest the column units (events, boards).
  int rows = 0;
  int Units() const { return static_cast<int>(names.size()); }
  bool TwoMode() const { return rows > 0; }
  int Columns() const { return rows > 0 ? Units() - rows : Units(); }
  bool HasMissing() const;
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
// Two-mode networks and missing cells are refused (one-mode readers: the desktop program, the
// console scripts, every path that takes an n x n matrix).
ForeignNetwork ReadForeignNetwork(std::string_view text, const std::string& path,
                                  const std::string& weight, int limit = MaxUnits);

// As ReadForeignNetwork, but a network of two modes or with missing cells is given back as it is:
// - GraphML and GML: two-mode where the nodes have the attribute `bipartite` (0/1, as networkx
//   writes it) or `type` (false/true, as igraph writes it, where every node has it and both
//   appear), mode 0 (false) the row units; an edge attribute `missing` of true or 1 makes its
//   cell missing.
// - DL: two-mode with NR= and NC= that differ or row labels that are not the column labels.
// - CSV: with `twoMode`, a matrix is an incidence matrix (rows by columns, names in the first
//   column and row) and an edge list's first column names row units, its second column units;
//   a cell NaN, NA or empty (matrix) or a weight NA or NaN (edge list) is missing.
// An edge between two units of one mode is refused, naming it. The counts of units of both
// modes together are bounded by `limit`.
ForeignNetwork ReadNetworkOfAnyForm(std::string_view text, const std::string& path,
                                    const std::string& weight, int limit, bool twoMode);

// Refuses (FileError naming `path`) a two-mode network or one with a missing cell, for the
// readers that take one-mode networks with every cell known. `forLoad`: the refusal of the
// desktop program and the console scripts, which names the command that analyses two modes.
void RequireOneModeComplete(const ForeignNetwork& net, const std::string& path,
                            bool forLoad = false);

// Fills the state as the network reader does (UnitCount, the names, the matrices, Title, the
// analysis line) from s.NetFile, opened on a file of one of these formats; the values come from
// the edge attribute s.EdgeWeightName.
void LoadForeignNetwork(AnalysisState& s);

}  // namespace karvelt
