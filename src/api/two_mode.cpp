// Two-mode networks in the library: the problem of a rows x columns network on the engine, its
// series and evaluation, and the results of each mode.
#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "api/api_state.h"
#include "api/engine_problem.h"
#include "reports/series_notes.h"
#include "search/engine_search.h"
#include "valued/values_criterion.h"

namespace karvelt::api {

namespace {

constexpr int32_t MostRepetitions = 2147483646;

// Block numbers start at 1 in the engine's model and at 0 in Model, so block (1, 1) takes its
// types and penalty from cell (0, 0). An invalid_argument from the engine becomes InvalidInput,
// which tells the caller that the input is at fault.
problem::Problem ProblemOf(const Network& network, const Model& model, const Settings& settings) {
  problem::TwoModeModel blocks(model.Clusters(), model.ColumnClusters());
  for (int r = 1; r <= model.Clusters(); ++r) {
    for (int s = 1; s <= model.ColumnClusters(); ++s) {
      blocks.Set(r, s, model.Allowed(r - 1, s - 1), model.Penalty(r - 1, s - 1));
    }
  }
  try {
    return problem::TwoModeProblem(network.Rows(), network.Columns(), network.RealValues(),
                                   settings.tieThreshold, blocks,
                                   detail::SettingsOfInputs(settings));
  } catch (const std::invalid_argument& e) {
    throw InvalidInput(e.what());
  }
}

bool Binary(const problem::Problem& p) { return p.settings.approach == problem::Approach::Binary; }

// The blocks of row clusters by column clusters of an evaluation of all k1 + k2 clusters.
Evaluation EvaluationFrom(const engine::Evaluation& e, int k1, int k2, bool averages) {
  const int k = k1 + k2;
  Evaluation v;
  v.error = e.error;
  v.clusters = k1;
  v.columnClusters = k2;
  v.constraintPenalty = e.constraintPenalty;
  v.hasValues = averages;
  for (int r = 0; r < k1; ++r) {
    for (int s = k1; s < k; ++s) {
      // The engine's arrays cover all k x k blocks, and only the rows-by-columns corner is copied.
      // With k1 = 2 and k2 = 3, k is 5: the first block read is index 2, the last is 1 * 5 + 4 =
      // 9, and six blocks come out row by row.
      const size_t b = static_cast<size_t>(r) * k + s;
      const int32_t t = e.types[b];
      // A type outside the known range is reported as -1, so readers can index by type after one
      // test for a negative value.
      v.blockTypes.push_back(t >= 0 && t < BlockTypeCount() ? t : -1);
      v.blockErrors.push_back(e.counts[b]);
      // When the evaluation has no real errors, the counts stand in for them, so blockRealErrors
      // is filled either way.
      v.blockRealErrors.push_back(e.realErrors.empty() ? static_cast<double>(e.counts[b])
                                                       : e.realErrors[b]);
      if (averages) v.blockValues.push_back(e.values[b]);
    }
  }
  return v;
}

// The criterion is sized for the row and column clusters together, and Reset must load the
// partition before Evaluate can describe it.
template <class Criterion>
engine::Evaluation EvaluateWith(const problem::Problem& p, const std::vector<int>& partition) {
  Criterion eval(p, p.model.Clusters());
  eval.Reset(detail::ClusteringOfPartition(partition));
  return eval.Evaluate();
}

engine::Evaluation EvaluateProblem(const problem::Problem& p, const std::vector<int>& partition) {
  return Binary(p) ? EvaluateWith<engine::BinaryCriterion>(p, partition)
                   : EvaluateWith<engine::ValuesCriterion>(p, partition);
}

// Clusters of each mode numbered in the order their first units appear.
std::vector<int> Renumbered(const problem::Problem& p, const std::vector<int>& partition) {
  std::vector<int> out(partition.size());
  std::map<int, int> names;
  // Rows count up from 1 and columns from rowClusters + 1, so the two modes never share a number.
  // With 3 rows and 2 row clusters, {2, 1, 2, 4, 3} becomes {1, 2, 1, 3, 4}. Clusterings that
  // differ only in their labels thus become equal and can be compared or used as map keys.
  int rowNext = 0, columnNext = p.rowClusters;
  for (size_t u = 0; u < partition.size(); ++u) {
    // The 0 is a placeholder: a cluster seen for the first time gets its number on the next line,
    // and a known one keeps the number it has.
    auto [at, fresh] = names.try_emplace(partition[u], 0);
    if (fresh) at->second = static_cast<int>(u) < p.rows ? ++rowNext : ++columnNext;
    out[u] = at->second;
  }
  return out;
}

// Takes one mode at a time, with clusters numbered from 1 within that mode, and must pass before
// the two partitions are joined. Units are counted from 1 in the message, so index 0 is unit 1.
void CheckPartition(const std::vector<int>& partition, int units, int k, const char* mode) {
  if (partition.size() != static_cast<size_t>(units)) {
    throw InvalidInput("The partition of the " + std::string(mode) + " units gives " +
                       std::to_string(partition.size()) + " units, the network has " +
                       std::to_string(units) + ".");
  }
  for (size_t u = 0; u < partition.size(); ++u) {
    if (partition[u] < 1 || partition[u] > k) {
      throw InvalidInput("The " + std::string(mode) + " unit " + std::to_string(u + 1) +
                         " has cluster " + std::to_string(partition[u]) +
                         "; the clusters are 1 to " + std::to_string(k) + ".");
    }
  }
}

// The empty case is tested first because max_element would return end(), which must not be
// dereferenced.
int Most(const std::vector<int>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

}  // namespace

// Gives the model for k1 x k2 clusters or throws. Evaluate and OptimizeTwoMode both go through it,
// so they accept the same models and limits.
Model Problem::TwoModeModelOf(int k1, int k2) const {
  if (!network_.IsTwoMode()) {
    throw InvalidInput("A two-mode model needs a two-mode network; this one has one mode.");
  }
  if (k1 < 1 || k2 < 1 || k1 + k2 > ClusterLimit()) {
    throw InvalidInput("A two-mode network takes at least one cluster of each mode and at most " +
                       std::to_string(ClusterLimit()) + " in all, not " + std::to_string(k1) +
                       " x " + std::to_string(k2) + ".");
  }
  // The single rule of such a model is copied to every block: for 2 x 3 clusters, six copies of
  // the allowed types and penalty at (0, 0).
  if (model_.ForEveryBlock()) {
    const size_t blocks = static_cast<size_t>(k1) * static_cast<size_t>(k2);
    return Model::TwoMode(k1, k2, std::vector<uint16_t>(blocks, model_.Allowed(0, 0)),
                          std::vector<int32_t>(blocks, model_.Penalty(0, 0)));
  }
  if (!model_.IsTwoMode()) {
    throw InvalidInput("A two-mode network takes a two-mode model or a model of every block, not "
                       "a model of " + std::to_string(model_.Clusters()) + " clusters.");
  }
  if (model_.Clusters() != k1 || model_.ColumnClusters() != k2) {
    throw InvalidInput("The model has " + std::to_string(model_.Clusters()) + " x " +
                       std::to_string(model_.ColumnClusters()) + " clusters, not " +
                       std::to_string(k1) + " x " + std::to_string(k2) + ".");
  }
  return model_;
}

Evaluation Problem::Evaluate(const TwoPartitions& partitions) const {
  if (!network_.IsTwoMode()) {
    throw InvalidInput("A pair of partitions is of a two-mode network; this one has one mode.");
  }
  messages_.clear();
  // A two-mode model fixes the numbers of clusters; otherwise the largest number used in each
  // partition does, so rows {1, 2, 2} give k1 = 2. In that case only the lower bound in
  // CheckPartition can refuse a unit.
  const int k1 = model_.IsTwoMode() ? model_.Clusters() : Most(partitions.rows);
  const int k2 = model_.IsTwoMode() ? model_.ColumnClusters() : Most(partitions.columns);
  CheckPartition(partitions.rows, network_.Rows(), k1, "row");
  CheckPartition(partitions.columns, network_.Columns(), k2, "column");
  const problem::Problem p = ProblemOf(network_, TwoModeModelOf(k1, k2), settings_);
  try {
    return EvaluationFrom(
        EvaluateProblem(p, problem::JoinPartitions(p, {partitions.rows, partitions.columns})), k1,
        k2, settings_.averages);
  } catch (const std::exception& e) {
    throw Error(e.what());
  }
}

// Checks its own options rather than calling CheckedSearch, whose rules are for one mode. The
// messages and the stop flag are cleared before any check, so even a refused search resets them.
// The json and drawing fields of the result keep their defaults.
OptimizeResult Problem::OptimizeTwoMode(const OptimizeOptions& o) {
  messages_.clear();
  stopRequested_.store(false);
  if (!network_.IsTwoMode()) {
    throw InvalidInput("A two-mode model needs a two-mode network; this one has one mode.");
  }
  const int k1 = o.clusters, k2 = o.columnClusters;
  // Tested ahead of TwoModeModelOf so that a caller who left columnClusters unset gets a message
  // naming that option.
  if (k2 < 1) {
    throw InvalidInput("A two-mode network's search needs the clusters of both modes: "
                       "columnClusters is " + std::to_string(k2) + ".");
  }
  const problem::Problem p = ProblemOf(network_, TwoModeModelOf(k1, k2), settings_);
  // Each mode is held to its own number of units: on 5 x 3 units, 2 x 4 clusters are refused
  // because of the columns, although 6 clusters are fewer than 8 units.
  if (k1 > network_.Rows() || k2 > network_.Columns()) {
    throw InvalidInput("A random start of " + std::to_string(network_.Rows()) + " x " +
                       std::to_string(network_.Columns()) + " units takes at most as many "
                       "clusters in each mode, not " + std::to_string(k1) + " x " +
                       std::to_string(k2) + ".");
  }
  if (o.repetitions < 1 || o.repetitions > MostRepetitions) {
    throw InvalidInput("The number of repetitions is from 1 to " +
                       std::to_string(MostRepetitions) + ", not " +
                       std::to_string(o.repetitions) + ".");
  }
  if (o.startRule != "mix" && o.startRule != "profiles" && o.startRule != "uniform") {
    throw InvalidInput("The start rule is mix, profiles or uniform, not \"" + o.startRule + "\".");
  }
  if (o.untilFound < 0 || !(o.timeLimit >= 0.0) || o.threads < 0) {
    throw InvalidInput("untilFound, timeLimit and threads are 0 or more.");
  }
  if (o.exact || !o.starts.empty() || !model_.Constraints().empty()) {
    throw InvalidInput("A two-mode network's search takes no exact search, starting clusterings "
                       "or constraints yet.");
  }
  OptimizeResult result;
  result.seed = o.seed ? *o.seed : DrawSeed();
  RandomGenerator random;
  random.Seed(result.seed);
  engine::SeriesOptions so;
  // The engine sees one set of clusters, with those of the columns numbered after those of the
  // rows.
  so.clusters = k1 + k2;
  so.repetitions = o.repetitions;
  // The names were checked above, so the last branch can only be mix.
  so.startRule = o.startRule == "profiles"  ? StartRule::Profiles
                 : o.startRule == "uniform" ? StartRule::Uniform
                                            : StartRule::Mix;
  so.untilFound = o.untilFound;
  so.timeLimit = o.timeLimit;
  so.threads = o.threads > 0 ? o.threads
                             : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  so.stop = [&] { return stopRequested_.load() || (o.stop && o.stop()); };
  so.progress = o.progress;
  // How often each clustering (renumbered in each mode) was found.
  std::map<std::vector<int>, int64_t> found;
  // Counts every entry the series files, not just the best ten, and renumbers first so that
  // relabelled repeats add to the same count.
  so.filed = [&](const engine::Entry& e) { ++found[Renumbered(p, e.partition)]; };
  engine::SeriesResult series;
  try {
    series = Binary(p) ? engine::RunSeries(p, so, random)
                       : engine::RunSeriesWith<engine::ValuesCriterion>(p, so, random);
  } catch (const std::exception& e) {
    throw Error(e.what());
  }
  if (series.bestTen.empty()) throw Error("The search found no clustering.");
  // Entries keep the joined partition, while bestTenModes holds the same clustering split by mode
  // at the same index.
  for (const engine::Entry& e : series.bestTen) {
    const problem::TwoPartitions two = problem::SplitPartition(p, e.partition);
    result.bestTen.push_back({e.error, e.partition, e.repetition});
    result.bestTenModes.push_back({two.rows, two.columns});
  }
  // The distinct clusterings of the best ten in its order, and those of its least error.
  for (const FoundClustering& f : result.bestTen) {
    const std::vector<int> r = Renumbered(p, f.partition);
    auto same = [&](const DistinctClustering& d) { return d.partition == r; };
    auto at = std::find_if(result.distinct.begin(), result.distinct.end(), same);
    if (at == result.distinct.end()) {
      // The first appearance in the best ten sets the position and error; found[r] is the count
      // over the whole series. A repeat only raises inBestTen, so a clustering filed three times
      // in the ten gives one item with inBestTen = 3.
      result.distinct.push_back({r, f.error, found[r], 1});
    } else {
      ++at->inBestTen;
    }
  }
  // Errors are compared for exact equality with the first of the best ten, without a tolerance.
  result.equivalentOptima = std::count_if(
      result.distinct.begin(), result.distinct.end(),
      [&](const DistinctClustering& d) { return d.error == result.bestTen.front().error; });
  const engine::Entry& best = series.bestTen.front();
  result.clusters = k1;
  result.columnClusters = k2;
  result.repetitions = series.repetitions;
  result.stopped = series.stopped;
  result.endedBy = series.endedBy;
  result.error = best.error;
  result.partition = best.partition;
  // Taken from the first split entry, so rows and columns describe the same clustering as the
  // joined partition above.
  result.rows = result.bestTenModes.front().rows;
  result.columns = result.bestTenModes.front().columns;
  if (series.leastFound == 1) result.warnings.push_back(FoundOnceWarning());
  result.evaluation = EvaluationFrom(series.best, k1, k2, settings_.averages);
  return result;
}

}  // namespace karvelt::api
