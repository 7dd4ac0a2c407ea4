#include "formats/network_formats.h"

#include <algorithm>
#include <cmath>

#include "environment/text_file.h"
#include "environment/ui_operations.h"
#include "files/network_file.h"
#include "formats/reader_support.h"
#include "state/decl.h"

namespace karvelt {

namespace {

std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return formats::Lower(path.substr(dot + 1));
}

}  // namespace

bool IsForeignNetworkFile(const std::string& path) {
  const std::string e = Extension(path);
  return e == "graphml" || e == "gml" || e == "dl" || e == "ncol" || e == "csv";
}

bool ForeignNetwork::HasMissing() const {
  return std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); });
}

ForeignNetwork ReadForeignNetwork(std::string_view text, const std::string& path,
                                  const std::string& weight, int limit) {
  ForeignNetwork net = ReadNetworkOfAnyForm(text, path, weight, limit, false);
  RequireOneModeComplete(net, path);
  return net;
}

void RequireOneModeComplete(const ForeignNetwork& net, const std::string& path, bool forLoad) {
  if (net.TwoMode()) {
    const std::string modes = "it holds a two-mode network (" + std::to_string(net.rows) +
                              " row units and " + std::to_string(net.Columns()) + " column units)";
    formats::Refuse(path, forLoad ? modes +
                                        ", which only karvelt-console run analyses: the desktop "
                                        "program and the console scripts read one-mode networks."
                                  : modes + ", and a one-mode network is read here.");
  }
  const size_t n = static_cast<size_t>(net.Units());
  for (size_t p = 0; p < net.values.size(); ++p) {
    if (std::isnan(net.values[p])) {
      formats::Refuse(path, "the tie from \"" + net.names[p / n] + "\" to \"" + net.names[p % n] +
                                "\" is missing, and here every tie is known: give each cell a "
                                "value, 0 for no tie.");
    }
  }
}

ForeignNetwork ReadNetworkOfAnyForm(std::string_view text, const std::string& path,
                                    const std::string& weight, int limit, bool twoMode) {
  const std::string e = Extension(path);
  if (e == "csv") return formats::ReadCsv(text, path, weight, limit, twoMode);
  if (e == "graphml") return formats::ReadGraphml(text, path, weight, limit);
  if (e == "gml") return formats::ReadGml(text, path, weight, limit);
  if (e == "dl") return formats::ReadDl(text, path, weight, limit);
  return formats::ReadNcol(text, path, weight, limit);
}

void LoadForeignNetwork(AnalysisState& s) {
  const ForeignNetwork net =
      ReadNetworkOfAnyForm(s.NetFile.Ahead(), s.NetFileName, s.EdgeWeightName, MaxUnits, false);
  RequireOneModeComplete(net, s.NetFileName, true);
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
