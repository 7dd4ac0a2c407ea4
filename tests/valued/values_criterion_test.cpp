// The engine's criterion on tie values against the criterion of the analysis state holding the
// same problem, and beyond the state's units against itself gathered afresh, over long random
// sequences of trials, some kept and some undone, as the search makes them.
#include "valued/values_criterion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "state/state_problem.h"
#include "valued/valued_criterion.h"
#include "valued_fixture.h"

namespace karvelt::test {
namespace {

enum class Values { Whole, Eighths, Fine, Reals };

struct Setting {
  const char* name;
  int approach, homogeneity;
  double m;
  Values values;
  bool sizeError;
  int n;
};

// A random network (a diagonal of its own, negative values but under valued blockmodeling) and
// model: every block its own allowed types (some none) and penalty, weights, priorities with a
// gap and a conflict now and then, a minimal size, and constraints of every kind.
std::unique_ptr<ValuedProblem> RandomProblem(const Setting& st, int k, std::mt19937& g) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int n = st.n;
  auto value = [&](bool diagonal) {
    if (unit(g) < 0.4) return 0.0;
    const double low = st.approach == ApproachValued ? 0.0 : -3.0;
    double x = low + unit(g) * (diagonal ? 12.0 : 7.0);
    switch (st.values) {
      case Values::Whole:
        return std::round(x);
      case Values::Eighths:
        return std::round(x * 8) / 8;
      case Values::Fine:
        return std::round(x * 1024) / 1024;
      case Values::Reals:
        return x;
    }
    return x;
  };
  std::vector<std::vector<double>> x(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) x[i][j] = value(i == j);
  }
  std::vector<int> clu(n);
  for (int u = 0; u < n; ++u) clu[u] = u % k + 1;
  auto p = std::make_unique<ValuedProblem>(x, clu, std::vector<int>{TypeNull});
  AnalysisState& s = p->s;
  s.Approach = st.approach;
  s.Homogeneity = st.homogeneity;
  s.ValuedM = st.m;
  s.ErrorType = st.sizeError ? 2 : 1;
  s.MinimalSize = 1 + static_cast<int>(unit(g) * 3);
  s.AveragingRule = unit(g) < 0.5 ? 1 : 0;
  s.ModelClusterCount = k;
  const int penalties[] = {1, 1, 1, 2, 5, 0, -1};
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      uint16_t allowed = 0;
      if (unit(g) > 0.05) {
        for (int t = 0; t <= TypeSymmetric; ++t) {
          if (unit(g) < 0.35) allowed = static_cast<uint16_t>(allowed | 1u << t);
        }
      }
      s.AllowedTypes[r][c] = allowed;
      s.BlockPenalty[r][c] = penalties[static_cast<int>(unit(g) * 7)];
    }
  }
  const double weights[] = {1, 1, 2, 0.5, 0.1, 3};
  for (int t = 0; t <= TypeSymmetric; ++t) s.TypeWeight[t] = weights[static_cast<int>(unit(g) * 6)];
  std::vector<int> order(TypeSymmetric + 1);
  for (int t = 0; t <= TypeSymmetric; ++t) order[t] = t;
  std::shuffle(order.begin(), order.end(), g);
  for (int q = 1; q <= TypeSymmetric + 1; ++q) s.TypeSequence[q] = order[q - 1];
  if (unit(g) < 0.3) s.TypeSequence[1 + static_cast<int>(unit(g) * 13)] = -1;
  if (unit(g) < 0.3) s.TypeSequence[1 + static_cast<int>(unit(g) * 13)] = 99;
  s.ConstraintCount = static_cast<int>(unit(g) * 5);
  for (int q = 1; q <= s.ConstraintCount; ++q) {
    const int kind = 1 + static_cast<int>(unit(g) * 6);
    s.ConstraintKind[q] = static_cast<uint8_t>(kind);
    s.ConstraintWeight[q] = weights[static_cast<int>(unit(g) * 6)] >= 1 ? 3 : -2;
    s.ConstraintFirst[q] = static_cast<uint8_t>(1 + unit(g) * (kind >= 5 ? n / k + 2 : n));
    s.ConstraintSecond[q] = static_cast<uint8_t>(1 + unit(g) * (kind == 3 || kind == 4 ? n : k));
  }
  return p;
}

// What the state's whole evaluation gives for the engine's clustering, matrices and all, to
// the bit.
void ExpectStateAgrees(engine::ValuesCriterion& e, double error, AnalysisState& s, int k,
                       const std::string& where) {
  s.Clustering.fill(0);
  s.ClusterSize.fill(0);
  for (int u = 1; u <= s.UnitCount; ++u) {
    s.Clustering[u] = static_cast<uint8_t>(e.Cluster(u));
    ++s.ClusterSize[e.Cluster(u)];
  }
  s.ComputeValues = true;
  const double state = ApproachTotalError(s);
  ASSERT_EQ(error, state) << where;
  const engine::Evaluation ev = e.Evaluate();
  ASSERT_EQ(ev.error, state) << where;
  ASSERT_EQ(ev.constraintPenalty, s.ConstraintPenalty) << where;
  ASSERT_EQ(ev.values.empty(), s.AveragingRule != 1) << where;
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      const size_t at = static_cast<size_t>(r - 1) * k + (c - 1);
      ASSERT_EQ(ev.types[at], s.BlockTypeMatrix[r][c]) << where << ", block " << r << c;
      ASSERT_EQ(ev.counts[at], s.BlockErrorMatrix[r][c]) << where << ", block " << r << c;
      ASSERT_EQ(ev.realErrors[at], s.BlockRealErrorMatrix[r][c]) << where << ", block " << r << c;
      if (!ev.values.empty()) {
        ASSERT_EQ(ev.values[at], s.BlockValueMatrix[r][c]) << where;
      }
    }
  }
}

class ValuesAgainstState : public testing::TestWithParam<Setting> {};

TEST_P(ValuesAgainstState, EveryTrialAndUndoGivesTheStatesErrorsToTheBit) {
  const Setting st = GetParam();
  std::mt19937 g(static_cast<unsigned>(st.n * 131 + st.approach * 7 + st.homogeneity));
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int k = 1; k <= 6; ++k) {
    auto owner = RandomProblem(st, k, g);
    AnalysisState& s = owner->s;
    const problem::Problem problem = ProblemOf(s);
    engine::ValuesCriterion e(problem, k);
    std::vector<uint8_t> start(st.n + 1, 0);
    for (int u = 1; u <= st.n; ++u) start[u] = static_cast<uint8_t>(1 + unit(g) * k);
    const double reset = e.Reset(start);
    ExpectStateAgrees(e, reset, s, k, "k " + std::to_string(k) + ", reset");
    int i = 1;
    for (int step = 0; step < 250; ++step) {
      const std::string where = "k " + std::to_string(k) + ", step " + std::to_string(step);
      // As the search tries one unit in several places in turn.
      if (unit(g) < 0.5) i = 1 + static_cast<int>(unit(g) * st.n);
      double trial;
      if (unit(g) < 0.5) {
        trial = e.TryMove(i, 1 + static_cast<int>(unit(g) * k));
      } else {
        const int j = 1 + static_cast<int>(unit(g) * st.n);
        if (e.Cluster(i) == e.Cluster(j)) continue;
        trial = e.TryExchange(i, j);
      }
      ExpectStateAgrees(e, trial, s, k, where + " (trial)");
      if (unit(g) < 0.4) {
        e.Keep();
        ASSERT_EQ(e.Error(), trial) << where;
      } else {
        e.Undo();
        // Looked at now and then only: an undone trial's units are settled when looked at.
        if (unit(g) < 0.3) {
          ExpectStateAgrees(e, e.Error(), s, k, where + " (undone)");
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Approaches, ValuesAgainstState,
    testing::Values(
        Setting{"ValuedWhole", ApproachValued, 0, 2.0, Values::Whole, false, 30},
        Setting{"ValuedWholeM1", ApproachValued, 0, 1.0, Values::Whole, true, 24},
        Setting{"ValuedEighths", ApproachValued, 0, 2.5, Values::Eighths, false, 30},
        Setting{"ValuedFineSize", ApproachValued, 0, 3.25, Values::Fine, true, 24},
        Setting{"SquaresWhole", ApproachHomogeneity, HomogeneitySquares, 1.0, Values::Whole,
                false, 30},
        Setting{"SquaresEighthsSize", ApproachHomogeneity, HomogeneitySquares, 1.0,
                Values::Eighths, true, 30},
        Setting{"DeviationsWhole", ApproachHomogeneity, HomogeneityDeviations, 1.0,
                Values::Whole, true, 30},
        Setting{"DeviationsFine", ApproachHomogeneity, HomogeneityDeviations, 1.0, Values::Fine,
                false, 30},
        // Large enough blocks that the medians come from the buckets of sorted cells.
        Setting{"DeviationsBuckets", ApproachHomogeneity, HomogeneityDeviations, 1.0,
                Values::Eighths, false, 70}),
    [](const testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

// Reals of many binary digits: the sums round, in the order of the moves, as the state's own
// incremental criterion rounds them; the errors agree to that rounding and the chosen types
// where no two types come that close.
TEST(ValuesAgainstStateReals, ManyDigitsAgreeToTheRoundingOfTheSums) {
  for (const Setting st : {Setting{"", ApproachValued, 0, 1.5, Values::Reals, false, 30},
                           Setting{"", ApproachHomogeneity, HomogeneitySquares, 1.0,
                                   Values::Reals, true, 30}}) {
    std::mt19937 g(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int k = 4;
    auto owner = RandomProblem(st, k, g);
    AnalysisState& s = owner->s;
    const problem::Problem problem = ProblemOf(s);
    engine::ValuesCriterion e(problem, k);
    std::vector<uint8_t> start(st.n + 1, 0);
    for (int u = 1; u <= st.n; ++u) start[u] = static_cast<uint8_t>(1 + (u % k));
    e.Reset(start);
    for (int step = 0; step < 500; ++step) {
      const double trial = e.TryMove(1 + static_cast<int>(unit(g) * st.n),
                                     1 + static_cast<int>(unit(g) * k));
      for (int u = 1; u <= st.n; ++u) s.Clustering[u] = static_cast<uint8_t>(e.Cluster(u));
      s.ClusterSize.fill(0);
      for (int u = 1; u <= st.n; ++u) ++s.ClusterSize[e.Cluster(u)];
      ASSERT_TRUE(Close(trial, ApproachTotalError(s))) << "step " << step;
      ASSERT_TRUE(Close(trial, e.DirectError())) << "step " << step;
      if (unit(g) < 0.5) {
        e.Keep();
      } else {
        e.Undo();
      }
    }
  }
}

// Beyond the state's units: a problem built directly, its trials against the criterion
// gathered afresh, with a constraint on a unit above 255.
problem::Problem LargeProblem(int n, int k, const Setting& st, std::mt19937& g) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> v(static_cast<size_t>(n) * n + 1, 0.0);
  for (size_t p = 1; p < v.size(); ++p) {
    if (unit(g) < 0.7) continue;
    const double x = (st.approach == ApproachValued ? 0.0 : -2.0) + unit(g) * 6;
    v[p] = st.values == Values::Whole ? std::round(x) : std::round(x * 8) / 8;
  }
  problem::BlockModel model(k);
  const uint16_t types[] = {1u << TypeNull | 1u << TypeComplete,
                            1u << TypeRegular | 1u << TypeRowFunction | 1u << TypeNull,
                            1u << TypeRowDominant | 1u << TypeColRegular | 1u << TypeDensity,
                            1u << TypeColFunction | 1u << TypeRowRegular};
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      model.Set(r, c, types[static_cast<int>(unit(g) * 4)], 1 + static_cast<int>(unit(g) * 2));
    }
  }
  problem::CriterionSettings settings;
  settings.approach =
      st.approach == ApproachValued ? problem::Approach::Valued : problem::Approach::Homogeneity;
  settings.homogeneity = st.homogeneity == HomogeneityDeviations
                             ? problem::Homogeneity::AbsoluteDeviations
                             : problem::Homogeneity::SumsOfSquares;
  settings.m = st.m;
  settings.errorType = st.sizeError ? problem::ErrorType::Size : problem::ErrorType::Constant;
  settings.averages = true;
  std::vector<problem::Constraint> constraints = {{1, 5, n - 20, 2}, {3, 2, 280, 17},
                                                  {6, 1, n / k, 1}};
  return {problem::Tables(n, std::move(v), 1), model, constraints, settings};
}

class ValuesBeyondState : public testing::TestWithParam<Setting> {};

TEST_P(ValuesBeyondState, EveryTrialAndUndoEqualsTheCriterionGatheredAfresh) {
  const Setting st = GetParam();
  std::mt19937 g(static_cast<unsigned>(st.n + st.approach * 3 + st.homogeneity));
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int k = st.n >= 1000 ? 3 : 5;
  const problem::Problem problem = LargeProblem(st.n, k, st, g);
  engine::ValuesCriterion e(problem, k);
  std::vector<uint8_t> start(st.n + 1, 0);
  for (int u = 1; u <= st.n; ++u) start[u] = static_cast<uint8_t>(1 + unit(g) * k);
  const double reset = e.Reset(start);
  ASSERT_EQ(reset, e.DirectError());
  const int steps = st.n >= 1000 ? 60 : 200;
  int i = 1;
  for (int step = 0; step < steps; ++step) {
    if (unit(g) < 0.5) i = 1 + static_cast<int>(unit(g) * st.n);
    double trial;
    if (unit(g) < 0.5) {
      trial = e.TryMove(i, 1 + static_cast<int>(unit(g) * k));
    } else {
      const int j = 1 + static_cast<int>(unit(g) * st.n);
      if (e.Cluster(i) == e.Cluster(j)) continue;
      trial = e.TryExchange(i, j);
    }
    ASSERT_EQ(trial, e.DirectError()) << "step " << step;
    ASSERT_EQ(e.Evaluate().error, trial) << "step " << step;
    if (unit(g) < 0.4) {
      e.Keep();
    } else {
      e.Undo();
      if (unit(g) < 0.3) {
        ASSERT_EQ(e.Error(), e.DirectError()) << "step " << step;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Approaches, ValuesBeyondState,
    testing::Values(
        Setting{"Valued300", ApproachValued, 0, 2.0, Values::Whole, false, 300},
        Setting{"ValuedEighths300", ApproachValued, 0, 1.5, Values::Eighths, true, 300},
        Setting{"Squares300", ApproachHomogeneity, HomogeneitySquares, 1.0, Values::Eighths,
                false, 300},
        Setting{"Deviations300", ApproachHomogeneity, HomogeneityDeviations, 1.0, Values::Whole,
                true, 300},
        Setting{"Valued1000", ApproachValued, 0, 2.0, Values::Eighths, false, 1000},
        Setting{"Deviations1000", ApproachHomogeneity, HomogeneityDeviations, 1.0,
                Values::Eighths, false, 1000}),
    [](const testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

// Beyond the state's units no finite number stands for a block without a type: a block whose
// only type errs by millions still takes it; and a constraint names a unit above 255.
TEST(ValuesBeyondStateRules, LargeErrorsKeepTheirTypeAndConstraintsNameHighUnits) {
  const int n = 300, k = 2;
  problem::BlockModel model(k);
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) model.Set(r, c, 1u << TypeNull, 1);
  }
  problem::CriterionSettings settings;
  settings.approach = problem::Approach::Valued;
  settings.m = 100;
  const problem::Problem problem{
      problem::Tables(n, std::vector<double>(static_cast<size_t>(n) * n + 1, 50.0), 1), model,
      {{1, 7, 280, 2}}, settings};
  engine::ValuesCriterion e(problem, k);
  std::vector<uint8_t> start(n + 1, 1);
  start[0] = 0;
  start[1] = 2;
  const double before = e.Reset(start);
  engine::Evaluation ev = e.Evaluate();
  EXPECT_EQ(ev.constraintPenalty, 7.0);
  EXPECT_EQ(ev.types, (std::vector<int32_t>{TypeNull, TypeNull, TypeNull, TypeNull}));
  // The null type's deviation is the sum of the values.
  EXPECT_EQ(ev.realErrors[0], 50.0 * 299 * 299);
  EXPECT_EQ(ev.counts[0], 50 * 299 * 299);
  const double after = e.TryMove(280, 2);
  EXPECT_EQ(e.Evaluate().constraintPenalty, 0.0);
  EXPECT_EQ(after, e.DirectError());
  EXPECT_EQ(before - after, 7.0);  // the same sum of values, in other blocks
}

// The cells sorted by value are shared by the criteria on the same values: a criterion on
// another network of the same size and values, alive at the same time, must not take them.
TEST(ValuesCriterionSharing, CriteriaOnOtherValuesOfTheSameSizeKeepTheirOwnOrder) {
  const int n = 60, k = 2;
  std::mt19937 g(9);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> a(static_cast<size_t>(n) * n + 1, 0.0);
  for (size_t p = 1; p < a.size(); ++p) a[p] = std::round(unit(g) * 30) / 4;
  // The same values in other cells.
  std::vector<double> b(a);
  std::reverse(b.begin() + 1, b.end());
  problem::BlockModel model(k);
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) model.Set(r, c, 1u << TypeNull | 1u << TypeComplete, 1);
  }
  problem::CriterionSettings settings;
  settings.approach = problem::Approach::Homogeneity;
  settings.homogeneity = problem::Homogeneity::AbsoluteDeviations;
  const problem::Problem first{problem::Tables(n, a, 1), model, {}, settings};
  const problem::Problem second{problem::Tables(n, b, 1), model, {}, settings};
  const problem::Problem again{problem::Tables(n, a, 1), model, {}, settings};
  std::vector<uint8_t> start(n + 1, 0);
  for (int u = 1; u <= n; ++u) start[u] = static_cast<uint8_t>(1 + u % k);
  engine::ValuesCriterion x(first, k), y(second, k), z(again, k);
  for (engine::ValuesCriterion* e : {&x, &y, &z}) {
    e->Reset(start);
    for (int step = 0; step < 100; ++step) {
      const int i = 1 + static_cast<int>(unit(g) * n), j = 1 + static_cast<int>(unit(g) * n);
      if (e->Cluster(i) == e->Cluster(j)) continue;
      const double trial = e->TryExchange(i, j);
      ASSERT_EQ(trial, e->DirectError()) << "step " << step;
      e->Keep();
    }
  }
}

TEST(ValuesCriterionSetup, RefusesTheBinaryApproachAndClustersBeyondTheLimit) {
  problem::CriterionSettings settings;
  const problem::Problem binary{problem::Tables(2, std::vector<double>(5, 1.0), 1),
                                problem::BlockModel(2), {}, settings};
  EXPECT_THROW(engine::ValuesCriterion(binary, 2), std::invalid_argument);
  settings.approach = problem::Approach::Valued;
  const problem::Problem valued{binary.tables, binary.model, {}, settings};
  EXPECT_THROW(engine::ValuesCriterion(valued, 51), std::invalid_argument);
  engine::ValuesCriterion e(valued, 2);
  EXPECT_THROW(e.Reset({0, 1, 3}), std::invalid_argument);
}

}  // namespace
}  // namespace karvelt::test
