// The library's searches and evaluations on the engine against the same on the analysis state
// (the Run driver and its report): the results document to the byte and every typed result, on a
// table of binary problems of at most 250 units.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "api/api_state.h"
#include "criterion/criterion.h"
#include "environment/format.h"
#include "environment/messages.h"
#include "reports/top_ten_report.h"
#include "results/results.h"
#include "results/rules_results.h"
#include "search/run_driver.h"
#include "valued/valued_criterion.h"
#include "api/engine_problem.h"
#include "state/decl.h"
#include "karvelt/karvelt.h"

namespace karvelt::api {
namespace {

// The reference: the search as the state's session runs it, through the Run driver answering
// its dialog, the starting clusterings as analysis records and the document from the state's
// series collector (what the library ran on before it ran on the engine).
class DialogUi : public SilentUi {
 public:
  // Holds a reference to the caller's list, not a copy, so messages shown before an exception are
  // still there for the caller to read. The list must outlive this object.
  explicit DialogUi(std::vector<std::string>& messages) : messages_(messages) {}
  void ShowMessage(const std::string& text) override { messages_.push_back(text); }
  // Answers the one question whose caption matches exactly, with the choice that starts the
  // optimizing. Any other question gets false and leaves the text as it was, so a reworded caption
  // in the driver would make this reference search go unanswered.
  bool InputQuery(const std::string& caption, const std::string&, std::string& text) override {
    if (caption != "1-optimize clustering, 2-skip, 3-stop") return false;
    text = "1";
    return true;
  }
  // StateSearch overwrites this text for random starts. With given starts the default text stays.
  std::string GetRepetitionsText() override { return repetitionsText; }
  // The hooks are tested before they are called because calling an empty std::function throws
  // std::bad_function_call.
  void RunProgress() override {
    if (filed) filed();
  }
  void RunWaiting() override {
    if (waiting) waiting();
  }
  void SeriesReported() override {
    if (reported) reported();
  }
  std::string repetitionsText = "Number of repetitions: 50";
  // StateSearch sets these after construction, with lambdas that refer to its local variables, so
  // they are valid only while that call runs.
  std::function<void()> filed, waiting, reported;

 private:
  std::vector<std::string>& messages_;
};

// Writes each start as one analysis record: a heading, a line with two labels 10 wide and two
// counts 5 wide, then the cluster numbers in fields of 4, twenty to a line. The fields are
// positional, so a changed width would shift all that follows on the line.
std::string StartRecords(const std::vector<std::vector<int>>& starts, int units, int clusters) {
  std::string text;
  for (const std::vector<int>& start : starts) {
    text += "*CLUSTERING\r\n\r\n";
    text +=
        PadLeft("KARVELT", 10) + PadLeft("READ", 10) + IntW(units, 5) + IntW(clusters, 5) + "\r\n";
    for (int u = 1; u <= units; ++u) {
      text += IntW(start[static_cast<size_t>(u - 1)], 4);
      // Counting units from 1 puts the break after the 20th number: 25 units give a line of 20 and
      // a line of 5.
      if (u % 20 == 0) text += "\r\n";
    }
    // Ends the last line of numbers. Where the units are a multiple of 20 that line is already
    // ended, and this adds an empty one.
    text += "\r\n";
  }
  return text;
}

std::vector<int> Ints(const nlohmann::json& a) { return a.get<std::vector<int>>(); }

// Copies the state's block matrices, which count from 1, into flat vectors row by row: with k = 3,
// block (2, 3) lands at index (2 - 1) * 3 + (3 - 1) = 5. It computes nothing itself, so the state
// must hold a finished evaluation of k clusters.
Evaluation EvaluationOf(const AnalysisState& s, int k) {
  Evaluation e;
  e.error = s.Error;
  e.clusters = k;
  e.constraintPenalty = s.ConstraintPenalty;
  // Without averaging, blockValues stays empty rather than filled with zeros, and the comparison
  // expects the same of the engine.
  e.hasValues = s.AveragingRule == 1;
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      const int t = s.BlockTypeMatrix[r][c];
      // A type outside the table of block types becomes -1, so the result never carries an index
      // that cannot be looked up.
      e.blockTypes.push_back(t >= 0 && t < BlockTypeCount() ? t : -1);
      e.blockErrors.push_back(s.BlockErrorMatrix[r][c]);
      // The real errors are taken from their own matrix only where the approach reads tie values.
      // Otherwise the whole-number errors are widened, so the vector has k * k entries in both
      // cases.
      e.blockRealErrors.push_back(ReadsTieValues(s)
                                      ? s.BlockRealErrorMatrix[r][c]
                                      : static_cast<double>(s.BlockErrorMatrix[r][c]));
      if (e.hasValues) e.blockValues.push_back(s.BlockValueMatrix[r][c]);
    }
  }
  return e;
}

// Evaluates one given partition without any search: the state is loaded, the partition is written
// into it by hand, and its total error is computed once. The model must already be one for k
// clusters, and k may exceed the clusters in use, which leaves empty ones.
Evaluation StateEvaluation(const Network& network, const Model& model, const Settings& settings,
                           const std::vector<int>& partition, int k) {
  AnalysisState s;
  detail::LoadState(s, network, model, settings);
  s.ClusterCount = k;
  // The loop below only adds to the sizes, so they have to start from zero.
  s.ClusterSize.fill(0);
  for (size_t u = 0; u < partition.size(); ++u) {
    // Units count from 1 in the state and from 0 in the partition, hence the shift by one. Cluster
    // numbers are stored in a byte.
    s.Clustering[u + 1] = static_cast<uint8_t>(partition[u]);
    ++s.ClusterSize[partition[u]];
  }
  // The current clustering, its sizes and its count are set to the same partition, so both sets in
  // the state agree when the error is computed.
  s.CurrentClustering = s.Clustering;
  s.CurrentClusterSize = s.ClusterSize;
  s.CurrentClusterCount = k;
  // Has to be set before the evaluation, since EvaluationOf afterwards only copies the block
  // values out.
  s.ComputeValues = true;
  s.Error = ApproachTotalError(s);
  return EvaluationOf(s, k);
}

using nlohmann::json;

// Runs the search on the state with the hooks of DialogUi feeding a series collector, then reads
// the typed results back from the collector's JSON. The typed fields and the document therefore
// come from one source, except the evaluation, the drawing, the seed and the stopped flag.
OptimizeResult StateSearch(const Network& network, const Model& model, const Settings& settings,
                             const OptimizeOptions& o, std::vector<std::string>& messages,
                             const std::atomic<bool>& stopRequested) {
  const int n = network.Units();
  const bool random = o.starts.empty();
  // Given starts set the number of clusters themselves, through the first of them; o.clusters is
  // used for random starts only.
  const int startClusters = random ? 0 : detail::CheckedPartition(o.starts.front(), n, 0);
  // The position of a name in this list is cast to StartRule below, so the order here must follow
  // that of the enumeration.
  const char* const startRules[] = {"mix", "profiles", "uniform"};
  const auto rule = std::find(std::begin(startRules), std::end(startRules), o.startRule);
  // Declared before the state, which is given its address, so that it is destroyed after the
  // state.
  DialogUi ui(messages);
  AnalysisState s;
  s.SetUi(&ui);
  detail::LoadState(s, network, model, settings);
  OptimizeResult result;
  result.seed = *o.seed;
  s.Random.Seed(result.seed);
  s.Threads = o.threads;
  // As run sets them.
  s.Rules.warnFoundOnce = true;
  s.Rules.starts = static_cast<StartRule>(rule - std::begin(startRules));
  s.Rules.untilFound = o.untilFound;
  s.Rules.timeLimit = o.timeLimit;
  s.Rules.exact = o.exact;
  s.Rules.exactLimit = o.exactLimit;

  // The total passed to the progress callback. With given starts it is their number, whatever
  // o.repetitions says.
  const int32_t planned = random ? o.repetitions : static_cast<int32_t>(o.starts.size());
  SeriesCollector collector;
  // Stays null until the reported hook fills it, which is how the check after the run recognizes a
  // search that never reported.
  json series = nullptr;
  auto askStop = [&] {
    // The callback is not asked once the flag is set. The tests count how often it is asked and
    // compare the count with the engine's, so an extra or missing call here would show as a
    // difference.
    if (stopRequested.load() || (o.stop && o.stop())) s.Stop.Request();
  };
  // The repetition is collected first, then progress is told, and only then is the stop question
  // put, so a stop asked for at the third repetition still has that repetition in the results.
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
      // The number is given both in the state and in the text the dialog returns, and the two must
      // agree.
      ui.repetitionsText = "Number of repetitions: " + std::to_string(o.repetitions);
    } else {
      s.AnaFileName = "/dev/null";  // where the file goes on once its records are read
      // The starts are read from this text in memory through the ordinary analysis reader, so no
      // file has to be written for them.
      s.AnaFile.OpenText(StartRecords(o.starts, n, startClusters), "the starting clusterings",
                         TextKind::Analysis);
      s.AnaInput = true;
    }
    RunRepetitions(s);
    // The driver can return without having begun. That becomes an Error here, with the messages
    // collected so far at hand to explain it.
    if (s.Repetition == 0) detail::FailWithMessages(messages, "The search did not start.");
    result.stopped = s.Stop.Requested();
    // Where pictures cannot be drawn the pointer stays null, and the test then expects null from
    // the engine too.
    if (s.ReportDue && CanDrawPictures()) {
      result.drawing = std::make_shared<const Drawing>(Drawing{LayoutOfBestClustering(s)});
    }
    if (s.ReportDue) ReportRun(s);
  } catch (const ProgramExit&) {
    detail::FailWithMessages(messages, "The search was ended.");
  } catch (const Error&) {
    // Rethrown unchanged, so that the handler for std::exception below does not wrap it in a new
    // Error.
    throw;
  } catch (const std::exception& e) {
    throw Error(e.what());
  }
  // The null test must come first: at() on a null JSON value throws instead of returning.
  if (series.is_null() || series.at("best").is_null()) {
    detail::FailWithMessages(messages, "The search found no clustering.");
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
  // These keys are not in every series. Without them the result keeps its empty defaults.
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
  result.evaluation = EvaluationOf(s, s.CurrentClusterCount);

  json networkJson = NetworkJson(s, "");
  // The series is moved away here, and the reference best points into it, so every read of either
  // must come before this line.
  result.json = detail::ResultDocument(ProblemSettingsJson(s), std::move(networkJson), network, model, o,
                               result.seed, std::move(series));
  return result;
}

// The tables fill this by position, so a new field belongs at the end, with a default, or every
// row changes meaning.
struct Case {
  const char* name;
  int units;
  double density;
  int valueKind;  // 0: ties only, 1: whole values 1..5, 2: eighths, 3: -2..4
  int modelKind;  // 0: structural, 1: regular, 2: every block of several types, 3: by block
  int clusters;
  Settings settings;
  std::vector<Constraint> constraints;
  int starts = 0;  // given starts in place of random ones
  int threads = 1;
  int32_t repetitions = 30;
};

// Draws the ties from the shared generator, so one seed always gives one network. The same
// generator goes on to the model and the starts, and any added or removed draw here changes those
// as well.
Network RandomNetwork(const Case& c, std::mt19937& g) {
  auto p = [&](double x) { return std::uniform_real_distribution<double>(0, 1)(g) < x; };
  auto u = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); };
  const int n = c.units;
  std::vector<double> m(static_cast<size_t>(n) * n, 0.0);
  std::vector<std::string> names;
  for (int a = 0; a < n; ++a) {
    // Units 0, 7, 14 and so on get long names with blanks in them, so the document is compared for
    // such names too.
    names.push_back(a % 7 == 0 ? "a unit of a long name " + std::to_string(a)
                               : "u" + std::to_string(a));
    for (int b = 0; b < n; ++b) {
      // On the diagonal a tie has to pass two draws: at density 0.5 it appears with probability
      // 0.4 * 0.5 = 0.2, elsewhere with 0.5.
      if ((a == b && p(0.6)) || !p(c.density)) continue;
      // Eighths run from 0.125 to 5 and are exact in binary. Kind 3 can draw 0, which leaves the
      // cell like one without a tie, so its real density is a little below the one given.
      m[static_cast<size_t>(a) * n + b] = c.valueKind == 1   ? u(1, 5)
                                          : c.valueKind == 2 ? u(1, 40) / 8.0
                                          : c.valueKind == 3 ? u(-2, 4)
                                                             : 1.0;
    }
  }
  return Network(n, m, names);
}

// Kind 1 does not pass the constraints on, so a case that has them must use another kind. Kind 2
// is built without a number of clusters, which is why callers fix it with ForClusters.
Model ModelOf(const Case& c, std::mt19937& g) {
  const int k = c.clusters;
  switch (c.modelKind) {
    case 0:
      return Model(k, std::vector<uint16_t>(static_cast<size_t>(k) * k, 1 | 2), {}, c.constraints);
    case 1:
      return Model::Regular(k);
    case 2:
      return Model::EveryBlock(1 | 2 | 16 | 512 | 2048, 2, c.constraints);
    default: {
      std::vector<uint16_t> allowed;
      std::vector<int32_t> penalties;
      for (int b = 0; b < k * k; ++b) {
        // The draw starts at 1, not 0, so every block allows at least one type.
        allowed.push_back(static_cast<uint16_t>(std::uniform_int_distribution<int>(1, 8191)(g)));
        penalties.push_back(std::uniform_int_distribution<int>(0, 4)(g));
      }
      return Model(k, allowed, penalties, c.constraints);
    }
  }
}

std::vector<Case> Cases() {
  Settings plain;
  Settings size;
  size.errorType = Settings::ErrorType::Size;
  size.averages = true;
  Settings weighted;
  weighted.weights = {{1, 2.5}, {4, 0.25}, {9, 0.5}};
  weighted.priorities = {{4, 1}, {0, 3}};
  weighted.diaDensity = 0.4;
  weighted.outDensity = 0.2;
  weighted.minimalSize = 2;
  Settings ties;
  ties.tieThreshold = 2;
  ties.averages = true;
  Settings valued;
  valued.approach = Settings::Approach::Valued;
  valued.m = 2.5;
  valued.averages = true;
  Settings squares;
  squares.approach = Settings::Approach::Homogeneity;
  squares.errorType = Settings::ErrorType::Size;
  Settings deviations;
  deviations.approach = Settings::Approach::Homogeneity;
  deviations.homogeneity = Settings::Homogeneity::AbsoluteDeviations;
  deviations.averages = true;
  const std::vector<Constraint> constraints = {
      {1, 3, 2, 1}, {4, 2, 1, 5}, {3, 1, 6, 7}, {5, 2, 3, 2}, {6, 1, 9, 1}, {2, 4, 300, 1}};
  // The values after the constraints are starts, threads and repetitions: 0, 4, 60 means random
  // starts, four threads and sixty repetitions. The large networks run few repetitions, 4 at 250
  // units, because each one costs much more.
  return {
      {"structural", 12, 0.4, 0, 0, 2, plain, {}},
      {"structural_size_averages", 25, 0.3, 1, 0, 3, size, {}},
      {"regular_eighths", 18, 0.35, 2, 1, 3, plain, {}},
      {"every_block_weighted", 20, 0.5, 1, 2, 4, weighted, {}},
      {"by_block_threshold", 16, 0.45, 1, 3, 3, ties, {}},
      {"negative_values", 14, 0.5, 3, 3, 2, size, {}},
      {"constraints", 15, 0.4, 0, 0, 3, plain, constraints},
      {"constraints_every_block", 22, 0.3, 1, 2, 4, size, constraints},
      {"one_cluster", 8, 0.5, 0, 0, 1, plain, {}},
      {"given_starts", 20, 0.3, 0, 3, 3, weighted, {}, 6},
      {"given_starts_constraints", 17, 0.4, 1, 2, 3, size, constraints, 4},
      {"four_threads", 40, 0.2, 0, 1, 4, plain, {}, 0, 4, 60},
      {"units_100", 100, 0.08, 0, 0, 5, size, {}, 0, 4, 12},
      {"units_250", 250, 0.03, 1, 2, 3, plain, {}, 0, 4, 4},
      {"valued", 16, 0.5, 2, 2, 3, valued, {}},
      {"valued_constraints_starts", 14, 0.5, 1, 3, 2, valued, constraints, 3},
      {"squares", 15, 0.45, 2, 0, 3, squares, {}},
      {"deviations_negative", 13, 0.5, 3, 2, 2, deviations, constraints},
      {"valued_units_80", 80, 0.1, 1, 2, 4, valued, {}, 0, 4, 6},
  };
}

// Returns an empty list when the case asks for no starts, and an empty list is what makes the
// search draw random ones.
std::vector<std::vector<int>> Starts(const Case& c, std::mt19937& g) {
  std::vector<std::vector<int>> starts;
  for (int s = 0; s < c.starts; ++s) {
    std::vector<int> start;
    for (int u = 0; u < c.units; ++u) {
      // The first units take clusters 1 to k, so no cluster is empty and the highest number is k:
      // with 3 clusters the start begins 1, 2, 3 and the rest are drawn. The shuffle then spreads
      // those units. It needs at least as many units as clusters.
      start.push_back(u < c.clusters ? u + 1
                                     : std::uniform_int_distribution<int>(1, c.clusters)(g));
    }
    std::shuffle(start.begin(), start.end(), g);
    starts.push_back(start);
  }
  return starts;
}

// Compares floating-point values for equality, not within a tolerance, so both sides must add up
// in ways that round alike. A reordered sum on one side can be enough to fail here.
void ExpectSameEvaluation(const Evaluation& a, const Evaluation& b) {
  EXPECT_EQ(a.error, b.error);
  EXPECT_EQ(a.clusters, b.clusters);
  EXPECT_EQ(a.blockTypes, b.blockTypes);
  EXPECT_EQ(a.blockErrors, b.blockErrors);
  EXPECT_EQ(a.blockRealErrors, b.blockRealErrors);
  EXPECT_EQ(a.blockValues, b.blockValues);
  EXPECT_EQ(a.hasValues, b.hasValues);
  EXPECT_EQ(a.constraintPenalty, b.constraintPenalty);
}

TEST(EnginePath, SearchesGiveTheStatesDocumentAndResults) {
  const std::atomic<bool> noStop{false};
  for (const Case& c : Cases()) {
    for (uint64_t seed : {1u, 77u, 4096u}) {
      SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
      // The seed of the search also enters the seed of the data, so the three seeds of a case run
      // on different networks, not on one network three times.
      std::mt19937 g(static_cast<unsigned>(seed) + static_cast<unsigned>(c.units));
      const Network net = RandomNetwork(c, g);
      const Model model = ModelOf(c, g).ForClusters(c.clusters);
      OptimizeOptions o;
      o.clusters = c.clusters;
      o.repetitions = c.repetitions;
      o.seed = seed;
      o.threads = c.threads;
      o.starts = Starts(c, g);
      std::vector<std::string> messages;
      const OptimizeResult state =
          StateSearch(net, model, c.settings, o, messages, noStop);
      const OptimizeResult engine = detail::SearchOnEngine(net, model, c.settings, o, noStop);
      // The state search reports through this list, so a warning or question shown during an
      // ordinary run fails the test even if the results agree.
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(engine.json, state.json);
      EXPECT_EQ(engine.seed, state.seed);
      EXPECT_EQ(engine.clusters, state.clusters);
      EXPECT_EQ(engine.repetitions, state.repetitions);
      EXPECT_EQ(engine.stopped, state.stopped);
      EXPECT_EQ(engine.error, state.error);
      EXPECT_EQ(engine.partition, state.partition);
      // An assertion, not an expectation, because the loop reads both lists by one index and would
      // run past the end of a shorter one.
      ASSERT_EQ(engine.bestTen.size(), state.bestTen.size());
      for (size_t i = 0; i < engine.bestTen.size(); ++i) {
        EXPECT_EQ(engine.bestTen[i].error, state.bestTen[i].error);
        EXPECT_EQ(engine.bestTen[i].partition, state.bestTen[i].partition);
        EXPECT_EQ(engine.bestTen[i].repetition, state.bestTen[i].repetition);
      }
      EXPECT_EQ(engine.equivalentOptima, state.equivalentOptima);
      ASSERT_EQ(engine.distinct.size(), state.distinct.size());
      for (size_t i = 0; i < engine.distinct.size(); ++i) {
        EXPECT_EQ(engine.distinct[i].partition, state.distinct[i].partition);
        EXPECT_EQ(engine.distinct[i].found, state.distinct[i].found);
        EXPECT_EQ(engine.distinct[i].inBestTen, state.distinct[i].inBestTen);
      }
      EXPECT_EQ(engine.endedBy, state.endedBy);
      EXPECT_EQ(engine.warnings, state.warnings);
      EXPECT_EQ(engine.certified, state.certified);
      ExpectSameEvaluation(engine.evaluation, state.evaluation);
      // Both must be present or both absent; after this, testing one pointer is enough to use both
      // drawings.
      ASSERT_EQ(engine.drawing != nullptr, state.drawing != nullptr);
      if (engine.drawing) {
        const PictureCells a = CellsOfPicture(engine), b = CellsOfPicture(state);
        EXPECT_EQ(a.order, b.order);
        EXPECT_EQ(a.start, b.start);
        EXPECT_EQ(a.misfits, b.misfits);
        EXPECT_EQ(a.markedBlocks, b.markedBlocks);
      }
    }
  }
}

// The start rules and the stopping rules, on one thread and on several. A time limit of a
// nanosecond ends the series after its first repetition at any speed.
TEST(EnginePath, RulesOfASeriesGiveTheStatesDocument) {
  const std::atomic<bool> noStop{false};
  struct Rule {
    const char* starts;
    int32_t untilFound;
    double timeLimit;
    int threads;
    Settings settings;
  };
  Settings valued;
  valued.approach = Settings::Approach::Valued;
  valued.m = 2;
  const std::vector<Rule> rules = {
      {"profiles", 0, 0.0, 1, {}},  {"uniform", 0, 0.0, 4, {}},  {"profiles", 0, 0.0, 4, {}},
      {"mix", 3, 0.0, 1, {}},       {"mix", 3, 0.0, 4, {}},      {"uniform", 2, 0.0, 1, {}},
      {"profiles", 4, 0.0, 4, {}},  {"mix", 0, 1e-9, 1, {}},     {"uniform", 0, 1e-9, 4, {}},
      {"uniform", 2, 0.0, 4, valued}, {"profiles", 0, 0.0, 1, valued}};
  for (const Rule& r : rules) {
    SCOPED_TRACE(std::string(r.starts) + " until " + std::to_string(r.untilFound) + " limit " +
                 std::to_string(r.timeLimit) + " threads " + std::to_string(r.threads));
    // Planted: clusters (u - 1) % 3 + 1, block (r, s) dense where s = r or s follows r.
    const int n = 60;
    std::mt19937_64 g(17);
    std::vector<double> v(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        // Counted from 0, a unit with i % 3 = 2 has dense ties to units with j % 3 = 2 and,
        // wrapping round, 0.
        const bool dense = j % 3 == i % 3 || j % 3 == (i % 3 + 1) % 3;
        // Drawn for every pair, the diagonal included, before it is known whether it is needed, so
        // the random sequence does not depend on the thresholds.
        const double x = std::uniform_real_distribution<double>(0, 1)(g);
        // Tie values run from 1 to 3: for i = 1 and j = 4 the value is 1 + 5 % 3 = 3.
        if (i != j && x < (dense ? 0.7 : 0.1)) v[static_cast<size_t>(i) * n + j] = 1 + (i + j) % 3;
      }
    }
    const Network net(n, v);
    const Model model = Model::Structural(3);
    OptimizeOptions o;
    o.clusters = 3;
    o.repetitions = 40;
    o.seed = 99;
    o.threads = r.threads;
    o.startRule = r.starts;
    o.untilFound = r.untilFound;
    o.timeLimit = r.timeLimit;
    std::vector<std::string> messages;
    const OptimizeResult state = StateSearch(net, model, r.settings, o, messages, noStop);
    // Here the engine is reached through the public Problem, so the way from Optimize to the
    // search is covered as well.
    const OptimizeResult engine = Problem(net, model, r.settings).Optimize(o);
    EXPECT_EQ(engine.json, state.json);
    EXPECT_EQ(engine.endedBy, state.endedBy);
    EXPECT_EQ(engine.warnings, state.warnings);
    EXPECT_EQ(engine.repetitions, state.repetitions);
    // Each rule really ends the series early where it is set.
    if (r.untilFound > 0) {
      // Equal documents alone would also pass if both sides ignored the rule and ran all 40
      // repetitions.
      EXPECT_EQ(engine.endedBy, "until-found");
      EXPECT_LT(engine.repetitions, o.repetitions);
    } else if (r.timeLimit > 0.0) {
      EXPECT_EQ(engine.endedBy, "time-limit");
      // Holds for the row with four threads too: the series counts one repetition however many
      // threads work.
      EXPECT_EQ(engine.repetitions, 1);
    }
  }
}

TEST(EnginePath, AStopGivesTheStatesResult) {
  // Asked after every filed repetition: at the third, and after the last of a series of three.
  for (const int32_t repetitions : {10, 3}) {
    for (const int starts : {0, 3}) {
      SCOPED_TRACE("repetitions " + std::to_string(repetitions) + " starts " +
                   std::to_string(starts));
      // With three given starts the series has three repetitions in both rounds, so the third
      // question falls on the last one; only ten random repetitions are cut short in the middle.
      Case c{"stop", 15, 0.4, 0, 0, 3, Settings{}, {}, starts, 1, repetitions};
      std::mt19937 g(5);
      const Network net = RandomNetwork(c, g);
      const Model model = ModelOf(c, g);
      OptimizeOptions o;
      o.clusters = 3;
      o.repetitions = repetitions;
      o.seed = 9;
      o.starts = Starts(c, g);
      // Puts the whole outcome into one string: the stopped flag, the repetitions, the number of
      // questions and the document, or the refusal with its text. A refusal on one side and a
      // result on the other can then never compare equal.
      auto run = [&](bool onEngine) -> std::string {
        int asked = 0;
        // The callback refers to the counter of this call, so it is set anew in each run and must
        // not be called after the run returns.
        o.stop = [&asked] { return ++asked >= 3; };
        std::vector<std::string> messages;
        const std::atomic<bool> noStop{false};
        try {
          const OptimizeResult r =
              onEngine ? detail::SearchOnEngine(net, model, c.settings, o, noStop)
                       : StateSearch(net, model, c.settings, o, messages, noStop);
          return std::to_string(r.stopped) + " " + std::to_string(r.repetitions) + " " +
                 std::to_string(asked) + "\n" + r.json;
        } catch (const Error& e) {
          return std::string("refused: ") + e.what() + " " + std::to_string(asked);
        }
      };
      EXPECT_EQ(run(true), run(false));
    }
  }
}

TEST(EnginePath, ExactSearchesGiveTheStatesDocumentAndResults) {
  const std::atomic<bool> noStop{false};
  Settings size;
  size.errorType = Settings::ErrorType::Size;
  size.averages = true;
  Settings valued;
  valued.approach = Settings::Approach::Valued;
  valued.m = 2;
  valued.averages = true;
  Settings squares;
  squares.approach = Settings::Approach::Homogeneity;
  const std::vector<Constraint> constraints = {{1, 3, 2, 1}, {4, 2, 1, 5}, {5, 1, 3, 2}};
  const std::vector<Case> cases = {
      {"structural", 9, 0.4, 0, 0, 3, {}, {}},
      {"regular_size", 10, 0.3, 1, 1, 2, size, {}},
      {"every_block_constraints", 8, 0.5, 0, 2, 3, {}, constraints},
      {"by_block", 9, 0.45, 2, 3, 3, size, constraints},
      {"one_cluster", 6, 0.5, 0, 0, 1, {}, {}},
      {"valued", 8, 0.5, 2, 2, 2, valued, constraints},
      {"homogeneity", 8, 0.5, 1, 0, 3, squares, {}},
  };
  for (const Case& c : cases) {
    for (const bool stops : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (stops ? " stopped" : ""));
      // The seed does not depend on stops, so both passes of a case search the same network and
      // model.
      std::mt19937 g(static_cast<unsigned>(c.units) * 11u);
      const Network net = RandomNetwork(c, g);
      const Model model = ModelOf(c, g).ForClusters(c.clusters);
      OptimizeOptions o;
      o.clusters = c.clusters;
      o.exact = true;
      o.seed = 3;
      int asked = 0;
      if (stops) o.stop = [&asked] { return ++asked >= 2; };
      std::vector<std::string> messages;
      const OptimizeResult state =
          StateSearch(net, model, c.settings, o, messages, noStop);
      const int stateAsked = asked;
      // Both searches share the one counter through o.stop. Without the reset the second search
      // would be told to stop at its first question.
      asked = 0;
      const OptimizeResult exact =
          detail::SearchExact(net, model, c.settings, o, messages, noStop);
      EXPECT_EQ(asked, stateAsked);
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(exact.json, state.json);
      // Expected in the stopping pass as well, where the callback answers yes from the second
      // question on.
      EXPECT_TRUE(exact.certified);
      EXPECT_EQ(exact.certified, state.certified);
      EXPECT_EQ(exact.stopped, state.stopped);
      EXPECT_EQ(exact.optima, state.optima);
      EXPECT_EQ(exact.optimaCount, state.optimaCount);
      EXPECT_EQ(exact.endedBy, state.endedBy);
      EXPECT_EQ(exact.repetitions, state.repetitions);
      EXPECT_EQ(exact.partition, state.partition);
      EXPECT_EQ(exact.equivalentOptima, state.equivalentOptima);
      ExpectSameEvaluation(exact.evaluation, state.evaluation);
    }
  }
  // A search beyond its limit is refused with the state's message, before anything runs.
  Case c{"refused", 12, 0.4, 0, 0, 3, {}, {}};
  std::mt19937 g(1);
  const Network net = RandomNetwork(c, g);
  OptimizeOptions o;
  o.clusters = 3;
  o.exact = true;
  // Twelve units can be split into three non-empty clusters in 86,526 ways, far more than this
  // limit.
  o.exactLimit = 1000;
  std::vector<std::string> stateMessages, messages;
  EXPECT_THROW(StateSearch(net, Model::Structural(3), {}, o, stateMessages, noStop),
               Error);
  EXPECT_THROW(detail::SearchExact(net, Model::Structural(3), {}, o, messages, noStop), Error);
  // Checked first because two empty lists would also be equal, and the refusal has to come with a
  // message.
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages, stateMessages);
}

TEST(EnginePath, EvaluationsGiveTheStates) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::mt19937 g(static_cast<unsigned>(c.units) * 3u);
    const Network net = RandomNetwork(c, g);
    const Model model = ModelOf(c, g);
    const Problem p(net, model, c.settings);
    for (int e = 0; e < 4; ++e) {
      // Up to one cluster more than the partition uses: an empty cluster.
      const int k = std::uniform_int_distribution<int>(1, c.clusters)(g);
      // The fourth round names one cluster more than the draws can use, never more than there are
      // units. The others pass 0, which leaves the count to the partition.
      const int clusters = e == 3 ? std::min(k + 1, c.units) : 0;
      std::vector<int> partition;
      for (int u = 0; u < c.units; ++u) {
        partition.push_back(std::uniform_int_distribution<int>(1, k)(g));
      }
      // With no count given, the highest cluster number drawn decides, and it may be below k: if k
      // is 3 but only 1 and 2 were drawn, the state is evaluated with 2 clusters.
      const int used = clusters ? clusters : *std::max_element(partition.begin(), partition.end());
      std::vector<std::string> messages;
      ExpectSameEvaluation(p.Evaluate(partition, clusters),
                           StateEvaluation(net, model.ForClusters(used), c.settings, partition,
                                           used));
    }
  }
}

}  // namespace
}  // namespace karvelt::api

namespace karvelt::api {
namespace {

// The library's priorities are set in turn as the priority list sets them, which never leaves two
// types of one priority: a Load of them has no message to show ("Priorities are not OK!").
TEST(EnginePath, PrioritiesSetInTurnNeverShareAPriority) {
  std::mt19937 g(8);
  // Three units without ties are enough, since only the settings are under test.
  const Network net(3, std::vector<double>(9, 0.0));
  for (int trial = 0; trial < 500; ++trial) {
    Settings st;
    // One to eight settings are drawn per trial, and the same type may come up more than once, so
    // later entries can override or collide with earlier ones. Braced values are evaluated left to
    // right, which keeps the draws in a fixed order.
    for (int i = std::uniform_int_distribution<int>(1, 8)(g); i > 0; --i) {
      st.priorities.push_back({std::uniform_int_distribution<int>(0, 12)(g),
                               std::uniform_int_distribution<int>(0, 13)(g)});
    }
    const problem::Problem p = detail::ProblemOfInputs(net, Model::Structural(2), st);
    for (int32_t type : p.settings.sequence) EXPECT_NE(type, 99) << trial;
    std::vector<std::string> messages;
    detail::RecordingUi ui(messages);
    AnalysisState s;
    // Has to come before the load, or a message the load shows would not reach the list that is
    // checked below.
    s.SetUi(&ui);
    detail::LoadState(s, net, Model::Structural(2), st);
    EXPECT_TRUE(messages.empty()) << trial;
  }
}

}  // namespace
}  // namespace karvelt::api
