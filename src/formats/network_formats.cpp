#include "formats/network_formats.h"

#include <csv.h>
#include <igraph.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "environment/messages.h"
#include "environment/text_file.h"
#include "environment/ui_operations.h"
#include "files/network_file.h"
#include "formats/igraph_session.h"
#include "state/decl.h"

namespace karvelt {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return Lower(path.substr(dot + 1));
}

// The shortest text that reads back as the number; whole numbers without a fraction.
std::string NumberText(double v) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

bool ParseNumber(std::string_view text, double& value) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() &&
         std::isfinite(value);
}

[[noreturn]] void Refuse(const std::string& path, const std::string& what) {
  throw FileError(path, "Network file " + path + ": " + what);
}

std::string List(const std::vector<std::string>& words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
  }
  return text;
}

// The checks every format shares: the number of units, one name to a unit, values in range.
class NetworkBuilder {
 public:
  NetworkBuilder(const std::string& path, int limit) : path_(path), limit_(limit) {}

  void SetUnits(std::vector<std::string> names) {
    const int n = static_cast<int>(names.size());
    if (n < 1) Refuse(path_, "the network has no nodes.");
    if (n > limit_) {
      Refuse(path_, "the network has " + std::to_string(n) + " nodes; at most " +
                        std::to_string(limit_) +
                        " can be analysed: keep a part of it in a file of its own.");
    }
    std::map<std::string, int> seen;
    for (int i = 0; i < n; ++i) {
      auto [at, fresh] = seen.emplace(names[static_cast<size_t>(i)], i);
      if (!fresh) {
        Refuse(path_, "nodes " + std::to_string(at->second + 1) + " and " + std::to_string(i + 1) +
                          " are both named \"" + at->first +
                          "\": give each node a name of its own.");
      }
    }
    net_.names = std::move(names);
    net_.values.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0);
  }

  void Add(int from, int to, double value, bool bothWays) {
    AddOne(from, to, value);
    if (bothWays && from != to) AddOne(to, from, value);
  }

  ForeignNetwork Take() { return std::move(net_); }

 private:
  void AddOne(int from, int to, double value) {
    const int n = net_.Units();
    double& cell = net_.values[static_cast<size_t>(from) * n + to];
    cell += value;
    if (!std::isfinite(cell) || std::nearbyint(cell) > INT32_MAX ||
        std::nearbyint(cell) < INT32_MIN) {
      Refuse(path_, "the ties from \"" + net_.names[static_cast<size_t>(from)] + "\" to \"" +
                        net_.names[static_cast<size_t>(to)] + "\" add up beyond the 32-bit range.");
    }
  }

  const std::string& path_;
  int limit_;
  ForeignNetwork net_;
};

// Which of several attributes (edge attributes, CSV columns) gives the values of ties; none: 1.
std::optional<std::string> WeightOf(const std::string& path, const std::string& chosen,
                                    const std::vector<std::string>& numeric,
                                    const std::vector<std::string>& all, const char* kind) {
  const std::string wanted = chosen.empty() ? "weight" : chosen;
  if (std::find(all.begin(), all.end(), wanted) != all.end()) {
    if (std::find(numeric.begin(), numeric.end(), wanted) == numeric.end()) {
      Refuse(path, "the " + std::string(kind) + " " + wanted +
                       " holds no numbers: choose another one with --edge-weight NAME.");
    }
    return wanted;
  }
  if (!chosen.empty()) {
    Refuse(path,
           "the edges have no " + std::string(kind) + " " + chosen +
               (all.empty() ? std::string(" (they have none)") : " (they have " + List(all) + ")") +
               ": name one of them with --edge-weight NAME.");
  }
  if (numeric.size() > 1) {
    Refuse(path, "the edges have the " + std::string(kind) + "s " + List(numeric) +
                     " and none is called weight: choose one with --edge-weight NAME.");
  }
  return std::nullopt;
}

// --- igraph ---

std::string FormatName(const std::string& extension) {
  if (extension == "graphml") return "GraphML";
  if (extension == "gml") return "GML";
  if (extension == "dl") return "UCINET DL";
  return "NCOL";
}

struct Graph {
  igraph_t g;
  bool made = false;
  Graph() = default;
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
  ~Graph() {
    if (made) igraph_destroy(&g);
  }
};

struct Attributes {
  std::vector<std::string> names;
  std::vector<igraph_attribute_type_t> types;
};

void ListAttributes(const igraph_t& g, Attributes& vertex, Attributes& edge) {
  igraph_strvector_t gn, vn, en;
  igraph_vector_int_t gt, vt, et;
  igraph_strvector_init(&gn, 0);
  igraph_strvector_init(&vn, 0);
  igraph_strvector_init(&en, 0);
  igraph_vector_int_init(&gt, 0);
  igraph_vector_int_init(&vt, 0);
  igraph_vector_int_init(&et, 0);
  if (igraph_cattribute_list(&g, &gn, &gt, &vn, &vt, &en, &et) == IGRAPH_SUCCESS) {
    for (igraph_integer_t i = 0; i < igraph_strvector_size(&vn); ++i) {
      vertex.names.emplace_back(igraph_strvector_get(&vn, i));
      vertex.types.push_back(static_cast<igraph_attribute_type_t>(VECTOR(vt)[i]));
    }
    for (igraph_integer_t i = 0; i < igraph_strvector_size(&en); ++i) {
      edge.names.emplace_back(igraph_strvector_get(&en, i));
      edge.types.push_back(static_cast<igraph_attribute_type_t>(VECTOR(et)[i]));
    }
  }
  igraph_strvector_destroy(&gn);
  igraph_strvector_destroy(&vn);
  igraph_strvector_destroy(&en);
  igraph_vector_int_destroy(&gt);
  igraph_vector_int_destroy(&vt);
  igraph_vector_int_destroy(&et);
}

std::optional<igraph_attribute_type_t> TypeOf(const Attributes& a, const std::string& name) {
  for (size_t i = 0; i < a.names.size(); ++i) {
    if (a.names[i] == name) return a.types[i];
  }
  return std::nullopt;
}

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

// GML keeps its strings in ASCII, other characters as character references ("&#352;"), which
// this igraph leaves as they are.
std::string WithoutReferences(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t end = text.find(';', i);
    if (text[i] == '&' && end != std::string::npos && end - i <= 10) {
      const std::string ref = text.substr(i + 1, end - i - 1);
      unsigned long c = 0;
      bool ok = false;
      if (ref.size() > 1 && ref[0] == '#') {
        const bool hex = ref[1] == 'x' || ref[1] == 'X';
        const char* first = ref.data() + (hex ? 2 : 1);
        auto [at, ec] = std::from_chars(first, ref.data() + ref.size(), c, hex ? 16 : 10);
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
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// A node's name: its label, else its name, else its id, else its number.
std::string NodeName(const igraph_t& g, const Attributes& vertex, igraph_integer_t v) {
  for (const char* key : {"label", "name", "id"}) {
    const auto type = TypeOf(vertex, key);
    if (type == IGRAPH_ATTRIBUTE_STRING) {
      std::string text = VAS(&g, key, v);
      if (!text.empty()) return text;
    } else if (type == IGRAPH_ATTRIBUTE_NUMERIC) {
      const double x = VAN(&g, key, v);
      if (std::isfinite(x)) return NumberText(x);
    }
  }
  return std::to_string(v + 1);
}

ForeignNetwork ReadGraph(std::string_view text, const std::string& path, const std::string& weight,
                         int limit, const std::string& format) {
  IgraphSession session;
  // igraph reads a stream; the text is the file as the program's reader took it.
  std::string buffer(text);
  if (buffer.empty()) Refuse(path, "the file is empty.");
  std::unique_ptr<FILE, int (*)(FILE*)> in(fmemopen(buffer.data(), buffer.size(), "r"), fclose);
  if (!in) Refuse(path, "the file cannot be read.");
  Graph graph;
  igraph_error_t status = IGRAPH_SUCCESS;
  if (format == "graphml") {
    status = igraph_read_graph_graphml(&graph.g, in.get(), 0);
  } else if (format == "gml") {
    status = igraph_read_graph_gml(&graph.g, in.get());
  } else if (format == "dl") {
    // A DL file gives no direction: its matrix and lists are read as written.
    status = igraph_read_graph_dl(&graph.g, in.get(), true);
  } else {
    // An NCOL file gives no direction either; the format is one of undirected graphs.
    status = igraph_read_graph_ncol(&graph.g, in.get(), nullptr, true,
                                    IGRAPH_ADD_WEIGHTS_IF_PRESENT, false);
  }
  if (status != IGRAPH_SUCCESS) {
    const std::string why = IgraphSession::Reason();
    Refuse(path, "it cannot be read as a " + FormatName(format) + " file (" +
                     (why.empty() ? std::string(igraph_strerror(status)) : why) + ").");
  }
  graph.made = true;
  const igraph_t& g = graph.g;
  Attributes vertex, edge;
  ListAttributes(g, vertex, edge);

  NetworkBuilder builder(path, limit);
  std::vector<std::string> names;
  const igraph_integer_t n = igraph_vcount(&g);
  if (n > limit) {
    Refuse(path, "the network has " + std::to_string(n) + " nodes; at most " +
                     std::to_string(limit) +
                     " can be analysed: keep a part of it in a file of its own.");
  }
  for (igraph_integer_t v = 0; v < n; ++v) {
    names.push_back(format == "gml" ? WithoutReferences(NodeName(g, vertex, v))
                                    : NodeName(g, vertex, v));
  }
  builder.SetUnits(std::move(names));

  std::vector<std::string> numeric;
  for (size_t i = 0; i < edge.names.size(); ++i) {
    if (edge.types[i] == IGRAPH_ATTRIBUTE_NUMERIC || edge.types[i] == IGRAPH_ATTRIBUTE_BOOLEAN) {
      numeric.push_back(edge.names[i]);
    }
  }
  const std::optional<std::string> key = WeightOf(path, weight, numeric, edge.names, "attribute");
  const bool boolean = key && TypeOf(edge, *key) == IGRAPH_ATTRIBUTE_BOOLEAN;
  const bool bothWays = !igraph_is_directed(&g);
  for (igraph_integer_t e = 0; e < igraph_ecount(&g); ++e) {
    igraph_integer_t from = 0, to = 0;
    igraph_edge(&g, e, &from, &to);
    double value = 1;
    if (key) {
      value = boolean ? (EAB(&g, key->c_str(), e) ? 1 : 0) : EAN(&g, key->c_str(), e);
      // An edge that leaves its weight out has the weight 1, as the tools that write it mean.
      if (std::isnan(value)) value = 1;
    }
    builder.Add(static_cast<int>(from), static_cast<int>(to), value, bothWays);
  }
  return builder.Take();
}

// --- CSV ---

struct CsvRows {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  bool tooMany = false;
  size_t rowLimit = 0;
};

void CsvField(void* data, size_t size, void* target) {
  auto* t = static_cast<CsvRows*>(target);
  t->row.emplace_back(static_cast<const char*>(data), data ? size : 0);
}

void CsvRowEnd(int, void* target) {
  auto* t = static_cast<CsvRows*>(target);
  // A file far beyond the largest network is refused before it fills the memory.
  if (t->rows.size() > t->rowLimit) {
    t->tooMany = true;
    t->row.clear();
    return;
  }
  t->rows.push_back(std::move(t->row));
  t->row.clear();
}

std::vector<std::vector<std::string>> CsvParse(std::string_view text, const std::string& path,
                                               int limit) {
  csv_parser parser;
  if (csv_init(&parser, CSV_APPEND_NULL) != 0) Refuse(path, "the CSV reader cannot start.");
  CsvRows rows;
  // All cells of the largest network, and some more.
  rows.rowLimit = static_cast<size_t>(limit) * static_cast<size_t>(limit) + 7500;
  const size_t read = csv_parse(&parser, text.data(), text.size(), CsvField, CsvRowEnd, &rows);
  const bool failed = read != text.size() || csv_fini(&parser, CsvField, CsvRowEnd, &rows) != 0;
  const std::string reason = csv_strerror(csv_error(&parser));
  csv_free(&parser);
  if (failed) Refuse(path, "it cannot be read as CSV (" + reason + ").");
  if (rows.tooMany)
    Refuse(path,
           "the file has far more rows than a network of " + std::to_string(limit) + " units.");
  // Blank lines are no rows.
  std::erase_if(rows.rows, [](const std::vector<std::string>& r) {
    return r.empty() || (r.size() == 1 && r[0].empty());
  });
  return std::move(rows.rows);
}

bool WholeNumber(const std::string& text, long long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

[[noreturn]] void RefuseCell(const std::string& path, size_t row, size_t column,
                             const std::string& text, const char* what) {
  Refuse(path, "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) +
                   ": \"" + text + "\" " + what + ".");
}

ForeignNetwork ReadCsvMatrix(const std::vector<std::vector<std::string>>& rows,
                             const std::string& path, int limit) {
  const size_t n = rows[0].size() - 1;
  NetworkBuilder builder(path, limit);
  builder.SetUnits(std::vector<std::string>(rows[0].begin() + 1, rows[0].end()));
  for (size_t i = 0; i < n; ++i) {
    const std::vector<std::string>& row = rows[i + 1];
    if (row[0] != rows[0][i + 1]) {
      Refuse(path, "row " + std::to_string(i + 2) + " is named \"" + row[0] + "\", column " +
                       std::to_string(i + 2) + " \"" + rows[0][i + 1] +
                       "\": an adjacency matrix names its rows as its columns.");
    }
    for (size_t j = 0; j < n; ++j) {
      double value = 0;
      if (!ParseNumber(row[j + 1], value))
        RefuseCell(path, i + 1, j + 1, row[j + 1], "is no number");
      if (value != 0) builder.Add(static_cast<int>(i), static_cast<int>(j), value, false);
    }
  }
  return builder.Take();
}

ForeignNetwork ReadCsvEdges(const std::vector<std::vector<std::string>>& rows,
                            const std::string& path, const std::string& weight, int limit) {
  const std::vector<std::string>& header = rows[0];
  if (header.size() < 2) {
    Refuse(path,
           "a CSV network is an edge list with a header (from,to[,weight]) or an "
           "adjacency matrix with names in the first row and column.");
  }
  auto column = [&](std::initializer_list<const char*> words, size_t otherwise) {
    for (size_t c = 0; c < header.size(); ++c) {
      for (const char* w : words) {
        if (Lower(header[c]) == w) return c;
      }
    }
    return otherwise;
  };
  const size_t from = column({"from", "source"}, 0);
  const size_t to = column({"to", "target"}, from == 1 ? 0 : 1);
  std::vector<std::string> others;
  std::vector<size_t> otherColumns;
  for (size_t c = 0; c < header.size(); ++c) {
    if (c != from && c != to) {
      others.push_back(header[c]);
      otherColumns.push_back(c);
    }
  }
  const std::optional<std::string> key = WeightOf(path, weight, others, others, "column");
  size_t weightColumn = 0;
  for (size_t i = 0; i < others.size(); ++i) {
    if (key && others[i] == *key) weightColumn = otherColumns[i];
  }
  for (size_t r = 1; r < rows.size(); ++r) {
    if (rows[r].size() != header.size()) {
      Refuse(path, "row " + std::to_string(r + 1) + " has " + std::to_string(rows[r].size()) +
                       " fields, the header " + std::to_string(header.size()) + ".");
    }
  }
  // Numbers name units by number, from the lowest to the highest; names in order of appearance.
  bool numbered = rows.size() > 1;
  long long lowest = 0, highest = 0;
  for (size_t r = 1; r < rows.size() && numbered; ++r) {
    for (size_t c : {from, to}) {
      long long v = 0;
      if (!WholeNumber(rows[r][c], v)) {
        numbered = false;
        break;
      }
      if (r == 1 && c == from) lowest = highest = v;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  }
  std::vector<std::string> names;
  std::map<std::string, int> unit;
  if (numbered) {
    if (highest - lowest >= limit) {
      Refuse(path, "the nodes are numbered from " + std::to_string(lowest) + " to " +
                       std::to_string(highest) + "; at most " + std::to_string(limit) +
                       " can be analysed: keep a part of the network in a file of its own.");
    }
    for (long long v = lowest; v <= highest; ++v) names.push_back(std::to_string(v));
  } else {
    for (size_t r = 1; r < rows.size(); ++r) {
      for (size_t c : {from, to}) {
        if (unit.emplace(rows[r][c], static_cast<int>(unit.size())).second) {
          names.push_back(rows[r][c]);
          if (names.size() > static_cast<size_t>(limit)) break;
        }
      }
    }
  }
  NetworkBuilder builder(path, limit);
  builder.SetUnits(names);
  auto unitOf = [&](const std::string& text) {
    long long v = 0;
    if (numbered && WholeNumber(text, v)) return static_cast<int>(v - lowest);
    return unit.at(text);
  };
  for (size_t r = 1; r < rows.size(); ++r) {
    double value = 1;
    if (key && !ParseNumber(rows[r][weightColumn], value)) {
      RefuseCell(path, r, weightColumn, rows[r][weightColumn], "is no number");
    }
    builder.Add(unitOf(rows[r][from]), unitOf(rows[r][to]), value, false);
  }
  return builder.Take();
}

ForeignNetwork ReadCsv(std::string_view text, const std::string& path, const std::string& weight,
                       int limit) {
  const std::vector<std::vector<std::string>> rows = CsvParse(text, path, limit);
  if (rows.empty()) Refuse(path, "the file is empty.");
  const size_t width = rows[0].size();
  // R's write.csv: an empty first cell, names across the first row and down the first column.
  const bool matrix = rows[0][0].empty() && width >= 2 && rows.size() == width &&
                      std::all_of(rows.begin(), rows.end(), [&](const std::vector<std::string>& r) {
                        return r.size() == width;
                      });
  if (matrix) return ReadCsvMatrix(rows, path, limit);
  if (rows[0][0].empty()) {
    Refuse(path,
           "the first row begins with an empty cell as that of an adjacency matrix, but "
           "the rows and columns do not make a square with names in the first row and "
           "column.");
  }
  return ReadCsvEdges(rows, path, weight, limit);
}

}  // namespace

bool IsForeignNetworkFile(const std::string& path) {
  const std::string e = Extension(path);
  return e == "graphml" || e == "gml" || e == "dl" || e == "ncol" || e == "csv";
}

ForeignNetwork ReadForeignNetwork(std::string_view text, const std::string& path,
                                  const std::string& weight, int limit) {
  const std::string e = Extension(path);
  if (e == "csv") return ReadCsv(text, path, weight, limit);
  return ReadGraph(text, path, weight, limit, e);
}

void LoadForeignNetwork(AnalysisState& s) {
  const ForeignNetwork net = ReadForeignNetwork(s.NetFile.Ahead(), s.NetFileName, s.EdgeWeightName);
  const int n = net.Units();
  s.UnitCount = n;
  s.Title = Cut(s.NetFileName, TitleLength);
  s.Ui().AddAnalysisLine(s.Title);
  for (int i = 1; i <= n; ++i) SetUnitName(s, i, net.names[static_cast<size_t>(i - 1)]);
  AllocateNetwork(s);
  for (int p = 1; p <= n * n; ++p) s.ValueMatrix[p] = net.values[static_cast<size_t>(p - 1)];
  s.LstFile.WriteLn();
  DeriveTieMatrices(s);
}

}  // namespace karvelt
