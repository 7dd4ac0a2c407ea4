#include "files/network_text.h"

#include <stdexcept>

#include "environment/text_file.h"
#include "files/network_file.h"
#include "files/network_lists.h"
#include "problem/problem.h"

namespace karvelt::files {

namespace {

// Up to the number of units of the header line, as the Load reads it.
int ReadHeader(TextFile& f) {
  if (f.Eof()) throw FileError(f.Name(), "Empty NET file");
  SkipNetworkLine(f);
  for (;;) {
    if (f.Eof()) {
      throw FileError(f.Name(), "Network file " + f.Name() +
                                    ": the header line has no blank before the number of units");
    }
    if (f.ReadChar() == ' ') break;
  }
  const int32_t n = f.ReadInt();
  f.SkipLine();
  return n;
}

}  // namespace

int HeaderUnits(const std::string& path) {
  TextFile f;
  if (!f.OpenRead(path, TextKind::Text)) return 0;
  try {
    return ReadHeader(f);
  } catch (const FileError&) {
    return 0;
  }
}

NetworkText ReadLargeNetwork(const std::string& path) {
  TextFile f;
  // A matrix of 5,000 units is some 50 MB: the bound of any text, not that of the Load's files.
  if (!f.OpenRead(path, TextKind::Text)) {
    throw FileError(path, "The network file " + path + " cannot be opened.");
  }
  NetworkText net;
  const int n = ReadHeader(f);
  if (n < 1) throw FileError(path, "The network file " + path + " has no units.");
  if (n > problem::UnitLimit) throw std::runtime_error(problem::TooManyUnitsMessage(n));
  net.units = n;
  for (int i = 1; i <= n; ++i) {
    if (f.Eof()) throw FileError(path, "Error in NAMES");
    char ch = 0;
    net.names.push_back(ReadNameLine(f, i, ch));
  }
  while (!f.Eof()) {
    if (f.ReadChar() == '*') break;
  }
  const std::optional<TieList> list = TieListOf(TieListWord(f));
  f.SkipLine();
  // Position 0 unused, as the lists reader fills it.
  std::vector<double> matrix(static_cast<size_t>(n) * n + 1, 0.0);
  if (list) {
    ReadTieLists(f, *list, n, matrix);
  } else {
    for (size_t p = 1; p < matrix.size(); ++p) matrix[p] = ReadTieValue(f);
  }
  // Moved down in place: at the limit a second copy would be another 200 MB.
  matrix.erase(matrix.begin());
  net.realValues = std::move(matrix);
  net.values.reserve(net.realValues.size());
  for (const double v : net.realValues) net.values.push_back(WholeValue(v));
  return net;
}

}  // namespace karvelt::files
