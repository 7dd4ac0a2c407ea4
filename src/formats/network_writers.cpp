#include "formats/network_writers.h"

#include <igraph.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "environment/text_file.h"
#include "formats/igraph_session.h"
#include "state/decl.h"

namespace karvelt {

namespace {

// A missing cell is written NA.
std::string ValueText(double v) {
  if (v == 0) return "0";
  if (std::isnan(v)) return "NA";
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string e = path.substr(dot + 1);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// A name within double quotes can hold neither a double quote nor a line end.
std::string QuotableName(std::string name) {
  for (char& c : name) {
    if (c == '"') c = '\'';
    if (c == '\r' || c == '\n') c = ' ';
  }
  return name;
}

std::string NetText(const ForeignNetwork& net) {
  const int n = net.Units();
  // Two modes: the row units are counted after the units, as the usual network tools write it.
  std::string text = "*Vertices " + std::to_string(n) +
                     (net.TwoMode() ? " " + std::to_string(net.rows) : std::string()) + "\r\n";
  for (int i = 0; i < n; ++i) {
    text +=
        std::to_string(i + 1) + " \"" + QuotableName(net.names[static_cast<size_t>(i)]) + "\"\r\n";
  }
  text += "*Matrix\r\n";
  const int rows = net.TwoMode() ? net.rows : n, columns = net.Columns();
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      text += (j ? " " : "") + ValueText(net.values[static_cast<size_t>(i) * columns + j]);
    }
    text += "\r\n";
  }
  return text;
}

std::string CsvQuoted(const std::string& field) {
  std::string text = "\"";
  for (char c : field) text += c == '"' ? std::string("\"\"") : std::string(1, c);
  return text + "\"";
}

std::string CsvText(const ForeignNetwork& net) {
  // Two modes: the incidence matrix, column units across, row units down.
  const int rows = net.TwoMode() ? net.rows : net.Units(), columns = net.Columns();
  const size_t first = static_cast<size_t>(net.Units() - columns);
  std::string text = "\"\"";
  for (size_t j = first; j < net.names.size(); ++j) text += "," + CsvQuoted(net.names[j]);
  text += "\r\n";
  for (int i = 0; i < rows; ++i) {
    text += CsvQuoted(net.names[static_cast<size_t>(i)]);
    for (int j = 0; j < columns; ++j) {
      text += "," + ValueText(net.values[static_cast<size_t>(i) * columns + j]);
    }
    text += "\r\n";
  }
  return text;
}

// A GML string holds no double quote: it and & are written as XML's references, which the
// reader (as igraph's) turns back.
std::string GmlString(const std::string& name) {
  std::string text = "\"";
  for (char c : name) {
    text += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : std::string(1, c);
  }
  return text + "\"";
}

// The ties of the network as edges (the units' numbers from 0): undirected where every tie has
// its mate of the same value (two-mode networks always), with missing cells apart.
struct EdgesOf {
  bool directed = false;
  std::vector<std::pair<int, int>> ends;
  std::vector<double> values;  // NaN: missing
};

bool SameCell(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

EdgesOf Edges(const ForeignNetwork& net) {
  EdgesOf e;
  const int n = net.Units();
  if (net.TwoMode()) {
    const int columns = net.Columns();
    for (int i = 0; i < net.rows; ++i) {
      for (int j = 0; j < columns; ++j) {
        const double v = net.values[static_cast<size_t>(i) * columns + j];
        if (v == 0) continue;
        e.ends.emplace_back(i, net.rows + j);
        e.values.push_back(v);
      }
    }
    return e;
  }
  for (int i = 0; i < n && !e.directed; ++i) {
    for (int j = 0; j < i; ++j) {
      if (!SameCell(net.values[static_cast<size_t>(i) * n + j],
                    net.values[static_cast<size_t>(j) * n + i])) {
        e.directed = true;
        break;
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    for (int j = e.directed ? 0 : i; j < n; ++j) {
      const double v = net.values[static_cast<size_t>(i) * n + j];
      if (v == 0) continue;
      e.ends.emplace_back(i, j);
      e.values.push_back(v);
    }
  }
  return e;
}

std::string GmlText(const ForeignNetwork& net) {
  const EdgesOf e = Edges(net);
  std::string text = "graph [\r\n  directed " + std::string(e.directed ? "1" : "0") + "\r\n";
  for (int i = 0; i < net.Units(); ++i) {
    text += "  node [\r\n    id " + std::to_string(i) + "\r\n    label " +
            GmlString(net.names[static_cast<size_t>(i)]) + "\r\n";
    if (net.TwoMode()) text += std::string("    bipartite ") + (i < net.rows ? "0" : "1") + "\r\n";
    text += "  ]\r\n";
  }
  for (size_t k = 0; k < e.ends.size(); ++k) {
    text += "  edge [\r\n    source " + std::to_string(e.ends[k].first) + "\r\n    target " +
            std::to_string(e.ends[k].second) + "\r\n";
    text += std::isnan(e.values[k]) ? std::string("    missing 1\r\n")
                                    : "    weight " + ValueText(e.values[k]) + "\r\n";
    text += "  ]\r\n";
  }
  return text + "]\r\n";
}

// UCINET DL as a full matrix with labels; two modes with NR= and NC=.
std::string DlText(const ForeignNetwork& net) {
  if (net.HasMissing()) {
    throw FileError("DL",
                    "A network with missing cells cannot be written as DL: write a network "
                    "file (.net), .csv, .graphml or .gml.");
  }
  const int rows = net.TwoMode() ? net.rows : net.Units(), columns = net.Columns();
  auto labels = [&](size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; ++i) {
      text += (i > from ? "," : "") + std::string("\"") + QuotableName(net.names[i]) + "\"";
    }
    return text + "\r\n";
  };
  std::string text;
  if (net.TwoMode()) {
    text = "DL NR=" + std::to_string(rows) + " NC=" + std::to_string(columns) +
           "\r\nFORMAT = FULLMATRIX\r\nROW LABELS:\r\n" + labels(0, static_cast<size_t>(rows)) +
           "COLUMN LABELS:\r\n" + labels(static_cast<size_t>(rows), net.names.size());
  } else {
    text = "DL N=" + std::to_string(rows) + "\r\nFORMAT = FULLMATRIX\r\nLABELS:\r\n" +
           labels(0, net.names.size());
  }
  text += "DATA:\r\n";
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      text += (j ? " " : "") + ValueText(net.values[static_cast<size_t>(i) * columns + j]);
    }
    text += "\r\n";
  }
  return text;
}

std::string GraphmlText(const ForeignNetwork& net) {
  const int n = net.Units();
  const EdgesOf e = Edges(net);
  igraph_vector_int_t edges;
  igraph_vector_int_init(&edges, 0);
  for (const auto& [from, to] : e.ends) {
    igraph_vector_int_push_back(&edges, from);
    igraph_vector_int_push_back(&edges, to);
  }
  const std::vector<double>& weights = e.values;
  const bool missing = net.HasMissing();
  IgraphSession session;
  igraph_t g;
  igraph_create(&g, &edges, n, e.directed);
  igraph_vector_int_destroy(&edges);
  for (int i = 0; i < n; ++i) SETVAS(&g, "name", i, net.names[static_cast<size_t>(i)].c_str());
  // The mode as networkx marks it.
  for (int i = 0; net.TwoMode() && i < n; ++i) SETVAN(&g, "bipartite", i, i < net.rows ? 0 : 1);
  for (size_t k = 0; k < weights.size(); ++k) {
    SETEAN(&g, "weight", static_cast<igraph_integer_t>(k), weights[k]);
    if (missing) SETEAB(&g, "missing", static_cast<igraph_integer_t>(k), std::isnan(weights[k]));
  }
  char* data = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&data, &size);
  const bool written = out && igraph_write_graph_graphml(&g, out, false) == IGRAPH_SUCCESS;
  if (out) std::fclose(out);
  igraph_destroy(&g);
  std::string text = written && data ? std::string(data, size) : std::string();
  std::free(data);
  if (!written) throw FileError("GraphML", "The network cannot be written as GraphML.");
  // Every file the program writes ends its lines with CR LF.
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

}  // namespace

ForeignNetwork NetworkOf(const AnalysisState& s) {
  ForeignNetwork net;
  const int n = s.UnitCount > 0 ? s.UnitCount : 0;
  for (int u = 1; u <= n; ++u) net.names.push_back(s.WholeUnitName[u]);
  net.values.assign(s.ValueMatrix.begin() + 1, s.ValueMatrix.begin() + 1 + n * n);
  return net;
}

std::string NetworkText(const ForeignNetwork& net, const std::string& path) {
  const std::string e = LowerExtension(path);
  if (e == "graphml") return GraphmlText(net);
  if (e == "csv") return CsvText(net);
  if (e == "gml") return GmlText(net);
  if (e == "dl") return DlText(net);
  return NetText(net);
}

}  // namespace karvelt
