// What the readers of other tools' network formats share: the checks every network passes, the
// choice of the attribute that gives the values, numbers, and the texts of messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/network_formats.h"

namespace karvelt::formats {

// Throws the FileError of every refusal: "Network file PATH: WHAT".
[[noreturn]] void Refuse(const std::string& path, const std::string& what);

std::string Lower(std::string text);
// A token as a message shows it: within double quotes, cut after 40 bytes.
std::string Shown(std::string_view token);
// "a", "a and b", "a, b and c".
std::string List(const std::vector<std::string>& words);

// The shortest text that reads back as the number; whole numbers without a fraction.
std::string NumberText(double v);
// A number as a string attribute of igraph's readers shows it (15 significant digits), for
// names given as numbers beside others given as text.
std::string FifteenDigits(double v);

// The number a whole token writes, as C's strtod reads it (decimal or hexadecimal, "inf" and
// "nan" too) but in every locale alike; false for a token that is no number or beyond the range
// of a double. Whether it is finite is left to the caller, which names the edge.
bool ParseReal(std::string_view token, double& value);
// A finite number in decimal, a leading + allowed: the numbers of CSV cells.
bool ParseNumber(std::string_view text, double& value);

// Character references ("&#352;", "&#x160;", "&amp;" and the other four of XML) replaced by
// the characters they stand for; anything else kept as it is.
std::string WithoutReferences(const std::string& text);

// The checks every format shares: the number of units, one name to a unit, values in range.
class NetworkBuilder {
 public:
  NetworkBuilder(const std::string& path, int limit) : path_(path), limit_(limit) {}

  // Refuses a count beyond the limit before anything of that size is made.
  static void CheckCount(const std::string& path, long long n, int limit);
  void SetUnits(std::vector<std::string> names);
  // A two-mode network: units in the file's order, `mode` 0 for a row unit and 1 for a column
  // unit. The units keep their numbers here; the network lists the row units first.
  void SetModes(std::vector<std::string> names, const std::vector<int>& mode);
  // Names known only once the ties are read (labels that begin the rows of a matrix).
  void Rename(std::vector<std::string> names);
  const std::string& Name(int unit) const {
    return mode_.empty() ? net_.names[static_cast<size_t>(unit)]
                         : names_[static_cast<size_t>(unit)];
  }
  int Units() const { return mode_.empty() ? net_.Units() : static_cast<int>(mode_.size()); }
  // In a two-mode network the tie joins a row unit and a column unit, whichever comes first.
  void Add(int from, int to, double value, bool bothWays);
  // The cell (both cells with `bothWays`) is missing, whatever else is added to it.
  void SetMissing(int from, int to, bool bothWays);
  ForeignNetwork Take() { return std::move(net_); }

 private:
  double& Cell(int from, int to);
  void AddOne(int from, int to, double value);
  void CheckNames(const std::vector<std::string>& names) const;

  const std::string& path_;
  int limit_;
  ForeignNetwork net_;
  std::vector<int> mode_, place_;   // two-mode: each unit's mode and place within it
  std::vector<std::string> names_;  // two-mode: in the file's order
};

// The mode of every node from a node attribute (`bipartite` 0/1, `type` false/true): `values`
// holds each node's text of it, empty for a node without it. Refuses a node without it where
// others have it, a value of neither mode, and a network of one mode only.
std::vector<int> ModesOf(const std::string& path, const std::string& attribute,
                         const std::vector<std::string>& values,
                         const std::vector<std::string>& names);

// Whether igraph's `type`, a common name of other node attributes (type "person"), marks two
// modes: every node has it, each false or true (0 or 1), and both appear. Elsewhere it is passed
// over as other node attributes are.
bool MarksTwoModes(const std::vector<std::string>& values);

// Whether an edge attribute `missing` says the cell is missing: true, yes or a number not 0.
bool MissingMark(std::string_view text);
// A missing value as a cell of a CSV matrix or a weight of a list gives it: NA, NaN (any case).
bool MissingWord(std::string_view text);

// Which of several attributes (edge attributes, CSV columns) gives the values of ties: the one
// chosen, else the one called "weight"; none: every tie 1. Refuses a chosen one that is not
// there or holds no numbers, and several numeric ones of which none is chosen.
std::optional<std::string> WeightOf(const std::string& path, const std::string& chosen,
                                    const std::vector<std::string>& numeric,
                                    const std::vector<std::string>& all, const char* kind);

// What a file of each format should hold, for the refusals that find it otherwise.
extern const char* const GraphmlForm;
extern const char* const GmlForm;
extern const char* const DlForm;
extern const char* const NcolForm;
extern const char* const CsvForm;

ForeignNetwork ReadGraphml(std::string_view text, const std::string& path,
                           const std::string& weight, int limit);
ForeignNetwork ReadGml(std::string_view text, const std::string& path, const std::string& weight,
                       int limit);
ForeignNetwork ReadDl(std::string_view text, const std::string& path, const std::string& weight,
                      int limit);
ForeignNetwork ReadNcol(std::string_view text, const std::string& path, const std::string& weight,
                        int limit);
ForeignNetwork ReadCsv(std::string_view text, const std::string& path, const std::string& weight,
                       int limit, bool twoMode);

}  // namespace karvelt::formats
