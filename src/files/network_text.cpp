#include "files/network_text.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "environment/text_file.h"
#include "files/network_file.h"
#include "files/network_lists.h"
#include "problem/problem.h"

namespace karvelt::files {

namespace {

// Up to the number of units of the header line, as the Load reads it; `rows` the second number
// of the line, 0 without one.
int ReadHeader(TextFile& f, int* rows = nullptr) {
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
  if (rows) {
    *rows = 0;
    const std::string_view ahead = f.Ahead();
    const std::string_view line = ahead.substr(0, ahead.find_first_of("\r\n"));
    const size_t begin = line.find_first_not_of(" \t");
    if (begin != std::string_view::npos) {
      const std::string_view word = line.substr(begin, line.find_first_of(" \t", begin) - begin);
      int v = 0;
      auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
      if (ec == std::errc() && end == word.data() + word.size()) *rows = v;
    }
  }
  f.SkipLine();
  return n;
}

bool IsMissing(std::string_view token) { return token == "NA" || token == "?"; }

std::string_view TokenAhead(TextFile& f) {
  const std::string_view ahead = f.Ahead();
  size_t start = 0;
  while (start < ahead.size() && static_cast<unsigned char>(ahead[start]) <= ' ') ++start;
  size_t end = start;
  while (end < ahead.size() && static_cast<unsigned char>(ahead[end]) > ' ') ++end;
  return ahead.substr(start, end - start);
}

// A value of the matrix: NA or ? is missing; else as the Load reads it.
double ReadCell(TextFile& f) {
  const std::string_view token = TokenAhead(f);
  if (!IsMissing(token)) return ReadTieValue(f);
  while (!f.Eof() && f.Peek() <= ' ') f.ReadChar();
  while (!f.Eof() && f.Peek() > ' ') f.ReadChar();
  return std::nan("");
}

// Whether a token NA or ? stands anywhere in `text`.
bool HoldsMissing(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ') ++at;
    size_t end = at;
    while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ') ++end;
    if (end > at && IsMissing(text.substr(at, end - at))) return true;
    at = end;
  }
  return false;
}

// Lists of arcs or edges with missing values, or between the two modes of a network (rows > 0:
// units 1..rows are row units). Cells: the rows x columns matrix (or n x n), from 0.
class FormList {
 public:
  FormList(TextFile& f, int n, int rows)
      : f_(f),
        n_(n),
        rows_(rows),
        columns_(rows > 0 ? n - rows : n),
        cells_(static_cast<size_t>(rows > 0 ? rows : n) * static_cast<size_t>(columns_), 0.0) {}

  void Read(TieList kind) {
    for (;;) {
      while (!f_.Eof() && f_.Peek() <= ' ' && f_.Peek() >= 0) {
        if (f_.AtLineEnd()) {
          f_.SkipLine();
        } else {
          f_.ReadChar();
        }
      }
      if (f_.Eof()) return;
      if (f_.Peek() == '*') {
        f_.ReadChar();
        const std::optional<TieList> next = TieListOf(TieListWord(f_));
        f_.SkipLine();
        if (!next) return;
        kind = *next;
        continue;
      }
      ReadLine(kind);
      f_.SkipLine();
    }
  }

  std::vector<double>& Cells() { return cells_; }

 private:
  struct Token {
    std::string text;
    size_t at;
  };

  Token Next() {
    while (!f_.Eof() && !f_.AtLineEnd() && f_.Peek() <= ' ') f_.ReadChar();
    Token t{"", f_.Position()};
    while (!f_.Eof() && f_.Peek() > ' ') t.text += f_.ReadChar();
    return t;
  }

  [[noreturn]] void Fail(const Token& t, const std::string& what) {
    int line = 0, column = 0;
    f_.Locate(t.at, line, column);
    throw FileError(f_.Name(), "Input error in file " + f_.Name() + ", line " +
                                   std::to_string(line) + ", column " + std::to_string(column) +
                                   ": " + (t.text.empty() ? what : "\"" + t.text + "\" " + what));
  }

  int Unit(const Token& t) {
    int v = 0;
    auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    if (t.text.empty()) Fail(t, "a unit number is missing");
    if (ec != std::errc() || end != t.text.data() + t.text.size() || v < 1 || v > n_) {
      Fail(t, "is not a unit number (the network has " + std::to_string(n_) + " units)");
    }
    return v;
  }

  double Value(const Token& t) {
    if (IsMissing(t.text)) return std::nan("");
    double v = 0;
    auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    if (ec != std::errc() || end != t.text.data() + t.text.size() || !std::isfinite(v) ||
        std::nearbyint(v) > INT32_MAX || std::nearbyint(v) < INT32_MIN) {
      Fail(t, "is no value of a tie: give a number, or NA or ? where the tie is missing");
    }
    return v + 0.0;
  }

  void ReadLine(TieList kind) {
    const bool bothWays = kind == TieList::Edges || kind == TieList::EdgesList;
    const Token fromToken = Next();
    const int from = Unit(fromToken);
    if (kind == TieList::Arcs || kind == TieList::Edges) {
      const Token to = Next();
      const int j = Unit(to);
      const Token value = Next();
      // Labels, colours and other attributes may follow the value; they are not read.
      Add(from, j, value.text.empty() ? 1.0 : Value(value), bothWays, to);
      return;
    }
    for (Token to = Next(); !to.text.empty(); to = Next()) Add(from, Unit(to), 1.0, bothWays, to);
  }

  void Add(int from, int to, double value, bool bothWays, const Token& at) {
    if (rows_ > 0) {
      if ((from <= rows_) == (to <= rows_)) {
        const char* which = from <= rows_ ? "row" : "column";
        Fail(at, "joins unit " + std::to_string(from) + " to unit " + std::to_string(to) +
                     ", two " + which + " units: in a two-mode network (units 1 to " +
                     std::to_string(rows_) +
                     " the row units) every tie joins a row unit and a "
                     "column unit");
      }
      if (from > rows_) std::swap(from, to);
      AddOne(static_cast<size_t>(from - 1) * columns_ + static_cast<size_t>(to - rows_ - 1), value,
             at, from, to);
      return;
    }
    AddOne(static_cast<size_t>(from - 1) * n_ + static_cast<size_t>(to - 1), value, at, from, to);
    if (bothWays && from != to) {
      AddOne(static_cast<size_t>(to - 1) * n_ + static_cast<size_t>(from - 1), value, at, to, from);
    }
  }

  void AddOne(size_t cell, double value, const Token& at, int from, int to) {
    double& c = cells_[cell];
    if (std::isnan(c)) return;
    if (std::isnan(value)) {
      c = value;
      return;
    }
    const double sum = c + value;
    if (std::nearbyint(sum) > INT32_MAX || std::nearbyint(sum) < INT32_MIN) {
      Fail(at, "makes the value of the tie from unit " + std::to_string(from) + " to unit " +
                   std::to_string(to) + " add up beyond the 32-bit range");
    }
    c = sum;
  }

  TextFile& f_;
  const int n_, rows_, columns_;
  std::vector<double> cells_;
};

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

namespace karvelt::files {

bool NeedsFormReading(const std::string& path) {
  TextFile f;
  if (!f.OpenRead(path, TextKind::Text)) return false;
  try {
    int rows = 0;
    const int n = ReadHeader(f, &rows);
    if (rows != 0) return true;
    if (n < 1 || n > problem::UnitLimit) return false;
    for (int i = 1; i <= n && !f.Eof(); ++i) {
      char ch = 0;
      ReadNameLine(f, i, ch);
    }
    return HoldsMissing(f.Ahead());
  } catch (const FileError&) {
    return false;
  }
}

NetworkText ReadNetworkFile(const std::string& path) {
  TextFile f;
  if (!f.OpenRead(path, TextKind::Text)) {
    throw FileError(path, "The network file " + path + " cannot be opened.");
  }
  NetworkText net;
  int rows = 0;
  const int n = ReadHeader(f, &rows);
  if (n < 1) throw FileError(path, "The network file " + path + " has no units.");
  if (n > problem::UnitLimit) throw std::runtime_error(problem::TooManyUnitsMessage(n));
  if (rows < 0 || rows >= n) {
    throw FileError(path, "Network file " + path + ": the header gives " + std::to_string(n) +
                              " units of which " + std::to_string(rows) +
                              " are row units: a two-mode network has row units (the second "
                              "number, from 1 to " +
                              std::to_string(n - 1) + ") and column units (the rest).");
  }
  net.units = n;
  net.rows = rows;
  for (int i = 1; i <= n; ++i) {
    if (f.Eof()) throw FileError(path, "Error in NAMES");
    char ch = 0;
    net.names.push_back(ReadNameLine(f, i, ch));
  }
  if (rows == 0 && !HoldsMissing(f.Ahead())) {
    f.Close();
    return ReadLargeNetwork(path);
  }
  while (!f.Eof()) {
    if (f.ReadChar() == '*') break;
  }
  const std::optional<TieList> list = TieListOf(TieListWord(f));
  f.SkipLine();
  const size_t r = static_cast<size_t>(rows > 0 ? rows : n);
  const size_t c = static_cast<size_t>(rows > 0 ? n - rows : n);
  if (list) {
    FormList reader(f, n, rows);
    reader.Read(*list);
    net.realValues = std::move(reader.Cells());
  } else {
    net.realValues.reserve(r * c);
    for (size_t p = 0; p < r * c; ++p) net.realValues.push_back(ReadCell(f));
  }
  net.values.reserve(net.realValues.size());
  for (const double v : net.realValues) net.values.push_back(std::isnan(v) ? 0 : WholeValue(v));
  return net;
}

}  // namespace karvelt::files
