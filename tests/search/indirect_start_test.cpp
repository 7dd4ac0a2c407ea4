#include "search/indirect_start.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "criterion/block_error.h"
#include "search/engine_search.h"

namespace karvelt::engine {
namespace {

// k planted clusters of units (u - 1) % k + 1. Regular: every unit has `degree` ties to units
// of the next cluster in a cycle and none elsewhere. Structural: ties inside a cluster with
// probability 0.6, between clusters 0.02.
problem::Problem Planted(int n, int k, bool regular, uint64_t seed, int degree = 10) {
  std::mt19937_64 g(seed);
  std::vector<double> cells(static_cast<size_t>(n) * n + 1, 0.0);
  auto at = [&](int i, int j) -> double& { return cells[static_cast<size_t>(i - 1) * n + j]; };
  auto cluster = [&](int u) { return (u - 1) % k + 1; };
  std::uniform_real_distribution<double> u01(0, 1);
  for (int i = 1; i <= n; ++i) {
    if (regular) {
      const int next = cluster(i) % k + 1;
      std::uniform_int_distribution<int> pick(0, (n - next) / k);
      for (int t = 0; t < degree; ++t) at(i, next + k * pick(g)) = 1;
    } else {
      for (int j = 1; j <= n; ++j) {
        if (i != j && u01(g) < (cluster(i) == cluster(j) ? 0.6 : 0.02)) at(i, j) = 1;
      }
    }
  }
  problem::BlockModel model(k);
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      const int second = regular ? TypeRegular : TypeComplete;
      model.Set(r, c, static_cast<uint16_t>(1u << TypeNull | 1u << second), 1);
    }
  }
  return {problem::Tables(n, std::move(cells), 1), model, {}, {}};
}

// The planted clustering up to the numbering of its clusters.
bool IsPlanted(const std::vector<uint8_t>& c, int k) {
  std::vector<int> label(static_cast<size_t>(k) + 1, 0);
  for (size_t u = 1; u < c.size(); ++u) {
    int& l = label[static_cast<size_t>((u - 1) % k + 1)];
    if (l == 0) l = c[u];
    if (l != c[u]) return false;
  }
  return true;
}

TEST(IndirectStart, ChoosesTheEquivalenceByTheModel) {
  EXPECT_EQ(EquivalenceFor(Planted(12, 3, false, 1), 3), Equivalence::Structural);
  EXPECT_EQ(EquivalenceFor(Planted(12, 3, true, 1), 3), Equivalence::Regular);
}

// Random starts mostly end away from these structures at this size (the regular cycle: always);
// one of the indirect starts leads the descent to the planted partition. REGE alone cannot: the
// coarsest regular equivalence of a blown-up cycle joins all its units.
TEST(IndirectStart, DescentFromOneFindsAPlantedStructure) {
  for (bool regular : {false, true}) {
    for (int n : regular ? std::vector<int>{400} : std::vector<int>{400, 1000}) {
      SCOPED_TRACE(std::to_string(n) + (regular ? " regular" : " structural"));
      const problem::Problem p = Planted(n, 4, regular, 7);
      bool found = false;
      for (const problem::Clustering& start : IndirectStarts(p, 4)) {
        ASSERT_TRUE(problem::Covers(start, n, 4));
        found |= IsPlanted(Descend(p, 4, start).clustering, 4);
      }
      EXPECT_TRUE(found);
    }
  }
}

// The series takes the starts from equivalence as its first repetitions, before the mix's draws,
// or as the whole series.
TEST(IndirectStart, LeadsOrMakesASeries) {
  const problem::Problem p = Planted(400, 4, true, 7);
  const size_t count = IndirectStarts(p, 4).size();
  SeriesOptions o;
  o.clusters = 4;
  o.repetitions = 5;
  o.indirect = IndirectRule::Only;
  std::vector<Entry> only, lead;
  o.filed = [&](const Entry& e) { only.push_back(e); };
  RandomGenerator random;
  random.Seed(3);
  const SeriesResult alone = RunSeries(p, o, random);
  EXPECT_EQ(alone.repetitions, static_cast<int32_t>(count));
  EXPECT_EQ(alone.bestTen.front().error, 0.0);
  o.indirect = IndirectRule::Lead;
  o.threads = 4;
  o.filed = [&](const Entry& e) { lead.push_back(e); };
  random.Seed(3);
  const SeriesResult mixed = RunSeries(p, o, random);
  EXPECT_EQ(mixed.repetitions, 5);
  ASSERT_EQ(lead.size(), 5u);
  for (size_t x = 0; x < count; ++x) EXPECT_EQ(lead[x].partition, only[x].partition);
  // The draws after them are the mix's of the same repetitions.
  o.indirect = IndirectRule::None;
  std::vector<Entry> plain;
  o.filed = [&](const Entry& e) { plain.push_back(e); };
  random.Seed(3);
  RunSeries(p, o, random);
  for (size_t x = count; x < 5; ++x) EXPECT_EQ(lead[x].partition, plain[x].partition);
}

TEST(IndirectStart, RefusesMoreClustersThanUnits) {
  EXPECT_THROW(IndirectStarts(Planted(5, 2, false, 1), 6), std::invalid_argument);
}

}  // namespace
}  // namespace karvelt::engine
