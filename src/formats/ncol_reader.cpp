// NCOL: "name1 name2 [weight]" a line, undirected edges. Read here and not by igraph, which
// gives an edge that leaves its weight out beside weighted ones the weight 0 and takes "nan"
// and "inf" for weights.
#include <cmath>
#include <unordered_map>

#include "formats/reader_support.h"

namespace karvelt::formats {

namespace {

struct NcolEdge {
  int from, to;
  double value;  // NaN: no weight given
};

}  // namespace

ForeignNetwork ReadNcol(std::string_view text, const std::string& path, const std::string& weight,
                        int limit) {
  if (text.empty()) Refuse(path, "the file is empty: " + std::string(NcolForm) + ".");
  std::vector<std::string> names;
  std::unordered_map<std::string, int> unit;
  std::vector<NcolEdge> edges;
  bool weighted = false;
  size_t line = 1, at = 0;
  auto unitOf = [&](std::string_view name) {
    auto [it, fresh] = unit.emplace(std::string(name), static_cast<int>(names.size()));
    if (fresh) {
      names.emplace_back(name);
      // Beyond the limit the file is refused: no need to keep on collecting names.
      if (names.size() > static_cast<size_t>(limit)) {
        NetworkBuilder::CheckCount(path, static_cast<long long>(names.size()), limit);
      }
    }
    return it->second;
  };
  while (at < text.size()) {
    // One line: its tokens are runs of printable characters between blanks and tabs.
    std::vector<std::string_view> tokens;
    size_t next = at;
    for (;;) {
      while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
      if (next >= text.size() || text[next] == '\n' || text[next] == '\r') break;
      const size_t start = next;
      while (next < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[next]);
        if (c <= 0x20 || c == 0x7F) break;
        ++next;
      }
      if (next == start) {
        Refuse(path, "line " + std::to_string(line) + " holds the control character " +
                         std::to_string(static_cast<unsigned char>(text[next])) + ": " + NcolForm +
                         ".");
      }
      tokens.push_back(text.substr(start, next - start));
    }
    if (next < text.size()) {
      // CR LF, LF CR, LF and CR each end a line.
      const char first = text[next++];
      if (next < text.size() && (text[next] == '\n' || text[next] == '\r') && text[next] != first) {
        ++next;
      }
    }
    if (tokens.size() == 1 || tokens.size() > 3) {
      Refuse(path, "line " + std::to_string(line) + " has " + std::to_string(tokens.size()) +
                       (tokens.size() == 1 ? " field: " : " fields: ") + NcolForm + ".");
    }
    if (!tokens.empty()) {
      double value = std::nan("");
      if (tokens.size() == 3) {
        weighted = true;
        if (!ParseReal(tokens[2], value) || !std::isfinite(value)) {
          Refuse(path, "line " + std::to_string(line) + ": the edge from " + Shown(tokens[0]) +
                           " to " + Shown(tokens[1]) + " has the weight " + Shown(tokens[2]) +
                           ", which is no finite number: give a number, or no weight for 1.");
        }
      }
      const int from = unitOf(tokens[0]);
      const int to = unitOf(tokens[1]);
      edges.push_back({from, to, value});
    }
    at = next;
    ++line;
  }
  const std::vector<std::string> attributes =
      weighted ? std::vector<std::string>{"weight"} : std::vector<std::string>{};
  const bool useWeight = WeightOf(path, weight, attributes, attributes, "attribute").has_value();
  NetworkBuilder builder(path, limit);
  builder.SetUnits(std::move(names));
  for (const NcolEdge& e : edges) {
    // An edge that leaves its weight out has the weight 1, as beside no weights at all.
    const double value = useWeight && !std::isnan(e.value) ? e.value : 1;
    builder.Add(e.from, e.to, value, true);
  }
  return builder.Take();
}

}  // namespace karvelt::formats
