#include "large/large_network_file.h"

#include <stdexcept>
#include <string_view>

#include "environment/text_file.h"
#include "files/network_file.h"
#include "files/network_lists.h"
#include "large/large_engine.h"

namespace karvelt::large {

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

// One name line: a name without double quotes is the rest of the line, a quoted one ends at
// its closing quote.
std::string ReadName(TextFile& f, int i) {
  f.ReadInt();
  const std::string_view ahead = f.Ahead();
  const std::string_view line = ahead.substr(0, ahead.find_first_of("\r\n"));
  const size_t first = line.find_first_not_of(" \t");
  if (first != std::string_view::npos && line.find('"') == std::string_view::npos) {
    std::string whole(line.substr(first, line.find_last_not_of(" \t") + 1 - first));
    f.SkipLine();
    return whole;
  }
  auto unterminated = [&] {
    return FileError(f.Name(), "Network file " + f.Name() + ": the name of unit " +
                                   std::to_string(i) + " has no closing double quote");
  };
  char ch;
  do {
    if (f.Eof()) throw unterminated();
    ch = f.ReadChar();
  } while (ch == ' ' || ch == '"');
  std::string whole(1, ch);
  for (;;) {
    if (f.Eof()) throw unterminated();
    ch = f.ReadChar();
    if (ch == '"') break;
    whole += ch;
  }
  f.SkipLine();
  return whole;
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
  if (n > LargeUnitLimit) throw std::runtime_error(TooManyUnitsMessage(n));
  net.units = n;
  for (int i = 1; i <= n; ++i) {
    if (f.Eof()) throw FileError(path, "Error in NAMES");
    net.names.push_back(ReadName(f, i));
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
  net.realValues.assign(matrix.begin() + 1, matrix.end());
  net.values.reserve(net.realValues.size());
  for (const double v : net.realValues) net.values.push_back(WholeValue(v));
  return net;
}

}  // namespace karvelt::large
