// A network written out for a reader to see what was read: as a network file of the program's
// own format, as GraphML or as a CSV adjacency matrix.
#pragma once

#include <string>

#include "formats/network_formats.h"

namespace karvelt {

// The network of a state whose network is loaded (names and ValueMatrix).
ForeignNetwork NetworkOf(const struct AnalysisState& s);

// The file's text by the extension of `path`: ".graphml" GraphML (directed unless every tie has
// its mate of the same value), ".csv" an adjacency matrix with quoted names as R's write.csv
// writes it, anything else a network file: quoted names and the matrix. Whole values are written
// as integers, others as the shortest decimal that reads back as the same number. Lines end
// with CR LF, as every file of the program.
std::string NetworkText(const ForeignNetwork& net, const std::string& path);

}  // namespace karvelt
