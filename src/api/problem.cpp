#include <algorithm>
#include <locale>
#include <sstream>
#include <string>

#include "api/api_state.h"
#include "api/engine_problem.h"
#include "valued/values_criterion.h"
#include "picture/large_layout.h"
#include "reports/top_ten_report.h"
#include "criterion/criterion.h"
#include "criterion/model_defaults.h"
#include "environment/format.h"
#include "environment/messages.h"
#include "files/load_problem.h"
#include "files/network_file.h"
#include "valued/valued_criterion.h"

namespace karvelt::api {

namespace detail {

void FailWithMessages(const std::vector<std::string>& messages, const std::string& otherwise) {
  throw Error(messages.empty() ? otherwise : messages.back());
}

void OpenDiscardedOutputs(AnalysisState& s) {
  s.LstFileName = s.CluFileName = "/dev/null";
  if (!s.LstFile.OpenRewrite(s.LstFileName) || !s.CluFile.OpenRewrite(s.CluFileName)) {
    throw Error("/dev/null cannot be opened for writing.");
  }
}

namespace {

void SetNetwork(AnalysisState& s, const Network& net) {
  const int n = net.Units();
  s.UnitCount = n;
  for (int u = 1; u <= n; ++u) {
    const std::string& whole = net.Names()[static_cast<size_t>(u - 1)];
    std::string name = whole.substr(0, NameLength);
    name.resize(NameLength, ' ');
    s.UnitName[u] = name;
    s.WholeUnitName[u] = whole;
  }
  AllocateNetwork(s);
  for (int p = 1; p <= n * n; ++p) {
    s.NetworkMatrix[p] = net.Values()[static_cast<size_t>(p - 1)];
    s.TieMatrix[p] = IsTie(net.RealValues()[static_cast<size_t>(p - 1)], s.TieThreshold) ? 1 : 0;
    s.ValueMatrix[p] = net.RealValues()[static_cast<size_t>(p - 1)];
  }
}

void SetModel(AnalysisState& s, const Model& m) {
  for (auto& row : s.AllowedTypes) row.fill(0);
  for (auto& row : s.BlockPenalty) row.fill(0);
  const int k = m.Clusters();
  s.ModelClusterCount = k;
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      s.AllowedTypes[r][c] = m.Allowed(r - 1, c - 1);
      s.BlockPenalty[r][c] = m.Penalty(r - 1, c - 1);
    }
  }
  s.ConstraintCount = 0;
  for (const Constraint& c : m.Constraints()) {
    // The state keeps operands in bytes: a network it holds has no unit or cluster above 255, so
    // such an operand names nothing (0 names nothing either); a size above 255 has no byte.
    if (s.UnitCount <= MaxUnits && (c.first > UnitSlots || c.second > UnitSlots)) {
      if (c.kind >= 5 && c.first > UnitSlots) {
        throw InvalidInput("A size constraint on a network of at most " + std::to_string(MaxUnits) +
                           " units names a size up to " + std::to_string(UnitSlots) + ", not " +
                           std::to_string(c.first) + ".");
      }
      const int i = ++s.ConstraintCount;
      s.ConstraintKind[i] = static_cast<uint8_t>(c.kind);
      s.ConstraintWeight[i] = c.weight;
      s.ConstraintFirst[i] = static_cast<uint8_t>(c.first > UnitSlots ? 0 : c.first);
      s.ConstraintSecond[i] = static_cast<uint8_t>(c.second > UnitSlots ? 0 : c.second);
      continue;
    }
    const int i = ++s.ConstraintCount;
    s.ConstraintKind[i] = static_cast<uint8_t>(c.kind);
    s.ConstraintWeight[i] = c.weight;
    s.ConstraintFirst[i] = static_cast<uint8_t>(c.first);
    s.ConstraintSecond[i] = static_cast<uint8_t>(c.second);
  }
}

int CheckedType(int type, const char* what) {
  if (type < 0 || type >= BlockTypeCount()) {
    throw InvalidInput(std::string(what) + " is given for type " + std::to_string(type) +
                       "; the block types are 0 to " + std::to_string(BlockTypeCount() - 1) + ".");
  }
  return type;
}

// The settings as the console's dialogs take them, with the dialogs' ranges.
void ApplySettings(AnalysisState& s, const Settings& st) {
  s.ErrorType = st.errorType == Settings::ErrorType::Size ? 2 : 1;
  s.AveragingRule = st.averages ? 1 : 0;
  if (st.minimalSize < 1 || st.minimalSize > s.UnitCount) {
    throw InvalidInput("The minimal size is from 1 to " + std::to_string(s.UnitCount) + ", not " +
                       std::to_string(st.minimalSize) + ".");
  }
  s.MinimalSize = st.minimalSize;
  for (auto [type, weight] : st.weights) {
    CheckedType(type, "A weight");
    if (!(weight >= 0 && weight <= 999999)) {
      throw InvalidInput("A weight is from 0 to 999999, not " + RealText(weight) + ".");
    }
    s.TypeWeight[type] = weight;
  }
  auto density = [](const std::optional<double>& d, double& into, const char* what) {
    if (!d) return;
    if (!(*d >= 0.00001 && *d <= 1)) {
      throw InvalidInput(std::string(what) + " is from 0.00001 to 1, not " + RealText(*d) + ".");
    }
    into = *d;
  };
  if (st.approach != Settings::Approach::Binary) {
    if (!(st.m > 0 && st.m <= 1e300)) {
      std::ostringstream m;
      m.imbue(std::locale::classic());
      m << st.m;
      throw InvalidInput("m is a number above 0, not " + m.str() + ".");
    }
  }
  s.Approach = st.approach == Settings::Approach::Valued        ? ApproachValued
               : st.approach == Settings::Approach::Homogeneity ? ApproachHomogeneity
                                                                : ApproachBinary;
  s.ValuedM = st.approach == Settings::Approach::Valued ? st.m : 1.0;
  s.Homogeneity = st.homogeneity == Settings::Homogeneity::AbsoluteDeviations
                      ? HomogeneityDeviations
                      : HomogeneitySquares;
  density(st.diaDensity, s.DiaDensity, "The diagonal density");
  density(st.outDensity, s.OutDensity, "The off-diagonal density");
  for (auto [type, p] : st.priorities) {
    CheckedType(type, "A priority");
    if (p < 0 || p > s.LastTypeIndex + 1) {
      throw InvalidInput("A priority is from 0 to " + std::to_string(s.LastTypeIndex + 1) +
                         ", not " + std::to_string(p) + ".");
    }
    // As the priority list does: the type that had this priority takes the old one.
    const uint8_t old = s.TypePriority[type];
    s.TypePriority[type] = static_cast<uint8_t>(p);
    if (p > 0) {
      for (int j = 0; j <= s.LastTypeIndex && j < TypeSlots; ++j) {
        if (j != type && s.TypePriority[j] == p) s.TypePriority[j] = old;
      }
    }
    Criterion(s).RebuildSequence();
  }
}

}  // namespace

void LoadState(AnalysisState& s, const Network& network, const Model& model,
               const Settings& settings) {
  OpenDiscardedOutputs(s);
  SetLoadLabels(s);
  s.TieThreshold = settings.tieThreshold;
  // A network beyond the state's units is searched by the large engine, which keeps the
  // network itself; the state holds the model and the parameters only.
  if (network.Units() > MaxUnits) {
    s.UnitCount = network.Units();
  } else {
    SetNetwork(s, network);
  }
  SetModel(s, model);
  // A network read from a file is titled by the file's name, as a Load titles it (the picture's
  // caption shows both).
  s.NetFileName = network.File();
  s.MatrixTitle = s.ProblemTitle = s.Title = Cut(s.NetFileName, TitleLength);
  SetModelDefaults(s);
  s.Repetition = 0;
  s.ClusterCount = 0;
  s.ReportDue = false;
  s.ClusteringTag = "CLUST";
  s.AnaInput = false;
  s.AskSave = false;
  s.ComputeValues = false;
  s.SaveThis = false;
  s.ProblemLoaded = true;
  ApplySettings(s, settings);
}

int CheckedPartition(const std::vector<int>& partition, int units, int clusters) {
  if (partition.size() != static_cast<size_t>(units)) {
    throw InvalidInput("The partition gives " + std::to_string(partition.size()) +
                       " units, the network has " + std::to_string(units) + ".");
  }
  const int most = partition.empty() ? 0 : *std::max_element(partition.begin(), partition.end());
  const int k = clusters > 0 ? clusters : most;
  if (k < 1 || k > ClusterLimit()) {
    throw InvalidInput("A clustering has from 1 to " + std::to_string(ClusterLimit()) +
                       " clusters, not " + std::to_string(k) + ".");
  }
  for (size_t u = 0; u < partition.size(); ++u) {
    if (partition[u] < 1 || partition[u] > k) {
      throw InvalidInput("Unit " + std::to_string(u + 1) + " has cluster " +
                         std::to_string(partition[u]) + "; the clusters are 1 to " +
                         std::to_string(k) + ".");
    }
  }
  return k;
}

Evaluation EvaluationOfEngine(const engine::Evaluation& e, bool averages) {
  Evaluation v;
  v.error = e.error;
  v.clusters = e.clusters;
  v.constraintPenalty = e.constraintPenalty;
  v.hasValues = averages;
  for (int32_t t : e.types) v.blockTypes.push_back(t >= 0 && t < BlockTypeCount() ? t : -1);
  v.blockErrors = e.counts;
  if (e.realErrors.empty()) {
    v.blockRealErrors.assign(e.counts.begin(), e.counts.end());
  } else {
    v.blockRealErrors = e.realErrors;
  }
  if (averages) v.blockValues = e.values;
  return v;
}

PictureLayout LayoutOfPartition(const Network& network, const Model& model,
                                const Settings& settings, const std::vector<int>& partition,
                                const engine::Evaluation& evaluation) {
  AnalysisState s;
  LoadState(s, network, model, settings);
  const int k = evaluation.clusters;
  // Beyond the state's units the state holds the model and the parameters only.
  if (network.Units() > MaxUnits) {
    return LargeLayout(s, network.Units(), network.Names(), network.RealValues(), partition, k,
                       evaluation.types, evaluation.counts, evaluation.error);
  }
  // The state as a series' report leaves it for the picture: its best clustering first.
  s.ClusterCount = s.CurrentClusterCount = k;
  TopTenEntry& best = s.TopTen[1];
  best.Sets = {};
  for (size_t u = 0; u < partition.size(); ++u) best.Sets[partition[u]].set(u + 1);
  best.Error = 0.0;
  s.ReportDue = true;
  return LayoutOfBestClustering(s);
}

}  // namespace detail

Problem::Problem(Network network, Model model, Settings settings)
    : network_(std::move(network)), model_(std::move(model)), settings_(std::move(settings)) {
  // The settings are checked now, so that a bad one fails where it is given. They can leave no
  // two types of one priority, so a Load of them shows nothing.
  AnalysisState s;
  if (network_.IsTwoMode() || model_.IsTwoMode()) {
    // The settings checked on a network of one unit; the model with the clusters searched.
    if (!network_.IsTwoMode()) {
      throw InvalidInput("A two-mode model needs a two-mode network; this one has one mode.");
    }
    uint16_t types = 0;
    for (int r = 0; r < std::max(model_.Clusters(), 1); ++r) {
      for (int c = 0; c < std::max(model_.ColumnClusters(), 1); ++c) types |= model_.Allowed(r, c);
    }
    detail::LoadState(s, Network(1, {0.0}), Model::EveryBlock(types), settings_);
  } else {
    detail::LoadState(s, network_, model_.ForClusters(1), settings_);
  }
}

Problem::~Problem() = default;
Problem::Problem(Problem&& other) noexcept
    : network_(std::move(other.network_)),
      model_(std::move(other.model_)),
      settings_(std::move(other.settings_)),
      messages_(std::move(other.messages_)) {}
Problem& Problem::operator=(Problem&& other) noexcept {
  network_ = std::move(other.network_);
  model_ = std::move(other.model_);
  settings_ = std::move(other.settings_);
  messages_ = std::move(other.messages_);
  return *this;
}

Evaluation Problem::Evaluate(const std::vector<int>& partition, int clusters) const {
  if (network_.IsTwoMode()) {
    throw InvalidInput("A two-mode network is evaluated for a pair of partitions, of its rows and "
                       "of its columns.");
  }
  const int k = detail::CheckedPartition(partition, network_.Units(), clusters);
  messages_.clear();
  const Model model = model_.ForClusters(k);
  const problem::Problem p = detail::ProblemOfInputs(network_, model, settings_);
  const problem::Clustering c = detail::ClusteringOfPartition(partition);
  if (settings_.approach == Settings::Approach::Binary) {
    engine::BinaryCriterion criterion(p, k);
    criterion.Reset(c);
    return detail::EvaluationOfEngine(criterion.Evaluate(), settings_.averages);
  }
  engine::ValuesCriterion criterion(p, k);
  criterion.Reset(c);
  return detail::EvaluationOfEngine(criterion.Evaluate(), settings_.averages);
}

}  // namespace karvelt::api
