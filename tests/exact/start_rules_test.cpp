// The start rules' draws: every cluster non-empty, and the clusterings or size profiles as
// often as the rule makes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "search/search_fixture.h"
#include "search/starting_clusterings.h"

namespace karvelt {
namespace {

using test::Problem;

// Draws `count` starts of k clusters by `rule` and tallies what `key` makes of each.
template <typename Key>
std::map<Key, int> Tally(StartRule rule, int n, int k, int count,
                         Key (*key)(const AnalysisState&)) {
  Problem p(std::vector<std::string>(n, std::string(n, '0')));
  p.s.Rules.starts = rule;
  p.s.ClusterCount = k;
  std::map<Key, int> tally;
  for (int i = 1; i <= count; ++i) {
    p.s.Repetition = i;
    p.s.ClusterSize.fill(0);
    MakeRandomClustering(p.s);
    std::vector<int> size(k + 1, 0);
    for (int u = 1; u <= n; ++u) {
      EXPECT_GE(p.s.Clustering[u], 1);
      EXPECT_LE(p.s.Clustering[u], k);
      ++size[p.s.Clustering[u]];
    }
    for (int c = 1; c <= k; ++c) {
      EXPECT_EQ(p.s.ClusterSize[c], size[c]);
      EXPECT_GT(size[c], 0) << "cluster " << c << " left empty";
    }
    ++tally[key(p.s)];
  }
  return tally;
}

std::string Labels(const AnalysisState& s) { return test::ClusteringKey(s, s.Clustering); }

std::vector<int> SortedSizes(const AnalysisState& s) {
  std::vector<int> sizes(s.ClusterSize.begin() + 1, s.ClusterSize.begin() + s.ClusterCount + 1);
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// Pearson's statistic of observed counts against expected probabilities.
template <typename Key>
double ChiSquare(const std::map<Key, int>& observed, const std::map<Key, double>& p, int count) {
  double chi = 0.0;
  for (const auto& [key, probability] : p) {
    const auto it = observed.find(key);
    const double o = it == observed.end() ? 0.0 : it->second;
    const double e = probability * count;
    chi += (o - e) * (o - e) / e;
  }
  return chi;
}

TEST(StartRules, UniformDrawsEveryClusteringIntoNonEmptyClustersAlike) {
  // 3^6 - 3 * 2^6 + 3 = 540 numbered clusterings of 6 units into 3 non-empty clusters.
  const int count = 54000;
  const auto tally = Tally(StartRule::Uniform, 6, 3, count, &Labels);
  ASSERT_EQ(tally.size(), 540u);
  std::map<std::string, double> p;
  for (const auto& [key, _] : tally) p[key] = 1.0 / 540;
  // 539 degrees of freedom: mean 539, standard deviation about 33.
  EXPECT_LT(ChiSquare(tally, p, count), 539 + 6 * 33);
}

TEST(StartRules, UniformWithAsManyClustersAsUnitsStillFillsEveryCluster) {
  const auto tally = Tally(StartRule::Uniform, 6, 6, 200, &SortedSizes);
  ASSERT_EQ(tally.size(), 1u);
  EXPECT_EQ(tally.begin()->first, std::vector<int>(6, 1));
}

TEST(StartRules, ProfilesDrawTheSizesAsSpecified) {
  // s one-unit clusters, s uniform in 0..k-1, then a uniform composition of the other n - s
  // units into k - s positive parts: the distribution of the sorted sizes, worked out whole.
  for (const auto& [n, k] : {std::pair{7, 3}, std::pair{9, 4}, std::pair{5, 1}}) {
    std::map<std::vector<int>, double> p;
    for (int s = 0; s < k; ++s) {
      std::vector<std::vector<int>> compositions;
      std::vector<int> parts;
      std::function<void(int, int)> split = [&](int left, int slots) {
        if (slots == 1) {
          parts.push_back(left);
          compositions.push_back(parts);
          parts.pop_back();
          return;
        }
        for (int first = 1; first <= left - slots + 1; ++first) {
          parts.push_back(first);
          split(left - first, slots - 1);
          parts.pop_back();
        }
      };
      split(n - s, k - s);
      for (std::vector<int> c : compositions) {
        c.insert(c.end(), s, 1);
        std::sort(c.begin(), c.end());
        p[c] += 1.0 / k / static_cast<double>(compositions.size());
      }
    }
    const int count = 40000;
    const auto tally = Tally(StartRule::Profiles, n, k, count, &SortedSizes);
    for (const auto& [sizes, _] : tally) EXPECT_TRUE(p.count(sizes)) << "a profile not drawn";
    const double df = static_cast<double>(p.size()) - 1;
    EXPECT_LT(ChiSquare(tally, p, count), df + 6 * std::sqrt(2 * df) + 1) << n << " " << k;
  }
}

TEST(StartRules, ProfilesPutEveryUnitInEveryClusterAlike) {
  std::map<int, int> unitOne;
  const int count = 30000;
  const auto tally = Tally(StartRule::Profiles, 8, 3, count, &Labels);
  for (const auto& [labels, times] : tally) unitOne[labels[0] - '0'] += times;
  for (int c = 1; c <= 3; ++c) EXPECT_NEAR(unitOne[c], count / 3.0, 6 * std::sqrt(count * 2.0 / 9));
}

}  // namespace
}  // namespace karvelt
