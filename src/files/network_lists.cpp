#include "files/network_lists.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "environment/text_file.h"
#include "files/network_file.h"

namespace karvelt {

namespace {

bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }
// Control characters separate numbers as blanks do, wherever an integer is read.
bool IsBlank(int c) { return c >= 0 && c <= ' ' && !IsLineEnd(c); }

void SkipBlanks(TextFile& f) {
  while (IsBlank(f.Peek())) f.ReadChar();
}

std::string WordAt(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ') ++end;
  return std::string(text.substr(0, end));
}

class ListReader {
 public:
  ListReader(TextFile& f, int n, size_t cells) : f_(f), n_(n), cells_(cells, 0.0) {}

  void Read(TieList kind) {
    for (;;) {
      SkipBlanks(f_);
      if (f_.Eof()) return;
      if (f_.AtLineEnd()) {
        f_.SkipLine();
        continue;
      }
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
  // A number read with where it stood, for the messages.
  struct Token {
    double value;
    size_t at;
    std::string text;
  };

  Token ReadToken() {
    SkipBlanks(f_);
    Token t{0, f_.Position(), WordAt(f_.Ahead())};
    t.value = f_.ReadInt();
    return t;
  }

  Token ReadValue() {
    SkipBlanks(f_);
    Token t{0, f_.Position(), WordAt(f_.Ahead())};
    t.value = ReadTieValue(f_);
    return t;
  }

  void ReadLine(TieList kind) {
    const bool bothWays = kind == TieList::Edges || kind == TieList::EdgesList;
    const int from = static_cast<int>(ReadUnit().value);
    if (kind == TieList::Arcs || kind == TieList::Edges) {
      const Token to = ReadUnit();
      SkipBlanks(f_);
      // Labels, colours and other attributes may follow the value; they are not read.
      const Token value = f_.AtLineEnd() ? Token{1, to.at, to.text} : ReadValue();
      Add(from, static_cast<int>(to.value), value, bothWays);
      return;
    }
    for (;;) {
      SkipBlanks(f_);
      if (f_.AtLineEnd()) return;
      Token to = ReadUnit();
      Add(from, static_cast<int>(to.value), Token{1, to.at, to.text}, bothWays);
    }
  }

  Token ReadUnit() {
    SkipBlanks(f_);
    if (f_.AtLineEnd()) Fail(f_.Position(), "", "a unit number is missing");
    Token unit = ReadToken();
    if (unit.value < 1 || unit.value > n_) {
      Fail(unit.at, unit.text,
           "is not a unit number (the network has " + std::to_string(std::max(n_, 0)) +
               (n_ == 1 ? " unit)" : " units)"));
    }
    return unit;
  }

  void Add(int from, int to, const Token& value, bool bothWays) {
    AddOne(from, to, value);
    if (bothWays && from != to) AddOne(to, from, value);
  }

  void AddOne(int from, int to, const Token& value) {
    double& cell = cells_[static_cast<size_t>(from - 1) * n_ + to];
    // Whole values add up exactly in a double; the bound is that of their whole sum.
    const double sum = cell + value.value;
    if (std::nearbyint(sum) > INT32_MAX || std::nearbyint(sum) < INT32_MIN) {
      Fail(value.at, value.text,
           "makes the value of the tie from unit " + std::to_string(from) + " to unit " +
               std::to_string(to) + " add up beyond the 32-bit range");
    }
    cell = sum;
  }

  [[noreturn]] void Fail(size_t at, const std::string& token, const std::string& what) {
    int line = 0, column = 0;
    f_.Locate(at, line, column);
    std::string message = "Input error in file " + f_.Name() + ", line " + std::to_string(line) +
                          ", column " + std::to_string(column) + ": ";
    message += token.empty() ? what : "\"" + token + "\" " + what;
    throw FileError(f_.Name(), message);
  }

  TextFile& f_;
  const int n_;
  std::vector<double> cells_;
};

}  // namespace

std::optional<TieList> TieListOf(std::string_view word) {
  if (SameWord(word, "arcs")) return TieList::Arcs;
  if (SameWord(word, "edges")) return TieList::Edges;
  if (SameWord(word, "arcslist")) return TieList::ArcsList;
  if (SameWord(word, "edgeslist")) return TieList::EdgesList;
  return std::nullopt;
}

std::string TieListWord(TextFile& f) {
  std::string word;
  while (!f.Eof() && f.Peek() > ' ') word += f.ReadChar();
  return word;
}

void ReadTieLists(TextFile& f, TieList first, int n, std::vector<double>& matrix) {
  ListReader reader(f, n, matrix.size());
  reader.Read(first);
  std::copy(reader.Cells().begin(), reader.Cells().end(), matrix.begin());
}

void SkipNetworkLine(TextFile& f) {
  std::string_view text = f.Ahead();
  if (!SameWord(WordAt(text), "*network")) return;
  const size_t lineEnd = text.find_first_of("\r\n");
  if (lineEnd == std::string_view::npos) return;
  size_t next = lineEnd + 1;
  if (text[lineEnd] == '\r' && next < text.size() && text[next] == '\n') ++next;
  // Only a network line that the vertices line follows: any other first line is a header.
  if (SameWord(WordAt(text.substr(next)), "*vertices")) f.SkipLine();
}

}  // namespace karvelt
