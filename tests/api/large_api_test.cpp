#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "api/api_state.h"
#include "karvelt/karvelt.h"
#include "search/engine_search.h"

namespace karvelt::api {
namespace {

// A planted network: clusters (u - 1) % k + 1, block (r, s) dense when s = r or s follows r.
std::vector<double> Planted(int n, int k, double inside, double outside, uint64_t seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> v(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int r = i % k, c = j % k;
      const bool dense = c == r || c == (r + 1) % k;
      if (i != j && u(g) < (dense ? inside : outside)) v[static_cast<size_t>(i) * n + j] = 1;
    }
  }
  return v;
}

struct PathCase {
  int n, k;
  bool regular, averages, constraints;
  int threads;
};

class LargePathOfSmallProblem : public ::testing::TestWithParam<PathCase> {};

// A problem the state holds, searched by the large engine: the same best ten, evaluation and
// results document, byte for byte, as the present search for the same seed.
TEST_P(LargePathOfSmallProblem, SameResultsAndDocument) {
  const PathCase c = GetParam();
  const Network net(c.n, Planted(c.n, c.k, 0.6, 0.1, c.n));
  std::vector<Constraint> constraints;
  if (c.constraints) constraints = {{1, 2, 1, 2}, {4, 3, 2, 3}, {5, 1, c.n / c.k, 1}};
  Model base = c.regular ? Model::Regular(c.k) : Model::Structural(c.k);
  std::vector<uint16_t> allowed;
  for (int r = 0; r < c.k; ++r) {
    for (int q = 0; q < c.k; ++q) allowed.push_back(base.Allowed(r, q));
  }
  const Model model(c.k, allowed, {}, constraints);
  Settings settings;
  settings.averages = c.averages;
  Problem problem(net, model, settings);
  OptimizeOptions o;
  o.clusters = c.k;
  o.repetitions = 9;
  o.seed = 4242 + c.n;
  o.threads = c.threads;
  const OptimizeResult present = problem.Optimize(o);

  std::vector<std::string> messages;
  detail::RecordingUi ui(messages);
  AnalysisState s;
  s.SetUi(&ui);
  detail::LoadState(s, net, model, settings);
  std::atomic<bool> stop{false};
  const OptimizeResult large = detail::OptimizeLarge(s, net, model, o, stop);

  ASSERT_EQ(large.bestTen.size(), present.bestTen.size());
  for (size_t e = 0; e < present.bestTen.size(); ++e) {
    EXPECT_EQ(large.bestTen[e].repetition, present.bestTen[e].repetition) << e;
    EXPECT_EQ(large.bestTen[e].error, present.bestTen[e].error) << e;
    EXPECT_EQ(large.bestTen[e].partition, present.bestTen[e].partition) << e;
  }
  EXPECT_EQ(large.evaluation.blockTypes, present.evaluation.blockTypes);
  EXPECT_EQ(large.evaluation.blockErrors, present.evaluation.blockErrors);
  EXPECT_EQ(large.evaluation.blockValues, present.evaluation.blockValues);
  EXPECT_EQ(large.equivalentOptima, present.equivalentOptima);
  EXPECT_EQ(large.json, present.json);

  const Evaluation e = detail::EvaluateLarge(s, net, model, present.partition, c.k);
  const Evaluation p = problem.Evaluate(present.partition, c.k);
  EXPECT_EQ(e.error, p.error);
  EXPECT_EQ(e.blockErrors, p.blockErrors);
  EXPECT_EQ(e.blockValues, p.blockValues);
  EXPECT_EQ(e.constraintPenalty, p.constraintPenalty);
}

INSTANTIATE_TEST_SUITE_P(Problems, LargePathOfSmallProblem,
                         ::testing::Values(PathCase{30, 2, false, false, false, 1},
                                           PathCase{90, 3, true, true, false, 1},
                                           PathCase{120, 4, false, true, true, 3},
                                           PathCase{250, 3, true, false, true, 4}));

struct RuleCase {
  const char* starts;
  int32_t untilFound;
  double timeLimit;
  int threads;
};

class LargePathRules : public ::testing::TestWithParam<RuleCase> {};

// The start rules and the stopping rules on the engine: the same best ten, repetitions, rule
// that ended the series, warnings and document as the search of the state, on one thread and on
// several. A time limit of a nanosecond ends the series after its first repetition at any speed.
TEST_P(LargePathRules, SameSeriesAsTheStateSearch) {
  const RuleCase c = GetParam();
  const int n = 60, k = 3;
  const Network net(n, Planted(n, k, 0.7, 0.1, 17));
  const Model model = Model::Structural(k);
  Problem problem(net, model, Settings{});
  OptimizeOptions o;
  o.clusters = k;
  o.repetitions = 40;
  o.seed = 99;
  o.threads = c.threads;
  o.startRule = c.starts;
  o.untilFound = c.untilFound;
  o.timeLimit = c.timeLimit;
  const OptimizeResult present = problem.Optimize(o);

  std::vector<std::string> messages;
  detail::RecordingUi ui(messages);
  AnalysisState s;
  s.SetUi(&ui);
  detail::LoadState(s, net, model, Settings{});
  std::atomic<bool> stop{false};
  const OptimizeResult large = detail::OptimizeLarge(s, net, model, o, stop);

  EXPECT_EQ(large.repetitions, present.repetitions);
  EXPECT_EQ(large.endedBy, present.endedBy);
  EXPECT_EQ(large.warnings, present.warnings);
  ASSERT_EQ(large.bestTen.size(), present.bestTen.size());
  for (size_t e = 0; e < present.bestTen.size(); ++e) {
    EXPECT_EQ(large.bestTen[e].repetition, present.bestTen[e].repetition) << e;
    EXPECT_EQ(large.bestTen[e].error, present.bestTen[e].error) << e;
    EXPECT_EQ(large.bestTen[e].partition, present.bestTen[e].partition) << e;
  }
  EXPECT_EQ(large.json, present.json);
  // Each rule really ends the series early where it is set.
  if (c.untilFound > 0) {
    EXPECT_EQ(present.endedBy, "until-found");
    EXPECT_LT(present.repetitions, o.repetitions);
  } else if (c.timeLimit > 0.0) {
    EXPECT_EQ(present.endedBy, "time-limit");
    EXPECT_EQ(present.repetitions, 1);
  } else {
    EXPECT_EQ(present.endedBy, "repetitions");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LargePathRules,
    ::testing::Values(RuleCase{"mix", 0, 0.0, 1}, RuleCase{"profiles", 0, 0.0, 1},
                      RuleCase{"uniform", 0, 0.0, 4}, RuleCase{"profiles", 0, 0.0, 4},
                      RuleCase{"mix", 3, 0.0, 1}, RuleCase{"mix", 3, 0.0, 4},
                      RuleCase{"uniform", 2, 0.0, 1}, RuleCase{"profiles", 4, 0.0, 4},
                      RuleCase{"mix", 0, 1e-9, 1}, RuleCase{"uniform", 0, 1e-9, 4}));

// The approaches on tie values on the engine: the same series, evaluation and document as the
// search of the state, for whole values (whose sums are exact either way).
TEST(LargePathValues, ValuedAndHomogeneitySameAsTheStateSearch) {
  const int n = 48, k = 3;
  std::vector<double> values = Planted(n, k, 0.7, 0.15, 23);
  std::mt19937_64 g(4);
  for (double& v : values) v *= static_cast<double>(1 + g() % 4);
  const Network net(n, values);
  const Model model = Model::Structural(k);
  for (int approach = 1; approach <= 2; ++approach) {
    Settings settings;
    settings.approach =
        approach == 1 ? Settings::Approach::Valued : Settings::Approach::Homogeneity;
    settings.m = 2.0;
    settings.averages = approach == 2;
    Problem problem(net, model, settings);
    OptimizeOptions o;
    o.clusters = k;
    o.repetitions = 12;
    o.seed = 7;
    o.threads = approach == 1 ? 1 : 4;
    const OptimizeResult present = problem.Optimize(o);

    std::vector<std::string> messages;
    detail::RecordingUi ui(messages);
    AnalysisState s;
    s.SetUi(&ui);
    detail::LoadState(s, net, model, settings);
    std::atomic<bool> stop{false};
    const OptimizeResult large = detail::OptimizeLarge(s, net, model, o, stop);
    ASSERT_EQ(large.bestTen.size(), present.bestTen.size()) << approach;
    for (size_t e = 0; e < present.bestTen.size(); ++e) {
      EXPECT_EQ(large.bestTen[e].repetition, present.bestTen[e].repetition) << e;
      EXPECT_EQ(large.bestTen[e].error, present.bestTen[e].error) << e;
      EXPECT_EQ(large.bestTen[e].partition, present.bestTen[e].partition) << e;
    }
    EXPECT_EQ(large.evaluation.blockRealErrors, present.evaluation.blockRealErrors) << approach;
    EXPECT_EQ(large.evaluation.blockValues, present.evaluation.blockValues) << approach;
    EXPECT_EQ(large.json, present.json) << approach;
    const Evaluation e = detail::EvaluateLarge(s, net, model, present.partition, k);
    const Evaluation p = problem.Evaluate(present.partition, k);
    EXPECT_EQ(e.error, p.error);
    EXPECT_EQ(e.blockRealErrors, p.blockRealErrors);
  }
}

TEST(LargeNetwork, LimitIsTheLargeEnginesAndNamed) {
  EXPECT_EQ(UnitLimit(), problem::UnitLimit);
  try {
    Network(UnitLimit() + 1, {});
    FAIL() << "a network above the limit was taken";
  } catch (const InvalidInput& e) {
    EXPECT_EQ(std::string(e.what()), "The network has 5001 units; at most 5000 are possible.");
  }
}

// A planted network of 600 units, read from a file of arcs, through Evaluate and Optimize.
TEST(LargeNetwork, ReadSearchedAndPlantedPartitionFound) {
  const int n = 600, k = 3;
  const std::vector<double> v = Planted(n, k, 0.7, 0.05, 9);
  const std::string path = ::testing::TempDir() + "/large600.net";
  {
    std::ofstream f(path, std::ios::binary);
    f << "*Vertices " << n << "\r\n";
    for (int u = 1; u <= n; ++u) f << u << " \"unit " << u << "\"\r\n";
    f << "*Arcs\r\n";
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        if (v[static_cast<size_t>(i) * n + j] != 0) f << i + 1 << " " << j + 1 << "\r\n";
      }
    }
  }
  const Network net = Network::Read(path);
  ASSERT_EQ(net.Units(), n);
  EXPECT_EQ(net.Names()[599], "unit 600");
  EXPECT_EQ(net.Values(), std::vector<int32_t>(v.begin(), v.end()));

  Problem problem(net, Model::Structural(k));
  std::vector<int> planted;
  for (int u = 0; u < n; ++u) planted.push_back(u % k + 1);
  const Evaluation atPlanted = problem.Evaluate(planted);
  OptimizeOptions o;
  o.clusters = k;
  o.repetitions = 3;
  o.seed = 5;
  o.threads = 2;
  const OptimizeResult r = problem.Optimize(o);
  EXPECT_EQ(r.error, atPlanted.error);
  // The planted clusters, under some numbering.
  std::vector<int> canonical = r.partition;
  std::map<int, int> renumber;
  for (int& q : canonical)
    q = renumber.emplace(q, static_cast<int>(renumber.size()) + 1).first->second;
  EXPECT_EQ(canonical, planted);
  const auto doc = nlohmann::json::parse(r.json);
  EXPECT_EQ(doc.at("network").at("units"), n);
  EXPECT_EQ(doc.at("series")[0].at("best").at("clustering").size(), static_cast<size_t>(n));
}

}  // namespace
}  // namespace karvelt::api
