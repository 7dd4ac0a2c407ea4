// Network files of more units than the analysis state holds: the same format and the same
// readings as the Load's reader, into vectors sized by the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace karvelt::files {

// A missing cell is NaN in realValues and 0 in values.
struct NetworkText {
  int units = 0;
  std::vector<std::string> names;  // whole, as the file gives them
  std::vector<int32_t> values;     // n x n, row by row, whole as the Load makes them
  std::vector<double> realValues;  // the same as read
  // 0: one-mode. Above 0: a two-mode network whose first `rows` names are the row units, the
  // rest the column units, and whose values are the rows x columns matrix, row by row.
  int rows = 0;
};

// The number of units the header of a network file gives (0 when it gives none).
int HeaderUnits(const std::string& path);
// Reads a network file of any number of units up to problem::UnitLimit; throws FileError (or
// InputError) with the file and what was wrong, std::runtime_error above the limit.
NetworkText ReadLargeNetwork(const std::string& path);
// As ReadLargeNetwork, and the forms beyond the Load's: two modes, where a second number on the
// header line gives the row units (units 1 to it; the rest are column units), with arcs or
// edges between a row unit and a column unit or a *Matrix of rows lines of columns values; and
// missing cells, a value NA or ? in the matrix or the lists. A one-mode file of known cells reads
// as ReadLargeNetwork reads it.
NetworkText ReadNetworkFile(const std::string& path);
// Whether the file is of those forms (two modes, or a value NA or ? after the names).
bool NeedsFormReading(const std::string& path);

}  // namespace karvelt::files
