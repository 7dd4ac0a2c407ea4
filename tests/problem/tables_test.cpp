// The network's tables: the ties and their lists from the values, in memory that stays within nine
// bytes a cell at 5,000 units.
#include "problem/tables.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "api/engine_problem.h"
#include "karvelt/karvelt.h"
#include "random_values.h"

namespace karvelt::problem {
namespace {

using test::RandomValues;

std::vector<double> OneBased(const std::vector<double>& values) {
  std::vector<double> v{0.0};
  v.insert(v.end(), values.begin(), values.end());
  return v;
}

// The lists straight from the definition, unit by unit over every other unit in order.
TieLists ListsByDefinition(int n, const std::vector<double>& values, int32_t threshold) {
  auto tie = [&](int i, int j) {
    return IsTie(values[static_cast<size_t>(i - 1) * n + (j - 1)], threshold);
  };
  TieLists l;
  l.loop.assign(static_cast<size_t>(n) + 1, 0);
  l.start.assign(3, 0);  // unit 0
  for (int u = 1; u <= n; ++u) {
    l.loop[u] = tie(u, u);
    for (int run = 0; run < 3; ++run) {
      l.start.push_back(static_cast<uint32_t>(l.units.size()));
      for (int i = 1; i <= n; ++i) {
        if (i == u) continue;
        const bool to = tie(i, u), from = tie(u, i);
        if ((run == 0 && to && from) || (run == 1 && to && !from) || (run == 2 && !to && from)) {
          l.units.push_back(i);
        }
      }
    }
  }
  l.start.push_back(static_cast<uint32_t>(l.units.size()));
  return l;
}

TEST(Tables, TieListsOfASmallNetwork) {
  // 1 -> 2, 2 -> 1 (mutual), 1 -> 3, loop at 3, value 5 from 3 to 2 (tie), -1 from 2 to 3.
  const Tables t(3, {0, 0, 1, 1, 1, 0, -1, 0, 5, 1}, 1);
  const TieLists& l = t.Lists();
  auto run = [&](int u, int x) {
    return std::vector<int32_t>(l.units.begin() + l.start[u * 3 + x],
                                l.units.begin() + l.start[u * 3 + x + 1]);
  };
  EXPECT_EQ(run(1, 0), (std::vector<int32_t>{2}));
  EXPECT_EQ(run(1, 1), (std::vector<int32_t>{}));
  EXPECT_EQ(run(1, 2), (std::vector<int32_t>{3}));
  EXPECT_EQ(run(2, 0), (std::vector<int32_t>{1}));
  EXPECT_EQ(run(2, 1), (std::vector<int32_t>{3}));
  EXPECT_EQ(run(3, 1), (std::vector<int32_t>{1}));
  EXPECT_EQ(run(3, 2), (std::vector<int32_t>{2}));
  EXPECT_EQ(l.loop, (std::vector<uint8_t>{0, 0, 0, 1}));
  EXPECT_EQ(t.TieCount(), 5);
  EXPECT_EQ(t.Whole(2, 3), -1);  // a value, not a tie
  EXPECT_FALSE(t.Tie(2, 3));
}

TEST(Tables, TieListsByTheirDefinitionForEveryThreshold) {
  struct Case {
    const char* name;
    int n;
    double density;
    int32_t threshold;
  };
  const Case cases[] = {
      {"no units", 0, 0.0, 1},          {"one unit with a loop", 1, 1.0, 1},
      {"dense, every positive value", 40, 0.9, 1}, {"sparse at 3", 300, 0.02, 3},
      {"at -1, zeros are ties", 30, 0.3, -1},      {"at 2, halves below", 64, 0.5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> values = RandomValues(c.n, c.density, 7 + c.n);
    const Tables t(c.n, OneBased(values), c.threshold);
    const TieLists l = ListsByDefinition(c.n, values, c.threshold);
    EXPECT_EQ(t.Lists().start, l.start);
    EXPECT_EQ(t.Lists().units, l.units);
    EXPECT_EQ(t.Lists().loop, l.loop);
    int64_t ties = 0;
    for (double v : values) ties += IsTie(v, c.threshold);
    EXPECT_EQ(t.TieCount(), ties);
    ASSERT_EQ(t.Values(), OneBased(values));
    for (int i = 1; i <= c.n; ++i) {
      for (int j = 1; j <= c.n; ++j) {
        const double v = values[static_cast<size_t>(i - 1) * c.n + (j - 1)];
        ASSERT_EQ(t.Tie(i, j), IsTie(v, c.threshold)) << i << " " << j;
        ASSERT_EQ(t.Whole(i, j), WholeValue(v)) << i << " " << j;
      }
    }
  }
}

TEST(Tables, ValuesOfAnotherShapeAreRefused) {
  EXPECT_THROW(Tables(3, std::vector<double>(9, 0.0), 1), std::invalid_argument);  // no entry 0
  EXPECT_THROW(Tables(-1, {0.0}, 1), std::invalid_argument);
  // More runs than 32-bit offsets reach.
  EXPECT_THROW(Tables(70000, {0.0}, 1), std::length_error);
  EXPECT_NO_THROW(Tables(2, std::vector<double>(5, 1.0), 1));
}

long PeakKilobytes() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss;
}

// The library's limit: the problem of 5,000 units holds its values, one byte of ties a cell and
// the lists, and builds them without a second copy of the cells on the way.
TEST(Tables, FiveThousandUnitsTakeNineBytesACell) {
  constexpr int n = 5000;
  std::vector<double> matrix(static_cast<size_t>(n) * n, 0.0);
  std::mt19937_64 g(5000);
  std::uniform_int_distribution<int> unit(0, n - 1);
  for (int i = 0; i < n; ++i) {
    for (int e = 0; e < 8; ++e) matrix[static_cast<size_t>(i) * n + unit(g)] = 1.5;
  }
  const api::Network network(n, std::move(matrix));
  const long before = PeakKilobytes();
  const Problem p = api::detail::ProblemOfInputs(network, api::Model::Structural(4), {});
  const long grown = (PeakKilobytes() - before) * 1024;

  const Tables& t = p.tables;
  const size_t cells = static_cast<size_t>(n) * n;
  EXPECT_LE(t.Bytes(), 9 * cells + 8 * static_cast<size_t>(t.TieCount()) + 64 * n);
  EXPECT_LE(grown, static_cast<long>(t.Bytes() * 5 / 4) + (32 << 20));
  const TieLists l = ListsByDefinition(n, network.RealValues(), 1);
  EXPECT_EQ(t.Lists().start, l.start);
  EXPECT_EQ(t.Lists().units, l.units);
  EXPECT_EQ(t.Lists().loop, l.loop);
}

}  // namespace
}  // namespace karvelt::problem
