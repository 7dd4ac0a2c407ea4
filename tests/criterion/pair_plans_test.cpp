#include "criterion/pair_plans.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "criterion_fixture.h"
#include "state/state_problem.h"

namespace karvelt {
namespace {

// Blocks that allow "density" alone, so that every count the plans give is a density count; the
// thresholds are kept by cell count, so the cases run through counts that share a place in the
// kept table (those 2^20 apart), that make it grow, and that lie beyond any network of 250 units.
class DensityPlans : public ::testing::Test {
 protected:
  DensityPlans() {
    for (int r = 1; r <= 2; ++r) {
      for (int c = 1; c <= 2; ++c) problem_.s.AllowedTypes[r][c] = 1u << TypeDensity;
    }
    problem_.s.BlockPenalty[1][2] = 3;
  }

  void Build(double diagonal, double outside) {
    problem_.s.DiaDensity = diagonal;
    problem_.s.OutDensity = outside;
    plans_.Build(problem_.s, 2);
  }

  // The block (r, s) of `cells` cells with ties next to its threshold, and its loops.
  static BlockStats Stats(int32_t cells, int32_t ties, int32_t loops) {
    BlockStats st;
    st.nr = 3;
    st.ns = 5;
    st.c = cells;
    st.T = ties;
    st.D = loops;
    return st;
  }

  // The pairs (1, 1) and (1, 2) of these statistics through the plans and through EvaluatePair.
  void ExpectSameAsDirect(const BlockStats& st, const char* what) {
    for (int c = 1; c <= 2; ++c) {
      PairResult fast;
      plans_.Pair(1, c, st, st, fast);
      const PairResult direct = EvaluatePair(problem_.s, 1, c, st, st);
      SCOPED_TRACE(::testing::Message() << what << ", cells " << st.c << ", ties " << st.T
                                        << ", loops " << st.D << ", block (1, " << c << ")");
      EXPECT_EQ(fast.error, direct.error);
      EXPECT_EQ(fast.type1, direct.type1);
      EXPECT_EQ(fast.count1, direct.count1);
      EXPECT_EQ(fast.type2, direct.type2);
      EXPECT_EQ(fast.count2, direct.count2);
    }
  }

  void RunCounts(const char* what, double density) {
    constexpr int32_t wide = 1 << 20;
    const std::vector<int32_t> counts = {7,        wide + 7, 3 * wide + 7,
                                         7,        0,        1,
                                         2,        3,        1023,
                                         1024,     1025,     1027,
                                         62500,    1025,     wide - 1,
                                         wide,     wide + 1, 1,
                                         62500,    25000000, 25000000 - wide,
                                         wide + 7, 7,        3};
    for (int32_t cells : counts) {
      // Ties a little below, at and above the threshold (a count of 0 above it).
      const auto near = static_cast<int32_t>(cells * density);
      for (int32_t ties : {near > 2 ? near - 2 : 0, near, near + 1}) {
        for (int32_t loops : {0, 2}) ExpectSameAsDirect(Stats(cells, ties, loops), what);
      }
    }
  }

  test::CriterionProblem problem_{{"01", "10"}, {1, 2}};
  PairPlans plans_;
};

TEST_F(DensityPlans, ThresholdsOfAnyCellCountAsTheDirectEvaluatorGivesThem) {
  // Halves that round to the even neighbour, thirds and a density of no short decimal.
  const struct {
    double diagonal, outside;
  } densities[] = {{0.5, 0.5}, {0.25, 0.75}, {1.0 / 3.0, 2.0 / 3.0}, {0.123457, 0.999999}};
  for (const auto& d : densities) {
    Build(d.diagonal, d.outside);
    RunCounts("built once", d.outside);
  }
}

TEST_F(DensityPlans, ANewBuildForgetsTheThresholdsOfTheLastDensities) {
  Build(0.5, 0.5);
  RunCounts("first densities", 0.5);
  // The same cell counts again: thresholds kept from the first densities would be wrong now.
  Build(0.1, 0.9);
  RunCounts("second densities", 0.1);
  Build(0.5, 0.5);
  RunCounts("first densities again", 0.5);
}

// Plans built from a problem's model and settings (through the bridge from the state) choose as
// EvaluatePair does on the state, to the bit, under both error types, minimal sizes, weights
// that are and are not whole, and the errors that stand for no type up to 250 units and beyond
// (infinity). Statistics are drawn at random within what a block of their cells can hold.
TEST(PlansOfAProblem, ChooseAsEvaluatePairOnTheState) {
  test::CriterionProblem p{{"011", "101", "110"}, {1, 2, 3}};
  AnalysisState& s = p.s;
  constexpr int k = 3;
  s.ModelClusterCount = k;
  std::mt19937_64 g(35);
  auto below = [&g](int32_t bound) {
    return static_cast<int32_t>(g() % static_cast<uint64_t>(bound + 1));
  };
  const TypeSentinels sentinelSets[] = {{}, SentinelsFor(MaxUnits + 1)};
  for (int round = 0; round < 24; ++round) {
    for (int r = 1; r <= k; ++r) {
      for (int c = 1; c <= k; ++c) {
        s.AllowedTypes[r][c] = static_cast<uint16_t>(g() & ((1u << (TypeSymmetric + 1)) - 1));
        s.BlockPenalty[r][c] = 1 + below(4);
      }
    }
    for (int t = 0; t <= TypeSymmetric; ++t) s.TypeWeight[t] = round % 3 ? 1 + below(3) : 0.7 * t;
    s.ErrorType = 1 + round % 2;
    s.MinimalSize = 1 + round % 3;
    s.DiaDensity = 0.25 + 0.05 * below(10);
    s.OutDensity = 0.25 + 0.05 * below(10);
    const problem::BlockModel model = ModelOf(s);
    const problem::CriterionSettings settings = SettingsOf(s);
    for (const TypeSentinels& sentinels : sentinelSets) {
      PairPlans plans;
      plans.Build(model, settings, k, sentinels);
      for (int trial = 0; trial < 40; ++trial) {
        const int r = 1 + below(k - 1), c = r + below(k - r);
        auto stats = [&](int32_t nr, int32_t ns, bool diagonal) {
          BlockStats st;
          st.nr = nr;
          st.ns = ns;
          st.c = nr * ns;
          st.T = below(st.c);
          st.pr = below(nr);
          st.pc = below(ns);
          st.mr = below(ns);
          st.mc = below(nr);
          st.D = diagonal ? below(nr) : 0;
          st.A = below(st.c);
          return st;
        };
        const int32_t nr = 1 + below(40), ns = r == c ? nr : 1 + below(40);
        const BlockStats rs = stats(nr, ns, r == c), sr = stats(ns, nr, false);
        PairResult fast;
        plans.Pair(r, c, rs, sr, fast);
        const PairResult direct = EvaluatePair(s, r, c, rs, sr, sentinels);
        SCOPED_TRACE(::testing::Message() << "round " << round << ", block (" << r << ", " << c
                                          << "), sentinel " << sentinels.noType);
        ASSERT_EQ(fast.error, direct.error);
        ASSERT_EQ(fast.type1, direct.type1);
        ASSERT_EQ(fast.count1, direct.count1);
        ASSERT_EQ(fast.type2, direct.type2);
        ASSERT_EQ(fast.count2, direct.count2);
      }
    }
  }
}

}  // namespace
}  // namespace karvelt
