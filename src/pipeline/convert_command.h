// karvelt-console convert: a network read as a Load reads it, written out in another format so
// that a user sees what was read.
#pragma once

#include <ostream>
#include <string>

#include "formats/network_formats.h"

namespace karvelt {

struct ConvertOptions {
  std::string in;
  std::string out;       // "-": standard output, as a network file of the program's own format
  std::string weight;    // the edge attribute of a network of another format; empty: the default
  bool twoMode = false;  // a CSV matrix or edge list of two modes
};

// The network `in` as run reads it, of any format; throws std::runtime_error naming the fault,
// and FileError for a two-mode network or one with missing cells.
ForeignNetwork ReadNetworkAsRunDoes(const std::string& in, const std::string& weight);

// Reads o.in (two-mode networks and missing cells too) and writes o.out; returns the exit
// status. Messages go to `err`.
int Convert(const ConvertOptions& o, std::ostream& out, std::ostream& err);

}  // namespace karvelt
