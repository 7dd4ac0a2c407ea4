#include <cmath>
#include <optional>
#include <string>

#include "api/api_state.h"
#include "environment/messages.h"
#include "environment/text_file.h"
#include "files/network_file.h"
#include "formats/network_formats.h"
#include "search/engine_search.h"
#include "files/network_text.h"

namespace karvelt::api {

int UnitLimit() { return problem::UnitLimit; }
int ClusterLimit() { return MaxClusters; }

void Network::CheckUnits(int64_t units) {
  if (units < 1) throw InvalidInput("A network needs at least one unit.");
  if (units > UnitLimit()) {
    throw InvalidInput("The network has " + std::to_string(units) + " units; at most " +
                       std::to_string(UnitLimit()) + " are possible.");
  }
}

Network::Network(int units, std::vector<double> matrix, std::vector<std::string> names)
    : units_(units), names_(std::move(names)) {
  CheckUnits(units);
  const size_t cells = static_cast<size_t>(units) * static_cast<size_t>(units);
  if (matrix.size() != cells) {
    throw InvalidInput("The matrix of " + std::to_string(units) + " units needs " +
                       std::to_string(cells) + " values, not " + std::to_string(matrix.size()) +
                       ".");
  }
  if (names_.empty()) {
    for (int u = 1; u <= units; ++u) names_.push_back(std::to_string(u));
  }
  if (names_.size() != static_cast<size_t>(units)) {
    throw InvalidInput("The network has " + std::to_string(units) + " units but " +
                       std::to_string(names_.size()) + " names.");
  }
  values_.reserve(cells);
  for (size_t p = 0; p < cells; ++p) {
    const double v = matrix[p];
    // As the network reader takes a real value: its nearest whole number in the 32-bit range.
    if (!std::isfinite(v) || std::nearbyint(v) < INT32_MIN || std::nearbyint(v) > INT32_MAX) {
      throw InvalidInput("The value from unit " + std::to_string(p / units + 1) + " to unit " +
                         std::to_string(p % units + 1) +
                         " is no number whose nearest whole number is in the 32-bit range.");
    }
    values_.push_back(WholeValue(v));
  }
  // As the reader takes "-0.0": the zero without a sign.
  for (double& v : matrix) v += 0.0;
  realValues_ = std::move(matrix);
}

Network Network::TwoMode(int rows, int columns, std::vector<double> matrix,
                         std::vector<std::string> rowNames, std::vector<std::string> columnNames) {
  if (rows < 1 || columns < 1) {
    throw InvalidInput("A two-mode network needs at least one row unit and one column unit.");
  }
  CheckUnits(int64_t{rows} + columns);
  const size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(columns);
  if (matrix.size() != cells) {
    throw InvalidInput("The matrix of " + std::to_string(rows) + " x " + std::to_string(columns) +
                       " units needs " + std::to_string(cells) + " values, not " +
                       std::to_string(matrix.size()) + ".");
  }
  for (auto* names : {&rowNames, &columnNames}) {
    const int count = names == &rowNames ? rows : columns;
    if (names->empty()) {
      for (int u = 1; u <= count; ++u) names->push_back(std::to_string(u));
    }
    if (names->size() != static_cast<size_t>(count)) {
      throw InvalidInput("The network has " + std::to_string(count) +
                         (names == &rowNames ? " row" : " column") + " units but " +
                         std::to_string(names->size()) + " names.");
    }
  }
  Network net;
  net.units_ = rows + columns;
  net.rows_ = rows;
  net.names_ = std::move(rowNames);
  net.names_.insert(net.names_.end(), columnNames.begin(), columnNames.end());
  net.values_.reserve(cells);
  for (size_t p = 0; p < cells; ++p) {
    const double v = matrix[p];
    if (!std::isfinite(v) || std::nearbyint(v) < INT32_MIN || std::nearbyint(v) > INT32_MAX) {
      throw InvalidInput("The value from row unit " + std::to_string(p / columns + 1) +
                         " to column unit " + std::to_string(p % columns + 1) +
                         " is no number whose nearest whole number is in the 32-bit range.");
    }
    net.values_.push_back(WholeValue(v));
  }
  for (double& v : matrix) v += 0.0;
  net.realValues_ = std::move(matrix);
  return net;
}

namespace {

// The network of a file of two modes; none for a file of one mode, or one the reader refuses
// (the one-mode readers then give their own message).
std::optional<Network> TwoModeFile(const std::string& path, const std::string& weight,
                                   bool twoMode) {
  try {
    if (IsForeignNetworkFile(path)) {
      TextFile f;
      if (!f.OpenRead(path, TextKind::Text)) return std::nullopt;
      ForeignNetwork foreign = ReadNetworkOfAnyForm(f.Ahead(), path, weight, UnitLimit(), twoMode);
      if (!foreign.TwoMode()) return std::nullopt;
      if (foreign.HasMissing()) {
        throw Error("The network file " + path + " has missing cells, which a search cannot take.");
      }
      const int rows = foreign.rows, columns = foreign.Columns();
      std::vector<std::string> rowNames(foreign.names.begin(), foreign.names.begin() + rows);
      std::vector<std::string> columnNames(foreign.names.begin() + rows, foreign.names.end());
      Network net = Network::TwoMode(rows, columns, std::move(foreign.values), std::move(rowNames),
                                     std::move(columnNames));
      return net;
    }
    if (!files::NeedsFormReading(path)) return std::nullopt;
    files::NetworkText text = files::ReadNetworkFile(path);
    if (text.rows == 0) return std::nullopt;
    for (double v : text.realValues) {
      if (std::isnan(v)) {
        throw Error("The network file " + path + " has missing cells, which a search cannot take.");
      }
    }
    const int rows = text.rows, columns = text.units - text.rows;
    std::vector<std::string> rowNames(text.names.begin(), text.names.begin() + rows);
    std::vector<std::string> columnNames(text.names.begin() + rows, text.names.end());
    return Network::TwoMode(rows, columns, std::move(text.realValues), std::move(rowNames),
                            std::move(columnNames));
  } catch (const Error&) {
    throw;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The units a network file's header gives, 0 where the header cannot be read: the Load's reader
// then says why.
int HeaderUnits(const std::string& path) {
  try {
    return files::HeaderUnits(path);
  } catch (const std::exception&) {
    return 0;
  }
}

// A file of another tool's format read with the limit of the library: the network when it is
// beyond what a Load holds, none when a Load's reader is to read it. A refusal that the Load's
// reader gives otherwise (as its limit of units) is the library's, and thrown: a fault both find
// alike is left to the Load's reader, whose message it is.
std::optional<ForeignNetwork> LargeForeign(const std::string& path, const std::string& weight) {
  TextFile f;
  try {
    if (!f.OpenRead(path, TextKind::Text)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  try {
    ForeignNetwork foreign = ReadForeignNetwork(f.Ahead(), path, weight, UnitLimit());
    if (foreign.Units() > MaxUnits) return foreign;
  } catch (const std::exception& e) {
    const std::string large = e.what();
    try {
      ReadForeignNetwork(f.Ahead(), path, weight);
    } catch (const std::exception& small) {
      if (large != small.what()) throw Error(large);
    }
  }
  return std::nullopt;
}

}  // namespace

// Every failure, wherever it arises, is the library's Error with the program's message.
Network Network::Read(const std::string& path, const std::string& weight, bool twoMode) try {
  if (std::optional<Network> two = TwoModeFile(path, weight, twoMode)) {
    two->file_ = path;
    return std::move(*two);
  }
  // The Load's reader holds up to 250 units; a larger network is read into vectors of its size.
  if (!IsForeignNetworkFile(path) && HeaderUnits(path) > MaxUnits) {
    files::NetworkText text = files::ReadLargeNetwork(path);
    Network net;
    net.units_ = text.units;
    net.names_ = std::move(text.names);
    net.values_ = std::move(text.values);
    net.realValues_ = std::move(text.realValues);
    net.file_ = path;
    return net;
  }
  if (IsForeignNetworkFile(path)) {
    // Read whole to learn its size; one a Load takes is read again as the Load reads it, so
    // that what it refuses, and how, stays its own.
    if (std::optional<ForeignNetwork> foreign = LargeForeign(path, weight)) {
      Network net;
      net.file_ = path;
      net.units_ = foreign->Units();
      net.names_ = std::move(foreign->names);
      net.values_.reserve(foreign->values.size());
      for (const double v : foreign->values) net.values_.push_back(WholeValue(v));
      net.realValues_ = std::move(foreign->values);
      return net;
    }
  }
  std::vector<std::string> messages;
  detail::RecordingUi ui(messages);
  AnalysisState s;
  s.SetUi(&ui);
  detail::OpenDiscardedOutputs(s);
  s.NetFileName = path;
  s.EdgeWeightName = weight;
  try {
    if (!s.NetFile.OpenRead(path, TextKind::Network)) {
      throw Error("The network file " + path + " cannot be opened.");
    }
    if (IsForeignNetworkFile(path)) {
      LoadForeignNetwork(s);
    } else {
      ReadNetworkHeader(s);
      ReadNames(s);
      AllocateNetwork(s);
      ReadNetwork(s);
    }
  } catch (const ProgramExit&) {
    detail::FailWithMessages(messages, "The network file " + path + " cannot be read.");
  }
  Network net;
  net.file_ = path;
  net.units_ = s.UnitCount > 0 ? s.UnitCount : 0;
  if (net.units_ < 1) throw Error("The network file " + path + " has no units.");
  const int n = net.units_;
  for (int u = 1; u <= n; ++u) net.names_.push_back(s.WholeUnitName[u]);
  net.values_.assign(s.NetworkMatrix.begin() + 1, s.NetworkMatrix.begin() + 1 + n * n);
  net.realValues_.assign(s.ValueMatrix.begin() + 1, s.ValueMatrix.begin() + 1 + n * n);
  return net;
} catch (const Error&) {
  throw;
} catch (const std::exception& e) {
  throw Error(e.what());
}

}  // namespace karvelt::api
