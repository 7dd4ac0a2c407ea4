// The library API against the console: evaluate as the list file prints a clustering, optimize
// with a seed as run --seed, problems on several threads, and the refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "karvelt/karvelt.h"
#include "test_files.h"

namespace karvelt::api {
namespace {

using nlohmann::json;

const std::string Net =
    "*Network six\r\n*Vertices 6\r\n1 \"alpha\"\r\n2 \"beta\"\r\n3 \"gamma\"\r\n4 \"delta\"\r\n"
    "5 \"epsilon\"\r\n6 \"zeta\"\r\n*Matrix\r\n"
    "0 1 1 0 0 1\r\n1 0 1 0 0 0\r\n1 1 0 1 0 0\r\n0 0 0 0 1 1\r\n0 2 0 1 0 1\r\n1 0 0 1 1 0\r\n";

// Tie values with fractions, equal values and a loop, for the approaches that read them.
const std::string RealNet =
    "*Network six\r\n*Vertices 6\r\n1 \"a\"\r\n2 \"b\"\r\n3 \"c\"\r\n4 \"d\"\r\n5 \"e\"\r\n6 "
    "\"f\"\r\n"
    "*Matrix\r\n"
    "0 2.5 1.25 0 0 3\r\n2 0 1.5 0 0.5 0\r\n1 2.75 0 1 0 0\r\n0 0 0.25 0 2 3.5\r\n"
    "0 1 0 2 1.5 2\r\n0.5 0 0 2.5 3 0\r\n";

struct Case {
  const char* name;
  std::string model;
  std::vector<std::string> options;  // of run
  Settings settings;
  int clusters;
  std::string net = Net;
};

std::vector<Case> Cases() {
  Settings size;
  size.errorType = Settings::ErrorType::Size;
  size.averages = true;
  Settings weighted;
  weighted.weights = {{1, 2.5}, {9, 0.5}};
  weighted.priorities = {{4, 1}};
  weighted.diaDensity = 0.5;
  weighted.outDensity = 0.25;
  weighted.minimalSize = 2;
  Settings ties;
  ties.tieThreshold = 2;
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
  deviations.weights = {{3, 2.0}};
  const std::string mixed = "mixed\r\n3\r\n 0 3 1 0 1 9\r\n 1 2 3 1 4 7\r\n";
  return {
      {"valued",
       mixed,
       {"--approach", "valued", "--m", "2.5", "--values", "averages"},
       valued,
       3,
       RealNet},
      {"homogeneity_ss",
       mixed,
       {"--approach", "homogeneity", "--homogeneity", "ss", "--error-type", "size"},
       squares,
       2,
       RealNet},
      {"homogeneity_ad",
       "regular\r\n3\r\n 0 3 1 0 4\r\n",
       {"--approach", "homogeneity", "--homogeneity", "ad", "--weight", "3=2"},
       deviations,
       3,
       RealNet},
      // Real values under the binary criterion: ties at the threshold.
      {"binary_real_values",
       "structural\r\n2\r\n 0 3 1 0 1\r\n",
       {"--tie-threshold", "2"},
       ties,
       2,
       RealNet},
      {"structural", "structural\r\n3\r\n 0 3 1 0 1\r\n", {}, {}, 3},
      {"size_averages",
       "regular\r\n3\r\n 0 3 1 0 4\r\n",
       {"--error-type", "size", "--values", "averages"},
       size,
       2},
      {"weights",
       "mixed\r\n3\r\n 0 3 1 0 1 9\r\n 1 2 3 1 4\r\nConstraints\r\n 1 5 1 2\r\n 3 2 4 1\r\n",
       {"--weight", "1=2.5", "--weight", "9=0.5", "--priority", "4=1", "--dia-density", "0.5",
        "--out-density", "0.25", "--minimal-size", "2"},
       weighted,
       3},
      {"tie_threshold", "structural\r\n2\r\n 0 3 1 0 1\r\n", {"--tie-threshold", "2"}, ties, 2},
  };
}

class ApiAgainstConsole : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir_ = tmp_.Path().string();
    test::WriteBytes(dir_ + "/p.net", GetParam().net);
    test::WriteBytes(dir_ + "/p.mdl", GetParam().model);
  }
  // The console's run document for the case with `seed`, or with `extra` options.
  json Run(const std::vector<std::string>& extra) {
    std::string cmd = "cd " + dir_ + " && " + KARVELT_CONSOLE + " run p.net p.mdl --json r.json";
    for (const std::string& o : GetParam().options) cmd += " " + o;
    for (const std::string& o : extra) cmd += " " + o;
    cmd += " > " + dir_ + "/out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::ifstream in(dir_ + "/r.json");
    return json::parse(in);
  }
  Problem Make() {
    return Problem(Network::Read(dir_ + "/p.net"), Model::Read(dir_ + "/p.mdl"),
                   GetParam().settings);
  }
  test::TempDir tmp_;
  std::string dir_;
};

void ExpectEvaluation(const Evaluation& e, const json& best) {
  EXPECT_EQ(e.error, best.at("error").get<double>());
  const int k = e.clusters;
  ASSERT_EQ(best.at("block_types").size(), static_cast<size_t>(k));
  for (int r = 0; r < k; ++r) {
    for (int c = 0; c < k; ++c) {
      const size_t i = static_cast<size_t>(r * k + c);
      const json& code = best.at("block_types")[r][c];
      EXPECT_EQ(code.is_null() ? std::string() : code.get<std::string>(),
                BlockTypeCode(e.blockTypes[i]));
      // Whole under the binary approach, reals with their rounded whole values otherwise.
      const json& error = best.at("block_errors")[r][c];
      EXPECT_EQ(e.blockRealErrors[i], error.get<double>());
      if (error.is_number_integer()) {
        EXPECT_EQ(e.blockErrors[i], error.get<int32_t>());
      } else {
        EXPECT_EQ(e.blockErrors[i], e.blockTypes[i] < 0 ? -1 : std::nearbyint(error.get<double>()));
      }
      if (best.at("block_values").is_null()) {
        EXPECT_FALSE(e.hasValues);
      } else {
        ASSERT_TRUE(e.hasValues);
        EXPECT_EQ(e.blockValues[i], best.at("block_values")[r][c].get<double>());
      }
    }
  }
}

TEST_P(ApiAgainstConsole, OptimizeWithASeedIsRunWithThatSeed) {
  const Case& c = GetParam();
  const json doc =
      Run({"--seed", "12345", "--clusters", std::to_string(c.clusters), "--repetitions", "40"});
  const json& series = doc.at("series").at(0);
  Problem p = Make();
  for (int threads : {1, 3}) {
    OptimizeOptions o;
    o.clusters = c.clusters;
    o.repetitions = 40;
    o.seed = 12345;
    o.threads = threads;
    const OptimizeResult r = p.Optimize(o);
    const json mine = json::parse(r.json).at("series").at(0);
    EXPECT_EQ(mine.at("best_ten"), series.at("best_ten")) << threads;
    EXPECT_EQ(mine.at("distinct"), series.at("distinct"));
    EXPECT_EQ(mine.at("equivalent_optima"), series.at("equivalent_optima"));
    EXPECT_EQ(mine.at("best"), series.at("best"));
    EXPECT_EQ(json::parse(r.json).at("criterion"), doc.at("criterion"));
    ASSERT_EQ(r.bestTen.size(), series.at("best_ten").size());
    EXPECT_EQ(r.bestTen[0].partition,
              series.at("best_ten")[0].at("clustering").get<std::vector<int>>());
    EXPECT_EQ(r.error, series.at("best").at("error").get<double>());
    EXPECT_EQ(r.seed, 12345u);
    ExpectEvaluation(r.evaluation, series.at("best"));
  }
}

TEST_P(ApiAgainstConsole, EvaluateIsTheListFilesPrintOfTheClustering) {
  const Case& c = GetParam();
  const json doc =
      Run({"--seed", "7", "--clusters", std::to_string(c.clusters), "--repetitions", "5"});
  const json& best = doc.at("series").at(0).at("best");
  const Evaluation e = Make().Evaluate(best.at("clustering").get<std::vector<int>>());
  ExpectEvaluation(e, best);
}

TEST_P(ApiAgainstConsole, StartsAreRunAsTheConsoleRunsAnAnalysisFile) {
  const std::vector<std::vector<int>> starts = {
      {1, 1, 1, 2, 2, 2}, {1, 2, 1, 2, 1, 2}, {2, 2, 1, 1, 1, 1}};
  std::string ana;
  for (const auto& s : starts) {
    ana += "*CLUSTERING\r\n\r\n   KARVELT      READ    6    2\r\n";
    for (int v : s) ana += "   " + std::to_string(v);
    ana += "\r\n";
  }
  test::WriteBytes(dir_ + "/starts.ana", ana);
  const json doc = Run({"--start-analysis", "starts.ana"});
  const json& series = doc.at("series").at(0);
  OptimizeOptions o;
  o.starts = starts;
  const OptimizeResult r = Make().Optimize(o);
  const json mine = json::parse(r.json).at("series").at(0);
  EXPECT_EQ(mine.at("best_ten"), series.at("best_ten"));
  EXPECT_EQ(mine.at("distinct"), series.at("distinct"));
  EXPECT_EQ(mine.at("best"), series.at("best"));
  EXPECT_EQ(r.repetitions, 3);
}

// The picture and the document of a search are run's for the same seed, the files given by one
// path each.
TEST_P(ApiAgainstConsole, PictureAndDocumentAreRunsOfThatSeed) {
  const Case& c = GetParam();
  std::string cmd = "cd " + dir_ + " && " + KARVELT_CONSOLE + " run " + dir_ + "/p.net " + dir_ +
                    "/p.mdl --json r.json --seed 9 --repetitions 12 --clusters " +
                    std::to_string(c.clusters);
  for (const std::string& o : c.options) cmd += " " + o;
  if (CanDrawPictures()) cmd += " --picture " + dir_ + "/console.svg";
  cmd += " > " + dir_ + "/out.txt 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  json doc = json::parse(test::ReadBytes(dir_ + "/r.json"));

  OptimizeOptions o;
  o.clusters = c.clusters;
  o.repetitions = 12;
  o.seed = 9;
  const OptimizeResult r = Make().Optimize(o);
  if (CanDrawPictures()) {
    WritePicture(r, dir_ + "/library.svg");
    EXPECT_EQ(test::ReadBytes(dir_ + "/library.svg"), test::ReadBytes(dir_ + "/console.svg"));
  } else {
    EXPECT_THROW(WritePicture(r, dir_ + "/library.svg"), Error);
  }
  EXPECT_THROW(WritePicture(r, dir_ + "/library.gif"), InvalidInput);

  json mine = json::parse(r.json);
  EXPECT_EQ(mine.at("program"), "karvelt");
  for (json* d : {&doc, &mine}) {
    for (const char* key : {"program", "command_line", "files"}) d->erase(key);
    d->at("settings").erase("out");
    for (json& s : d->at("series")) {
      s.erase("partition");
      s.erase("picture");
    }
  }
  EXPECT_EQ(mine, doc);
}

// A network from memory with real values is the network file with those values, under every
// approach: the binary criterion reads its ties at the threshold, the others the reals.
TEST(ApiNetwork, RealValuesFromMemoryAreTheFilesValues) {
  test::TempDir tmp;
  const std::string path = tmp.Path().string() + "/r.net";
  test::WriteBytes(path, RealNet);
  const Network file = Network::Read(path);
  const Network memory(6, file.RealValues());
  EXPECT_EQ(memory.Values(), file.Values());
  EXPECT_EQ(memory.Value(0, 1), 2);  // 2.5, a half to the even whole number
  EXPECT_EQ(memory.Value(2, 1), 3);  // 2.75
  for (const Case& c : Cases()) {
    if (c.net != RealNet) continue;
    const Model model = Model::Structural(3);
    const Evaluation a = Problem(file, model, c.settings).Evaluate({1, 2, 1, 3, 3, 2});
    const Evaluation b = Problem(memory, model, c.settings).Evaluate({1, 2, 1, 3, 3, 2});
    EXPECT_EQ(a.error, b.error) << c.name;
    EXPECT_EQ(a.blockRealErrors, b.blockRealErrors) << c.name;
    EXPECT_EQ(a.blockTypes, b.blockTypes) << c.name;
  }
  // Binary, a complete block: 0.25 and 0.5 are ties at threshold 1, not at 2.
  Settings two;
  two.tieThreshold = 2;
  const Network small(2, {0, 0.25, 0.5, 0});
  EXPECT_EQ(Problem(small, Model(1, {2u})).Evaluate({1, 1}).error, 0.0);
  EXPECT_EQ(Problem(small, Model(1, {2u}), two).Evaluate({1, 1}).error, 2.0);
  // The valued approach reads the reals: a null block costs their sum.
  Settings valued;
  valued.approach = Settings::Approach::Valued;
  valued.m = 1;
  const Evaluation e = Problem(small, Model(1, {1u}), valued).Evaluate({1, 1});
  EXPECT_EQ(e.error, 0.75);
  EXPECT_EQ(e.blockRealErrors, std::vector<double>{0.75});
  EXPECT_EQ(e.blockErrors, std::vector<int32_t>{1});
}

INSTANTIATE_TEST_SUITE_P(Problems, ApiAgainstConsole, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

Problem Ring(int n, int k) {
  std::vector<double> m(static_cast<size_t>(n * n), 0);
  for (int i = 0; i < n; ++i) {
    m[static_cast<size_t>(i * n + (i + 1) % n)] = 1;
    m[static_cast<size_t>(i * n + (i * 7 + 3) % n)] = 1;
  }
  return Problem(Network(n, m), Model::Structural(k));
}

TEST(ApiThreads, TwoProblemsAtOnceAreAsOneAfterTheOther) {
  OptimizeOptions o;
  o.clusters = 3;
  o.repetitions = 30;
  o.seed = 99;
  o.threads = 2;
  Problem a = Ring(40, 3), b = Ring(37, 4);
  const std::string aAlone = a.Optimize(o).json, bAlone = b.Optimize(o).json;
  std::string aTogether, bTogether;
  std::thread ta([&] { aTogether = a.Optimize(o).json; });
  std::thread tb([&] { bTogether = b.Optimize(o).json; });
  ta.join();
  tb.join();
  EXPECT_EQ(aTogether, aAlone);
  EXPECT_EQ(bTogether, bAlone);
}

TEST(ApiSearch, AStopEndsTheSearchAfterTheRepetitionInProgressAndProgressIsTold) {
  Problem p = Ring(30, 3);
  for (int threads : {1, 4}) {
    OptimizeOptions o;
    o.clusters = 3;
    o.repetitions = 1000;
    o.seed = 5;
    o.threads = threads;
    std::vector<int32_t> done;
    o.progress = [&](int32_t d, int32_t planned) {
      EXPECT_EQ(planned, 1000);
      done.push_back(d);
      if (d == 7) p.RequestStop();
    };
    const OptimizeResult r = p.Optimize(o);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.repetitions, 7) << threads;
    EXPECT_EQ(done, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    // The same as a search of seven repetitions.
    o.repetitions = 7;
    o.progress = nullptr;
    const OptimizeResult seven = p.Optimize(o);
    EXPECT_FALSE(seven.stopped);
    // As in run's document, the stopped series says so; otherwise it is the shorter search.
    json stoppedSeries = json::parse(r.json).at("series"),
         sevenSeries = json::parse(seven.json).at("series");
    EXPECT_EQ(stoppedSeries.at(0).at("stopped"), true);
    EXPECT_EQ(sevenSeries.at(0).at("stopped"), false);
    EXPECT_EQ(r.endedBy, "stop");
    EXPECT_EQ(seven.endedBy, "repetitions");
    for (const char* key : {"stopped", "ended_by"}) {
      stoppedSeries.at(0).erase(key);
      sevenSeries.at(0).erase(key);
    }
    EXPECT_EQ(sevenSeries, stoppedSeries);
  }
}

TEST(ApiInput, EveryRefusalCarriesItsMessage) {
  const std::vector<double> two = {0, 1, 1, 0};
  struct Refusal {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  const std::vector<Refusal> refusals = {
      {"no units", [] { Network(0, {}); }, "at least one unit"},
      {"too many units", [] { Network(5001, {}); }, "5001 units; at most 5000 are possible"},
      {"wrong cell count",
       [] {
         Network(2, {0, 1, 1});
       },
       "needs 4 values, not 3"},
      {"names", [&] { Network(2, two, {"a"}); }, "2 units but 1 names"},
      // Real values are taken now; a value with no nearest whole number in range is not.
      {"no number",
       [] {
         Network(2, {0, std::nan(""), 1, 0});
       },
       "unit 1 to unit 2 is no number"},
      {"beyond 32 bits",
       [] {
         Network(2, {0, 1, 3e9, 0});
       },
       "unit 2 to unit 1 is no number whose nearest whole number is in the 32-bit range"},
      {"m",
       [&] {
         Settings s;
         s.approach = Settings::Approach::Valued;
         s.m = 0;
         Problem(Network(2, two), Model::Structural(2), s);
       },
       "m is a number above 0, not 0."},
      {"model clusters", [] { Model::Structural(51); }, "from 1 to 50 clusters"},
      {"model blocks",
       [] {
         Model(2, {1, 1, 1});
       },
       "needs 4 blocks"},
      {"model type", [] { Model(1, {1u << 13}); }, "type above 12"},
      {"constraint",
       [] {
         Model(1, {1}, {}, {{7, 1, 1, 1}});
       },
       "kind 1 to 6"},
      {"type code", [] { BlockTypeNumber("squiggle"); }, "\"squiggle\" is no block type"},
      {"network file", [] { Network::Read("/nonexistent/x.net"); }, "cannot be opened"},
      {"model file", [] { Model::Read("/nonexistent/x.mdl"); }, "cannot be opened"},
      {"minimal size",
       [&] {
         Settings s;
         s.minimalSize = 3;
         Problem(Network(2, two), Model::Structural(2), s);
       },
       "from 1 to 2"},
      {"weight",
       [&] {
         Settings s;
         s.weights = {{1, -1}};
         Problem(Network(2, two), Model::Structural(2), s);
       },
       "weight is from 0"},
      {"weight type",
       [&] {
         Settings s;
         s.weights = {{13, 1}};
         Problem(Network(2, two), Model::Structural(2), s);
       },
       "type 13"},
      {"density",
       [&] {
         Settings s;
         s.diaDensity = 2;
         Problem(Network(2, two), Model::Structural(2), s);
       },
       "0.00001 to 1"},
      {"priority",
       [&] {
         Settings s;
         s.priorities = {{1, 14}};
         Problem(Network(2, two), Model::Structural(2), s);
       },
       "priority is from 0 to 13"},
      {"partition length", [&] { Problem(Network(2, two), Model::Structural(2)).Evaluate({1}); },
       "gives 1 units, the network has 2"},
      {"partition cluster",
       [&] {
         Problem(Network(2, two), Model::Structural(2)).Evaluate({1, 3}, 2);
       },
       "Unit 2 has cluster 3"},
      {"partition zero",
       [&] {
         Problem(Network(2, two), Model::Structural(2)).Evaluate({0, 1});
       },
       "Unit 1 has cluster 0"},
      {"random clusters",
       [&] {
         OptimizeOptions o;
         o.clusters = 3;
         Problem(Network(2, two), Model::Structural(5)).Optimize(o);
       },
       "from 1 to 2 clusters"},
      {"repetitions",
       [&] {
         OptimizeOptions o;
         o.repetitions = 0;
         Problem(Network(2, two), Model::Structural(2)).Optimize(o);
       },
       "repetitions is from 1"},
      {"starts differ",
       [&] {
         OptimizeOptions o;
         o.starts = {{1, 2}, {1, 1}};
         Problem(Network(2, two), Model::Structural(2)).Optimize(o);
       },
       "have 2 and 1 clusters"},
  };
  for (const Refusal& r : refusals) {
    try {
      r.call();
      ADD_FAILURE() << r.what << ": no exception";
    } catch (const InvalidInput& e) {
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos)
          << r.what << ": " << e.what();
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos)
          << r.what << ": " << e.what();
      EXPECT_TRUE(std::string(r.what).find("file") != std::string::npos) << r.what;
    }
  }
}

TEST(ApiInput, ModelWarningsAreReturnedAndMemoryModelsMatchFiles) {
  test::TempDir tmp;
  const std::string dir = tmp.Path().string();
  test::WriteBytes(dir + "/m.mdl", "m\r\n2\r\n 0 3 1 0 1 4\r\n 3 1 1 0\r\n 1 2 1 0 20\r\n");
  const Model m = Model::Read(dir + "/m.mdl");
  EXPECT_EQ(m.Clusters(), 2);
  EXPECT_EQ(m.Allowed(0, 0), (1u << 0) | (1u << 1) | (1u << 4));
  EXPECT_EQ(m.Allowed(0, 1), 1u);
  ASSERT_EQ(m.Warnings().size(), 2u);
  EXPECT_NE(m.Warnings()[0].find("3"), std::string::npos);
  EXPECT_NE(m.Warnings()[1].find("20"), std::string::npos);
  // The same model from memory evaluates alike.
  const Model same(2, {m.Allowed(0, 0), m.Allowed(0, 1), m.Allowed(1, 0), m.Allowed(1, 1)});
  test::WriteBytes(dir + "/p.net", Net);
  const Network net = Network::Read(dir + "/p.net");
  EXPECT_EQ(net.Names()[4], "epsilon");
  EXPECT_EQ(net.Value(4, 1), 2);
  const std::vector<int> part = {1, 1, 1, 2, 2, 2};
  const Evaluation a = Problem(net, m).Evaluate(part), b = Problem(net, same).Evaluate(part);
  EXPECT_EQ(a.error, b.error);
  EXPECT_EQ(a.blockTypes, b.blockTypes);
}

}  // namespace
}  // namespace karvelt::api

namespace karvelt::api {
namespace {

TEST(ApiRules, ExactSearchIsCertifiedAndNoRandomSeriesBeatsIt) {
  Problem p = Ring(12, 3);
  OptimizeOptions o;
  o.clusters = 3;
  o.exact = true;
  const OptimizeResult exact = p.Optimize(o);
  EXPECT_TRUE(exact.certified);
  EXPECT_EQ(exact.endedBy, "exact");
  ASSERT_FALSE(exact.optima.empty());
  EXPECT_EQ(static_cast<int64_t>(exact.optima.size()), exact.optimaCount);
  for (const std::vector<int>& c : exact.optima) EXPECT_EQ(p.Evaluate(c).error, exact.error);
  for (const char* rule : {"mix", "profiles", "uniform"}) {
    OptimizeOptions r;
    r.clusters = 3;
    r.repetitions = 200;
    r.seed = 4;
    r.startRule = rule;
    const OptimizeResult random = p.Optimize(r);
    EXPECT_FALSE(random.certified);
    EXPECT_GE(random.error, exact.error) << rule;
  }
  o.exactLimit = 1000;  // S(12, 3) = 86526
  EXPECT_THROW(p.Optimize(o), Error);
  EXPECT_NE(p.Messages().back().find("more than its limit of 1000"), std::string::npos);
}

TEST(ApiRules, UntilFoundAndTheWarningOfABestFoundOnce) {
  Problem p = Ring(30, 3);
  OptimizeOptions o;
  o.clusters = 3;
  o.repetitions = 1000;
  o.seed = 8;
  o.untilFound = 2;
  const OptimizeResult r = p.Optimize(o);
  EXPECT_EQ(r.endedBy, "until-found");
  EXPECT_EQ(r.equivalentOptima, 2);
  EXPECT_LT(r.repetitions, 1000);
  EXPECT_TRUE(r.warnings.empty());
  o.untilFound = 0;
  o.repetitions = 1;
  const OptimizeResult once = p.Optimize(o);
  ASSERT_EQ(once.warnings.size(), 1u);
  EXPECT_NE(once.warnings[0].find("found only once"), std::string::npos);
  o.startRule = "equal";
  EXPECT_THROW(p.Optimize(o), InvalidInput);
}

}  // namespace
}  // namespace karvelt::api
