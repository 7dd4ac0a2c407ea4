// The incremental evaluator against the whole evaluation on long random sequences of moves and
// exchanges, as the search makes them (a trial from the current clustering, some accepted).
#include <gtest/gtest.h>

#include "valued/valued_criterion.h"
#include "valued_fixture.h"

namespace karvelt::test {
namespace {

struct Setting {
  int approach, homogeneity;
  double m;
  int n = 24, k = 4;    // at 60 and 2 the blocks are large enough for the buckets of medians
  uint16_t only = 0;    // not 0: the types every block allows
  bool counts = false;  // whole values 0..6 (less 2 for absolute deviations): the sums are exact,
                        // and the trial must give the whole evaluation's errors to the bit
};

class ValuedIncremental : public testing::TestWithParam<Setting> {};

TEST_P(ValuedIncremental, TrialsMatchTheWholeEvaluation) {
  const Setting st = GetParam();
  std::mt19937 g(static_cast<unsigned>(st.approach * 10 + st.homogeneity));
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int n = st.n, k = st.k;
  std::vector<std::vector<double>> x(n, std::vector<double>(n));
  for (auto& row : x) {
    for (double& v : row) {
      v = unit(g) < 0.4 ? 0.0 : std::round(unit(g) * 40) / 8 - (st.approach == 2 ? 1.0 : 0.0);
      if (st.counts) {
        v = std::round(v) - (st.homogeneity == HomogeneityDeviations ? 2.0 : 0.0);
      }
    }
  }
  std::vector<int> clu(n);
  for (int u = 0; u < n; ++u) clu[u] = u % k + 1;
  ValuedProblem p(x, clu,
                  {TypeNull, TypeComplete, TypeRegular, TypeRowFunction, TypeColRegular,
                   TypeDensity, TypeRowDominant});
  p.s.Approach = st.approach;
  p.s.Homogeneity = st.homogeneity;
  p.s.ValuedM = st.m;
  p.s.BlockPenalty[2][3] = 4;
  p.s.AllowedTypes[1][1] = 1u << TypeNull;
  if (st.only) {
    for (auto& row : p.s.AllowedTypes) row.fill(st.only);
  }
  ValuedCriterion incremental(p.s);
  ByteArray current = p.s.Clustering, size = p.s.ClusterSize;
  double error = incremental.TotalError();
  for (int step = 0; step < 3000; ++step) {
    p.s.Clustering = current;
    p.s.ClusterSize = size;
    const int i = static_cast<int>(unit(g) * n) + 1;
    if (unit(g) < 0.5) {
      const int to = static_cast<int>(unit(g) * k) + 1;
      if (to == current[i] || size[current[i]] <= 1) continue;
      --p.s.ClusterSize[current[i]];
      ++p.s.ClusterSize[to];
      p.s.Clustering[i] = static_cast<uint8_t>(to);
    } else {
      const int j = static_cast<int>(unit(g) * n) + 1;
      if (current[i] == current[j]) continue;
      std::swap(p.s.Clustering[i], p.s.Clustering[j]);
    }
    const double trial = incremental.TotalError();
    const auto types = p.s.BlockTypeMatrix;
    const auto errors = p.s.BlockRealErrorMatrix;
    const double whole = ValuedCriterion(p.s, false).TotalError();
    ASSERT_TRUE(Close(trial, whole)) << "step " << step << ": " << trial << " vs " << whole;
    if (st.counts) {
      ASSERT_EQ(trial, whole) << "step " << step;
    }
    for (int r = 1; r <= k; ++r) {
      for (int c = 1; c <= k; ++c) {
        ASSERT_EQ(types[r][c], p.s.BlockTypeMatrix[r][c]) << "step " << step;
        ASSERT_TRUE(Close(errors[r][c], p.s.BlockRealErrorMatrix[r][c])) << "step " << step;
        if (st.counts) {
          ASSERT_EQ(errors[r][c], p.s.BlockRealErrorMatrix[r][c]) << "step " << step;
        }
      }
    }
    if (trial < error || unit(g) < 0.05) {
      error = trial;
      current = p.s.Clustering;
      size = p.s.ClusterSize;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Approaches, ValuedIncremental,
    testing::Values(Setting{ApproachValued, 0, 2.0}, Setting{ApproachValued, 0, 3.25},
                    Setting{ApproachHomogeneity, HomogeneitySquares, 1.0},
                    Setting{ApproachHomogeneity, HomogeneityDeviations, 1.0},
                    Setting{ApproachHomogeneity, HomogeneityDeviations, 1.0, 60, 2},
                    Setting{ApproachHomogeneity, HomogeneityDeviations, 1.0, 60, 2,
                            1u << TypeComplete},
                    Setting{ApproachHomogeneity, HomogeneityDeviations, 1.0, 60, 3,
                            1u << TypeDensity | 1u << TypeNull},
                    // Counts: whole values, under valued with a whole m and with one that is not.
                    Setting{ApproachValued, 0, 2.0, 24, 4, 0, true},
                    Setting{ApproachValued, 0, 3.25, 24, 4, 0, true},
                    Setting{ApproachHomogeneity, HomogeneitySquares, 1.0, 24, 4, 0, true},
                    Setting{ApproachHomogeneity, HomogeneityDeviations, 1.0, 24, 4, 0, true},
                    Setting{ApproachHomogeneity, HomogeneityDeviations, 1.0, 60, 2, 0, true}));

// The evaluators of one thread hand their cells sorted by value on to the next: an evaluator on
// another network of the same size must not take them.
TEST(ValuedIncrementalTables, AnEvaluatorOnAnotherNetworkSortsItsOwnCells) {
  std::mt19937 g(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int n = 60, k = 2;
  std::vector<int> clu(n);
  for (int u = 0; u < n; ++u) clu[u] = u % k + 1;
  for (int network = 0; network < 3; ++network) {
    std::vector<std::vector<double>> x(n, std::vector<double>(n));
    for (auto& row : x) {
      for (double& v : row) v = std::round(unit(g) * 30) / 4;
    }
    // The second network is the first turned around: the same values, other cells.
    if (network == 1) std::reverse(x.begin(), x.end());
    ValuedProblem p(x, clu, {TypeNull, TypeComplete});
    p.s.Approach = ApproachHomogeneity;
    p.s.Homogeneity = HomogeneityDeviations;
    ValuedCriterion incremental(p.s);
    incremental.TotalError();
    for (int step = 0; step < 200; ++step) {
      const int i = static_cast<int>(unit(g) * n) + 1, j = static_cast<int>(unit(g) * n) + 1;
      std::swap(p.s.Clustering[i], p.s.Clustering[j]);
      const double trial = incremental.TotalError();
      ASSERT_EQ(trial, ValuedCriterion(p.s, false).TotalError())
          << "network " << network << ", step " << step;
    }
  }
}

}  // namespace
}  // namespace karvelt::test
