// Problems of more units than the analysis state holds: the state keeps the model and the
// parameters as a Load leaves them, the large engine the network and the clusterings.
#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/api_state.h"
#include "exact/exact_search.h"
#include "picture/large_layout.h"
#include "results/results.h"
#include "results/rules_results.h"
#include "search/engine_search.h"
#include "state/state_problem.h"
#include "valued/values_criterion.h"

namespace karvelt::api::detail {

namespace {

using nlohmann::json;

// The state holds the model and the settings; the network and the constraints' whole operands
// come from the inputs.
problem::Problem ProblemOf(const AnalysisState& s, const Network& network, const Model& model) {
  const std::vector<double>& real = network.RealValues();
  std::vector<double> values;
  values.reserve(real.size() + 1);
  values.push_back(0.0);
  values.insert(values.end(), real.begin(), real.end());
  problem::Problem p{problem::Tables(network.Units(), std::move(values), s.TieThreshold),
                     ModelOf(s),
                     {},
                     SettingsOf(s)};
  for (const Constraint& c : model.Constraints()) {
    p.constraints.push_back({c.kind, c.weight, c.first, c.second});
  }
  return p;
}

Evaluation EvaluationFrom(const engine::Evaluation& e, bool averages) {
  Evaluation v;
  v.error = e.error;
  v.clusters = e.clusters;
  v.constraintPenalty = e.constraintPenalty;
  v.hasValues = averages;
  for (int32_t t : e.types) v.blockTypes.push_back(t >= 0 && t < BlockTypeCount() ? t : -1);
  v.blockErrors = e.counts;
  // The approaches on tie values give each block's deviation; the binary one its count.
  if (e.realErrors.empty()) {
    v.blockRealErrors.assign(e.counts.begin(), e.counts.end());
  } else {
    v.blockRealErrors = e.realErrors;
  }
  if (averages) v.blockValues = e.values;
  return v;
}

bool Binary(const problem::Problem& p) { return p.settings.approach == problem::Approach::Binary; }

template <class Criterion>
engine::Evaluation EvaluateWith(const problem::Problem& p, const std::vector<int>& partition,
                                int clusters) {
  Criterion eval(p, clusters);
  std::vector<uint8_t> c(1, 0);
  for (int q : partition) c.push_back(static_cast<uint8_t>(q));
  eval.Reset(c);
  return eval.Evaluate();
}

}  // namespace

Evaluation EvaluateLarge(const AnalysisState& s, const Network& network, const Model& model,
                         const std::vector<int>& partition, int clusters) {
  const problem::Problem p = ProblemOf(s, network, model);
  return EvaluationFrom(Binary(p) ? EvaluateWith<engine::BinaryCriterion>(p, partition, clusters)
                                  : EvaluateWith<engine::ValuesCriterion>(p, partition, clusters),
                        s.AveragingRule == 1);
}

OptimizeResult OptimizeLarge(const AnalysisState& s, const Network& network, const Model& model,
                             const OptimizeOptions& o, const std::atomic<bool>& stop) {
  const problem::Problem p = ProblemOf(s, network, model);
  OptimizeResult result;
  result.seed = o.seed ? *o.seed : DrawSeed();
  RandomGenerator random;
  random.Seed(result.seed);

  const bool randomStarts = o.starts.empty();
  if (o.exact) {
    // Bounded by its count, as at any size: beyond the state's units no count within reach.
    if (auto refusal = ExactRefusal(s, o.clusters, o.exactLimit)) throw Error(*refusal);
    throw Error("The exact search of " + std::to_string(network.Units()) + " units in " +
                std::to_string(o.clusters) +
                " clusters is within its limit, but it enumerates clusterings in the analysis "
                "state, which holds at most " +
                std::to_string(MaxUnits) + " units.");
  }
  engine::SeriesOptions so;
  so.clusters = o.clusters;
  so.repetitions = o.repetitions;
  so.starts = o.starts;
  so.startRule = o.startRule == "profiles"  ? StartRule::Profiles
                 : o.startRule == "uniform" ? StartRule::Uniform
                                            : StartRule::Mix;
  so.untilFound = o.untilFound;
  so.timeLimit = o.timeLimit;
  so.threads = o.threads > 0 ? o.threads
                             : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  so.stop = [&] { return stop.load() || (o.stop && o.stop()); };
  so.progress = o.progress;
  SeriesCollector collector;
  // The tenth best after each filing, as the best ten stands then.
  std::vector<double> top;
  so.filed = [&](const engine::Entry& e) {
    top.insert(std::upper_bound(top.begin(), top.end(), e.error), e.error);
    if (top.size() > 10) top.pop_back();
    collector.RepetitionFiled(e.error, top.size() < 10 ? EmptyError : top[9], e.partition);
  };
  engine::SeriesResult series;
  try {
    series = Binary(p) ? engine::RunSeries(p, so, random)
                       : engine::RunSeriesWith<engine::ValuesCriterion>(p, so, random);
  } catch (const std::exception& e) {
    throw Error(e.what());
  }
  if (series.bestTen.empty()) throw Error("The search found no clustering.");

  json bestTen = json::array();
  for (const engine::Entry& e : series.bestTen) {
    bestTen.push_back(
        {{"repetition", e.repetition}, {"error", e.error}, {"clustering", e.partition}});
    result.bestTen.push_back({e.error, e.partition, e.repetition});
  }
  const int k = series.clusters;
  const engine::Evaluation& best = series.best;
  const std::vector<int>& partition = series.bestTen.front().partition;
  json bestJson = BlockModelJson(s, best.error, partition, k, best.types, best.counts, best.values);
  if (!best.realErrors.empty()) {
    // As the state's document has them under the approaches on tie values: the deviations.
    json rows = json::array();
    for (int r = 0; r < k; ++r) {
      rows.push_back(std::vector<double>(best.realErrors.begin() + r * k,
                                         best.realErrors.begin() + (r + 1) * k));
    }
    bestJson["block_errors"] = rows;
  }
  json seriesJson = collector.SeriesReported(randomStarts ? "random" : "analysis", k,
                                             series.repetitions, bestTen, bestJson);
  seriesJson["stopped"] = series.stopped;
  AddRandomRulesResults(seriesJson, series.endedBy, series.leastFound, randomStarts);

  result.clusters = k;
  result.repetitions = series.repetitions;
  result.stopped = series.stopped;
  result.error = best.error;
  result.partition = partition;
  result.equivalentOptima = seriesJson.at("equivalent_optima").get<int64_t>();
  result.endedBy = seriesJson.at("ended_by").get<std::string>();
  result.warnings = seriesJson.at("warnings").get<std::vector<std::string>>();
  for (const json& d : seriesJson.at("distinct")) {
    result.distinct.push_back({d.at("clustering").get<std::vector<int>>(),
                               d.at("error").get<double>(), d.at("found").get<int64_t>(),
                               d.at("in_best_ten").get<int>()});
  }
  result.evaluation = EvaluationFrom(best, s.AveragingRule == 1);
  if (CanDrawPictures()) {
    result.drawing = std::make_shared<const Drawing>(
        Drawing{LargeLayout(s, network.Units(), network.Names(), network.RealValues(), partition, k,
                            best.types, best.counts, best.error)});
  }
  json networkJson = NetworkJson(network.Units(), network.Names(), network.Values(), "");
  result.json =
      ResultDocument(s, std::move(networkJson), network, model, o, result.seed, seriesJson);
  return result;
}

}  // namespace karvelt::api::detail
