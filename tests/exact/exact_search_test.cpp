// The exact search against a plain enumeration of every numbered clustering, under every
// setting; its bound against the search without it.
#include "exact/exact_search.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "criterion/block_error.h"
#include "criterion/criterion.h"
#include "search/search_fixture.h"

namespace karvelt {
namespace {

using test::Problem;

std::vector<std::string> RandomRows(int n, double density, uint64_t seed, bool loops) {
  std::mt19937_64 g(seed);
  std::bernoulli_distribution tie(density);
  std::vector<std::string> rows(n, std::string(n, '0'));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if ((i != j || loops) && tie(g)) rows[i][j] = '1';
    }
  }
  return rows;
}

std::vector<int> Canonical(std::vector<int> c) {
  std::map<int, int> renumber;
  for (int& x : c) x = renumber.emplace(x, static_cast<int>(renumber.size()) + 1).first->second;
  return c;
}

struct Truth {
  double least = EmptyError;
  std::set<std::vector<int>> optima;  // canonical unless clusters are told apart
  int64_t labelledOptima = 0;
};

// Every numbered clustering of n units into exactly k non-empty clusters, by the criterion.
Truth BruteForce(AnalysisState& s, int k, bool labelled) {
  const int n = s.UnitCount;
  std::vector<std::pair<double, std::vector<int>>> all;
  std::vector<int> c(n, 1);
  s.ClusterCount = s.CurrentClusterCount = k;
  for (;;) {
    std::vector<int> size(k + 1, 0);
    for (int x : c) ++size[x];
    if (std::count(size.begin() + 1, size.end(), 0) == 0) {
      s.ClusterSize.fill(0);
      for (int u = 1; u <= n; ++u) {
        s.Clustering[u] = static_cast<uint8_t>(c[u - 1]);
        ++s.ClusterSize[c[u - 1]];
      }
      all.emplace_back(Criterion(s).TotalError(), c);
    }
    int i = 0;
    while (i < n && c[i] == k) c[i++] = 1;
    if (i == n) break;
    ++c[i];
  }
  Truth t;
  for (const auto& [e, _] : all) t.least = std::min(t.least, e);
  for (const auto& [e, clustering] : all) {
    if (t.least + ZeroError < e) continue;
    ++t.labelledOptima;
    t.optima.insert(labelled ? clustering : Canonical(clustering));
  }
  return t;
}

struct Setting {
  const char* name;
  std::function<void(AnalysisState&)> apply;
};

void AllowEverywhere(AnalysisState& s, uint16_t types) {
  for (int r = 1; r <= 5; ++r) {
    for (int c = 1; c <= 5; ++c) s.AllowedTypes[r][c] = types;
  }
}

const std::vector<Setting>& Settings() {
  static const std::vector<Setting> settings = {
      {"structural", [](AnalysisState&) {}},
      {"regular", [](AnalysisState& s) { AllowEverywhere(s, 1u << TypeNull | 1u << TypeRegular); }},
      {"every type in some block",
       [](AnalysisState& s) {
         const int types[] = {TypeRowDominant, TypeColDominant, TypeRowRegular, TypeDoNotCare,
                              TypeRowFunction, TypeColFunction, TypeDensity,    TypeNonNull,
                              TypeSymmetric,   TypeColRegular,  TypeComplete,   TypeRegular};
         int i = 0;
         for (int r = 1; r <= 3; ++r) {
           for (int c = 1; c <= 3; ++c) s.AllowedTypes[r][c] = 1u << TypeNull | 1u << types[i++];
         }
       }},
      {"size error type", [](AnalysisState& s) { s.ErrorType = 2; }},
      {"minimal size 3 with dominant blocks",
       [](AnalysisState& s) {
         s.MinimalSize = 3;
         AllowEverywhere(s, 1u << TypeNull | 1u << TypeComplete | 1u << TypeRowDominant);
       }},
      {"penalties differ by block",
       [](AnalysisState& s) {
         s.BlockPenalty[1][2] = 3;
         s.BlockPenalty[2][1] = 0;
         s.BlockPenalty[3][3] = 2;
       }},
      {"a negative penalty", [](AnalysisState& s) { s.BlockPenalty[2][3] = -2; }},
      {"symmetric allowed one way only",
       [](AnalysisState& s) { s.AllowedTypes[1][2] |= 1u << TypeSymmetric; }},
      {"symmetric everywhere",
       [](AnalysisState& s) {
         AllowEverywhere(s, 1u << TypeNull | 1u << TypeComplete | 1u << TypeSymmetric);
       }},
      {"weights",
       [](AnalysisState& s) {
         s.TypeWeight[TypeNull] = 2.5;
         s.TypeWeight[TypeComplete] = 0.5;
       }},
      {"unit constraints only",
       [](AnalysisState& s) {
         s.ConstraintCount = 2;
         s.ConstraintKind[1] = 3, s.ConstraintFirst[1] = 1, s.ConstraintSecond[1] = 2;
         s.ConstraintWeight[1] = 4;
         s.ConstraintKind[2] = 4, s.ConstraintFirst[2] = 3, s.ConstraintSecond[2] = 4;
         s.ConstraintWeight[2] = 5;
       }},
      {"constraints naming clusters",
       [](AnalysisState& s) {
         s.ConstraintCount = 4;
         s.ConstraintKind[1] = 1, s.ConstraintFirst[1] = 1, s.ConstraintSecond[1] = 2;
         s.ConstraintWeight[1] = 3;
         s.ConstraintKind[2] = 2, s.ConstraintFirst[2] = 2, s.ConstraintSecond[2] = 1;
         s.ConstraintWeight[2] = -2;
         s.ConstraintKind[3] = 5, s.ConstraintFirst[3] = 3, s.ConstraintSecond[3] = 3;
         s.ConstraintWeight[3] = 2;
         s.ConstraintKind[4] = 6, s.ConstraintFirst[4] = 2, s.ConstraintSecond[4] = 1;
         s.ConstraintWeight[4] = 1;
       }},
  };
  return settings;
}

class ExactAgainstBruteForce : public ::testing::TestWithParam<size_t> {};

TEST_P(ExactAgainstBruteForce, SameOptimaUnderEverySetting) {
  const Setting& setting = Settings()[GetParam()];
  int cases = 0;
  for (int n : {6, 8}) {
    for (int k : {2, 3, 4}) {
      for (uint64_t seed = 1; seed <= 2; ++seed) {
        Problem p(RandomRows(n, 0.35, seed * 31 + n, seed == 2));
        setting.apply(p.s);
        const bool labelled = !ClustersInterchangeable(p.s, k);
        const Truth truth = BruteForce(p.s, k, labelled);
        for (bool prune : {true, false}) {
          SCOPED_TRACE(std::string(setting.name) + ": n " + std::to_string(n) + " k " +
                       std::to_string(k) + " seed " + std::to_string(seed) +
                       (prune ? " with the bound" : " without it"));
          ExactOptions o;
          o.prune = prune;
          const ExactSummary e = ExactSearch(p.s, k, o);
          ASSERT_TRUE(e.certified);
          EXPECT_EQ(e.labelled, labelled);
          EXPECT_EQ(e.error, truth.least);
          EXPECT_EQ(std::set<std::vector<int>>(e.optima.begin(), e.optima.end()), truth.optima);
          EXPECT_EQ(e.optimaCount, static_cast<int64_t>(truth.optima.size()));
          EXPECT_EQ(e.optima.size(), truth.optima.size());  // each once
          if (!prune) {
            EXPECT_EQ(static_cast<double>(e.leaves), e.clusterings);
          }
          // Each listed optimum has the criterion's error.
          for (const std::vector<int>& c : e.optima) {
            p.s.ClusterSize.fill(0);
            for (int u = 1; u <= n; ++u) {
              p.s.Clustering[u] = static_cast<uint8_t>(c[u - 1]);
              ++p.s.ClusterSize[c[u - 1]];
            }
            p.s.ClusterCount = k;
            EXPECT_EQ(Criterion(p.s).TotalError(), e.error);
          }
          ++cases;
        }
      }
    }
  }
  EXPECT_EQ(cases, 24);
}

INSTANTIATE_TEST_SUITE_P(Settings, ExactAgainstBruteForce,
                         ::testing::Range(size_t{0}, Settings().size()), [](const auto& info) {
                           std::string name = Settings()[info.param].name;
                           for (char& c : name)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(ExactSearch, EmptyClustersNeverCountAndKOfOneOrN) {
  Problem p(RandomRows(5, 0.4, 7, false));
  for (int k : {1, 5}) {
    const ExactSummary e = ExactSearch(p.s, k, {});
    EXPECT_EQ(e.clusterings, 1.0);
    EXPECT_EQ(e.leaves, 1u);
    ASSERT_EQ(e.optima.size(), 1u);
    const std::set<int> used(e.optima[0].begin(), e.optima[0].end());
    EXPECT_EQ(static_cast<int>(used.size()), k);
  }
}

TEST(ExactSearch, TheBoundCutsStructuralProblemsAndKeepsEveryOptimum) {
  // Two planted groups of five: the structural bound must leave far fewer leaves than there are
  // partitions, and every optimum of the unbounded search.
  std::vector<std::string> rows(10, std::string(10, '0'));
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) rows[i][j] = (i != j && (i < 5) == (j < 5)) ? '1' : '0';
  }
  rows[2][7] = '1';
  Problem p(rows);
  ExactOptions off;
  off.prune = false;
  const ExactSummary all = ExactSearch(p.s, 3, off);
  const ExactSummary cut = ExactSearch(p.s, 3, {});
  EXPECT_TRUE(cut.pruned);
  EXPECT_LT(cut.leaves * 20, all.leaves);
  EXPECT_EQ(cut.error, all.error);
  EXPECT_EQ(std::set<std::vector<int>>(cut.optima.begin(), cut.optima.end()),
            std::set<std::vector<int>>(all.optima.begin(), all.optima.end()));
}

TEST(ExactSearch, PartitionCountsAndTheRefusal) {
  EXPECT_EQ(PartitionCount(10, 3), 9330.0);
  EXPECT_EQ(PartitionCount(16, 4), 171798901.0);
  EXPECT_EQ(PartitionCount(5, 6), 0.0);
  EXPECT_EQ(PartitionCount(0, 0), 1.0);
  Problem p(RandomRows(20, 0.3, 3, false));
  EXPECT_FALSE(ExactRefusal(p.s, 2, 3e8));  // S(20, 2) = 524287
  EXPECT_TRUE(ExactRefusal(p.s, 3, 3e8));   // S(20, 3) = 580606446
  const auto refusal = ExactRefusal(p.s, 5, 3e8);
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find("749206090500"), std::string::npos) << *refusal;
  EXPECT_FALSE(ExactRefusal(p.s, 5, 1e12));
  // Clusters told apart count every numbering.
  p.s.BlockPenalty[1][2] = 2;
  EXPECT_EQ(ExactClusterings(p.s, 3), 6 * PartitionCount(20, 3));
}

TEST(ExactSearch, AStopEndsItUncertified) {
  Problem p(RandomRows(14, 0.5, 5, false));
  AllowEverywhere(p.s, 1u << TypeNull | 1u << TypeRegular);  // no bound: a long search
  RunStop stop;
  stop.Request();
  const ExactSummary e = ExactSearch(p.s, 4, {}, &stop);
  EXPECT_FALSE(e.certified);
  EXPECT_LT(static_cast<double>(e.leaves), e.clusterings);
}

}  // namespace
}  // namespace karvelt
