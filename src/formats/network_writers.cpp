#include "formats/network_writers.h"

#include <igraph.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <memory>

#include "environment/text_file.h"
#include "formats/igraph_session.h"
#include "state/decl.h"

namespace karvelt {

namespace {

std::string ValueText(double v) {
  if (v == 0) return "0";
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
  std::string text = "*Vertices " + std::to_string(n) + "\r\n";
  for (int i = 0; i < n; ++i) {
    text +=
        std::to_string(i + 1) + " \"" + QuotableName(net.names[static_cast<size_t>(i)]) + "\"\r\n";
  }
  text += "*Matrix\r\n";
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      text += (j ? " " : "") + ValueText(net.values[static_cast<size_t>(i) * n + j]);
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
  const int n = net.Units();
  std::string text = "\"\"";
  for (const std::string& name : net.names) text += "," + CsvQuoted(name);
  text += "\r\n";
  for (int i = 0; i < n; ++i) {
    text += CsvQuoted(net.names[static_cast<size_t>(i)]);
    for (int j = 0; j < n; ++j) text += "," + ValueText(net.values[static_cast<size_t>(i) * n + j]);
    text += "\r\n";
  }
  return text;
}

std::string GraphmlText(const ForeignNetwork& net) {
  const int n = net.Units();
  bool symmetric = true;
  for (int i = 0; i < n && symmetric; ++i) {
    for (int j = 0; j < i; ++j) {
      if (net.values[static_cast<size_t>(i) * n + j] !=
          net.values[static_cast<size_t>(j) * n + i]) {
        symmetric = false;
        break;
      }
    }
  }
  igraph_vector_int_t edges;
  igraph_vector_int_init(&edges, 0);
  std::vector<double> weights;
  for (int i = 0; i < n; ++i) {
    for (int j = symmetric ? i : 0; j < n; ++j) {
      const double v = net.values[static_cast<size_t>(i) * n + j];
      if (v == 0) continue;
      igraph_vector_int_push_back(&edges, i);
      igraph_vector_int_push_back(&edges, j);
      weights.push_back(v);
    }
  }
  IgraphSession session;
  igraph_t g;
  igraph_create(&g, &edges, n, !symmetric);
  igraph_vector_int_destroy(&edges);
  for (int i = 0; i < n; ++i) SETVAS(&g, "name", i, net.names[static_cast<size_t>(i)].c_str());
  for (size_t e = 0; e < weights.size(); ++e) {
    SETEAN(&g, "weight", static_cast<igraph_integer_t>(e), weights[e]);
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
  return NetText(net);
}

}  // namespace karvelt
