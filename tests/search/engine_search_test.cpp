#include "search/engine_search.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "criterion/block_error.h"
#include "criterion/criterion.h"
#include "criterion/model_defaults.h"
#include "problem/problem.h"
#include "search/search_engine.h"
#include "state/decl.h"
#include "state/state_problem.h"

namespace karvelt::engine {
namespace {

enum class Kind { Structural, Regular, Mixed, Everything };

// Values of an n x n network, row by row: sparse (about `degree` ties a row), some of them
// mutual, a few loops and values above 1.
std::vector<int32_t> RandomValues(int n, double degree, uint64_t seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<int32_t> v(static_cast<size_t>(n) * n, 0);
  const double p = std::min(1.0, degree / n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (u(g) < (i == j ? 0.2 : p)) v[static_cast<size_t>(i) * n + j] = 1 + (u(g) < 0.3 ? 2 : 0);
    }
  }
  // Mutual ties beside the one-way ones.
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (v[static_cast<size_t>(i) * n + j] && u(g) < 0.5) v[static_cast<size_t>(j) * n + i] = 1;
    }
  }
  return v;
}

void SetModel(AnalysisState& m, int k, Kind kind) {
  ResetModelParameters(m);
  for (auto& row : m.AllowedTypes) row.fill(0);
  for (auto& row : m.BlockPenalty) row.fill(0);
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      unsigned t = 1u << TypeNull | 1u << TypeComplete;
      if (kind == Kind::Regular) t = 1u << TypeNull | 1u << TypeRegular;
      if (kind == Kind::Mixed) {
        t = r == c        ? (1u << TypeComplete | 1u << TypeRowDominant | 1u << TypeSymmetric)
            : (r + c) % 2 ? (1u << TypeRegular | 1u << TypeRowFunction | 1u << TypeColDominant)
                          : (1u << TypeNull | 1u << TypeDensity | 1u << TypeColRegular);
      }
      if (kind == Kind::Everything) t = (1u << (TypeSymmetric + 1)) - 1;
      m.AllowedTypes[r][c] = static_cast<uint16_t>(t);
      m.BlockPenalty[r][c] = 1 + (r * 7 + c) % 3;
    }
  }
  m.ModelClusterCount = k;
}

// A network's values, a model and settings in a state as a Load leaves them, and constraints
// with whole operands: the problem the engine reads.
struct Inputs {
  int n = 0;
  std::vector<int32_t> values;  // n x n, row by row
  AnalysisState model;
  std::vector<problem::Constraint> constraints;

  problem::Problem Problem() const {
    std::vector<double> cells(1, 0.0);
    cells.insert(cells.end(), values.begin(), values.end());
    return {problem::Tables(n, std::move(cells), 1), ModelOf(model), constraints,
            SettingsOf(model)};
  }
};

Inputs MakeProblem(int n, int k, Kind kind, double degree, uint64_t seed, int errorType = 1,
                   int minimal = 1) {
  Inputs p;
  p.n = n;
  p.values = RandomValues(n, degree, seed);
  SetModel(p.model, k, kind);
  p.model.ErrorType = errorType;
  p.model.MinimalSize = minimal;
  p.model.TypeWeight[TypeRegular] = 2.5;
  return p;
}

std::vector<uint8_t> Start(int n, int k, uint64_t seed) {
  RandomGenerator g;
  g.Seed(seed);
  return RandomStart(n, k, 2, g);
}

// Random trials kept or undone; each trial's criterion and the one held after it against the
// criterion gathered afresh. The unit numbers include those next to 255, 256 and word edges.
struct SequenceCase {
  int n, k;
  Kind kind;
  int errorType, minimal, steps;
};

class IncrementalAgainstDirect : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(IncrementalAgainstDirect, RandomMovesAndExchanges) {
  const SequenceCase c = GetParam();
  Inputs p = MakeProblem(c.n, c.k, c.kind, 12, 77 + c.n, c.errorType, c.minimal);
  p.constraints = {{1, 5, 255, 1},     {3, 2, 256, c.n},           {4, 3, 1, 257},
                   {5, 4, c.n / 3, 2}, {6, 1, c.n / (2 * c.k), 1}, {2, 7, c.n, c.k}};
  const problem::Problem q = p.Problem();
  BinaryCriterion eval(q, c.k);
  const double start = eval.Reset(Start(c.n, c.k, c.n));
  ASSERT_EQ(start, eval.DirectError());
  std::mt19937_64 g(c.n * 31 + c.k);
  const std::vector<int> edges = {1, 2, 63, 64, 65, 127, 128, 129, 255, 256, 257, c.n - 1, c.n};
  auto unit = [&](uint64_t x) {
    return x % 3 == 0 ? edges[(x / 3) % edges.size()] : static_cast<int>(x % c.n) + 1;
  };
  int kept = 0;
  for (int step = 0; step < c.steps; ++step) {
    const int i = std::min(unit(g()), c.n);
    double trial;
    if (g() % 2) {
      const int to = static_cast<int>(g() % c.k) + 1;
      if (to == eval.Cluster(i) || eval.Size(eval.Cluster(i)) <= 1) continue;
      trial = eval.TryMove(i, to);
    } else {
      const int j = std::min(unit(g()), c.n);
      if (eval.Cluster(i) == eval.Cluster(j)) continue;
      trial = eval.TryExchange(i, j);
    }
    ASSERT_EQ(trial, eval.DirectError()) << "step " << step;
    if (g() % 3 == 0 || trial < eval.Error()) {
      eval.Keep();
      ++kept;
    } else {
      eval.Undo();
    }
    ASSERT_EQ(eval.Error(), eval.DirectError()) << "step " << step;
  }
  EXPECT_GT(kept, 0);
  const Evaluation e = eval.Evaluate();
  EXPECT_EQ(e.error, eval.Error());
}

INSTANTIATE_TEST_SUITE_P(Sizes, IncrementalAgainstDirect,
                         ::testing::Values(SequenceCase{251, 3, Kind::Structural, 1, 1, 400},
                                           SequenceCase{256, 5, Kind::Regular, 2, 1, 400},
                                           SequenceCase{257, 4, Kind::Mixed, 1, 3, 400},
                                           SequenceCase{257, 6, Kind::Everything, 2, 2, 300},
                                           SequenceCase{1000, 8, Kind::Mixed, 2, 5, 150},
                                           SequenceCase{4999, 3, Kind::Regular, 1, 1, 40},
                                           // blocks of more than 2^20 cells under "density"
                                           SequenceCase{3000, 2, Kind::Everything, 1, 1, 40}));

// The same network and model through the analysis state and its criterion.
void FillState(AnalysisState& s, const Inputs& p, const std::vector<int32_t>& values) {
  const int n = p.n;
  ResetModelParameters(s);
  s.UnitCount = n;
  s.CellCount = n * n + 1;
  s.NetworkMatrix.assign(s.CellCount, 0);
  s.TieMatrix.assign(s.CellCount, 0);
  s.ValueMatrix.assign(s.CellCount, 0.0);
  for (int x = 0; x < n * n; ++x) {
    s.NetworkMatrix[x + 1] = values[x];
    s.TieMatrix[x + 1] = values[x] >= 1;
  }
  s.ModelClusterCount = p.model.ModelClusterCount;
  s.AllowedTypes = p.model.AllowedTypes;
  s.BlockPenalty = p.model.BlockPenalty;
  s.ErrorType = p.model.ErrorType;
  s.MinimalSize = p.model.MinimalSize;
  s.AveragingRule = p.model.AveragingRule;
  s.TypeWeight = p.model.TypeWeight;
  s.ConstraintCount = static_cast<int32_t>(p.constraints.size());
  for (size_t i = 0; i < p.constraints.size(); ++i) {
    s.ConstraintKind[i + 1] = static_cast<uint8_t>(p.constraints[i].kind);
    s.ConstraintWeight[i + 1] = p.constraints[i].weight;
    s.ConstraintFirst[i + 1] = static_cast<uint8_t>(p.constraints[i].first);
    s.ConstraintSecond[i + 1] = static_cast<uint8_t>(p.constraints[i].second);
  }
  if (!s.LstFile.IsOpen()) s.LstFile.OpenRewrite("/dev/null");
}

struct SmallCase {
  int n, k;
  Kind kind;
  int errorType;
};

class SameAsStateSearch : public ::testing::TestWithParam<SmallCase> {};

// A descent through the analysis state's search and through this engine, from the same starts:
// the same clustering, and errors and block matrices equal to the bit.
TEST_P(SameAsStateSearch, DescentAndEvaluation) {
  const SmallCase c = GetParam();
  const std::vector<int32_t> values = RandomValues(c.n, 6, 5 + c.n);
  Inputs p;
  p.n = c.n;
  p.values = values;
  SetModel(p.model, c.k, c.kind);
  p.model.ErrorType = c.errorType;
  p.model.AveragingRule = 1;
  p.constraints = {{1, 3, 2, 1}, {4, 2, 1, c.n}, {5, 1, c.n / c.k + 1, 1}};
  const problem::Problem q = p.Problem();
  AnalysisState s;
  FillState(s, p, values);
  s.ClusterCount = s.CurrentClusterCount = c.k;
  for (int rep = 1; rep <= 3; ++rep) {
    const std::vector<uint8_t> start = Start(c.n, c.k, rep * 101 + c.n);
    s.Clustering.fill(0);
    s.ClusterSize.fill(0);
    for (int u = 1; u <= c.n; ++u) {
      s.Clustering[u] = start[u];
      ++s.ClusterSize[start[u]];
    }
    s.CurrentClustering = s.Clustering;
    s.CurrentClusterSize = s.ClusterSize;
    const double direct = Criterion(s).TotalError();
    BinaryCriterion eval(q, c.k);
    ASSERT_EQ(eval.Reset(start), direct);

    DescendClustering(s);
    const DescentResult d = Descend(q, c.k, start);
    EXPECT_EQ(d.error, s.Error);
    for (int u = 1; u <= c.n; ++u) ASSERT_EQ(d.clustering[u], s.CurrentClustering[u]) << u;

    s.Clustering = s.CurrentClustering;
    s.ClusterSize = s.CurrentClusterSize;
    s.ComputeValues = true;
    const double final = Criterion(s).TotalError();
    s.ComputeValues = false;
    eval.Reset(d.clustering);
    const Evaluation e = eval.Evaluate();
    EXPECT_EQ(e.error, final);
    EXPECT_EQ(e.constraintPenalty, s.ConstraintPenalty);
    for (int r = 1; r <= c.k; ++r) {
      for (int q = 1; q <= c.k; ++q) {
        const size_t b = static_cast<size_t>(r - 1) * c.k + (q - 1);
        EXPECT_EQ(e.types[b], s.BlockTypeMatrix[r][q]) << r << "," << q;
        EXPECT_EQ(e.counts[b], s.BlockErrorMatrix[r][q]) << r << "," << q;
        EXPECT_EQ(e.values[b], s.BlockValueMatrix[r][q]) << r << "," << q;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, SameAsStateSearch,
                         ::testing::Values(SmallCase{12, 2, Kind::Structural, 1},
                                           SmallCase{40, 3, Kind::Regular, 2},
                                           SmallCase{60, 4, Kind::Mixed, 1},
                                           SmallCase{45, 5, Kind::Everything, 2},
                                           SmallCase{120, 3, Kind::Structural, 2}));

// Unit 1 alone in cluster 1, the others in cluster 2.
std::vector<uint8_t> OneAlone(int n) {
  std::vector<uint8_t> c(static_cast<size_t>(n) + 1, 2);
  c[0] = 0;
  c[1] = 1;
  return c;
}

// The criterion of the blocks' own errors: count times weight times penalty, nothing cut.
double WholeErrors(const Inputs& p, const Evaluation& e) {
  double sum = 0.0;
  for (int r = 1; r <= e.clusters; ++r) {
    for (int c = 1; c <= e.clusters; ++c) {
      const size_t b = static_cast<size_t>(r - 1) * e.clusters + (c - 1);
      sum += e.counts[b] * p.model.TypeWeight[e.types[b]] * p.model.BlockPenalty[r][c];
    }
  }
  return sum;
}

// Blocks whose weighted errors pass 999998, and a block that no type can take (only row-regular
// allowed, with a minimal size its single row fails). Up to 250 units 999998 stands for an
// orientation without a type, as in the analysis state; beyond, nothing finite may, so every
// block counts its whole error and one without a type makes the criterion infinite.
struct SentinelCase {
  int n;
  bool typeless;
};

class ErrorsThatStandForNoType : public ::testing::TestWithParam<SentinelCase> {};

TEST_P(ErrorsThatStandForNoType, UpTo250UnitsAndBeyond) {
  const SentinelCase c = GetParam();
  const std::vector<int32_t> values = RandomValues(c.n, c.n / 2.0, 3);
  Inputs p;
  p.n = c.n;
  p.values = values;
  ResetModelParameters(p.model);
  p.model.ModelClusterCount = 2;
  for (int r = 1; r <= 2; ++r) {
    for (int q = 1; q <= 2; ++q) {
      p.model.AllowedTypes[r][q] =
          c.typeless ? 1u << TypeRowRegular : 1u << TypeNull | 1u << TypeComplete;
      p.model.BlockPenalty[r][q] = 1;
    }
  }
  p.model.TypeWeight[TypeNull] = p.model.TypeWeight[TypeComplete] = 1000;
  p.model.MinimalSize = c.typeless ? 2 : 1;
  const problem::Problem q = p.Problem();
  BinaryCriterion eval(q, 2);
  const double error = eval.Reset(OneAlone(c.n));
  EXPECT_EQ(error, eval.DirectError());
  const Evaluation e = eval.Evaluate();
  EXPECT_EQ(e.error, error);
  if (c.n <= MaxUnits) {
    AnalysisState s;
    FillState(s, p, values);
    s.ClusterCount = s.CurrentClusterCount = 2;
    const std::vector<uint8_t> one = OneAlone(c.n);
    for (int u = 1; u <= c.n; ++u) {
      s.Clustering[u] = one[u];
      ++s.ClusterSize[one[u]];
    }
    EXPECT_EQ(error, Criterion(s).TotalError());
    // Block (1, 1) takes no type, or block (2, 2)'s errors pass 999998.
    EXPECT_EQ(e.types[c.typeless ? 0 : 3], -1);
    return;
  }
  if (c.typeless) {
    EXPECT_EQ(error, std::numeric_limits<double>::infinity());
    EXPECT_EQ(e.types, (std::vector<int32_t>{-1, -1, TypeRowRegular, TypeRowRegular}));
    EXPECT_EQ(e.counts[0], -1);
    EXPECT_EQ(e.counts[1], -1);
    return;
  }
  for (int32_t t : e.types) EXPECT_GE(t, 0);
  EXPECT_GT(e.counts[3] * 1000.0, NoTypeError);
  EXPECT_EQ(error, WholeErrors(p, e));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ErrorsThatStandForNoType,
                         ::testing::Values(SentinelCase{250, false}, SentinelCase{250, true},
                                           SentinelCase{251, false}, SentinelCase{251, true}));

// A planted network of 1,500 units (two clusters, dense within, sparse between): one cluster of
// all but one unit makes a block of 2.2 million cells whose least error, a million ties or
// gaps, passes 999998 unweighted. It counts whole, so the search is not held there.
TEST(ErrorsThatStandForNoType, AHugeBadlyFittingBlockCountsWhole) {
  constexpr int n = 1500;
  std::mt19937_64 g(9);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<int32_t> values(static_cast<size_t>(n) * n, 0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (i != j && u(g) < (i % 2 == j % 2 ? 0.95 : 0.05))
        values[static_cast<size_t>(i) * n + j] = 1;
    }
  }
  Inputs p;
  p.n = n;
  p.values = values;
  SetModel(p.model, 2, Kind::Structural);
  for (auto& row : p.model.BlockPenalty) row.fill(1);
  const problem::Problem q = p.Problem();
  BinaryCriterion eval(q, 2);
  const double collapsed = eval.Reset(OneAlone(n));
  const Evaluation e = eval.Evaluate();
  ASSERT_GT(e.counts[3], NoTypeError);
  EXPECT_EQ(collapsed, WholeErrors(p, e));
  EXPECT_EQ(collapsed, eval.DirectError());

  const DescentResult d = Descend(q, 2, OneAlone(n));
  EXPECT_LT(d.error, collapsed);
  eval.Reset(d.clustering);
  EXPECT_EQ(d.error, WholeErrors(p, eval.Evaluate()));
  EXPECT_GT(eval.Size(1), 1);
  EXPECT_GT(eval.Size(2), 1);
}

}  // namespace
}  // namespace karvelt::engine

namespace karvelt::engine {
namespace {

// A planted regular network of n units in k clusters (u - 1) % k + 1 (k divides n): the ring of
// ties from each unit to the next, which lies in the next cluster, and a few more ties from each
// unit into the next cluster; the planted clustering fits "null or regular" in every block with
// error 0.
problem::Problem PlantedRegular(int n, int k) {
  std::mt19937_64 g(5);
  std::vector<double> cells(static_cast<size_t>(n) * n + 1, 0.0);
  auto tie = [&](int i, int j) { cells[static_cast<size_t>(i - 1) * n + j] = 1.0; };
  for (int i = 1; i <= n; ++i) {
    tie(i, i % n + 1);
    const int next = i % k + 1;  // the first unit of the next cluster
    for (int t = 0; t < 2; ++t) tie(i, next + k * static_cast<int>(g() % (n / k)));
  }
  problem::BlockModel model(k);
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      model.Set(r, c, static_cast<uint16_t>(1u << TypeNull | 1u << TypeRegular), 1);
    }
  }
  return {problem::Tables(n, std::move(cells), 1), std::move(model), {}, {}};
}

// A repetition that reaches error 0 ends there where the criterion cannot fall below 0: the
// same clustering and error as the whole descent, in a handful of trials instead of a move
// phase and an exchange scan of half a million pairs.
TEST(DescentFloor, ARegularRepetitionOfAThousandUnitsEndsAtErrorZero) {
  constexpr int n = 1000, k = 4;
  const problem::Problem p = PlantedRegular(n, k);
  ASSERT_TRUE(CriterionCannotFallBelowZero(p));
  std::vector<uint8_t> planted(n + 1, 0);
  for (int u = 1; u <= n; ++u) planted[u] = static_cast<uint8_t>((u - 1) % k + 1);
  BinaryCriterion eval(p, k);
  ASSERT_EQ(eval.Reset(planted), 0.0);
  // Unit 1 out of place: its first move, back to cluster 1, reaches 0.
  std::vector<uint8_t> start = planted;
  start[1] = 3;
  ASSERT_GT(eval.Reset(start), 0.0);

  const DescentResult floor = Descend(p, k, start, true);
  const DescentResult whole = Descend(p, k, start, false);
  EXPECT_EQ(floor.error, 0.0);
  EXPECT_EQ(whole.error, 0.0);
  EXPECT_EQ(floor.clustering, whole.clustering);
  EXPECT_EQ(floor.trials, 1);
  EXPECT_EQ(floor.sweeps, 0);
  // The rest of a move phase and a scan of the 375,000 pairs in different clusters.
  EXPECT_GT(whole.trials, 375000);
  EXPECT_EQ(whole.sweeps, 1);
  // The problem's descent takes the floor by itself.
  EXPECT_EQ(Descend(p, k, start).trials, floor.trials);
  // From a start at error 0 nothing is tried.
  EXPECT_EQ(Descend(p, k, planted).trials, 0);
}

// Wherever something can count negatively, the floor is not sound and is not taken.
TEST(DescentFloor, NotWhereTheCriterionCanFallBelowZero) {
  const problem::Problem base = PlantedRegular(40, 4);
  ASSERT_TRUE(CriterionCannotFallBelowZero(base));
  std::vector<std::function<void(problem::Problem&)>> changes = {
      [](problem::Problem& p) { p.settings.weight[TypeRegular] = -1.0; },
      [](problem::Problem& p) { p.model.Set(2, 3, 1u << TypeNull, -1); },
      [](problem::Problem& p) {
        p.constraints.push_back({3, -2, 1, 2});
      },
      [](problem::Problem& p) {
        p.constraints.push_back({5, 1, 3, 1});
      },
      [](problem::Problem& p) {
        p.settings.approach = problem::Approach::Valued;
        std::vector<double> v = p.tables.Values();
        v[7] = -2.0;
        p.tables = problem::Tables(p.tables.Units(), std::move(v), 1);
      },
  };
  for (size_t c = 0; c < changes.size(); ++c) {
    problem::Problem p = base;
    changes[c](p);
    EXPECT_FALSE(CriterionCannotFallBelowZero(p)) << c;
  }
  // A negative value counts nothing under the binary approach; a constraint of weight 0 neither.
  problem::Problem binary = base;
  std::vector<double> v = binary.tables.Values();
  v[7] = -2.0;
  binary.tables = problem::Tables(binary.tables.Units(), std::move(v), 1);
  binary.constraints.push_back({6, 0, 3, 1});
  EXPECT_TRUE(CriterionCannotFallBelowZero(binary));
}

}  // namespace
}  // namespace karvelt::engine

namespace karvelt::engine {
namespace {

// The start rules beyond the analysis state's units: every unit in a cluster 1..k, no cluster
// empty, and another seed another start.
TEST(StartRules, KNonEmptyClustersAtEverySize) {
  for (StartRule rule : {StartRule::Mix, StartRule::Profiles, StartRule::Uniform}) {
    for (int n : {251, 1000}) {
      for (int k : {2, 7, 50}) {
        std::vector<uint8_t> first;
        for (uint64_t seed : {1u, 2u}) {
          RandomGenerator random;
          random.Seed(seed);
          const std::vector<uint8_t> c = DrawStart(rule, n, k, 3, random);
          ASSERT_EQ(c.size(), static_cast<size_t>(n) + 1);
          std::vector<int> size(static_cast<size_t>(k) + 1, 0);
          for (int u = 1; u <= n; ++u) {
            ASSERT_GE(c[u], 1);
            ASSERT_LE(c[u], k);
            ++size[c[u]];
          }
          for (int q = 1; q <= k; ++q) EXPECT_GT(size[q], 0) << n << " " << k << " " << q;
          if (first.empty()) {
            first = c;
          } else {
            EXPECT_NE(c, first) << n << " " << k;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace karvelt::engine
