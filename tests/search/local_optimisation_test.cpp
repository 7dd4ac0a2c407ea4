// The descent's path of moves and exchanges, driven by an evaluator that answers from a table,
// and the filing of results: best ten, equivalences, the "Opt" decision.
#include "search/local_optimisation.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <random>
#include <stdexcept>

#include "criterion/criterion.h"
#include "criterion/incremental_criterion.h"
#include "search/search_engine.h"
#include "search_fixture.h"

namespace karvelt::test {
namespace {

// Errors by clustering; every clustering not in the table costs `otherwise`. Records what it was
// asked and checks that the sizes are in step with the clustering at every call.
struct TableEvaluator {
  TableEvaluator(AnalysisState& state, std::map<std::string, double> table)
      : s(state), errors(std::move(table)) {}
  AnalysisState& s;
  std::map<std::string, double> errors;
  double otherwise = 100.0;
  std::vector<std::string> asked;

  double TotalError() {
    ByteArray sizes{};
    for (int u = 1; u <= s.UnitCount; ++u) ++sizes[s.Clustering[u]];
    for (int c = 1; c <= s.CurrentClusterCount; ++c) EXPECT_EQ(sizes[c], s.ClusterSize[c]);
    const std::string key = ClusteringKey(s, s.Clustering);
    asked.push_back(key);
    auto it = errors.find(key);
    return it == errors.end() ? otherwise : it->second;
  }
};

struct PathCase {
  const char* name;
  const char* start;
  std::map<std::string, double> errors;
  std::vector<std::string> trials;  // every evaluation, the start evaluation first
  const char* result;
  double error;
  int moveCounter;  // -j of the last accepted move plus k per visit since
};

class DescentPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(DescentPath, TriesExactlyTheseClusteringsInOrder) {
  const PathCase& c = GetParam();
  Problem p(std::vector<std::string>(std::string(c.start).size(),
                                     std::string(std::string(c.start).size(), '0')));
  SetClustering(p.s, c.start);
  TableEvaluator eval{p.s, c.errors};
  Descend(p.s, eval);
  EXPECT_EQ(eval.asked, c.trials);
  EXPECT_EQ(ClusteringKey(p.s, p.s.CurrentClustering), c.result);
  EXPECT_EQ(p.s.Error, c.error);
  EXPECT_EQ(p.s.MoveCounter, c.moveCounter);
  ByteArray sizes{};
  for (int u = 1; u <= p.s.UnitCount; ++u) ++sizes[p.s.CurrentClustering[u]];
  EXPECT_EQ(sizes, p.s.CurrentClusterSize);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DescentPath,
    ::testing::Values(
        // Unit 1 moves to 2 and then, in the same visit, on to 3; the units alone in their
        // clusters are never tried; unit 1 is visited once more before the phase ends.
        PathCase{"TwoMovesInOneVisit",
                 "1123",
                 {{"1123", 10}, {"2123", 5}, {"3123", 3}},
                 {"1123", "2123", "3123", "3121", "3122", "1123", "2123", "1323", "2133", "3213",
                  "3321", "3132"},
                 "3123",
                 3,
                 12},
        // An exchange of units 1 and 3 is accepted and the moves start again from unit 1.
        PathCase{"ExchangeRestartsMovesAtUnitOne",
                 "1122",
                 {{"1122", 10}, {"2112", 4}},
                 {"1122", "2122", "1222", "1112", "1121", "2112", "1112", "2212", "2122", "2111",
                  "1212", "1122", "2211", "2121"},
                 "2112",
                 4,
                 8},
        // One cluster: nothing to move, nothing to exchange.
        PathCase{"OneCluster", "111", {{"111", 7}}, {"111"}, "111", 7, 3},
        // A trial with the same error is not taken.
        PathCase{"EqualErrorRejected",
                 "112",
                 {{"112", 5}, {"212", 5}, {"211", 5}},
                 {"112", "212", "122", "211", "121"},
                 "112",
                 5,
                 6},
        // An empty cluster of a given start takes a unit.
        PathCase{"EmptyClusterFilled",
                 "1113",
                 {{"1113", 9}, {"2113", 1}},
                 {"1113", "2113", "2213", "2313", "2123", "2133", "1213", "1123", "3112", "2311",
                  "2131"},
                 "2113",
                 1,
                 13}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DescentTrace, AcceptedChangesAreListedAndLoggedWhenAsked) {
  Problem p(std::vector<std::string>(4, "0000"));
  SetClustering(p.s, "1122");
  p.s.TraceMoves = true;
  p.ui.trace = true;
  TableEvaluator eval{p.s, {{"1122", 10}, {"2122", 6}, {"1222", 2.5}}};
  Descend(p.s, eval);
  EXPECT_EQ(Lines(p.List()),
            (std::vector<std::string>{"move unit  1 from   1 to  2  error =       6.000",
                                      "transpose units   1/2 and   2/1  error =       2.500"}));
  EXPECT_EQ(p.ui.analysisLines,
            (std::vector<std::string>{"move unit 1 from 1 to 2      error =    6.000",
                                      "transpose units 1/2 and 2/1      error =    2.500"}));
}

TEST(DescentTrace, NothingIsWrittenAtDebugLevelOne) {
  Problem p(std::vector<std::string>(3, "000"));
  SetClustering(p.s, "112");
  TableEvaluator eval{p.s, {{"112", 5}, {"212", 1}}};
  Descend(p.s, eval);
  EXPECT_EQ(ClusteringKey(p.s, p.s.CurrentClustering), "212");
  EXPECT_EQ(p.List(), "");
  EXPECT_TRUE(p.ui.analysisLines.empty());
}

TEST(DescentTrace, EveryTrialIsListedUnderTheCriterionTrace) {
  Problem p(std::vector<std::string>(3, "000"));
  SetClustering(p.s, "112");
  p.s.TraceCriterion = true;
  TableEvaluator eval{p.s, {{"112", 5}, {"212", 4}}};
  Descend(p.s, eval);
  std::vector<std::string> trials, clusters;
  for (const std::string& line : Lines(p.List())) {
    if (line.rfind("try ", 0) == 0) trials.push_back(line);
    const bool member = line.size() == 16 && line[6] == 'u';
    if (line.rfind("CLUSTER", 0) == 0 || member) clusters.push_back(line);
  }
  EXPECT_EQ(trials, (std::vector<std::string>{
                        "try   1 :   1 -->  2  error =       4.000",
                        "try   3 :   2 -->  1  error =     100.000",
                        "try   1 :   2 -->  1  error =       5.000",
                        "try   1/2 <-->  2/1  error =     100.000",
                        "try   2/1 <-->  3/2  error =     100.000",
                    }));
  // The cluster listing after the accepted move.
  EXPECT_EQ(clusters,
            (std::vector<std::string>{"CLUSTER 1 / 1", "    2 u2        ", "CLUSTER 2 / 2",
                                      "    1 u1        ", "    3 u3        "}));
}

// --- Filing ---

struct TopTenCase {
  const char* name;
  std::vector<double> stored;  // entries 1.., the rest empty
  double error;
  std::vector<double> after;               // entries 1..10
  std::vector<std::pair<int, int>> lines;  // (Result line, entry shown there), in write order
};

class TopTenInsertion : public ::testing::TestWithParam<TopTenCase> {};

TEST_P(TopTenInsertion, KeepsTheBestTenInOrder) {
  const TopTenCase& c = GetParam();
  Problem p({"00", "00"});
  SetClustering(p.s, "12");
  for (int e = 1; e <= 10; ++e) {
    p.s.TopTen[e].Error = e <= static_cast<int>(c.stored.size()) ? c.stored[e - 1] : EmptyError;
    p.s.TopTen[e].Count = e;
  }
  p.s.BestError = EmptyError;
  p.s.ReportDue = true;
  p.s.Repetition = 99;
  ListFinalClustering(p.s);
  p.s.Error = c.error;
  RecordResult(p.s);
  std::vector<double> errors;
  for (int e = 1; e <= 10; ++e) errors.push_back(p.s.TopTen[e].Error);
  EXPECT_EQ(errors, c.after);
  std::vector<std::pair<int, std::string>> expected;
  for (auto [line, entry] : c.lines) expected.emplace_back(line, TopTenLineText(p.s, entry));
  EXPECT_EQ(p.ui.resultWrites, expected);
  for (int e = 1; e <= 10; ++e) {
    if (p.s.TopTen[e].Error == c.error && p.s.TopTen[e].Count == 99) {
      EXPECT_TRUE(p.s.TopTen[e].Sets[1][1] && p.s.TopTen[e].Sets[2][2]);
    }
  }
}

const double E = EmptyError;
INSTANTIATE_TEST_SUITE_P(
    Cases, TopTenInsertion,
    ::testing::Values(
        TopTenCase{
            "AfterEqualErrors", {1, 2, 2, 3}, 2, {1, 2, 2, 2, 3, E, E, E, E, E}, {{4, 5}, {3, 4}}},
        TopTenCase{"FirstOfTheSeries", {}, 7, {7, E, E, E, E, E, E, E, E, E}, {{0, 1}}},
        TopTenCase{"NewBest", {4, 5}, 1, {1, 4, 5, E, E, E, E, E, E, E}, {{2, 3}, {1, 2}, {0, 1}}},
        TopTenCase{"EqualToTheTenthIsNotStored",
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                   10,
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                   {}},
        TopTenCase{"TenthFallsOut",
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                   9.5,
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 9.5},
                   {{9, 10}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TopTenInsertion, FromTheAnalysisFileNoResultLineIsWritten) {
  Problem p({"00", "00"});
  SetClustering(p.s, "12");
  for (int e = 1; e <= 10; ++e) p.s.TopTen[e].Error = EmptyError;
  p.s.ReportDue = false;
  p.s.Repetition = 3;
  ListFinalClustering(p.s);
  p.s.Error = 0.5;
  RecordResult(p.s);
  EXPECT_EQ(p.s.TopTen[1].Error, 0.5);
  EXPECT_EQ(p.s.TopTen[1].Count, 3);
  EXPECT_TRUE(p.ui.resultWrites.empty());
  EXPECT_EQ(Lines(p.List()), (std::vector<std::string>{"final error =       0.500"}));
}

TEST(ResultLines, ResultAndEquivalenceLines) {
  Problem p(std::vector<std::string>(4, "0000"));
  SetClustering(p.s, "1212");
  for (int e = 1; e <= 10; ++e) p.s.TopTen[e].Error = EmptyError;
  p.s.BestError = EmptyError;
  p.s.ReportDue = true;
  p.s.TraceMoves = true;
  p.s.Repetition = 7;
  ListFinalClustering(p.s);
  p.s.Error = 0.0;
  RecordResult(p.s);
  p.s.Repetition = 8;
  RecordResult(p.s);
  p.s.Repetition = 9;
  p.s.Error = 0.5;
  RecordResult(p.s);
  EXPECT_EQ(Lines(p.List()), (std::vector<std::string>{
                                 "     7: { 1 3 } { 2 4 }  P =    0.000",
                                 "",
                                 " E Q U I V A L E N C E S",
                                 "",
                                 "     7: { 1 3 } { 2 4 }  ",
                                 "     8: { 1 3 } { 2 4 }  P =    0.000",
                                 "     8: { 1 3 } { 2 4 }  ",
                                 "     9: { 1 3 } { 2 4 }  P =    0.500",
                             }));
  EXPECT_EQ(p.s.PageLine, 8);  // every line but the trace lines is counted
  EXPECT_EQ(p.s.Order[1], 1);
  EXPECT_EQ(p.s.Order[2], 3);
  EXPECT_EQ(p.s.Order[3], 2);
  EXPECT_EQ(p.s.Order[4], 4);
}

struct OptCase {
  const char* name;
  double best;
  double error;
  bool saved;
  double bestAfter;
};

class OptDecision : public ::testing::TestWithParam<OptCase> {};

TEST_P(OptDecision, SavesWhatIsWithinOneMillionthOfTheBest) {
  const OptCase& c = GetParam();
  Problem p({"00", "00"});
  SetClustering(p.s, "12");
  for (int e = 1; e <= 10; ++e) p.s.TopTen[e].Error = EmptyError;
  p.s.SaveMode = 2;
  p.s.BestError = c.best;
  ListFinalClustering(p.s);
  p.s.Error = c.error;
  RecordResult(p.s);
  EXPECT_EQ(p.s.SaveThis, c.saved);
  EXPECT_EQ(p.s.BestError, c.bestAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptDecision,
    ::testing::Values(OptCase{"FirstOfTheSeries", EmptyError, 12.0, true, 12.0},
                      OptCase{"ExactlyOneMillionthAbove", 5.0, 5.0 + 1e-6, true, 5.0},
                      OptCase{"FurtherAbove", 5.0, 5.0 + 2e-6, false, 5.0},
                      OptCase{"Equal", 5.0, 5.0, true, 5.0},
                      OptCase{"Better", 5.0, 4.0, true, 4.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptDecision, OtherSaveModesKeepTheDecision) {
  for (int mode : {0, 1, 3}) {
    Problem p({"00", "00"});
    SetClustering(p.s, "12");
    for (int e = 1; e <= 10; ++e) p.s.TopTen[e].Error = EmptyError;
    p.s.SaveMode = mode;
    p.s.SaveThis = mode == 3;
    p.s.BestError = 1.0;
    ListFinalClustering(p.s);
    p.s.Error = 50.0;
    RecordResult(p.s);
    EXPECT_EQ(p.s.SaveThis, mode == 3) << mode;
  }
}

// The incremental trial evaluator, checked at every call against the direct one; the first
// disagreement ends the descent (a wrong error could send it round in circles).
struct Checked {
  explicit Checked(AnalysisState& state) : s(state), fast(state) {}
  double TotalError() {
    const double e = fast.TotalError();
    const double direct = Criterion(s).TotalError();
    ++calls;
    if (std::bit_cast<uint64_t>(e) != std::bit_cast<uint64_t>(direct)) {
      throw std::runtime_error("trial " + std::to_string(calls) + " of " +
                               ClusteringKey(s, s.Clustering) + ": " + std::to_string(e) + " vs " +
                               std::to_string(direct));
    }
    return e;
  }
  AnalysisState& s;
  IncrementalCriterion fast;
  int calls = 0;
};

// A descent that reaches error 0 ends there when nothing can count below 0, and goes on (to
// the same clustering) when something can.
struct FloorCase {
  const char* name;
  void (*change)(AnalysisState&);
  bool floor;  // nothing counts below 0
  bool stops;  // and the descent ends at error 0
};

class DescentFloor : public ::testing::TestWithParam<FloorCase> {};

TEST_P(DescentFloor, EndsAtErrorZeroOnlyWhereNothingCountsNegatively) {
  const FloorCase& c = GetParam();
  Problem p(std::vector<std::string>(4, "0000"));
  SetClustering(p.s, "1122");
  c.change(p.s);
  EXPECT_EQ(CriterionCannotFallBelowZero(p.s), c.floor);
  TableEvaluator eval{p.s, {{"1122", 10}, {"2122", 0}}};
  Descend(p.s, eval);
  EXPECT_EQ(ClusteringKey(p.s, p.s.CurrentClustering), "2122");
  EXPECT_EQ(p.s.Error, 0.0);
  const std::vector<std::string> stopped = {"1122", "2122"};
  if (c.stops) {
    EXPECT_EQ(eval.asked, stopped);
  } else {
    EXPECT_GT(eval.asked.size(), stopped.size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, DescentFloor,
    ::testing::Values(FloorCase{"Defaults", [](AnalysisState&) {}, true, true},
                      FloorCase{"ZeroWeightsAndPenalties",
                                [](AnalysisState& s) {
                                  s.TypeWeight[TypeNull] = -0.0;
                                  s.BlockPenalty[2][1] = 0;
                                },
                                true, true},
                      FloorCase{"NegativeWeight",
                                [](AnalysisState& s) { s.TypeWeight[TypeSymmetric] = -1; }, false,
                                false},
                      FloorCase{"NegativePenaltyBeyondTheClusters",
                                [](AnalysisState& s) { s.BlockPenalty[50][50] = -1; }, false,
                                false},
                      FloorCase{"NegativeConstraint",
                                [](AnalysisState& s) {
                                  s.ConstraintCount = 1;
                                  s.ConstraintKind[1] = 3;
                                  s.ConstraintWeight[1] = -2;
                                },
                                false, false},
                      FloorCase{"SizeConstraintThatMayWrap",
                                [](AnalysisState& s) {
                                  s.ConstraintCount = 2;
                                  s.ConstraintKind[2] = 6;
                                  s.ConstraintWeight[2] = 1;
                                },
                                false, false},
                      FloorCase{"NegativeWeightOfNoConstraint",
                                [](AnalysisState& s) {
                                  s.ConstraintCount = 1;
                                  s.ConstraintKind[1] = 7;
                                  s.ConstraintWeight[1] = -5;
                                },
                                true, true},
                      FloorCase{"EveryTrialTraced",
                                [](AnalysisState& s) {
                                  s.TraceCriterion = true;
                                  s.LstFile.OpenRewrite("/dev/null");
                                },
                                true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Whole descents from given starts (empty clusters, up to 50 clusters) under random models: every
// trial of the incremental evaluator has the direct one's error to the bit.
TEST(DescentEvaluators, EveryTrialHasTheDirectError) {
  std::mt19937 random(5);
  auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  int trials = 0;
  for (int problem = 0; problem < 40; ++problem) {
    const int n = draw(2, 18);
    std::vector<std::string> rows(n, std::string(n, '0'));
    const int density = draw(1, 9);
    for (auto& row : rows) {
      for (auto& cell : row)
        cell = draw(0, 9) < density ? static_cast<char>('1' + draw(0, 2)) : '0';
    }
    Problem p(rows, MaxClusters);
    AnalysisState& s = p.s;
    s.ErrorType = draw(1, 2);
    s.MinimalSize = draw(1, 3);
    s.DiaDensity = draw(1, 1000) / 1000.0;
    s.OutDensity = draw(1, 1000) / 1000.0;
    for (int t = 0; t <= TypeSymmetric; ++t) {
      s.TypeWeight[t] = draw(0, 40) / 7.0;
      if (draw(0, 3) == 0) s.TypePriority[t] = static_cast<uint8_t>(draw(0, 13));
    }
    Criterion(s).RebuildSequence();
    for (int r = 1; r <= MaxClusters; ++r) {
      for (int c = 1; c <= MaxClusters; ++c) {
        // two types drawn per block, or null with complete or regular everywhere but in a block
        // or two that allow a dominant, functional or density type
        s.AllowedTypes[r][c] = static_cast<uint16_t>(1u << draw(0, 12) | 1u << draw(0, 12));
        if (problem % 3 != 0 && draw(0, 9) != 0) {
          s.AllowedTypes[r][c] = static_cast<uint16_t>(
              1u << TypeNull | 1u << (problem % 3 == 1 ? TypeComplete : TypeRegular));
        }
        s.BlockPenalty[r][c] = draw(-1, 3);
      }
    }
    s.ConstraintCount = draw(0, 4);
    for (int i = 1; i <= s.ConstraintCount; ++i) {
      s.ConstraintKind[i] = static_cast<uint8_t>(draw(1, 6));
      s.ConstraintFirst[i] = static_cast<uint8_t>(draw(1, n));
      s.ConstraintSecond[i] = static_cast<uint8_t>(draw(1, 4));
      s.ConstraintWeight[i] = draw(-9, 9);
    }
    std::string start;
    for (int u = 1; u <= n; ++u) start += static_cast<char>('0' + draw(1, 5));
    SetClustering(s, start);
    if (problem % 5 == 0) {
      // the last unit in a cluster far above the others, the clusters between empty
      s.Clustering[n] = static_cast<uint8_t>(draw(10, MaxClusters));
      s.ClusterSize = {};
      for (int u = 1; u <= n; ++u) ++s.ClusterSize[s.Clustering[u]];
      s.CurrentClustering = s.Clustering;
      s.CurrentClusterSize = s.ClusterSize;
      s.ClusterCount = s.CurrentClusterCount =
          *std::max_element(&s.Clustering[1], &s.Clustering[n] + 1);
    }
    Checked eval(s);
    try {
      Descend(s, eval);
    } catch (const std::runtime_error& e) {
      FAIL() << "problem " << problem << " from " << start << ", " << e.what();
    }
    trials += eval.calls;
  }
  EXPECT_GT(trials, 3000);  // the descents did run
}

}  // namespace
}  // namespace karvelt::test
