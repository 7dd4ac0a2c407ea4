#include "files/network_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "environment/messages.h"
#include "environment/text_file.h"
#include "environment/ui_operations.h"
#include "files/network_lists.h"
#include "state/decl.h"

namespace karvelt {

void ReadNetworkHeader(AnalysisState& s) {
  TextFile& f = s.NetFile;
  if (f.Eof()) {
    s.Ui().ShowMessage("Empty NET file");
    throw ProgramExit{1};
  }
  SkipNetworkLine(f);
  for (;;) {
    if (f.Eof()) {
      throw FileError(f.Name(), "Network file " + f.Name() +
                                    ": the header line has no blank before the number of units");
    }
    s.Ch = f.ReadChar();
    if (s.Ch == ' ') break;
  }
  int32_t n = f.ReadInt();
  f.SkipLine();
  if (n > MaxUnits) FatalError(s, 5);
  s.UnitCount = n;
  s.Title = Cut(s.NetFileName, TitleLength);
  s.Ui().AddAnalysisLine(s.Title);
}

namespace {

bool NumberWord(std::string_view word) {
  double v = 0;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  return !word.empty() && ec == std::errc() && end == word.data() + word.size();
}

// At least two numbers (x and y) come first in `rest`.
bool CoordinatesFollow(std::string_view rest) {
  int numbers = 0;
  while (numbers < 2) {
    const size_t begin = rest.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return false;
    rest.remove_prefix(begin);
    const size_t end = std::min(rest.find_first_of(" \t"), rest.size());
    if (!NumberWord(rest.substr(0, end))) return false;
    rest.remove_prefix(end);
    ++numbers;
  }
  return true;
}

}  // namespace

std::string ReadNameLine(TextFile& f, int i, char& ch) {
  f.ReadInt();
  // Writers quote only names with blanks: a line without any double quote names its unit by
  // the rest of the line.
  const std::string_view ahead = f.Ahead();
  const std::string_view line = ahead.substr(0, ahead.find_first_of("\r\n"));
  const size_t first = line.find_first_not_of(" \t");
  if (first != std::string_view::npos && line[first] != '"') {
    // A name followed by the coordinates of a drawing (and perhaps a shape and attributes):
    // the name is the word before them.
    const size_t wordEnd = std::min(line.find_first_of(" \t", first), line.size());
    if (CoordinatesFollow(line.substr(wordEnd))) {
      std::string name(line.substr(first, wordEnd - first));
      f.SkipLine();
      return name;
    }
  }
  if (first != std::string_view::npos && line.find('"') == std::string_view::npos) {
    std::string name(line.substr(first, line.find_last_not_of(" \t") + 1 - first));
    f.SkipLine();
    return name;
  }
  auto unterminated = [&] {
    return FileError(f.Name(), "Network file " + f.Name() + ": the name of unit " +
                                   std::to_string(i) + " has no closing double quote");
  };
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

void ReadNames(AnalysisState& s) {
  TextFile& f = s.NetFile;
  for (int i = 1; i <= s.UnitCount; ++i) {
    if (f.Eof()) {
      s.Ui().ShowMessage("Error in NAMES");
      throw ProgramExit{1};
    }
    SetUnitName(s, i, ReadNameLine(f, i, s.Ch));
  }
}

void SetUnitName(AnalysisState& s, int i, std::string whole) {
  std::string name = whole.substr(0, NameLength);
  name.resize(NameLength, ' ');
  s.UnitName[i] = name;
  s.WholeUnitName[i] = std::move(whole);
}

void AllocateNetwork(AnalysisState& s) {
  const int n = s.UnitCount;
  for (int i = 1; i <= n; ++i) s.Order[i] = static_cast<uint8_t>(i);
  // A count below 1 leaves a problem without units, and without cells.
  s.CellCount = n >= 1 ? n * n + 1 : 1;
  s.NetworkMatrix.assign(static_cast<size_t>(s.CellCount), 0);
  s.TieMatrix.assign(static_cast<size_t>(s.CellCount), 0);
  s.ValueMatrix.assign(static_cast<size_t>(s.CellCount), 0.0);
}

void ReadNetwork(AnalysisState& s) {
  TextFile& f = s.NetFile;
  while (!f.Eof()) {
    s.Ch = f.ReadChar();
    if (s.Ch == '*') break;
  }
  const std::optional<TieList> list = TieListOf(TieListWord(f));
  f.SkipLine();
  // A unit count below 1 gives a problem without units (the matrices hold one unused cell).
  const int n = s.UnitCount > 0 ? s.UnitCount : 0;
  if (list) {
    ReadTieLists(f, *list, n, s.ValueMatrix);
  } else {
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) s.ValueMatrix[(i - 1) * n + j] = ReadTieValue(f);
    }
  }
  s.LstFile.WriteLn();
  DeriveTieMatrices(s);
  for (int i = 1; i <= n; ++i) s.Order[i] = static_cast<uint8_t>(i);
}

namespace {

// A real token: a sign, digits with a fraction or an exponent; nothing after it.
bool RealToken(std::string_view token, double& value) {
  if (token.find_first_of(".eE") == std::string_view::npos) return false;
  std::string_view digits = token;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  // Neither a second sign nor a word such as "inf" or "nan".
  if (digits.empty() ||
      !(std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.')) {
    return false;
  }
  double v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(v)) return false;
  if (negative) v = -v;
  if (std::nearbyint(v) > INT32_MAX || std::nearbyint(v) < INT32_MIN) return false;
  value = v;
  return true;
}

}  // namespace

double ReadTieValue(TextFile& f) {
  const std::string_view ahead = f.Ahead();
  size_t start = 0;
  while (start < ahead.size() && static_cast<unsigned char>(ahead[start]) <= ' ') ++start;
  size_t end = start;
  while (end < ahead.size() && static_cast<unsigned char>(ahead[end]) > ' ') ++end;
  const std::string_view token = ahead.substr(start, end - start);
  if (token == "NA" || token == "?") {
    int line = 0, column = 0;
    f.Locate(f.Position() + start, line, column);
    throw FileError(f.Name(), "Input error in file " + f.Name() + ", line " + std::to_string(line) +
                                  ", column " + std::to_string(column) + ": \"" +
                                  std::string(token) +
                                  "\" marks a missing cell, which is not read here: give every "
                                  "tie a number, 0 for none.");
  }
  double value = 0;
  if (!RealToken(token, value)) return f.ReadInt();
  for (size_t i = 0; i < end; ++i) f.ReadChar();
  // A zero written "-0.0" is the zero of every other reading: no sign of zero reaches an error.
  return value + 0.0;
}

void DeriveTieMatrices(AnalysisState& s) {
  const int n = s.UnitCount > 0 ? s.UnitCount : 0;
  for (int p = 1; p <= n * n; ++p) {
    s.NetworkMatrix[p] = WholeValue(s.ValueMatrix[p]);
    s.TieMatrix[p] = IsTie(s.ValueMatrix[p], s.TieThreshold) ? 1 : 0;
  }
}

}  // namespace karvelt
