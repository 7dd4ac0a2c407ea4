#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "api/api_state.h"
#include "environment/format.h"
#include "environment/messages.h"
#include "results/results.h"
#include "results/rules_results.h"
#include "reports/top_ten_report.h"
#include "search/run_driver.h"

#ifndef KARVELT_VERSION
#define KARVELT_VERSION "unknown"
#endif

namespace karvelt::api {

namespace {

using nlohmann::json;

constexpr int32_t MostRepetitions = 2147483646;

// The starting clusterings as records of an analysis file, which the Run takes one repetition
// each, as the console takes the records of --start-analysis.
std::string StartRecords(const std::vector<std::vector<int>>& starts, int units, int clusters) {
  std::string text;
  for (const std::vector<int>& start : starts) {
    text += "*CLUSTERING\r\n\r\n";
    text +=
        PadLeft("KARVELT", 10) + PadLeft("READ", 10) + IntW(units, 5) + IntW(clusters, 5) + "\r\n";
    for (int u = 1; u <= units; ++u) {
      text += IntW(start[static_cast<size_t>(u - 1)], 4);
      if (u % 20 == 0) text += "\r\n";
    }
    text += "\r\n";
  }
  return text;
}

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
  const char* const startRules[] = {"mix", "profiles", "uniform"};
  const auto rule = std::find(std::begin(startRules), std::end(startRules), o.startRule);
  if (rule == std::end(startRules)) {
    throw InvalidInput("The start rule is mix, profiles or uniform, not \"" + o.startRule + "\".");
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

OptimizeResult Problem::Search(const OptimizeOptions& o, const Model& model) {
  const int n = network_.Units();
  const bool random = o.starts.empty();
  const int startClusters = random ? 0 : detail::CheckedPartition(o.starts.front(), n, 0);
  const char* const startRules[] = {"mix", "profiles", "uniform"};
  const auto rule = std::find(std::begin(startRules), std::end(startRules), o.startRule);
  messages_.clear();
  stopRequested_.store(false);
  detail::RecordingUi ui(messages_);
  AnalysisState s;
  s.SetUi(&ui);
  detail::LoadState(s, network_, model, settings_);
  if (n > MaxUnits) return detail::OptimizeLarge(s, network_, model, o, stopRequested_);
  OptimizeResult result;
  result.seed = o.seed ? *o.seed : DrawSeed();
  s.Random.Seed(result.seed);
  s.Threads = o.threads;
  // As run sets them.
  s.Rules.warnFoundOnce = true;
  s.Rules.starts = static_cast<StartRule>(rule - std::begin(startRules));
  s.Rules.untilFound = o.untilFound;
  s.Rules.timeLimit = o.timeLimit;
  s.Rules.exact = o.exact;
  s.Rules.exactLimit = o.exactLimit;

  const int32_t planned = random ? o.repetitions : static_cast<int32_t>(o.starts.size());
  SeriesCollector collector;
  json series = nullptr;
  auto askStop = [&] {
    if (stopRequested_.load() || (o.stop && o.stop())) s.Stop.Request();
  };
  ui.filed = [&] {
    collector.RepetitionFiled(s);
    if (o.progress) o.progress(s.Repetition, planned);
    askStop();
  };
  ui.waiting = askStop;
  ui.reported = [&] {
    series = collector.SeriesReported(s, random ? "random" : "analysis");
    series["stopped"] = s.StoppedAfter > 0;
    AddRulesResults(series, s);
  };

  try {
    if (random) {
      s.ClustersWanted = o.clusters;
      s.Repetitions = o.repetitions;
      ui.repetitionsText = "Number of repetitions: " + std::to_string(o.repetitions);
    } else {
      s.AnaFileName = "/dev/null";  // where the file goes on once its records are read
      s.AnaFile.OpenText(StartRecords(o.starts, n, startClusters), "the starting clusterings",
                         TextKind::Analysis);
      s.AnaInput = true;
    }
    RunRepetitions(s);
    if (s.Repetition == 0) detail::FailWithMessages(messages_, "The search did not start.");
    result.stopped = s.Stop.Requested();
    if (s.ReportDue && CanDrawPictures()) {
      result.drawing = std::make_shared<const Drawing>(Drawing{LayoutOfBestClustering(s)});
    }
    if (s.ReportDue) ReportRun(s);
  } catch (const ProgramExit&) {
    detail::FailWithMessages(messages_, "The search was ended.");
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw Error(e.what());
  }
  if (series.is_null() || series.at("best").is_null()) {
    detail::FailWithMessages(messages_, "The search found no clustering.");
  }

  result.clusters = series.at("clusters").get<int>();
  result.repetitions = series.at("repetitions").get<int32_t>();
  for (const json& e : series.at("best_ten")) {
    result.bestTen.push_back(
        {e.at("error").get<double>(), Ints(e.at("clustering")), e.at("repetition").get<int32_t>()});
  }
  result.equivalentOptima = series.at("equivalent_optima").get<int64_t>();
  result.endedBy = series.at("ended_by").get<std::string>();
  result.warnings = series.at("warnings").get<std::vector<std::string>>();
  result.certified = series.at("certified").get<bool>();
  if (series.contains("optima")) {
    result.optima = series.at("optima").get<std::vector<std::vector<int>>>();
    result.optimaCount = series.at("optima_count").get<int64_t>();
  }
  for (const json& d : series.at("distinct")) {
    result.distinct.push_back({Ints(d.at("clustering")), d.at("error").get<double>(),
                               d.at("found").get<int64_t>(), d.at("in_best_ten").get<int>()});
  }
  const json& best = series.at("best");
  result.error = best.at("error").get<double>();
  result.partition = Ints(best.at("clustering"));
  // The report has just evaluated the best clustering.
  result.evaluation = detail::EvaluationOf(s, s.CurrentClusterCount);

  json network = NetworkJson(s, "");
  result.json = detail::ResultDocument(s, std::move(network), network_, model, o, result.seed,
                                       std::move(series));
  return result;
}

namespace detail {

std::string ResultDocument(const AnalysisState& s, json network, const Network& net, const Model& m,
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
                      {"clusters", s.ModelClusterCount},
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
              {"settings", settings},    {"criterion", ProblemSettingsJson(s)},
              {"network", network},      {"model", model},
              {"files", nullptr},        {"series", json::array({series})}};
  // As run writes it: a seed beyond what a double holds exactly is also given in decimal.
  if (seed > ExactSeedLimit) doc["seed_text"] = std::to_string(seed);
  return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace detail

}  // namespace karvelt::api
