// karvelt-console convert: a network read as a Load reads it, written out in another format so
// that a user sees what was read.
#pragma once

#include <ostream>
#include <string>

namespace karvelt {

struct ConvertOptions {
  std::string in;
  std::string out;     // "-": standard output, as a network file of the program's own format
  std::string weight;  // the edge attribute of a network of another format; empty: the default
};

// Reads o.in and writes o.out; returns the exit status. Messages go to `err`.
int Convert(const ConvertOptions& o, std::ostream& out, std::ostream& err);

}  // namespace karvelt
