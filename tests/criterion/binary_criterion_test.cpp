#include "criterion/binary_criterion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "problem/problem.h"

namespace karvelt::engine {
namespace {

enum class Kind { Structural, Regular, Mixed, Everything, Dominant };

// A network of n units with ties of probability `density` (some mutual, a few loops), a model
// of the kind in every block, and constraints naming units about 255 and 256.
problem::Problem MakeProblem(int n, int k, double density, Kind kind, int errorType,
                             uint64_t seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> cells(static_cast<size_t>(n) * n + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (u(g) < (i == j ? 0.2 : density)) cells[static_cast<size_t>(i - 1) * n + j] = 1.0;
    }
  }
  problem::BlockModel model(k);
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
      // Only the greatest totals decide the blocks, and one block reads the positive ones.
      if (kind == Kind::Dominant) {
        t = r == 1 && c == 2 ? 1u << TypeRegular : 1u << TypeRowDominant | 1u << TypeColDominant;
      }
      model.Set(r, c, static_cast<uint16_t>(t), 1 + (r * 7 + c) % 3);
    }
  }
  problem::CriterionSettings settings;
  settings.errorType = errorType == 2 ? problem::ErrorType::Size : problem::ErrorType::Constant;
  settings.weight[TypeRegular] = 2.5;
  std::vector<problem::Constraint> constraints = {
      {1, 5, 255, 1}, {3, 2, 256, n}, {4, 3, 1, 255}, {5, 4, n / 3, 2}, {6, 1, n / (2 * k), 1}};
  return {problem::Tables(n, std::move(cells), 1), std::move(model), std::move(constraints),
          settings};
}

struct WidthCase {
  const char* name;
  int n, k;
  double density;
  Kind kind;
  int errorType;
};

uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }

// Random moves, exchanges and moves of several units, kept or undone, through the criterion of
// the width BinaryCriterion picks and, up to 255 units, through the other width in step: every
// trial and every kept error the same bits as the criterion gathered afresh, both widths alike,
// pair by pair.
class Widths : public ::testing::TestWithParam<WidthCase> {};

TEST_P(Widths, RandomTrialsAgainstTheDirectError) {
  const WidthCase c = GetParam();
  const problem::Problem q = MakeProblem(c.n, c.k, c.density, c.kind, c.errorType, 5 + c.n);
  EXPECT_EQ(BinaryCriterion(q, c.k).Narrow(), c.n <= 255);
  BinaryCriterionOf<int32_t> wide(q, c.k);
  std::unique_ptr<BinaryCriterionOf<uint8_t>> narrow;
  if (c.n <= 255) narrow = std::make_unique<BinaryCriterionOf<uint8_t>>(q, c.k);
  std::mt19937_64 g(c.n * 131 + c.k);
  std::vector<uint8_t> start(static_cast<size_t>(c.n) + 1, 0);
  for (int u = 1; u <= c.n; ++u) start[u] = static_cast<uint8_t>(g() % c.k + 1);
  const double first = wide.Reset(start.data());
  ASSERT_EQ(Bits(first), Bits(wide.DirectError()));
  if (narrow) {
    ASSERT_EQ(Bits(first), Bits(narrow->Reset(start.data())));
  }
  // The units next to the edges of words and of the widths come up often.
  const std::vector<int> edges = {1, 2, 15, 16, 17, 250, 251, 255, 256, c.n - 1, c.n};
  auto unit = [&] {
    const uint64_t x = g();
    return std::min(x % 3 == 0 ? edges[(x / 3) % edges.size()] : static_cast<int>(x % c.n) + 1,
                    c.n);
  };
  int kept = 0, several = 0;
  for (int step = 0; step < 600; ++step) {
    const std::string where = "step " + std::to_string(step);
    const int action = static_cast<int>(g() % 10);
    double trial = 0.0, other = 0.0;
    if (action < 5) {
      const int u = unit();
      const int to = static_cast<int>(g() % c.k) + 1;
      if (to == wide.Cluster(u)) continue;
      trial = wide.TryMove(u, to);
      if (narrow) other = narrow->TryMove(u, to);
    } else if (action < 9) {
      const int i = unit(), j = unit();
      if (wide.Cluster(i) == wide.Cluster(j)) continue;
      trial = wide.TryExchange(i, j);
      if (narrow) other = narrow->TryExchange(i, j);
    } else {
      // Several distinct units, each to a cluster of its own.
      std::vector<int> units;
      std::vector<uint8_t> to;
      for (int x = 0; x < 5; ++x) {
        const int u = unit();
        if (std::find(units.begin(), units.end(), u) != units.end()) continue;
        units.push_back(u);
        to.push_back(static_cast<uint8_t>(g() % c.k + 1));
      }
      trial = wide.TryMoves(units.data(), to.data(), static_cast<int>(units.size()));
      if (narrow) other = narrow->TryMoves(units.data(), to.data(), static_cast<int>(units.size()));
      ++several;
    }
    ASSERT_EQ(Bits(trial), Bits(wide.DirectError())) << where;
    if (narrow) {
      ASSERT_EQ(Bits(trial), Bits(other)) << where;
      for (int r = 1; r <= c.k; ++r) {
        for (int s = r; s <= c.k; ++s) {
          const PairResult &a = wide.Pair(r, s), &b = narrow->Pair(r, s);
          ASSERT_TRUE(Bits(a.error) == Bits(b.error) && a.type1 == b.type1 &&
                      a.count1 == b.count1 && a.type2 == b.type2 && a.count2 == b.count2)
              << where << " pair " << r << ", " << s;
        }
      }
    }
    if (g() % 3 == 0) {
      wide.Keep();
      if (narrow) narrow->Keep();
      ++kept;
    } else {
      wide.Undo();
      if (narrow) narrow->Undo();
    }
    ASSERT_EQ(Bits(wide.Error()), Bits(wide.DirectError())) << where;
    if (narrow) {
      ASSERT_EQ(Bits(wide.Error()), Bits(narrow->Error())) << where;
    }
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(several, 0);
  const Evaluation e = wide.Evaluate();
  EXPECT_EQ(Bits(e.error), Bits(wide.Error()));
  if (narrow) {
    const Evaluation f = narrow->Evaluate();
    EXPECT_EQ(e.types, f.types);
    EXPECT_EQ(e.counts, f.counts);
  }
}

// Sparse networks move units through their lists; a dense one (ties from more than a sixth of
// the units) moves them by the word-wide passes over bytes, with totals up to 255. The mixed
// and full models read the greatest and the positive totals, the dominant one decides by them.
INSTANTIATE_TEST_SUITE_P(
    Criterion, Widths,
    ::testing::Values(WidthCase{"n250_sparse_structural", 250, 4, 0.03, Kind::Structural, 1},
                      WidthCase{"n250_dense_mixed", 250, 5, 0.4, Kind::Mixed, 2},
                      WidthCase{"n255_full_regular", 255, 3, 1.0, Kind::Regular, 1},
                      WidthCase{"n255_dense_everything", 255, 6, 0.5, Kind::Everything, 2},
                      WidthCase{"n250_dense_dominant", 250, 5, 0.3, Kind::Dominant, 1},
                      WidthCase{"n256_sparse_mixed", 256, 4, 0.04, Kind::Mixed, 1},
                      WidthCase{"n300_dense_dominant", 300, 4, 0.3, Kind::Dominant, 2},
                      WidthCase{"n300_dense_everything", 300, 3, 0.3, Kind::Everything, 1}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

}  // namespace
}  // namespace karvelt::engine

namespace karvelt::engine {
namespace {

// A descent's trials after an undone move: the same unit in another cluster, another unit, an
// exchange, a keep and an evaluation, each read back against a criterion reset to the same
// clustering, at both widths.
TEST(BinaryCriterion, UndoneMoveReadsAsTheClusteringItLeft) {
  for (int n : {60, 300}) {
    SCOPED_TRACE(n);
    const problem::Problem p = MakeProblem(n, 4, 0.1, Kind::Mixed, 1, 5);
    std::vector<uint8_t> start(static_cast<size_t>(n) + 1, 0);
    for (int u = 1; u <= n; ++u) start[u] = static_cast<uint8_t>(u % 4 + 1);
    BinaryCriterion c(p, 4);
    const double base = c.Reset(start);
    auto check = [&](const std::vector<uint8_t>& expected) {
      EXPECT_EQ(c.Clustering(), expected);
      std::vector<int> sizes(5, 0);
      for (int u = 1; u <= n; ++u) {
        EXPECT_EQ(c.Cluster(u), expected[u]);
        ++sizes[expected[u]];
      }
      for (int k = 1; k <= 4; ++k) EXPECT_EQ(c.Size(k), sizes[k]);
      BinaryCriterion fresh(p, 4);
      EXPECT_EQ(c.DirectError(), fresh.Reset(expected));
    };
    c.TryMove(7, 1);
    c.Undo();
    check(start);
    EXPECT_EQ(c.Error(), base);
    std::vector<uint8_t> moved = start;
    moved[7] = 2;
    BinaryCriterion fresh(p, 4);
    EXPECT_EQ(c.TryMove(7, 2), fresh.Reset(moved));  // the same unit goes on
    c.Undo();
    moved = start;
    moved[9] = 3;
    EXPECT_EQ(c.TryMove(9, 3), fresh.Reset(moved));  // another unit
    c.Undo();
    std::vector<uint8_t> exchanged = start;
    std::swap(exchanged[10], exchanged[11]);
    EXPECT_EQ(c.TryExchange(10, 11), fresh.Reset(exchanged));
    c.Undo();
    check(start);
    c.TryMove(12, 4);
    c.Undo();
    EXPECT_EQ(c.Evaluate().error, base);
    c.TryMove(13, 4);
    c.Undo();
    c.Keep();
    check(start);
  }
}

}  // namespace
}  // namespace karvelt::engine
