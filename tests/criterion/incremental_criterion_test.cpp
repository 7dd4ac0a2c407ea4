#include "criterion/incremental_criterion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>

#include "criterion_fixture.h"

namespace karvelt {
namespace {

// The incremental evaluator against the direct one on random problems and long random
// sequences of trials: the same bits in the total, the penalty and every matrix.
class Differential {
 public:
  explicit Differential(uint32_t seed) : random_(seed) {}

  int Draw(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }

  void RandomProblem(AnalysisState& s, int n) {
    const double density = Draw(0, 10) / 10.0;
    s.UnitCount = n;
    s.CellCount = n * n + 1;
    s.NetworkMatrix.assign(s.CellCount, 0);
    s.TieMatrix.assign(s.CellCount, 0);
    for (int p = 1; p <= n * n; ++p) {
      int v = Chance(density) ? Draw(1, 4) : (Chance(0.15) ? -Draw(1, 3) : 0);
      s.NetworkMatrix[p] = v;
      s.TieMatrix[p] = v > 0;
    }
    RandomParameters(s);
  }

  void RandomParameters(AnalysisState& s) {
    s.LastTypeIndex = 12;
    s.ErrorType = Draw(1, 2);
    s.MinimalSize = Draw(1, 3);
    s.AveragingRule = Draw(0, 1);
    s.DiaDensity = Draw(1, 100000) / 100000.0;
    s.OutDensity = Draw(1, 100000) / 100000.0;
    for (int t = 0; t <= 12; ++t) s.TypeWeight[t] = RandomWeight();
    if (Chance(0.5)) {
      for (int t = 0; t <= 12; ++t) s.TypePriority[t] = static_cast<uint8_t>(t + 1);
    } else {
      // zero and conflicting priorities too
      for (int t = 0; t <= 12; ++t) s.TypePriority[t] = static_cast<uint8_t>(Draw(0, 13));
    }
    Criterion(s).RebuildSequence();
    RandomModel(s);
    s.ConstraintCount = Draw(0, 6);
    for (int i = 1; i <= s.ConstraintCount; ++i) {
      s.ConstraintKind[i] = static_cast<uint8_t>(Draw(0, 9));
      s.ConstraintFirst[i] = static_cast<uint8_t>(Draw(0, s.UnitCount + 1));
      s.ConstraintSecond[i] = static_cast<uint8_t>(Draw(0, 9));
      s.ConstraintWeight[i] = Draw(-20, 20);
    }
  }

  // Fractions, small integers (whose products are exact in double precision), zeros of both
  // signs, negative and very large integers.
  double RandomWeight() {
    const int form = Draw(0, 9);
    if (form < 4) return Draw(1, 4000) / 1000.0;
    if (form < 7) return Draw(1, 5);
    if (form == 7) return Chance(0.5) ? 0.0 : -0.0;
    if (form == 8) return -Draw(1, 3);
    return 0x1p40 * Draw(1, 3);
  }

  // The allowed sets of every block: drawn block by block, or one of the models that need no
  // greatest totals or positive counts anywhere, or them in a few blocks only, so that what is
  // worked out for some blocks and not for others is exercised both ways.
  void RandomModel(AnalysisState& s) {
    constexpr uint16_t structural = 1u << TypeNull | 1u << TypeComplete;
    constexpr uint16_t regular = 1u << TypeNull | 1u << TypeRegular;
    constexpr std::array<uint16_t, 7> mixed = {
        1u << TypeRowDominant | 1u << TypeNull,  1u << TypeColDominant,
        1u << TypeRowFunction | 1u << TypeComplete, 1u << TypeColFunction | 1u << TypeNull,
        1u << TypeDensity | 1u << TypeNull,      1u << TypeSymmetric | 1u << TypeNull,
        1u << TypeRowRegular | 1u << TypeColRegular};
    const int family = Draw(0, 4);
    for (int r = 1; r <= MaxClusters; ++r) {
      for (int c = 1; c <= MaxClusters; ++c) {
        uint16_t set = RandomAllowedSet();
        if (family == 1) set = structural;
        if (family == 2) set = regular;
        if (family == 3) set = Chance(0.1) ? mixed[Draw(0, 6)] : structural;
        if (family == 4) set = mixed[Draw(0, 6)];
        s.AllowedTypes[r][c] = set;
        s.BlockPenalty[r][c] = family == 0 ? Draw(-1, 4) : 1;
      }
    }
  }

  // Sets of one or two types too, so that every type's count decides some blocks.
  uint16_t RandomAllowedSet() {
    const int form = Draw(0, 9);
    if (form < 3) return static_cast<uint16_t>(1u << Draw(0, 12));
    if (form < 5) return static_cast<uint16_t>(1u << Draw(0, 12) | 1u << Draw(0, 12));
    if (form < 7) return 0x1FFF;
    return static_cast<uint16_t>(Draw(0, 0xFFFF));
  }

  // A clustering into k clusters, some possibly empty.
  void RandomClustering(AnalysisState& s, int k) {
    s.ClusterCount = k;
    s.Clustering.fill(0);
    s.ClusterSize.fill(0);
    for (int u = 1; u <= s.UnitCount; ++u) {
      s.Clustering[u] = static_cast<uint8_t>(Draw(1, k));
      ++s.ClusterSize[s.Clustering[u]];
    }
    s.CurrentClustering = s.Clustering;
    s.CurrentClusterSize = s.ClusterSize;
  }

  static void Compare(AnalysisState& s, IncrementalCriterion& fast, const std::string& where) {
    const double incremental = fast.TotalError();
    const double penalty = s.ConstraintPenalty;
    const auto types = s.BlockTypeMatrix;
    const auto errors = s.BlockErrorMatrix;
    const auto values = s.BlockValueMatrix;
    for (auto& row : s.BlockTypeMatrix) row.fill(-5);
    for (auto& row : s.BlockErrorMatrix) row.fill(-5);
    const double direct = Criterion(s).TotalError();
    ASSERT_EQ(std::bit_cast<uint64_t>(incremental), std::bit_cast<uint64_t>(direct))
        << where << ": " << incremental << " vs " << direct;
    ASSERT_EQ(std::bit_cast<uint64_t>(penalty), std::bit_cast<uint64_t>(s.ConstraintPenalty))
        << where;
    const int k = std::min(s.ClusterCount, MaxClusters);
    for (int r = 1; r <= k; ++r) {
      ASSERT_EQ(std::memcmp(&types[r][1], &s.BlockTypeMatrix[r][1], k * sizeof(int32_t)), 0)
          << where << " types, row " << r;
      ASSERT_EQ(std::memcmp(&errors[r][1], &s.BlockErrorMatrix[r][1], k * sizeof(int32_t)), 0)
          << where << " errors, row " << r;
      if (s.ComputeValues && s.AveragingRule == 1) {
        ASSERT_EQ(std::memcmp(&values[r][1], &s.BlockValueMatrix[r][1], k * sizeof(double)), 0)
            << where << " values, row " << r;
      }
    }
  }

 private:
  std::mt19937 random_;
};

TEST(IncrementalCriterion, AgreesWithTheDirectEvaluatorToTheBit) {
  Differential d(7);
  for (int problem = 0; problem < 160; ++problem) {
    AnalysisState s;
    ASSERT_TRUE(s.LstFile.OpenRewrite("/dev/null"));  // for the traced trials
    const int n = problem % 8 == 0 ? d.Draw(40, 70) : d.Draw(1, 24);
    d.RandomProblem(s, n);
    // Now and then many clusters, up to all 50 (most of them small or empty).
    const int most = problem % 10 == 5 ? MaxClusters : std::min(7, n + 1);
    int k = d.Draw(1, most);
    d.RandomClustering(s, k);
    IncrementalCriterion fast(s);
    for (int step = 0; step < 250; ++step) {
      const std::string where = "problem " + std::to_string(problem) + " step " +
                                std::to_string(step);
      const int action = d.Draw(0, 99);
      s.Clustering = s.CurrentClustering;
      s.ClusterSize = s.CurrentClusterSize;
      if (action < 45) {
        // a move of one unit to another cluster, accepted at random
        const int u = d.Draw(1, n);
        const int from = s.Clustering[u];
        const int to = d.Draw(1, k);
        s.Clustering[u] = static_cast<uint8_t>(to);
        --s.ClusterSize[from];
        ++s.ClusterSize[to];
      } else if (action < 88) {
        // an exchange of two units
        const int i = d.Draw(1, n), j = d.Draw(1, n);
        std::swap(s.Clustering[i], s.Clustering[j]);
      } else if (action < 91) {
        d.RandomClustering(s, k);
      } else if (action < 93) {
        k = d.Draw(1, most);
        d.RandomClustering(s, k);
      } else if (action < 96) {
        // a parameter changed between two calls
        switch (d.Draw(0, 9)) {
          case 0: s.TypeWeight[d.Draw(0, 12)] = d.RandomWeight(); break;
          case 1: s.ErrorType = 3 - s.ErrorType; break;
          case 2: s.MinimalSize = d.Draw(1, 3); break;
          case 3: s.OutDensity = d.Draw(1, 100) / 100.0; break;
          case 4:
            s.TypePriority[d.Draw(0, 12)] = static_cast<uint8_t>(d.Draw(0, 13));
            Criterion(s).RebuildSequence();
            break;
          case 5:
            s.AllowedTypes[d.Draw(1, k)][d.Draw(1, k)] = d.RandomAllowedSet();
            s.BlockPenalty[d.Draw(1, k)][d.Draw(1, k)] = d.Draw(-1, 3);
            break;
          case 6: s.DiaDensity = d.Draw(1, 100) / 100.0; break;
          case 7: s.LastTypeIndex = d.Draw(8, 12); break;  // the search order cut short
          case 8: {
            // a constraint of the model changed
            const int i = d.Draw(1, 6);
            s.ConstraintCount = std::max(s.ConstraintCount, i);
            s.ConstraintKind[i] = static_cast<uint8_t>(d.Draw(1, 6));
            s.ConstraintFirst[i] = static_cast<uint8_t>(d.Draw(1, n));
            s.ConstraintSecond[i] = static_cast<uint8_t>(d.Draw(1, k));
            s.ConstraintWeight[i] = d.Draw(-20, 20);
            break;
          }
          case 9: d.RandomModel(s); break;  // another model altogether
        }
      } else if (action < 98) {
        // the network changed in place: the owner says so
        const int p = d.Draw(1, n * n);
        s.NetworkMatrix[p] = s.NetworkMatrix[p] > 0 ? 0 : 2;
        s.TieMatrix[p] = s.NetworkMatrix[p] > 0;
        fast.Invalidate();
      } else if (action < 99) {
        s.ComputeValues = true;  // evaluated with values, as before a print
      } else {
        s.TraceCriterion = true;  // one traced trial between untraced ones
      }
      // What lies past the last unit is no unit's cluster.
      if (n < UnitSlots && d.Chance(0.2)) s.Clustering[n + 1] = static_cast<uint8_t>(d.Draw(0, 9));
      ASSERT_NO_FATAL_FAILURE(Differential::Compare(s, fast, where));
      s.ComputeValues = s.TraceCriterion = false;
      if (d.Chance(0.3)) {
        s.CurrentClustering = s.Clustering;
        s.CurrentClusterSize = s.ClusterSize;
      }
    }
  }
}

TEST(IncrementalCriterion, TraceLinesAreTheDirectEvaluatorsOwn) {
  test::CriterionProblem a({"0110", "1011", "0001", "1100"}, {1, 2, 2, 1});
  test::CriterionProblem b({"0110", "1011", "0001", "1100"}, {1, 2, 2, 1});
  IncrementalCriterion fast(a.s);
  fast.TotalError();
  a.Listing();
  for (auto* p : {&a, &b}) {
    p->s.TraceCriterion = true;
    p->s.Clustering[3] = 1;
    --p->s.ClusterSize[2];
    ++p->s.ClusterSize[1];
  }
  const double traced = fast.TotalError();
  EXPECT_EQ(traced, Criterion(b.s).TotalError());
  const std::string listing = a.Listing();
  EXPECT_FALSE(listing.empty());
  EXPECT_EQ(listing, b.Listing());
  // After a traced call the kept statistics still serve the next trial.
  a.s.TraceCriterion = false;
  a.s.Clustering[2] = 1;
  --a.s.ClusterSize[2];
  ++a.s.ClusterSize[1];
  EXPECT_EQ(fast.TotalError(), Criterion(a.s).TotalError());
}

TEST(IncrementalCriterion, UnitsOutsideTheClustersAndANewNetwork) {
  test::CriterionProblem p({"011", "101", "110"}, {1, 2, 2});
  IncrementalCriterion fast(p.s);
  fast.TotalError();
  p.s.Clustering[1] = 0;  // in no cluster
  --p.s.ClusterSize[1];
  double expected = Criterion(p.s).TotalError();
  EXPECT_EQ(fast.TotalError(), expected);
  p.s.Clustering[1] = 1;
  ++p.s.ClusterSize[1];
  expected = Criterion(p.s).TotalError();
  EXPECT_EQ(fast.TotalError(), expected);
  // The cells of a block are counted from ClusterSize, also when only the sizes changed.
  p.s.ErrorType = 2;
  for (auto& row : p.s.AllowedTypes) row.fill(1u << TypeNull | 1u << TypeComplete);
  EXPECT_EQ(fast.TotalError(), Criterion(p.s).TotalError());
  ++p.s.ClusterSize[2];
  expected = Criterion(p.s).TotalError();
  EXPECT_EQ(fast.TotalError(), expected);
  --p.s.ClusterSize[2];
  // A new network of another size, as a Load leaves it.
  p.s.UnitCount = 2;
  p.s.CellCount = 5;
  p.s.TieMatrix.assign(5, 1);
  p.s.NetworkMatrix.assign(5, 1);
  p.s.Clustering[3] = 0;
  p.s.ClusterSize[2] = 1;
  expected = Criterion(p.s).TotalError();
  EXPECT_EQ(fast.TotalError(), expected);
}

// What one evaluator makes of a network is handed on to the next one of the thread: the next
// must notice another network of the same size, and one changed in place, and a search and
// another problem may take turns on one thread.
TEST(IncrementalCriterion, EvaluatorsInTurnOnNetworksOfTheSameSize) {
  Differential d(11);
  AnalysisState one, two;
  for (AnalysisState* s : {&one, &two}) {
    d.RandomProblem(*s, 40);
    for (auto& row : s->AllowedTypes) row.fill(1u << TypeNull | 1u << TypeRegular);
    d.RandomClustering(*s, 4);
  }
  auto agree = [](AnalysisState& s, const char* where) {
    IncrementalCriterion fast(s);
    const double incremental = fast.TotalError();
    EXPECT_EQ(std::bit_cast<uint64_t>(incremental),
              std::bit_cast<uint64_t>(Criterion(s).TotalError()))
        << where;
  };
  for (int turn = 0; turn < 3; ++turn) {
    agree(one, "the first network");
    agree(two, "the second network");
    agree(two, "the second network again");
  }
  // A tie of the first network taken away in place, and one added.
  for (int p = 1; p <= 40 * 40; ++p) {
    if (one.TieMatrix[p] != 0 && p % 41 != 1) {
      one.TieMatrix[p] = 0;
      one.NetworkMatrix[p] = 0;
      break;
    }
  }
  agree(one, "the first network less a tie");
  one.TieMatrix[2] = 1;
  one.NetworkMatrix[2] = 1;
  agree(one, "the first network with a tie more");
}

TEST(IncrementalCriterion, TheLargestTotals) {
  // 255 units tied to every unit: every total is 255.
  std::vector<int> clustering(255);
  for (int u = 0; u < 255; ++u) clustering[u] = u % 3 + 1;
  test::CriterionProblem p(std::vector<std::string>(255, std::string(255, '1')), clustering);
  for (auto& row : p.s.AllowedTypes) row.fill(1u << TypeRowDominant | 1u << TypeRegular);
  IncrementalCriterion fast(p.s);
  for (int u : {1, 2, 3, 100, 255}) {
    const int from = p.s.Clustering[u];
    const int to = from % 3 + 1;
    p.s.Clustering[u] = static_cast<uint8_t>(to);
    --p.s.ClusterSize[from];
    ++p.s.ClusterSize[to];
    const double incremental = fast.TotalError();
    EXPECT_EQ(incremental, Criterion(p.s).TotalError()) << u;
  }
}

// A model changed only in a block at the end of a row or a column of the k by k blocks, and only
// in the upper bytes of the allowed set or the penalty there, for numbers of clusters whose rows
// are shorter and longer than the words the comparison reads.
TEST(IncrementalCriterion, AChangeInTheLastBlocksIsNoticed) {
  for (int k : {1, 3, 8, 9, 50}) {
    std::vector<int> clustering(60);
    for (int u = 0; u < 60; ++u) clustering[u] = u % k + 1;
    test::CriterionProblem p(std::vector<std::string>(60, std::string(60, '1')), clustering);
    for (auto& row : p.s.AllowedTypes) row.fill(1u << TypeNull);
    IncrementalCriterion fast(p.s);
    fast.TotalError();
    for (auto [r, c] : {std::pair{1, k}, {k, k}, {k, 1}}) {
      const std::string where =
          "k " + std::to_string(k) + " block " + std::to_string(r) + ", " + std::to_string(c);
      // Every cell is a tie: "density" has no error where "null" has one.
      p.s.AllowedTypes[r][c] = 1u << TypeNull | 1u << TypeDensity;
      ASSERT_NO_FATAL_FAILURE(Differential::Compare(p.s, fast, where + " allowed"));
      p.s.AllowedTypes[r][c] = 1u << TypeNull;
      p.s.BlockPenalty[r][c] = 1 + (1 << 24);
      ASSERT_NO_FATAL_FAILURE(Differential::Compare(p.s, fast, where + " penalty"));
      p.s.BlockPenalty[r][c] = 1;
    }
  }
}

// The weight of each type changed alone between two calls, in a model where that type is the
// only one allowed, so that the change moves the total.
TEST(IncrementalCriterion, AChangeOfAnyTypesWeightIsNoticed) {
  // Scattered ties, with a null row and a null column in every cluster and a null block, so that
  // every type has an error.
  std::vector<std::string> rows(20, std::string(20, '0'));
  for (int i = 3; i < 20; ++i) {
    for (int j = 3; j < 20; ++j) {
      const bool empty = i % 3 == 0 && j % 3 == 1;
      rows[i][j] = !empty && (i * i * 7 + j * 13 + i * j) % 11 < 4 ? '1' : '0';
    }
  }
  std::vector<int> clustering(20);
  for (int u = 0; u < 20; ++u) clustering[u] = u % 3 + 1;
  for (int t = TypeNull; t <= TypeSymmetric; ++t) {
    if (t == TypeDoNotCare) continue;  // no weight reaches its error
    test::CriterionProblem p(rows, clustering);
    for (auto& row : p.s.AllowedTypes) row.fill(static_cast<uint16_t>(1u << t));
    IncrementalCriterion fast(p.s);
    const double before = fast.TotalError();
    p.s.TypeWeight[t] = 2.0;
    ASSERT_NE(Criterion(p.s).TotalError(), before) << DefaultTypeName[t];
    ASSERT_NO_FATAL_FAILURE(
        Differential::Compare(p.s, fast, "weight of type " + std::to_string(t)));
  }
}

// The greatest totals of blocks whose largest total belongs to the last unit, for numbers of
// units at and about the edges of the sixteen-unit words the totals are read in.
TEST(IncrementalCriterion, TheGreatestTotalOfTheLastUnit) {
  for (int n : {2, 15, 16, 17, 31, 32, 47, 255}) {
    // Only the last unit has ties: to every unit and from every unit.
    std::vector<std::string> rows(n, std::string(n, '0'));
    rows[n - 1] = std::string(n, '1');
    for (auto& row : rows) row[n - 1] = '1';
    std::vector<int> clustering(n);
    for (int u = 0; u < n; ++u) clustering[u] = u % 2 + 1;
    test::CriterionProblem p(rows, clustering);
    for (auto& row : p.s.AllowedTypes) row.fill(1u << TypeRowDominant | 1u << TypeColDominant);
    IncrementalCriterion fast(p.s);
    ASSERT_NO_FATAL_FAILURE(Differential::Compare(p.s, fast, "n " + std::to_string(n)));
    for (int u : {n, 1, n, n - 1}) {
      const int from = p.s.Clustering[u];
      if (p.s.ClusterSize[from] < 2) continue;
      const int to = 3 - from;
      p.s.Clustering[u] = static_cast<uint8_t>(to);
      --p.s.ClusterSize[from];
      ++p.s.ClusterSize[to];
      ASSERT_NO_FATAL_FAILURE(Differential::Compare(
          p.s, fast, "n " + std::to_string(n) + " unit " + std::to_string(u) + " moved"));
    }
  }
}

}  // namespace
}  // namespace karvelt
