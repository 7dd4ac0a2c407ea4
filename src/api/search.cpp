#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "api/api_state.h"
#include "api/engine_problem.h"
#include "environment/messages.h"
#include "exact/exact_search.h"
#include "results/engine_results.h"
#include "results/results.h"
#include "results/rules_results.h"
#include "search/engine_search.h"
#include "search/indirect_start.h"
#include "valued/values_criterion.h"

#ifndef KARVELT_VERSION
#define KARVELT_VERSION "unknown"
#endif

namespace karvelt::api {

namespace {

using nlohmann::json;

constexpr int32_t MostRepetitions = 2147483646;

std::vector<int> Ints(const json& a) { return a.get<std::vector<int>>(); }

}  // namespace

std::string Version() { return KARVELT_VERSION; }

uint64_t DrawSeed() {
  std::random_device device;
  return ((static_cast<uint64_t>(device()) << 32) ^ device()) & ExactSeedLimit;
}

OptimizeResult Problem::Optimize(const OptimizeOptions& o) {
  if (network_.IsTwoMode()) return OptimizeTwoMode(o);
  const Model model = CheckedSearch(o);
  return Search(o, model);
}

std::vector<OptimizeResult> Problem::Optimize(const OptimizeOptions& options,
                                              const std::vector<int>& clusters) {
  if (clusters.empty()) throw InvalidInput("A search needs a number of clusters.");
  if (network_.IsTwoMode()) {
    throw InvalidInput("A two-mode network is searched for one pair of numbers of clusters at a "
                       "time.");
  }
  if (!options.starts.empty()) {
    throw InvalidInput(
        "Starting clusterings give their own number of clusters: a search of "
        "several numbers of clusters takes none.");
  }
  OptimizeOptions o = options;
  std::vector<Model> models;
  for (size_t i = 0; i < clusters.size(); ++i) {
    if (std::find(clusters.begin(), clusters.begin() + static_cast<std::ptrdiff_t>(i),
                  clusters[i]) != clusters.begin() + static_cast<std::ptrdiff_t>(i)) {
      throw InvalidInput("The numbers of clusters give " + std::to_string(clusters[i]) +
                         " twice; each number is searched once.");
    }
    o.clusters = clusters[i];
    models.push_back(CheckedSearch(o));
  }
  if (!o.seed) o.seed = DrawSeed();
  std::vector<OptimizeResult> results;
  for (size_t i = 0; i < clusters.size(); ++i) {
    o.clusters = clusters[i];
    results.push_back(Search(o, models[i]));
    if (results.back().stopped) break;
  }
  return results;
}

Model Problem::CheckedSearch(const OptimizeOptions& o) const {
  const int n = network_.Units();
  int startClusters = 0;
  for (const std::vector<int>& start : o.starts) {
    const int k = detail::CheckedPartition(start, n, 0);
    if (startClusters && k != startClusters) {
      throw InvalidInput("The starting clusterings have " + std::to_string(startClusters) +
                         " and " + std::to_string(k) +
                         " clusters; one search takes one number of clusters.");
    }
    startClusters = k;
  }
  const bool random = o.starts.empty();
  if (random) {
    const int modelClusters = model_.ForEveryBlock() ? ClusterLimit() : model_.Clusters();
    const int most = std::min({n, modelClusters, ClusterLimit()});
    if (o.clusters < 1 || o.clusters > most) {
      throw InvalidInput("A random start needs from 1 to " + std::to_string(most) +
                         " clusters for " + std::to_string(n) + " units and " +
                         (model_.ForEveryBlock()
                              ? std::string("a model of every block")
                              : "a model of " + std::to_string(model_.Clusters())) +
                         "; the number of clusters is " + std::to_string(o.clusters) + ".");
    }
    if (o.repetitions < 1 || o.repetitions > MostRepetitions) {
      throw InvalidInput("The number of repetitions is from 1 to " +
                         std::to_string(MostRepetitions) + ", not " +
                         std::to_string(o.repetitions) + ".");
    }
  }
  StartRule rule;
  IndirectRule indirect;
  if (!engine::ParseStartRule(o.startRule, rule, indirect)) {
    throw InvalidInput(
        "The start rule is mix, profiles or uniform, each also with +indirect, or indirect, not "
        "\"" +
        o.startRule + "\".");
  }
  if (o.untilFound < 0 || !(o.timeLimit >= 0.0) || !(o.exactLimit >= 0.0)) {
    throw InvalidInput("untilFound, timeLimit and exactLimit are 0 or more.");
  }
  if (o.exact && !random) {
    throw InvalidInput("The exact search takes no starting clusterings.");
  }
  if (o.threads < 0) {
    throw InvalidInput("The number of threads is 0 (all) or more, not " +
                       std::to_string(o.threads) + ".");
  }
  return model_.ForClusters(random ? o.clusters : startClusters);
}

namespace detail {

// The forward declaration of the part both searches end with.
OptimizeResult ResultOfSeries(const problem::Problem& p, const Network& network, const Model& model,
                              const Settings& settings, const OptimizeOptions& o, uint64_t seed,
                              const engine::SeriesResult& series, json seriesJson, bool stopped);

OptimizeResult SearchOnEngine(const Network& network, const Model& model, const Settings& settings,
                              const OptimizeOptions& o, const std::atomic<bool>& stopRequested) {
  const problem::Problem p = ProblemOfInputs(network, model, settings);
  const bool random = o.starts.empty();
  const uint64_t seed = o.seed ? *o.seed : DrawSeed();
  RandomGenerator generator;
  generator.Seed(seed);

  engine::SeriesOptions so;
  so.clusters = o.clusters;
  so.repetitions = o.repetitions;
  so.starts = o.starts;
  engine::ParseStartRule(o.startRule, so.startRule, so.indirect);
  so.untilFound = o.untilFound;
  so.timeLimit = o.timeLimit;
  so.threads = o.threads > 0 ? o.threads
                             : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  auto stop = [&] { return stopRequested.load() || (o.stop && o.stop()); };
  so.stop = stop;
  so.progress = o.progress;
  SeriesCollector collector;
  EngineSeriesFiler filer(collector);
  so.filed = std::ref(filer);
  engine::SeriesResult series;
  try {
    series = settings.approach == Settings::Approach::Binary
                 ? engine::RunSeries(p, so, generator)
                 : engine::RunSeriesWith<engine::ValuesCriterion>(p, so, generator);
  } catch (const std::exception& e) {
    throw Error(e.what());
  }
  if (series.bestTen.empty()) throw Error("The search found no clustering.");
  // A stop cuts a series short at every size: one asked after the last repetition cut nothing,
  // and a stopped series of given starts stands with the repetitions it ran.
  json seriesJson = EngineSeriesJson(collector, series, random, settings.averages);
  return ResultOfSeries(p, network, model, settings, o, seed, series, std::move(seriesJson),
                        series.stopped);
}

OptimizeResult SearchExact(const Network& network, const Model& model, const Settings& settings,
                           const OptimizeOptions& o, std::vector<std::string>& messages,
                           const std::atomic<bool>& stopRequested) {
  const int k = o.clusters;
  // The enumeration reads the problem from a state.
  AnalysisState s;
  LoadState(s, network, model, settings);
  if (auto refusal = ExactRefusal(s, k, o.exactLimit)) {
    messages.push_back(*refusal);
    throw Error(*refusal);
  }
  if (network.Units() > MaxUnits) {
    throw Error("The exact search of " + std::to_string(network.Units()) + " units in " +
                std::to_string(k) +
                " clusters is within its limit, but it enumerates clusterings in the analysis "
                "state, which holds at most " +
                std::to_string(MaxUnits) + " units.");
  }
  ExactOptions options;
  options.limit = o.exactLimit;
  ExactSummary found;
  try {
    found = ExactSearch(s, k, options);
  } catch (const std::exception& e) {
    throw Error(e.what());
  }
  const uint64_t seed = o.seed ? *o.seed : DrawSeed();

  // Every optimum kept is filed as a repetition of the series, as a random series files its
  // descents, so that the best ten and the counts show them alike.
  const problem::Problem p = ProblemOfInputs(network, model, settings);
  SeriesCollector collector;
  EngineSeriesFiler filer(collector);
  engine::SeriesResult series;
  series.clusters = k;
  bool stopAsked = false;
  auto file = [&](auto& criterion) {
    for (size_t i = 0; i < found.optima.size(); ++i) {
      const engine::Entry entry{static_cast<int32_t>(i + 1),
                                criterion.Reset(ClusteringOfPartition(found.optima[i])),
                                found.optima[i]};
      engine::detail::FileEntry(series.bestTen, entry);
      series.repetitions = entry.repetition;
      filer(entry);
      if (o.progress) o.progress(entry.repetition, o.repetitions);
      stopAsked = stopRequested.load() || (o.stop && o.stop()) || stopAsked;
    }
    if (series.bestTen.empty()) throw Error("The search found no clustering.");
    criterion.Reset(ClusteringOfPartition(series.bestTen.front().partition));
    series.best = criterion.Evaluate();
  };
  if (settings.approach == Settings::Approach::Binary) {
    engine::BinaryCriterion criterion(p, k);
    file(criterion);
  } else {
    engine::ValuesCriterion criterion(p, k);
    file(criterion);
  }

  // The stop is asked between filings only: the enumeration runs to its end.
  json seriesJson = collector.SeriesReported(
      "random", k, series.repetitions, BestTenJson(series.bestTen),
      BlockModelJson(series.best.error, series.bestTen.front().partition, k, series.best.types,
                     series.best.counts, series.best.realErrors, series.best.values,
                     settings.averages));
  seriesJson["stopped"] = false;
  AddExactResults(seriesJson, found, false);
  return ResultOfSeries(p, network, model, settings, o, seed, series, std::move(seriesJson),
                        stopAsked);
}

OptimizeResult ResultOfSeries(const problem::Problem& p, const Network& network, const Model& model,
                              const Settings& settings, const OptimizeOptions& o, uint64_t seed,
                              const engine::SeriesResult& series, json seriesJson, bool stopped) {
  OptimizeResult result;
  result.seed = seed;
  result.stopped = stopped;
  result.clusters = series.clusters;
  result.repetitions = series.repetitions;
  for (const engine::Entry& e : series.bestTen) {
    result.bestTen.push_back({e.error, e.partition, e.repetition});
  }
  result.error = series.best.error;
  result.partition = series.bestTen.front().partition;
  result.equivalentOptima = seriesJson.at("equivalent_optima").get<int64_t>();
  result.endedBy = seriesJson.at("ended_by").get<std::string>();
  result.warnings = seriesJson.at("warnings").get<std::vector<std::string>>();
  result.certified = seriesJson.at("certified").get<bool>();
  if (seriesJson.contains("optima")) {
    result.optima = seriesJson.at("optima").get<std::vector<std::vector<int>>>();
    result.optimaCount = seriesJson.at("optima_count").get<int64_t>();
  }
  for (const json& d : seriesJson.at("distinct")) {
    result.distinct.push_back({Ints(d.at("clustering")), d.at("error").get<double>(),
                               d.at("found").get<int64_t>(), d.at("in_best_ten").get<int>()});
  }
  result.evaluation = EvaluationOfEngine(series.best, settings.averages);
  if (CanDrawPictures()) {
    result.drawing = std::make_shared<const Drawing>(
        Drawing{LayoutOfPartition(network, model, settings, result.partition, series.best)});
  }
  result.json = ResultDocument(ProblemSettingsJson(p.settings, p.tables.TieThreshold()),
                               NetworkJson(network.Units(), network.Names(), network.Values(), ""),
                               network, model, o, result.seed, std::move(seriesJson));
  return result;
}

}  // namespace detail

OptimizeResult Problem::Search(const OptimizeOptions& o, const Model& model) {
  messages_.clear();
  stopRequested_.store(false);
  if (o.exact) return detail::SearchExact(network_, model, settings_, o, messages_, stopRequested_);
  return detail::SearchOnEngine(network_, model, settings_, o, stopRequested_);
}

namespace detail {

std::string ResultDocument(json criterion, json network, const Network& net, const Model& m,
                           const OptimizeOptions& o, uint64_t seed, json series) {
  const bool random = o.starts.empty();
  const int32_t planned = random ? o.repetitions : static_cast<int32_t>(o.starts.size());
  // What run --json writes, less what only a command line has: the command line itself, the
  // files written and the output folder are null, and so are the files of a network or model
  // given in memory (whose model has no digest either).
  series["partition"] = nullptr;
  auto fileOrNull = [](const std::string& file) {
    return file.empty() ? json(nullptr) : json(file);
  };
  network["file"] = fileOrNull(net.File());
  const json model = {{"file", fileOrNull(m.File())},
                      {"clusters", m.Clusters()},
                      {"digest", fileOrNull(m.Digest())}};
  json settings = {{"clusters", random ? json::array({o.clusters}) : json(nullptr)},
                   {"repetitions", random ? o.repetitions : planned},
                   {"debug", 1},
                   {"save", "no"},
                   {"trace", false},
                   {"threads", o.threads},
                   {"out", nullptr},
                   {"start", random ? json{{"kind", "random"}} : json{{"kind", "analysis"}}}};
  settings["starts"] = o.startRule;
  settings["until_found"] = o.untilFound > 0 ? json(o.untilFound) : json(nullptr);
  settings["time_limit"] = o.timeLimit > 0.0 ? json(o.timeLimit) : json(nullptr);
  settings["exact"] = o.exact;
  json doc = {{"program", "karvelt"},    {"version", KARVELT_VERSION},
              {"command_line", nullptr}, {"seed", seed},
              {"settings", settings},    {"criterion", std::move(criterion)},
              {"network", network},      {"model", model},
              {"files", nullptr},        {"series", json::array({series})}};
  // As run writes it: a seed beyond what a double holds exactly is also given in decimal.
  if (seed > ExactSeedLimit) doc["seed_text"] = std::to_string(seed);
  return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace detail

}  // namespace karvelt::api
