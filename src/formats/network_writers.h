// A network written out for a reader to see what was read: as a network file of the program's
// own format, as GraphML or as a CSV adjacency matrix.
#pragma once

#include <string>

#include "formats/network_formats.h"

namespace karvelt {

// The network of a state whose network is loaded (names and ValueMatrix).
ForeignNetwork NetworkOf(const struct AnalysisState& s);

// The file's text by the extension of `path`: ".graphml" GraphML (directed unless every tie has
// its mate of the same value), ".gml" GML (the same), ".csv" an adjacency matrix with quoted
// names as R's write.csv writes it, ".dl" UCINET DL as a labelled full matrix, anything else a
// network file: quoted names and the matrix. Two-mode networks: the network file's two-mode
// form (*Vertices n rows, the rows x columns matrix), GraphML and GML with the node attribute
// bipartite (0 row units, 1 column units), the CSV incidence matrix, DL with NR= and NC=.
// Missing cells: NA in the network file and CSV, an edge with the attribute missing in GraphML
// (its weight NaN) and GML; DL refuses them. Whole values are written as integers, others as the
// shortest decimal that reads back as the same number. Lines end with CR LF, as every file of
// the program.
std::string NetworkText(const ForeignNetwork& net, const std::string& path);

}  // namespace karvelt
