/*
 * Gives the format readers their common parts: refusals, number parsing, the choice of a weight,
 * the marks of modes and missing ties, and the NetworkBuilder that gathers ties into a matrix. A
 * builder needs its units first, through SetUnits or SetModes, which check the names and fill the
 * matrix with zeros. Add and SetMissing then take node numbers in the file's order, and Cell turns
 * them into a place in the matrix. An empty mode_ stands for a one-mode network throughout. Refuse
 * throws, so the code after a failed check relies on never being reached.
 */
#include "formats/reader_support.h"

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "environment/text_file.h"

namespace karvelt::formats {

const char* const GraphmlForm =
    "a GraphML file is XML whose <graphml> element holds a <graph> of <node id=\"...\"> and "
    "<edge source=\"...\" target=\"...\"> elements";
const char* const GmlForm =
    "a GML file reads graph [ node [ id 1 label \"a\" ] ... edge [ source 1 target 2 weight 3 ] "
    "... ]";
const char* const DlForm =
    "a UCINET DL file begins DL N=<number of nodes>, then FORMAT = FULLMATRIX, EDGELIST1 or "
    "NODELIST1, labels if any, and DATA: followed by the ties";
const char* const NcolForm =
    "an NCOL file has one edge a line: two node names and, where the edges have weights, a "
    "number";
const char* const CsvForm =
    "a CSV network is an edge list with a header (from,to[,weight]) or an adjacency matrix with "
    "names in the first row and column";

void Refuse(const std::string& path, const std::string& what) {
  throw FileError(path, "Network file " + path + ": " + what);
}

std::string Lower(std::string text) {
  // tolower is defined only for unsigned char values and EOF, and a byte of a UTF-8 name can be
  // negative as a plain char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Shown(std::string_view token) {
  constexpr size_t Most = 40;
  if (token.size() <= Most) return "\"" + std::string(token) + "\"";
  // token[40] exists because the token is longer than that. If it continues a two-byte character
  // begun at byte 39, the cut moves back to 39 and the character is dropped whole.
  size_t cut = Most;
  // Not inside a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + std::string(token.substr(0, cut)) + "...\"";
}

std::string List(const std::vector<std::string>& words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    // Three words give "a, b and c", two give "a and b". The first word is tested first, so a
    // single word gets no "and".
    text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
  }
  return text;
}

std::string NumberText(double v) {
  char buffer[32];
  // Gives the shortest text that reads back as the same double: 0.1 + 0.2 is written
  // 0.30000000000000004 here and 0.3 by FifteenDigits.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string FifteenDigits(double v) {
  // Keeps negative zero from being written as -0.
  if (v == 0) return "0";
  char buffer[40];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

bool ParseReal(std::string_view token, double& value) {
  // strtod follows the locale, which a desktop program takes from the user's settings.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  // strtod skips leading white space, so such a token has to be turned away here.
  if (token.empty() || std::isspace(static_cast<unsigned char>(token[0])) || c == nullptr) {
    return false;
  }
  // Most numbers are decimal, which from_chars reads as strtod does, and faster.
  auto [at, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec == std::errc() && at == token.data() + token.size()) return true;
  // What from_chars does not take whole comes here, such as +5, 0x1F or a number out of range. The
  // copy supplies the closing null that strtod_l needs.
  const std::string text(token);
  char* end = nullptr;
  errno = 0;
  value = strtod_l(text.c_str(), &end, c);
  // The whole token must be used, so "3kg" is no number. `value` may have changed by then and
  // means nothing after a false result.
  if (end != text.c_str() + text.size()) return false;
  // A number too small for a double reads as (nearly) 0; one too large is no number.
  return !(errno == ERANGE && std::fabs(value) > 1);
}

bool ParseNumber(std::string_view text, double& value) {
  // from_chars accepts no plus sign. Unlike ParseReal, this function takes neither hexadecimal nor
  // infinity or NaN, and it refuses numbers too small for a double.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() &&
         std::isfinite(value);
}

namespace {

// The caller must pass a valid code point, at most 0x10FFFF and no surrogate. The leading byte
// tells the length and each further byte carries six bits: 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, unsigned long c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string WithoutReferences(const std::string& text) {
  if (text.find('&') == std::string::npos) return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t end = text.find(';', i);
    // Up to nine characters may stand between & and ;, enough for the longest plain form,
    // #x10FFFF. A lone & followed by a distant semicolon is left as text.
    if (text[i] == '&' && end != std::string::npos && end - i <= 10) {
      const std::string ref = text.substr(i + 1, end - i - 1);
      unsigned long c = 0;
      bool ok = false;
      if (ref.size() > 1 && ref[0] == '#') {
        const bool hex = ref[1] == 'x' || ref[1] == 'X';
        const char* first = ref.data() + (hex ? 2 : 1);
        auto [at, ec] = std::from_chars(first, ref.data() + ref.size(), c, hex ? 16 : 10);
        // The digits must fill the reference, and zero, surrogates and values beyond Unicode are
        // turned down. A reference that fails is copied unchanged.
        ok = ec == std::errc() && at == ref.data() + ref.size() && at != first && c > 0 &&
             c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
      } else {
        const std::pair<const char*, unsigned long> named[] = {
            {"amp", '&'}, {"quot", '"'}, {"lt", '<'}, {"gt", '>'}, {"apos", '\''}};
        for (const auto& [word, code] : named) {
          if (ref == word) {
            c = code;
            ok = true;
          }
        }
      }
      if (ok) {
        AppendUtf8(out, c);
        // The loop's own step then passes the semicolon. The output is not scanned again, so
        // &amp;lt; becomes &lt; and not <.
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The wide type lets a count beyond the range of int be compared with the limit. SetUnits and
// SetModes call this before they size the matrix, which grows with the square of the count.
void NetworkBuilder::CheckCount(const std::string& path, long long n, int limit) {
  if (n < 1) Refuse(path, "the network has no nodes.");
  if (n > limit) {
    Refuse(path, "the network has " + std::to_string(n) + " nodes; at most " +
                     std::to_string(limit) +
                     " can be analysed: keep a part of it in a file of its own.");
  }
}

void NetworkBuilder::CheckNames(const std::vector<std::string>& names) const {
  std::map<std::string, size_t> seen;
  for (size_t i = 0; i < names.size(); ++i) {
    // emplace leaves an existing entry alone, so at->second is the first node of that name. For
    // the names a, b, a the message speaks of nodes 1 and 3.
    auto [at, fresh] = seen.emplace(names[i], i);
    if (!fresh) {
      Refuse(path_, "nodes " + std::to_string(at->second + 1) + " and " + std::to_string(i + 1) +
                        " are both named \"" + at->first + "\": give each node a name of its own.");
    }
  }
}

void NetworkBuilder::SetUnits(std::vector<std::string> names) {
  CheckCount(path_, static_cast<long long>(names.size()), limit_);
  CheckNames(names);
  const size_t n = names.size();
  net_.names = std::move(names);
  // Zero means no tie, so pairs that are never added need no further step.
  net_.values.assign(n * n, 0.0);
}

// Puts the row units before the column units, each in the file's order, and keeps in place_ each
// node's number within its own mode. Nodes a, b, c, d with modes 1, 0, 1, 0 are stored as b, d, a,
// c, with place_ 0, 0, 1, 1. `mode` needs an entry for every name.
void NetworkBuilder::SetModes(std::vector<std::string> names, const std::vector<int>& mode) {
  CheckCount(path_, static_cast<long long>(names.size()), limit_);
  CheckNames(names);
  std::vector<std::string> ordered;
  int rows = 0, columns = 0;
  place_.assign(names.size(), 0);
  for (size_t i = 0; i < names.size(); ++i) {
    if (mode[i] == 0) {
      place_[i] = rows++;
      ordered.push_back(names[i]);
    }
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (mode[i] != 0) {
      place_[i] = columns++;
      ordered.push_back(names[i]);
    }
  }
  if (rows == 0 || columns == 0) {
    Refuse(path_, std::string("every node is of the ") + (rows == 0 ? "column" : "row") +
                      " mode: a two-mode network has units of both modes.");
  }
  mode_ = mode;
  // Kept in the file's order, as edges use those numbers and net_.names no longer matches them.
  names_ = std::move(names);
  net_.names = std::move(ordered);
  net_.rows = rows;
  net_.values.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), 0.0);
}

// Replaces names by position, so there must be exactly as many as before, in the order of
// net_.names. Units() counts the names, and Cell takes its row length from that.
void NetworkBuilder::Rename(std::vector<std::string> names) {
  CheckNames(names);
  net_.names = std::move(names);
}

// Both numbers must lie within the units, as no range is tested here. The reference lets callers
// add to a cell or overwrite it.
double& NetworkBuilder::Cell(int from, int to) {
  if (mode_.empty()) {
    const size_t n = static_cast<size_t>(net_.Units());
    return net_.values[static_cast<size_t>(from) * n + static_cast<size_t>(to)];
  }
  const size_t f = static_cast<size_t>(from), t = static_cast<size_t>(to);
  if (mode_[f] == mode_[t]) {
    const char* which = mode_[f] == 0 ? "row" : "column";
    Refuse(path_, "the edge from \"" + names_[f] + "\" to \"" + names_[t] + "\" joins two " +
                      which +
                      " units: in a two-mode network every tie joins a row unit and a "
                      "column unit.");
  }
  // Either direction of an edge leads to the same cell, with the row unit's place first. In the
  // example at SetModes, the edge from a to d has r = 1 and c = 0, and with two columns that is
  // cell 2.
  const size_t r = static_cast<size_t>(mode_[f] == 0 ? place_[f] : place_[t]);
  const size_t c = static_cast<size_t>(mode_[f] == 0 ? place_[t] : place_[f]);
  return net_.values[r * static_cast<size_t>(net_.Columns()) + c];
}

void NetworkBuilder::Add(int from, int to, double value, bool bothWays) {
  AddOne(from, to, value);
  // A two-mode network has one cell for the pair.
  if (bothWays && from != to && mode_.empty()) AddOne(to, from, value);
}

void NetworkBuilder::SetMissing(int from, int to, bool bothWays) {
  Cell(from, to) = std::nan("");
  // A self-tie needs no exception here, since setting the same cell to NaN twice changes nothing.
  if (bothWays && mode_.empty()) Cell(to, from) = std::nan("");
}

void NetworkBuilder::AddOne(int from, int to, double value) {
  double& cell = Cell(from, to);
  // Once missing, a cell stays missing whatever is added later, and SetMissing overwrites an
  // earlier sum, so the order of the edges does not matter.
  if (std::isnan(cell)) return;
  cell += value;
  // Tested after every addition, so a running sum that leaves the range is refused even if later
  // ties would bring it back. An infinite or NaN value fails the first test.
  if (!std::isfinite(cell) || std::nearbyint(cell) > INT32_MAX ||
      std::nearbyint(cell) < INT32_MIN) {
    Refuse(path_, "the ties from \"" + Name(from) + "\" to \"" + Name(to) +
                      "\" add up beyond the 32-bit range: give values whose sums lie within "
                      "-2147483648 to 2147483647.");
  }
}

std::vector<int> ModesOf(const std::string& path, const std::string& attribute,
                         const std::vector<std::string>& values,
                         const std::vector<std::string>& names) {
  // `values` and `names` run parallel, one entry a node, and the result keeps that order for
  // SetModes.
  std::vector<int> mode(values.size(), 0);
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string word = Lower(values[i]);
    if (word == "0" || word == "false") {
      mode[i] = 0;
    } else if (word == "1" || word == "true") {
      // Case does not matter, so True from Python and TRUE from R both mark a column unit.
      mode[i] = 1;
    } else if (word.empty()) {
      Refuse(path, "the node \"" + names[i] + "\" has no " + attribute +
                       ", which other nodes have as the mark of their mode: give every node of a "
                       "two-mode network its " +
                       attribute + ", " + (attribute == "type" ? "false or true." : "0 or 1."));
    } else {
      Refuse(path, "the node \"" + names[i] + "\" has the " + attribute + " " + Shown(values[i]) +
                       ", which marks neither mode: give " +
                       (attribute == "type" ? "false (a row unit) or true (a column unit)."
                                            : "0 (a row unit) or 1 (a column unit)."));
    }
  }
  return mode;
}

bool MarksTwoModes(const std::vector<std::string>& values) {
  bool seen[2] = {false, false};
  for (const std::string& v : values) {
    const std::string word = Lower(v);
    if (word == "0" || word == "false") {
      seen[0] = true;
    } else if (word == "1" || word == "true") {
      seen[1] = true;
    } else {
      // One value outside the marks, an empty one included, means the attribute says something
      // else. Where ModesOf refuses, this only answers false.
      return false;
    }
  }
  // Both marks must occur: a network whose nodes are all false, or one without nodes, does not
  // count as two-mode.
  return seen[0] && seen[1];
}

bool MissingMark(std::string_view text) {
  const std::string word = Lower(std::string(text));
  if (word == "true" || word == "yes") return true;
  double v = 0;
  // Any number but zero is a mark, so 1 and 1.0 both count. ParseReal accepts nan, which differs
  // from 0 and so needs its own test.
  return ParseReal(word, v) && v != 0 && !std::isnan(v);
}

bool MissingWord(std::string_view text) {
  const std::string word = Lower(std::string(text));
  // Only the whole word counts: neither an empty text nor one with spaces around it matches.
  return word == "na" || word == "nan";
}

std::optional<std::string> WeightOf(const std::string& path, const std::string& chosen,
                                    const std::vector<std::string>& numeric,
                                    const std::vector<std::string>& all, const char* kind) {
  // An empty choice stands for the name weight, but only a name given by the user is refused when
  // it is absent.
  const std::string wanted = chosen.empty() ? "weight" : chosen;
  if (std::find(all.begin(), all.end(), wanted) != all.end()) {
    if (std::find(numeric.begin(), numeric.end(), wanted) == numeric.end()) {
      Refuse(path, "the " + std::string(kind) + " " + wanted +
                       " holds no numbers: choose another one with --edge-weight NAME.");
    }
    return wanted;
  }
  if (!chosen.empty()) {
    if (all.empty()) {
      Refuse(path, "the edges have no " + std::string(kind) + " " + chosen +
                       " (they have none): leave --edge-weight out, and every tie has the value "
                       "1.");
    }
    Refuse(path, "the edges have no " + std::string(kind) + " " + chosen + " (they have " +
                     List(all) + "): name one of them with --edge-weight NAME.");
  }
  // With nothing chosen and none called weight, two numeric attributes leave the choice open and
  // are refused. A single one, say cost, is not taken by itself: the result is empty, as it is
  // when there are none.
  if (numeric.size() > 1) {
    Refuse(path, "the edges have the " + std::string(kind) + "s " + List(numeric) +
                     " and none is called weight: choose one with --edge-weight NAME.");
  }
  return std::nullopt;
}

}  // namespace karvelt::formats
