// UCINET DL: a header of keywords (N=, FORMAT =, labels) and the ties after DATA:, as a full
// matrix or as lists. Read here and not by igraph, which takes a full matrix of 0 and 1 only
// and neither ROW LABELS:, DIAGONAL nor the keywords on one line.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>

#include "formats/reader_support.h"

namespace karvelt::formats {

namespace {

// Reads a network in DL form into a ForeignNetwork. DlLexer cuts the text into tokens on demand
// and keeps the one position in it; DlReader moves that position from front to back, first filling
// DlHeader from the keywords and then, from the place after DATA:, reading a matrix or lists for
// one mode or two. The header must come first, since its counts, format and labels decide how the
// data are read. Units go to the NetworkBuilder before ties, and Refuse ends the reading at what
// does not fit. Tokens are views into the text, which must outlive them.
struct DlToken {
  std::string_view text;  // within the file's text
  bool quoted = false;
  bool end = false;  // no token: the end of the file, or of the line
  size_t line = 0;
};

// Keeps its place as an offset and a line number that move together. No list of tokens is built,
// because the caller chooses the mode for each one: a:b is three tokens in the header and one word
// among labels and values.
class DlLexer {
 public:
  enum class Mode { Header, Words };

  // Holds a view and a reference, so the text and the path must live as long as the lexer.
  DlLexer(std::string_view text, const std::string& path) : text_(text), path_(path) {}

  // The next token across line ends. In the header "=" and ":" stand alone; words (labels and
  // values) run up to a blank, a comma, "=" or a line end. Blanks and commas separate.
  DlToken Next(Mode mode) {
    SkipBlanks(true);
    return Word(mode);
  }

  // The next token of the current line; `end` at the line's end.
  DlToken OnLine() {
    // The line end is seen but not passed, so further calls keep giving `end` until NextLine moves
    // on.
    SkipBlanks(false);
    if (at_ < text_.size() && IsLineEnd(text_[at_])) {
      DlToken t;
      t.end = true;
      t.line = line_;
      return t;
    }
    return Word(Mode::Words);
  }

  // Past the end of the current line; false at the end of the file.
  bool NextLine() {
    while (at_ < text_.size() && !IsLineEnd(text_[at_])) ++at_;
    if (at_ >= text_.size()) return false;
    EndLine();
    // A line end that closes the file begins no new line, so a loop over the lines does not get an
    // empty one at the end.
    return at_ < text_.size();
  }

  // Past the rest of the line DATA: stands on, where only blanks may follow.
  void EndHeaderLine() {
    // With a line end next, the data begin on the following line; anything else stays in place as
    // the first token of the data.
    SkipBlanks(false);
    if (at_ < text_.size() && IsLineEnd(text_[at_])) EndLine();
  }

  // A place to return to after a look ahead. The line goes with the offset, or messages after a
  // Restore would name the wrong line.
  struct Mark {
    size_t at, line;
  };
  Mark Save() const { return {at_, line_}; }
  void Restore(Mark m) {
    at_ = m.at;
    line_ = m.line;
  }
  size_t Line() const { return line_; }

 private:
  static bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
  // A comma counts as a blank, so 1,2,3 and 1 2 3 read alike, and two commas in a row make no
  // empty value.
  static bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == ',';
  }

  // Needs at_ on a line end. CR LF is taken in one step and counts as one line.
  void EndLine() {
    const char first = text_[at_++];
    if (first == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
    ++line_;
  }

  void SkipBlanks(bool lines) {
    while (at_ < text_.size()) {
      if (IsBlank(text_[at_])) {
        ++at_;
      } else if (lines && IsLineEnd(text_[at_])) {
        EndLine();
      } else {
        break;
      }
    }
  }

  // Expects blanks to be skipped already. Short of the end of the text a call moves at least one
  // character on, so loops over tokens finish, and an unquoted token is never empty, which Labels
  // relies on when it looks at the last character.
  DlToken Word(Mode mode) {
    DlToken t;
    t.line = line_;
    if (at_ >= text_.size()) {
      t.end = true;
      return t;
    }
    const char c = text_[at_];
    if (c == '"') {
      // A quoted label may hold blanks, commas, = and :, and may be empty, but it cannot hold a
      // double quote, as the next one closes it. start is just past the opening quote.
      const size_t start = ++at_;
      while (at_ < text_.size() && text_[at_] != '"' && !IsLineEnd(text_[at_])) ++at_;
      if (at_ >= text_.size() || text_[at_] != '"') {
        Refuse(path_, "line " + std::to_string(line_) +
                          ": a quoted label does not close on its line: end it with a double "
                          "quote.");
      }
      t.text = text_.substr(start, at_ - start);
      t.quoted = true;
      ++at_;
      return t;
    }
    // SkipEquals, Expect and KeywordAhead depend on = being a token of its own even where it
    // touches its neighbours, as in N=5.
    if (c == '=' || (mode == Mode::Header && c == ':')) {
      t.text = text_.substr(at_, 1);
      ++at_;
      return t;
    }
    const size_t start = at_;
    while (at_ < text_.size() && !IsBlank(text_[at_]) && !IsLineEnd(text_[at_]) &&
           text_[at_] != '=' && text_[at_] != '"' && (mode != Mode::Header || text_[at_] != ':')) {
      ++at_;
    }
    t.text = text_.substr(start, at_ - start);
    return t;
  }

  std::string_view text_;
  const std::string& path_;
  size_t at_ = 0;
  size_t line_ = 1;
};

enum class DlFormat { FullMatrix, EdgeList, NodeList };

// What the keywords before DATA: say. An empty optional means that the header did not give the
// item, which is not the same as a count of 0; a count given twice keeps the last value. A plain
// LABELS: fills both label lists.
struct DlHeader {
  std::optional<long long> n, nr, nc, nm;
  DlFormat format = DlFormat::FullMatrix;
  bool diagonal = true;
  std::optional<std::vector<std::string>> rowLabels, columnLabels;
  bool rowsEmbedded = false, columnsEmbedded = false;
};

class DlReader {
 public:
  DlReader(std::string_view text, const std::string& path, const std::string& weight, int limit)
      : lexer_(text, path), path_(path), weight_(weight), limit_(limit) {}

  ForeignNetwork Read() {
    ReadHeader();
    // NR= and NC= mean two modes when they differ, or when they are equal but the row and column
    // labels differ. NR=3 and NC=3 without such labels is a one-mode network of 3 nodes.
    if (h_.nr && h_.nc &&
        (*h_.nr != *h_.nc ||
         (h_.rowLabels && h_.columnLabels && *h_.rowLabels != *h_.columnLabels))) {
      return ReadTwoMode();
    }
    const int n = Units();
    NetworkBuilder builder(path_, limit_);
    switch (h_.format) {
      case DlFormat::FullMatrix:
        return ReadMatrix(n, builder);
      case DlFormat::EdgeList:
      case DlFormat::NodeList:
        return ReadLists(n, builder);
    }
    return builder.Take();
  }

 private:
  using Mode = DlLexer::Mode;

  [[noreturn]] void Fail(size_t line, const std::string& what) const {
    Refuse(path_, "line " + std::to_string(line) + ": " + what + ": " + DlForm + ".");
  }

  // word must be given in lower case. A quoted token is no keyword, so a node can be labelled
  // "data" in quotes.
  static bool Is(const DlToken& t, const char* word) {
    return !t.quoted && !t.end && t.text.size() == std::strlen(word) &&
           Lower(std::string(t.text)) == word;
  }

  // Uses up the token; what must be in lower case. At the end of the file the text is empty, so it
  // fails the comparison as a wrong token does.
  void Expect(const char* what) {
    const DlToken t = lexer_.Next(Mode::Header);
    if (t.quoted || Lower(std::string(t.text)) != what) {
      Fail(t.line, t.end ? std::string("the file ends where \"") + what + "\" should follow"
                         : Shown(t.text) + " stands where \"" + what + "\" should");
    }
  }

  // "FORMAT = EDGELIST1" and "FORMAT EDGELIST1" alike.
  void SkipEquals() {
    // Looks one token ahead and goes back if it is not =, so the caller reads the value next in
    // either spelling.
    const DlLexer::Mark mark = lexer_.Save();
    if (lexer_.Next(Mode::Header).text != "=") lexer_.Restore(mark);
  }

  // key serves only the message. The token must be a whole number from 0 up: 3.0, -1 and a number
  // beyond long long are refused here, while the limit on nodes is left to CheckCount.
  long long Count(const DlToken& key) {
    Expect("=");
    const DlToken t = lexer_.Next(Mode::Header);
    long long v = 0;
    auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    if (t.end || ec != std::errc() || end != t.text.data() + t.text.size() || v < 0) {
      Fail(t.line, Lower(std::string(key.text)) + " = " +
                       (t.end ? std::string("(nothing)") : Shown(t.text)) + " is no count");
    }
    return v;
  }

  // Labels up to the count of nodes, or up to the next keyword.
  std::vector<std::string> Labels(long long most) {
    std::vector<std::string> labels;
    // A negative most means that no count is known, and the list then runs to a keyword or the end
    // of the file. It may also end short of a known count, which is compared once the header is
    // complete.
    while (most < 0 || static_cast<long long>(labels.size()) < most) {
      const DlLexer::Mark mark = lexer_.Save();
      const DlToken t = lexer_.Next(Mode::Words);
      if (t.end) break;
      // Among words a colon stays attached, so DATA: is one word and its last character gives it
      // away. The Restore lets ReadHeader read it again in Header mode. Quoted labels skip the
      // test, so a label that ends in a colon needs quotes.
      if (!t.quoted && (t.text.back() == ':' || KeywordAhead(t))) {
        lexer_.Restore(mark);
        break;
      }
      labels.emplace_back(t.text);
    }
    return labels;
  }

  // Whether a word among labels begins the next keyword: "FORMAT =", "N=", "ROW LABELS".
  bool KeywordAhead(const DlToken& t) {
    const std::string word = Lower(std::string(t.text));
    const DlLexer::Mark mark = lexer_.Save();
    const DlToken next = lexer_.Next(Mode::Header);
    // The place is restored before any answer is given, so the caller sees no movement.
    lexer_.Restore(mark);
    // The word alone does not settle it, since a node may be labelled n or row; only the token
    // after it tells the label from the keyword.
    if (word == "format" || word == "diagonal" || word == "n" || word == "nr" || word == "nc" ||
        word == "nm") {
      return next.text == "=";
    }
    if (word == "row" || word == "column" || word == "col" || word == "labels") {
      return Is(next, "labels") || Is(next, "embedded");
    }
    return false;
  }

  // Runs after the word LABELS has been read. rows and columns say which side the labels are for,
  // and both are true for a plain LABELS.
  void ReadLabels(bool rows, bool columns) {
    DlToken next = lexer_.Next(Mode::Header);
    if (Is(next, "embedded")) {
      // A colon after EMBEDDED is optional. The flags below are or-ed, so ROW LABELS EMBEDDED and
      // COLUMN LABELS EMBEDDED add up instead of replacing each other.
      const DlLexer::Mark mark = lexer_.Save();
      if (lexer_.Next(Mode::Header).text != ":") lexer_.Restore(mark);
      h_.rowsEmbedded = h_.rowsEmbedded || rows;
      h_.columnsEmbedded = h_.columnsEmbedded || columns;
      return;
    }
    if (next.text != ":" || next.quoted) {
      Fail(next.line, next.end ? std::string("the file ends where \":\" should follow LABELS")
                               : Shown(next.text) + " stands where \":\" should follow LABELS");
    }
    const size_t line = next.line;
    // Column labels of a two-mode network count NC=.
    const std::optional<long long>& count = !rows && h_.nc && !h_.n ? h_.nc : h_.nr;
    // N= goes before the other counts, and -1 stands for none so far. After NR=2 NC=3, ROW LABELS:
    // takes up to 2 words and COLUMN LABELS: up to 3. Only counts written before the labels can
    // bound them.
    std::vector<std::string> labels = Labels(h_.n ? *h_.n : count ? *count : -1);
    if (labels.empty()) Fail(line, "LABELS: gives no labels");
    // The rows get their copy first, because the next line may move the labels away.
    if (rows) h_.rowLabels = labels;
    if (columns) h_.columnLabels = std::move(labels);
  }

  void ReadHeader() {
    DlToken t = lexer_.Next(Mode::Header);
    if (!Is(t, "dl")) {
      Fail(t.line, t.end ? std::string("the file is empty")
                         : "the file begins with " + Shown(t.text) + ", not DL");
    }
    // Keywords may come in any order, apart from the effect of the counts on Labels. The loop is
    // left only through DATA: or a refusal.
    for (;;) {
      t = lexer_.Next(Mode::Header);
      if (t.end) Fail(t.line, "the file ends before DATA:");
      if (Is(t, "data")) {
        Expect(":");
        // Leaves the lexer where the data begin, so that the list readers do not meet the rest of
        // the DATA: line as an empty first line.
        lexer_.EndHeaderLine();
        return;
      }
      if (Is(t, "n")) {
        h_.n = Count(t);
      } else if (Is(t, "nr")) {
        h_.nr = Count(t);
      } else if (Is(t, "nc")) {
        h_.nc = Count(t);
      } else if (Is(t, "nm")) {
        h_.nm = Count(t);
      } else if (Is(t, "format")) {
        SkipEquals();
        const DlToken f = lexer_.Next(Mode::Header);
        const std::string format = Lower(std::string(f.text));
        if (format == "fullmatrix" || format == "fm") {
          h_.format = DlFormat::FullMatrix;
        } else if (format == "edgelist1" || format == "el1") {
          h_.format = DlFormat::EdgeList;
        } else if (format == "nodelist1" || format == "nl1") {
          h_.format = DlFormat::NodeList;
        } else {
          Refuse(path_, "line " + std::to_string(f.line) + ": FORMAT = " +
                            (f.end ? std::string("(nothing)") : std::string(f.text)) +
                            " is not read: write the network as FORMAT = FULLMATRIX, EDGELIST1 "
                            "or NODELIST1.");
        }
      } else if (Is(t, "diagonal")) {
        SkipEquals();
        const DlToken d = lexer_.Next(Mode::Header);
        if (Is(d, "present")) {
          h_.diagonal = true;
        } else if (Is(d, "absent")) {
          h_.diagonal = false;
        } else {
          Fail(d.line, "DIAGONAL = " + (d.end ? std::string("(nothing)") : Shown(d.text)) +
                           " is neither PRESENT nor ABSENT");
        }
      } else if (Is(t, "labels")) {
        ReadLabels(true, true);
      } else if (Is(t, "matrix")) {
        // The names of the relations: one network is read, its name is not kept.
        Expect("labels");
        Expect(":");
        // The names must still be read past, or the loop would take them for keywords. Without NM=
        // one name is expected.
        Labels(h_.nm ? *h_.nm : 1);
      } else if (Is(t, "row") || Is(t, "column") || Is(t, "col")) {
        const DlToken next = lexer_.Next(Mode::Header);
        if (!Is(next, "labels")) {
          Fail(next.line, Shown(t.text) + " is followed by " +
                              (next.end ? std::string("nothing") : Shown(next.text)) +
                              ", not LABELS");
        }
        ReadLabels(Is(t, "row"), !Is(t, "row"));
      } else {
        // Surplus labels end up here, because Labels stops at its count: after N=2 and the labels
        // a b c, the c is read as a keyword. Hence the hint once labels have been seen.
        Fail(t.line, Shown(t.text) + " is no DL keyword" +
                         (h_.rowLabels || h_.columnLabels
                              ? std::string(" (are there more labels than nodes?)")
                              : std::string()));
      }
    }
  }

  // The number of nodes, from N= or from NR= and NC= alike.
  int Units() {
    // Read has sent unequal NR= and NC= to ReadTwoMode, so if both are set here they are equal and
    // either can stand for N.
    if (h_.nr || h_.nc) {
      if (!h_.nr || !h_.nc) {
        Refuse(path_, std::string("the header gives ") + (h_.nr ? "NR=" : "NC=") + " without " +
                          (h_.nr ? "NC=" : "NR=") +
                          ": give N=, the number of nodes, for a one-mode network.");
      }
      if (h_.n && *h_.n != *h_.nr) {
        Refuse(path_, "N=" + std::to_string(*h_.n) + " and NR=" + std::to_string(*h_.nr) +
                          " differ: give the number of nodes once, as N=.");
      }
      h_.n = h_.nr;
    }
    if (!h_.n) {
      Refuse(path_, std::string("the header gives no N=: ") + DlForm + ".");
    }
    if (h_.nm && *h_.nm > 1) {
      Refuse(path_, "NM=" + std::to_string(*h_.nm) + ": the file holds " + std::to_string(*h_.nm) +
                        " matrices, and one network is read: keep each in a DL file of its own.");
    }
    // This must come before the cast, which would turn a count beyond the range of int into some
    // other number.
    NetworkBuilder::CheckCount(path_, *h_.n, limit_);
    const int n = static_cast<int>(*h_.n);
    if (h_.rowLabels && h_.columnLabels && *h_.rowLabels != *h_.columnLabels) {
      Refuse(path_,
             "the row labels and the column labels differ, as in a two-mode network: give NR= "
             "and NC= in place of N= for two modes, or label a one-mode network once with "
             "LABELS:.");
    }
    // There can be too many labels as well as too few, since those written before N= are read
    // without a bound.
    for (const auto* labels : {&h_.rowLabels, &h_.columnLabels}) {
      if (*labels && static_cast<int>((*labels)->size()) != n) {
        Refuse(path_, "the header gives " + std::to_string((*labels)->size()) + " labels for " +
                          std::to_string(n) + " nodes: give each node one label.");
      }
    }
    return n;
  }

  // Units has refused row and column labels that differ, so the order of the two tests does not
  // matter. Without labels the nodes are named 1 to n.
  std::vector<std::string> ListedNames(int n) const {
    if (h_.rowLabels) return *h_.rowLabels;
    if (h_.columnLabels) return *h_.columnLabels;
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) names.push_back(std::to_string(i));
    return names;
  }

  // The value of a tie: of a cell of the matrix (from 0), or of a line of a list (row < 0).
  double Value(const DlToken& t, int row = -1, int column = -1) const {
    // A value in quotes is refused even if it reads as a number, and so are infinities and NaN.
    // row and column count from 0 and are shown from 1.
    double v = 0;
    if (!ParseReal(t.text, v) || !std::isfinite(v) || t.quoted) {
      const std::string where =
          row < 0 ? std::string("the value of the tie")
                  : "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
      Refuse(path_, "line " + std::to_string(t.line) + ": " + Shown(t.text) + " (" + where +
                        ") is no finite number: give every tie a number, 0 for none.");
    }
    return v;
  }

  // The ties have one attribute, weight, or none if the file gives no values; WeightOf chooses
  // from that by weight_, and an empty answer means that values are not used.
  bool UsesValues(bool given) {
    const std::vector<std::string> attributes =
        given ? std::vector<std::string>{"weight"} : std::vector<std::string>{};
    return WeightOf(path_, weight_, attributes, attributes, "attribute").has_value();
  }

  // Values are read token by token across line ends, so a row may be spread over several lines;
  // only the number and order of the values count.
  ForeignNetwork ReadMatrix(int n, NetworkBuilder& builder) {
    std::vector<std::string> names = ListedNames(n);
    const bool listed = h_.rowLabels || h_.columnLabels;
    auto label = [&](const char* what, int i) {
      const DlToken t = lexer_.Next(Mode::Words);
      if (t.end) {
        Refuse(path_, "the file ends before the label of " + std::string(what) + " " +
                          std::to_string(i + 1) +
                          " of the matrix: with LABELS EMBEDDED, the "
                          "first line of DATA: labels the columns and each row begins with its "
                          "label.");
      }
      return t;
    };
    if (h_.columnsEmbedded) {
      // Embedded column labels stand before the first row. If the header lists labels too, the two
      // must agree; otherwise these become the names.
      for (int j = 0; j < n; ++j) {
        const DlToken t = label("column", j);
        if (listed && t.text != names[static_cast<size_t>(j)]) {
          Refuse(path_, "line " + std::to_string(t.line) + ": column " + std::to_string(j + 1) +
                            " is labelled " + Shown(t.text) + ", the header's label is " +
                            Shown(names[static_cast<size_t>(j)]) + ": label each node once.");
        }
        names[static_cast<size_t>(j)] = t.text;
      }
    }
    // The answer is dropped, since the cells are the values of the ties either way; the call puts
    // the weight asked for through WeightOf as for the lists.
    UsesValues(true);
    // Labels that begin the rows are names only when the matrix is read.
    builder.SetUnits(names);
    const int perRow = h_.diagonal ? n : n - 1;
    for (int i = 0; i < n; ++i) {
      if (h_.rowsEmbedded) {
        const DlToken t = label("row", i);
        // Once the columns or the header have given names, a row label can only confirm them, in
        // the same order. When neither has, it names the node.
        if ((h_.columnsEmbedded || listed) && t.text != names[static_cast<size_t>(i)]) {
          Refuse(path_, "line " + std::to_string(t.line) + ": row " + std::to_string(i + 1) +
                            " is labelled " + Shown(t.text) + ", column " + std::to_string(i + 1) +
                            " " + Shown(names[static_cast<size_t>(i)]) +
                            ": a one-mode matrix labels its rows as its columns.");
        }
        names[static_cast<size_t>(i)] = t.text;
      }
      for (int k = 0; k < perRow; ++k) {
        // With the diagonal left out, the values of row i pass over column i: for n = 4 and i = 1,
        // k = 0, 1, 2 are the columns 0, 2, 3.
        const int j = h_.diagonal || k < i ? k : k + 1;
        const DlToken t = lexer_.Next(Mode::Words);
        if (t.end) {
          Refuse(path_, "the file ends at line " + std::to_string(t.line) + " after " +
                            std::to_string(static_cast<long long>(i) * perRow + k) + " of the " +
                            std::to_string(static_cast<long long>(n) * perRow) +
                            " values of the matrix: give each of the " + std::to_string(n) +
                            " rows its " + std::to_string(perRow) + " values" +
                            (h_.diagonal ? "" : " (DIAGONAL = ABSENT: the diagonal left out)") +
                            ".");
        }
        const double v = Value(t, i, j);
        if (v != 0) builder.Add(i, j, v, false);
      }
    }
    // One token more means that N= does not fit the data: for N=2 with its diagonal a fifth value
    // is refused and not left unread, as the rows would have been cut at the wrong places.
    const DlToken rest = lexer_.Next(Mode::Words);
    if (!rest.end) {
      Refuse(path_, "line " + std::to_string(rest.line) + ": " + Shown(rest.text) +
                        " follows the " + std::to_string(n) + " x " + std::to_string(perRow) +
                        " values of the matrix: N=" + std::to_string(n) +
                        " rows of values end the file.");
    }
    // The row labels were read after SetUnits had been given its names, so the builder gets the
    // final ones here.
    if (h_.rowsEmbedded) builder.Rename(std::move(names));
    return builder.Take();
  }

  // Reads all lines into ties before the builder gets any: whether values are used and, with
  // embedded labels, what the nodes are called is known only after the last line.
  ForeignNetwork ReadLists(int n, NetworkBuilder& builder) {
    const bool edges = h_.format == DlFormat::EdgeList;
    const bool embedded = h_.rowsEmbedded || h_.columnsEmbedded;
    std::vector<std::string> names = ListedNames(n);
    // Marks the nodes whose name comes from the file; the others are named by number at the end.
    std::vector<bool> named(static_cast<size_t>(n), h_.rowLabels || h_.columnLabels);
    std::map<std::string, int> byLabel;
    if (embedded && (h_.rowLabels || h_.columnLabels)) {
      // With labels in both places the header fixes the order of the nodes. When its n labels all
      // differ, labelled starts at n, and a label in the data that is not among them is refused.
      for (int i = 0; i < n; ++i) byLabel.emplace(names[static_cast<size_t>(i)], i);
    }
    int labelled = static_cast<int>(byLabel.size());
    auto unitOf = [&](const DlToken& t) {
      if (embedded) {
        // emplace finds the label or enters it with the next free index: for the lines a b and b
        // c, a is 0, b is 1 and c is 2. Digits are a label here as well, not a node number.
        auto [at, fresh] = byLabel.emplace(std::string(t.text), labelled);
        if (fresh) {
          if (labelled >= n) {
            Refuse(path_, "line " + std::to_string(t.line) + ": " + Shown(t.text) +
                              " would be node " + std::to_string(n + 1) +
                              ", and N=" + std::to_string(n) + " gives " + std::to_string(n) +
                              " nodes: give N= the number of nodes, or label each node once.");
          }
          names[static_cast<size_t>(labelled)] = t.text;
          named[static_cast<size_t>(labelled)] = true;
          ++labelled;
        }
        return at->second;
      }
      // Without embedded labels the entries are node numbers, from 1 in the file and from 0 in the
      // builder.
      long long v = 0;
      auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
      if (t.quoted || ec != std::errc() || end != t.text.data() + t.text.size() || v < 1 || v > n) {
        Refuse(path_, "line " + std::to_string(t.line) + ": " + Shown(t.text) +
                          " is no node number: N=" + std::to_string(n) +
                          " numbers the nodes 1 "
                          "to " +
                          std::to_string(n) + " (with labels in the data, say LABELS EMBEDDED).");
      }
      return static_cast<int>(v - 1);
    };
    struct Tie {
      int from, to;
      double value;  // NaN: none given
    };
    std::vector<Tie> ties;
    bool valued = false;
    bool more = true;
    while (more) {
      std::vector<DlToken> tokens;
      // A blank line gives no tokens and is passed over, so blank lines may stand between the
      // ties.
      for (DlToken t = lexer_.OnLine(); !t.end; t = lexer_.OnLine()) tokens.push_back(t);
      if (!tokens.empty()) {
        const size_t line = tokens[0].line;
        if (edges && (tokens.size() < 2 || tokens.size() > 3)) {
          Refuse(path_, "line " + std::to_string(line) + " has " + std::to_string(tokens.size()) +
                            " entries: each line of an EDGELIST1 gives a tie, from, to and "
                            "perhaps its value.");
        }
        // Where the ties of this line begin, so that the test for self-ties below covers these
        // alone, however many a NODELIST1 line adds.
        const size_t before = ties.size();
        const int from = unitOf(tokens[0]);
        if (edges) {
          const int to = unitOf(tokens[1]);
          double value = std::nan("");
          if (tokens.size() == 3) {
            value = Value(tokens[2]);
            valued = true;
          }
          ties.push_back({from, to, value});
        } else {
          for (size_t k = 1; k < tokens.size(); ++k) ties.push_back({from, unitOf(tokens[k]), 1});
        }
        for (size_t k = before; k < ties.size() && !h_.diagonal; ++k) {
          if (ties[k].from == ties[k].to) {
            Refuse(path_, "line " + std::to_string(line) +
                              " gives a tie of a node to itself, "
                              "and the header says DIAGONAL = ABSENT: leave the tie out, or say "
                              "DIAGONAL = PRESENT.");
          }
        }
      }
      more = lexer_.NextLine();
    }
    for (int i = 0; i < n; ++i) {
      // A node that no line labels goes by its place: with N=5 and three labels in the data, the
      // last two are 4 and 5.
      if (!named[static_cast<size_t>(i)]) names[static_cast<size_t>(i)] = std::to_string(i + 1);
    }
    // A single line with a value is enough for the list to offer a weight.
    const bool values = UsesValues(valued);
    builder.SetUnits(std::move(names));
    for (const Tie& t : ties) {
      // A line without a value counts 1 even among lines with values: 1 2 2.5 and 2 3 give 2.5 and
      // 1. When values are used, a 0 goes to the builder too, unlike a 0 in a matrix.
      builder.Add(t.from, t.to, values && !std::isnan(t.value) ? t.value : 1, false);
    }
    return builder.Take();
  }

  // NR= row units by NC= column units: the rows and columns of the matrix, or the first and
  // second entries of each line of a list. Without labels the rows are numbered 1 to NR and the
  // columns NR + 1 onwards, as the network file numbers two modes.
  ForeignNetwork ReadTwoMode() {
    // Read comes here only with both counts set, so they can be dereferenced. DIAGONAL is not
    // consulted for two modes.
    const long long nr = *h_.nr, nc = *h_.nc;
    if (h_.n) {
      Refuse(path_, "N=" + std::to_string(*h_.n) + " stands beside NR=" + std::to_string(nr) +
                        " and NC=" + std::to_string(nc) +
                        ": give NR= and NC= alone for a two-mode network.");
    }
    if (h_.nm && *h_.nm > 1) {
      Refuse(path_, "NM=" + std::to_string(*h_.nm) + ": the file holds " + std::to_string(*h_.nm) +
                        " matrices, and one network is read: keep each in a DL file of its own.");
    }
    // Besides refusing an empty mode, this keeps the subtraction LLONG_MAX - nc below in range, as
    // nc is at least 1 by then.
    if (nr < 1 || nc < 1) {
      Refuse(path_, "NR=" + std::to_string(nr) + " and NC=" + std::to_string(nc) +
                        ": a two-mode network has at least one unit of each mode.");
    }
    // Counts near the range of long long must not overflow their sum.
    NetworkBuilder::CheckCount(path_, nr > LLONG_MAX - nc ? LLONG_MAX : nr + nc, limit_);
    const int r = static_cast<int>(nr), c = static_cast<int>(nc);
    std::vector<std::string> names[2];
    const std::optional<std::vector<std::string>>* given[2] = {&h_.rowLabels, &h_.columnLabels};
    const int counts[2] = {r, c};
    const char* kinds[2] = {"row", "column"};
    for (int m = 0; m < 2; ++m) {
      if (*given[m]) {
        if (static_cast<int>((*given[m])->size()) != counts[m]) {
          Refuse(path_, "the header gives " + std::to_string((*given[m])->size()) + " " + kinds[m] +
                            " labels for " + (m == 0 ? "NR=" : "NC=") + std::to_string(counts[m]) +
                            ": give each " + kinds[m] + " unit one label.");
        }
        names[m] = **given[m];
      } else {
        // m * r moves the columns past the rows: with r = 2 and c = 3 the rows are named 1 and 2,
        // the columns 3, 4 and 5.
        for (int i = 1; i <= counts[m]; ++i) names[m].push_back(std::to_string(m * r + i));
      }
    }
    NetworkBuilder builder(path_, limit_);
    // Call it after the data are read and before the first Add: embedded labels replace entries of
    // names until then, and the names are taken as they stand at the call. The first r units are
    // of mode 0, the rest of mode 1.
    auto modes = [&] {
      std::vector<std::string> all = names[0];
      all.insert(all.end(), names[1].begin(), names[1].end());
      std::vector<int> mode(all.size(), 1);
      std::fill(mode.begin(), mode.begin() + r, 0);
      builder.SetModes(std::move(all), mode);
    };
    if (h_.format == DlFormat::FullMatrix) {
      if (h_.columnsEmbedded) {
        for (int j = 0; j < c; ++j) {
          const DlToken t = lexer_.Next(Mode::Words);
          if (t.end)
            Refuse(path_,
                   "the file ends before the label of column " + std::to_string(j + 1) + ".");
          names[1][static_cast<size_t>(j)] = t.text;
        }
      }
      UsesValues(true);
      // The cells wait here because embedded row labels stand between them, and the units must be
      // complete before the first tie.
      std::vector<double> cells;
      for (int i = 0; i < r; ++i) {
        if (h_.rowsEmbedded) {
          const DlToken t = lexer_.Next(Mode::Words);
          if (t.end)
            Refuse(path_, "the file ends before the label of row " + std::to_string(i + 1) + ".");
          names[0][static_cast<size_t>(i)] = t.text;
        }
        for (int j = 0; j < c; ++j) {
          const DlToken t = lexer_.Next(Mode::Words);
          if (t.end) {
            Refuse(path_, "the file ends at line " + std::to_string(t.line) + " after " +
                              std::to_string(static_cast<long long>(i) * c + j) + " of the " +
                              std::to_string(nr * nc) + " values of the matrix: give each of the " +
                              std::to_string(r) + " rows its " + std::to_string(c) + " values.");
          }
          cells.push_back(Value(t, i, j));
        }
      }
      const DlToken rest = lexer_.Next(Mode::Words);
      if (!rest.end) {
        Refuse(path_, "line " + std::to_string(rest.line) + ": " + Shown(rest.text) +
                          " follows the " + std::to_string(r) + " x " + std::to_string(c) +
                          " values of the matrix: NR=" + std::to_string(r) +
                          " rows of values end the file.");
      }
      modes();
      for (int i = 0; i < r; ++i) {
        for (int j = 0; j < c; ++j) {
          // Cells lie row by row: with r = 2 and c = 3, row 1 and column 2 is cell 1 * 3 + 2 = 5,
          // the tie from unit 1 to unit 4.
          const double v = cells[static_cast<size_t>(i) * c + j];
          if (v != 0) builder.Add(i, r + j, v, false);
        }
      }
      return builder.Take();
    }
    // Lists: a row unit first, then column units (EDGELIST1: one, perhaps with a value).
    const bool edges = h_.format == DlFormat::EdgeList;
    // Either flag turns both entries of a line into labels, so a list with only ROW LABELS
    // EMBEDDED has its column units read as labels too.
    const bool embedded = h_.rowsEmbedded || h_.columnsEmbedded;
    // One map for each mode, so the same label may stand for a row unit and for a column unit
    // without the two being joined.
    std::map<std::string, int> byLabel[2];
    int labelled[2] = {0, 0};
    for (int m = 0; m < 2; ++m) {
      if (embedded && *given[m]) {
        // Afterwards labelled[m] equals counts[m], so a label in the data that the header does not
        // list is refused as one too many.
        for (const std::string& name : names[m]) byLabel[m].emplace(name, labelled[m]++);
      }
    }
    auto unitOf = [&](const DlToken& t, int m) {
      if (embedded) {
        auto [at, fresh] = byLabel[m].emplace(std::string(t.text), labelled[m]);
        if (fresh) {
          if (labelled[m] >= counts[m]) {
            Refuse(path_, "line " + std::to_string(t.line) + ": " + Shown(t.text) + " would be " +
                              kinds[m] + " unit " + std::to_string(counts[m] + 1) + ", and " +
                              (m == 0 ? "NR=" : "NC=") + std::to_string(counts[m]) + " gives " +
                              std::to_string(counts[m]) +
                              ": a line names a row unit "
                              "first, then column units.");
          }
          // The name goes to the index that emplace has just stored for it, and only then does the
          // count move on.
          names[m][static_cast<size_t>(labelled[m]++)] = t.text;
        }
        return at->second;
      }
      // In a list the column units are numbered from 1, not from NR + 1: with NR=2 and no labels,
      // a 1 in second place is the column unit named 3.
      long long v = 0;
      auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
      if (t.quoted || ec != std::errc() || end != t.text.data() + t.text.size() || v < 1 ||
          v > counts[m]) {
        Refuse(path_, "line " + std::to_string(t.line) + ": " + Shown(t.text) + " is no " +
                          kinds[m] + " unit number: " + (m == 0 ? "NR=" : "NC=") +
                          std::to_string(counts[m]) + " numbers the " + kinds[m] + " units 1 to " +
                          std::to_string(counts[m]) + ", and a line names a row unit first.");
      }
      return static_cast<int>(v - 1);
    };
    // Both indexes count from 0 within their own mode; r is added to the column when the tie goes
    // to the builder.
    struct Tie {
      int row, column;
      double value;  // NaN: none given
    };
    std::vector<Tie> ties;
    bool valued = false;
    // NextLine stands in the step of the loop, so the continue for a blank line moves on as well;
    // inside the body it would be skipped and the loop would not end.
    for (bool more = true; more; more = lexer_.NextLine()) {
      std::vector<DlToken> tokens;
      for (DlToken t = lexer_.OnLine(); !t.end; t = lexer_.OnLine()) tokens.push_back(t);
      if (tokens.empty()) continue;
      if (edges && (tokens.size() < 2 || tokens.size() > 3)) {
        Refuse(path_, "line " + std::to_string(tokens[0].line) + " has " +
                          std::to_string(tokens.size()) +
                          " entries: each line of an EDGELIST1 gives a tie, row unit, column "
                          "unit and perhaps its value.");
      }
      const int row = unitOf(tokens[0], 0);
      if (edges) {
        double value = std::nan("");
        if (tokens.size() == 3) {
          value = Value(tokens[2]);
          valued = true;
        }
        ties.push_back({row, unitOf(tokens[1], 1), value});
      } else {
        for (size_t k = 1; k < tokens.size(); ++k) ties.push_back({row, unitOf(tokens[k], 1), 1});
      }
    }
    // This and modes() wait for the end of the list: valued is settled only then, and the names
    // need the labels that unitOf has filled in.
    const bool values = UsesValues(valued);
    modes();
    for (const Tie& t : ties) {
      builder.Add(t.row, r + t.column, values && !std::isnan(t.value) ? t.value : 1, false);
    }
    return builder.Take();
  }

  // Declared first and so built first, before path_ is bound; the constructor therefore hands it
  // the parameter and not the member.
  DlLexer lexer_;
  const std::string& path_;
  const std::string& weight_;
  int limit_;
  DlHeader h_;
};

}  // namespace

// The reader keeps references to path and weight and views into text. It lives only within this
// expression, so the arguments outlast it.
ForeignNetwork ReadDl(std::string_view text, const std::string& path, const std::string& weight,
                      int limit) {
  return DlReader(text, path, weight, limit).Read();
}

}  // namespace karvelt::formats
