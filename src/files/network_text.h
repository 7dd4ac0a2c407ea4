// Network files of more units than the analysis state holds: the same format and the same
// readings as the Load's reader, into vectors sized by the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace karvelt::files {

struct NetworkText {
  int units = 0;
  std::vector<std::string> names;  // whole, as the file gives them
  std::vector<int32_t> values;     // n x n, row by row, whole as the Load makes them
  std::vector<double> realValues;  // the same as read
};

// The number of units the header of a network file gives (0 when it gives none).
int HeaderUnits(const std::string& path);
// Reads a network file of any number of units up to problem::UnitLimit; throws FileError (or
// InputError) with the file and what was wrong, std::runtime_error above the limit.
NetworkText ReadLargeNetwork(const std::string& path);

}  // namespace karvelt::files
