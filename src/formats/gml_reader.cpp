// GML: key-value lists, graph [ node [ id ... ] edge [ source ... target ... ] ]. Read here and
// not by igraph, which cannot tell an edge that leaves its weight out from one whose weight is
// NaN, and whose refusals of node ids give a line but not the id.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "formats/reader_support.h"

namespace karvelt::formats {

namespace {

// Turns GML text into a ForeignNetwork in two stages. Read pulls tokens from the lexer one at a
// time and collects the nodes, edges and edge attributes of the first graph; Network then resolves
// ids, names, the weight and the modes, and feeds a NetworkBuilder. Read must run to its end
// before Network, because edges may stand before their nodes, and whether an attribute is numeric
// is known only once the last edge is read. Token and value texts are views into the caller's
// text, which must outlive the reader. Errors end in Refuse, mostly with a line number.
enum class Kind { None, Number, String, List };

struct Token {
  enum Type { End, Open, Close, Key, Number, String } type = End;
  // A view into the file's text, without the quotes for a string; empty at the end of the file.
  std::string_view text;
  double number = 0;
  // The line the token starts on, even where a string runs over several lines.
  size_t line = 1;
};

class GmlLexer {
 public:
  // Both arguments are kept by reference, not copied: the text and the path must live as long as
  // the lexer.
  GmlLexer(std::string_view text, const std::string& path) : text_(text), path_(path) {}

  // Skips blanks, then picks the token by its first character. At the end of the text it returns
  // End, and does so again on further calls.
  Token Next() {
    Skip();
    Token t;
    t.line = line_;
    if (at_ >= text_.size()) return t;
    const char c = text_[at_];
    const size_t start = at_;
    if (c == '[' || c == ']') {
      ++at_;
      t.type = c == '[' ? Token::Open : Token::Close;
      t.text = text_.substr(start, 1);
      return t;
    }
    if (c == '"') {
      const size_t end = text_.find('"', at_ + 1);
      if (end == std::string_view::npos) {
        Fail(line_,
             "a string opened here never closes: the file is cut short or a closing "
             "quote is missing");
      }
      t.type = Token::String;
      t.text = text_.substr(at_ + 1, end - at_ - 1);
      if (t.text.find('\0') != std::string_view::npos) Fail(line_, "a string holds a NUL byte");
      // GML strings may span lines, so their line ends are counted here, since Skip never sees
      // them. t.line was set before and still gives the opening line.
      for (char s : t.text) line_ += s == '\n';
      at_ = end + 1;
      return t;
    }
    if (IsLetter(c)) {
      while (at_ < text_.size() && (IsLetter(text_[at_]) || IsDigit(text_[at_]))) ++at_;
      t.type = Token::Key;
      t.text = text_.substr(start, at_ - start);
      // The two words that stand for numbers.
      const std::string word = Lower(std::string(t.text));
      // Since inf and nan in any case become numbers, neither can serve as a key.
      if (word == "inf" || word == "nan") {
        t.type = Token::Number;
        t.number = word == "inf" ? INFINITY : NAN;
      }
      return t;
    }
    if (c == '-' || c == '+' || IsDigit(c)) {
      const bool sign = c == '-' || c == '+';
      if (sign) ++at_;
      // A signed word such as -Inf: the letters after the sign are compared in lower case, and the
      // sign decides between the infinities. Any other word after a sign is refused at the sign.
      if (sign && at_ < text_.size() && IsLetter(text_[at_])) {
        while (at_ < text_.size() && IsLetter(text_[at_])) ++at_;
        const std::string word = Lower(std::string(text_.substr(start + 1, at_ - start - 1)));
        if (word != "inf" && word != "nan") Unexpected(start);
        t.type = Token::Number;
        t.text = text_.substr(start, at_ - start);
        t.number = word == "nan" ? NAN : c == '-' ? -INFINITY : INFINITY;
        return t;
      }
      const size_t digits = Digits();
      if (digits == 0) Unexpected(start);
      // The point is taken only with a digit behind it. From "1." the number 1 is read, and the
      // point left over is refused by the next call.
      if (at_ + 1 < text_.size() && text_[at_] == '.' && IsDigit(text_[at_ + 1])) {
        ++at_;
        Digits();
      }
      if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
        // The exponent is tried on a separate position, and at_ moves only if a digit follows.
        // "2e+5" is one number, while "2e" gives the number 2 and then the key e.
        size_t after = at_ + 1;
        if (after < text_.size() && (text_[after] == '+' || text_[after] == '-')) ++after;
        if (after < text_.size() && IsDigit(text_[after])) {
          at_ = after;
          Digits();
        }
      }
      t.type = Token::Number;
      t.text = text_.substr(start, at_ - start);
      // The text already has the form of a number here, so a failed conversion is reported as one
      // of range.
      if (!ParseReal(t.text, t.number)) {
        Fail(line_, Shown(t.text) + " is beyond the range of numbers");
      }
      return t;
    }
    Unexpected(start);
  }

  // Shared by the lexer and the reader, which passes lines it stored earlier; hence the line is an
  // argument and not line_. Refuse must not return, or the noreturn promise breaks.
  [[noreturn]] void Fail(size_t line, const std::string& what) const {
    Refuse(path_, "line " + std::to_string(line) + ": " + what + ": " + GmlForm + ".");
  }

 private:
  static bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // Moves past a run of digits and returns how many there were; 0 tells the caller that no number
  // stands here.
  size_t Digits() {
    const size_t start = at_;
    while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    return at_ - start;
  }

  [[noreturn]] void Unexpected(size_t at) const {
    // Unsigned, because with a signed char the bytes from 0x80 up would be negative and pass for
    // control characters in the test below.
    const unsigned char c = static_cast<unsigned char>(text_[at]);
    Fail(line_, c < 0x20 || c == 0x7F
                    ? "the control character " + std::to_string(c) + " stands outside a string"
                    : Shown(text_.substr(at, 1)) + " begins no key, number, string or list");
  }

  // Blanks and line ends; a line that begins with # is a comment.
  void Skip() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\n') {
        ++line_;
        ++at_;
      } else if (c == '\r') {
        // A lone CR ends a line; in CR LF only the LF is counted, so each style raises line_ by
        // one.
        if (at_ + 1 >= text_.size() || text_[at_ + 1] != '\n') ++line_;
        ++at_;
      } else if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
        // The # must be the very first character of its line. After leading blanks it is not
        // skipped, and Next refuses it.
        ++at_;
      } else if (c == '#' && (at_ == 0 || text_[at_ - 1] == '\n' || text_[at_ - 1] == '\r')) {
        while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
      } else {
        break;
      }
    }
  }

  std::string_view text_;
  const std::string& path_;
  size_t at_ = 0;
  size_t line_ = 1;
};

// The value of one key. Kind None means that the key was not given, which the reader tells apart
// from a list, whose contents are dropped.
struct Value {
  Kind kind = Kind::None;
  double number = 0;
  std::string_view text;
  size_t line = 0;
};

struct GmlNode {
  Value id, label, name;
  // Indexed as ModeKeys is: 0 for bipartite, 1 for type.
  Value mode[2];  // bipartite and type, the marks of the mode in a two-mode network
  size_t line = 0;
};

struct GmlEdge {
  int64_t source, target;
  // NaN is free to mean this because ReadEdge refuses a weight that is written as NaN.
  double weight;  // NaN: none given
  size_t line;
  bool missing = false;
};

// The order is the order of preference: Network looks at type only if bipartite gave no modes.
const char* const ModeKeys[2] = {"bipartite", "type"};

// The first edge whose weight is written as text, for the refusal where others are numbers.
struct TextWeight {
  // 0 while no such edge has been seen, as real lines count from 1.
  size_t line = 0;
  std::string text, source, target;
};

// A whole number that names a node: ids, sources and targets.
bool WholeId(const Value& v, int64_t& id) {
  // Numbers are held as doubles, which beyond 2^53 no longer represent every whole number, so
  // different ids could fall together. The test goes by value, not spelling: 3, 3.0 and 3e0 are
  // the same id, 3.5 is none. On false, id is left as it was.
  if (v.kind != Kind::Number || !std::isfinite(v.number) || std::trunc(v.number) != v.number ||
      std::fabs(v.number) > 9007199254740992.0) {
    return false;
  }
  id = static_cast<int64_t>(v.number);
  return true;
}

// For numbers and strings only: a list would come out as the number 0, so callers write [ ... ]
// for it themselves.
std::string ValueText(const Value& v) {
  return v.kind == Kind::String ? Shown(v.text) : NumberText(v.number);
}

// Which kinds of value an edge attribute has had anywhere in the file. Both flags set means that
// it is mixed.
struct EdgeAttribute {
  std::string name;
  bool numbers = false, strings = false;
};

class GmlReader {
 public:
  GmlReader(std::string_view text, const std::string& path, const std::string& weight, int limit)
      : lexer_(text, path),
        path_(path),
        wanted_(weight.empty() ? "weight" : weight),
        limit_(limit) {}

  // The first graph [ ... ] of the file; every other pair is read for its form only.
  void Read() {
    bool found = false;
    // The loop goes on to the end of the file after the graph is found, so a fault in the form of
    // what follows still refuses the file. A second graph is skipped like any other pair.
    for (Token key = lexer_.Next(); key.type != Token::End; key = lexer_.Next()) {
      if (key.type != Token::Key) Expected(key, "a key");
      Token value = lexer_.Next();
      if (!found && key.text == "graph" && value.type == Token::Open) {
        found = true;
        ReadGraph();
      } else {
        SkipValue(value, 1);
      }
    }
    if (!found) {
      Refuse(path_, "there is no graph [ ... ] in the file: " + std::string(GmlForm) + ".");
    }
  }

  ForeignNetwork Network(const std::string& weight);

 private:
  [[noreturn]] void Expected(const Token& t, const char* what) {
    lexer_.Fail(t.line, t.type == Token::End
                            ? std::string("the file ends where ") + what + " should follow"
                            : Shown(t.text) + " stands where " + what + " should");
  }

  // Called for id, source and target, where a second value would leave open which node is meant.
  // For other keys, such as label or the weight, the last value counts.
  [[noreturn]] void Twice(const Token& key, const char* what, size_t line) {
    lexer_.Fail(key.line, "the " + std::string(what) + " of line " + std::to_string(line) +
                              " has a second " + std::string(key.text));
  }

  // depth is the nesting level of the list that value would open: 1 at the top of the file, 2
  // inside graph, 3 inside a node or an edge. Tokens that cannot be a value, such as ] or the end
  // of the file, are refused here, also on behalf of Take.
  void SkipValue(const Token& value, int depth) {
    if (value.type == Token::Number || value.type == Token::String) return;
    if (value.type != Token::Open) Expected(value, "a value");
    // Each nested list is a recursive call, so this bound also limits the use of the stack.
    if (depth >= 32) lexer_.Fail(value.line, "the lists are nested deeper than 32");
    for (;;) {
      const Token key = lexer_.Next();
      if (key.type == Token::Close) return;
      if (key.type != Token::Key) Expected(key, "a key or ]");
      SkipValue(lexer_.Next(), depth + 1);
    }
  }

  // A value for a key inside a node or an edge: lists are read and dropped.
  Value Take(const Token& value, int depth) {
    Value v;
    v.line = value.line;
    if (value.type == Token::Number) {
      v.kind = Kind::Number;
      v.number = value.number;
    } else if (value.type == Token::String) {
      v.kind = Kind::String;
      v.text = value.text;
    } else {
      SkipValue(value, depth);
      v.kind = Kind::List;
    }
    return v;
  }

  void ReadGraph() {
    for (;;) {
      const Token key = lexer_.Next();
      if (key.type == Token::Close) return;
      if (key.type != Token::Key) Expected(key, "a key or ]");
      const Token value = lexer_.Next();
      if (key.text == "node" && value.type == Token::Open) {
        ReadNode(key.line);
      } else if (key.text == "edge" && value.type == Token::Open) {
        ReadEdge(key.line);
      } else if (key.text == "directed" && value.type == Token::Number) {
        // Only stored: the line may come after some edges, so Network applies it once the whole
        // graph is read.
        directed_ = value.number != 0;
      } else {
        SkipValue(value, 2);
      }
    }
  }

  void ReadNode(size_t line) {
    GmlNode node;
    node.line = line;
    for (;;) {
      const Token key = lexer_.Next();
      if (key.type == Token::Close) break;
      if (key.type != Token::Key) Expected(key, "a key or ]");
      const Value v = Take(lexer_.Next(), 3);
      if (key.text == "id") {
        if (node.id.kind != Kind::None) Twice(key, "node", node.line);
        // A list is kept as the id too, so that Network refuses it instead of taking the node for
        // one without an id.
        node.id = v;
      }
      // A list given as label, name or mode mark counts as not given.
      if (v.kind == Kind::List) continue;
      if (key.text == "label") node.label = v;
      if (key.text == "name") node.name = v;
      for (int k = 0; k < 2; ++k) {
        if (key.text == ModeKeys[k]) node.mode[k] = v;
      }
    }
    nodes_.push_back(node);
    // Beyond the limit the file is refused: no need to read on.
    if (nodes_.size() > static_cast<size_t>(limit_)) {
      NetworkBuilder::CheckCount(path_, static_cast<long long>(nodes_.size()), limit_);
    }
  }

  void ReadEdge(size_t line) {
    Value ends[2], weight, missing;
    for (;;) {
      const Token key = lexer_.Next();
      if (key.type == Token::Close) break;
      if (key.type != Token::Key) Expected(key, "a key or ]");
      const Value v = Take(lexer_.Next(), 3);
      if (key.text == "source" || key.text == "target") {
        Value& end = ends[key.text == "source" ? 0 : 1];
        if (end.kind != Kind::None) Twice(key, "edge", line);
        end = v;
      } else if (key.text == "missing" && key.text != wanted_ && v.kind != Kind::List) {
        missing = v;
      } else if (v.kind != Kind::List) {
        // Every attribute is recorded, not only the wanted one, because Network hands the full
        // list of names to WeightOf.
        EdgeAttribute& a = Attribute(key.text);
        (v.kind == Kind::Number ? a.numbers : a.strings) = true;
        if (key.text == wanted_) weight = v;
      }
    }
    GmlEdge edge{0, 0, std::nan(""), line};
    // As a number, 0 and NaN leave the edge as observed and any other value marks it missing;
    // without the key it is not missing.
    edge.missing = missing.kind == Kind::String ? MissingMark(missing.text)
                   : missing.kind == Kind::Number
                       ? missing.number != 0 && !std::isnan(missing.number)
                       : false;
    const char* roles[2] = {"source", "target"};
    for (int e = 0; e < 2; ++e) {
      if (ends[e].kind == Kind::None) lexer_.Fail(line, std::string("the edge has no ") + roles[e]);
      if (!WholeId(ends[e], e == 0 ? edge.source : edge.target)) {
        lexer_.Fail(ends[e].line,
                    std::string("the edge's ") + roles[e] + " " +
                        (ends[e].kind == Kind::List ? std::string("[ ... ]") : ValueText(ends[e])) +
                        " is no whole number");
      }
    }
    const std::string between =
        "the edge from " + std::to_string(edge.source) + " to " + std::to_string(edge.target);
    if (weight.kind == Kind::Number) {
      if (!std::isfinite(weight.number)) {
        Refuse(path_, "line " + std::to_string(weight.line) + ": " + between + " has the " +
                          wanted_ + " " + ValueText(weight) +
                          ", which is no finite number: give a number, or leave it out for 1.");
      }
      // Stays NaN if no number was given, which Network turns into 1.
      edge.weight = weight.number;
    } else if (weight.kind == Kind::String && textWeight_.line == 0) {
      textWeight_ = {weight.line, ValueText(weight), std::to_string(edge.source),
                     std::to_string(edge.target)};
    }
    edges_.push_back(edge);
  }

  EdgeAttribute& Attribute(std::string_view name) {
    // The map holds positions, not pointers, since attributes_ may move as it grows. The size
    // taken before the push is the new entry's position, and the vector keeps the order of first
    // appearance.
    auto [at, fresh] = attributeIndex_.emplace(std::string(name), attributes_.size());
    if (fresh) attributes_.push_back({std::string(name)});
    // The reference holds only until the next new attribute is added; ReadEdge uses it at once.
    return attributes_[at->second];
  }

 private:
  GmlLexer lexer_;
  const std::string& path_;
  std::string wanted_;
  int limit_;
  bool directed_ = false;
  std::vector<GmlNode> nodes_;
  std::vector<GmlEdge> edges_;
  TextWeight textWeight_;
  std::vector<EdgeAttribute> attributes_;
  std::map<std::string, size_t> attributeIndex_;
};

// Units are numbered by position in nodes_, and names, modes and unitOf all rely on that same
// order.
ForeignNetwork GmlReader::Network(const std::string& weight) {
  // Nodes by id; a node without one cannot be named by an edge, but is a unit all the same.
  std::map<int64_t, int> unitOf;
  std::map<int64_t, size_t> declaredAt;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const GmlNode& node = nodes_[i];
    if (node.id.kind == Kind::None) continue;
    int64_t id = 0;
    if (!WholeId(node.id, id)) {
      lexer_.Fail(node.id.line,
                  "the node id " +
                      (node.id.kind == Kind::List ? std::string("[ ... ]") : ValueText(node.id)) +
                      " is no whole number");
    }
    // emplace leaves an existing entry alone, so for a repeated id declaredAt still holds the line
    // of the first node.
    auto [at, fresh] = unitOf.emplace(id, static_cast<int>(i));
    if (!fresh) {
      Refuse(path_, "the node id " + std::to_string(id) + " is declared twice (lines " +
                        std::to_string(declaredAt[id]) + " and " + std::to_string(node.line) +
                        "): give each node an id of its own.");
    }
    declaredAt[id] = node.line;
  }

  // A node's name: its label, else its name, else its id, else its number. Where one node gives
  // a label as text, the labels given as numbers are texts too.
  auto textual = [&](Value GmlNode::*key) {
    for (const GmlNode& node : nodes_) {
      if ((node.*key).kind == Kind::String) return true;
    }
    return false;
  };
  const bool labelText = textual(&GmlNode::label), nameText = textual(&GmlNode::name);
  std::vector<std::string> names;
  names.reserve(nodes_.size());
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const GmlNode& node = nodes_[i];
    std::string name;
    for (const auto& [v, text] : {std::pair<const Value*, bool>{&node.label, labelText},
                                  {&node.name, nameText},
                                  {&node.id, false}}) {
      if (v->kind == Kind::String) {
        name = std::string(v->text);
      } else if (v->kind == Kind::Number && text) {
        name = FifteenDigits(v->number);
      } else if (v->kind == Kind::Number && std::isfinite(v->number)) {
        name = NumberText(v->number);
      }
      // An empty string does not count as a name: with label "", name "Ann" and id 7 the node is
      // called Ann.
      if (!name.empty()) break;
    }
    // The third node, with no usable label, name or id, is called 3.
    if (name.empty()) name = std::to_string(i + 1);
    names.push_back(WithoutReferences(name));
  }

  std::vector<std::string> numeric, all;
  for (const EdgeAttribute& a : attributes_) {
    all.push_back(a.name);
    // One text value anywhere is enough to keep an attribute out of the numeric ones.
    if (!a.strings) numeric.push_back(a.name);
  }
  const auto mixed = [&](const std::string& name) {
    auto it = attributeIndex_.find(name);
    return it != attributeIndex_.end() && attributes_[it->second].numbers &&
           attributes_[it->second].strings;
  };
  // A weight written as a number here and as text there: the text is the fault.
  const bool weightMixed = mixed(wanted_);
  // For a mixed weight WeightOf is passed over and the wanted attribute set as key, so that the
  // check of textWeight_ below can name the line and the edge at fault.
  const std::optional<std::string> key = weightMixed
                                             ? std::optional<std::string>(wanted_)
                                             : WeightOf(path_, weight, numeric, all, "attribute");

  // Two modes: where the nodes have bipartite (else type), as networkx and igraph write them.
  std::vector<int> modes;
  for (int k = 0; k < 2 && modes.empty(); ++k) {
    const bool marked = std::any_of(nodes_.begin(), nodes_.end(), [&](const GmlNode& node) {
      return node.mode[k].kind != Kind::None;
    });
    if (!marked) continue;
    std::vector<std::string> texts;
    for (const GmlNode& node : nodes_) {
      const Value& v = node.mode[k];
      // A node without the mark adds an empty text, which keeps texts in step with the nodes.
      texts.push_back(v.kind == Kind::String   ? std::string(v.text)
                      : v.kind == Kind::Number ? NumberText(v.number)
                      : v.kind == Kind::List   ? std::string("[ ... ]")
                                               : std::string());
    }
    // type is a common word for other things, so it counts only if its values look like marks of
    // two modes; bipartite goes to ModesOf without this test.
    if (k == 1 && !MarksTwoModes(texts)) continue;
    modes = ModesOf(path_, ModeKeys[k], texts, names);
  }

  NetworkBuilder builder(path_, limit_);
  if (modes.empty()) {
    // names is moved from here or in the other branch and must not be used afterwards; ModesOf had
    // to come before.
    builder.SetUnits(std::move(names));
  } else {
    builder.SetModes(std::move(names), modes);
  }
  // Without a key the texts do no harm: the weights are not used and edges count 1.
  if (key && textWeight_.line != 0) {
    Refuse(path_, "line " + std::to_string(textWeight_.line) + ": the edge from " +
                      textWeight_.source + " to " + textWeight_.target + " has the " + *key + " " +
                      textWeight_.text +
                      ", which is no finite number: give a number, or leave it out for 1.");
  }
  for (const GmlEdge& edge : edges_) {
    for (const int64_t end : {edge.source, edge.target}) {
      // Looked up with count first, as unitOf[...] would insert an unknown id as unit 0 and tie
      // the edge to the first node. Edges marked missing must name declared nodes too.
      if (unitOf.count(end) == 0) {
        Refuse(path_, "line " + std::to_string(edge.line) + ": the edge from " +
                          std::to_string(edge.source) + " to " + std::to_string(edge.target) +
                          " names the node " + std::to_string(end) + ", which no node [ id " +
                          std::to_string(end) + " ] declares: declare every node an edge names.");
      }
    }
    if (edge.missing) {
      builder.SetMissing(unitOf[edge.source], unitOf[edge.target], !directed_);
      continue;
    }
    // With weights in use, an edge with weight 2.5 adds 2.5 and one that leaves it out adds 1.
    const double value = key && !std::isnan(edge.weight) ? edge.weight : 1;
    builder.Add(unitOf[edge.source], unitOf[edge.target], value, !directed_);
  }
  return builder.Take();
}

}  // namespace

ForeignNetwork ReadGml(std::string_view text, const std::string& path, const std::string& weight,
                       int limit) {
  // Only a file of no bytes at all ends here; one with nothing but blanks or comments is refused
  // by Read, for having no graph.
  if (text.empty()) Refuse(path, "the file is empty: " + std::string(GmlForm) + ".");
  GmlReader reader(text, path, weight, limit);
  reader.Read();
  return reader.Network(weight);
}

}  // namespace karvelt::formats
