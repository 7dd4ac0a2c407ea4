// What the picture of a result shows, as data for front ends that draw it themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "karvelt/karvelt.h"

namespace karvelt::api {
namespace {

// Two planted clusters {1, 3, 5} and {2, 4, 6}: complete within, null between, less one tie
// within and plus one tie between.
Problem Planted() {
  const int n = 6;
  std::vector<double> m(n * n, 0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) m[i * n + j] = i % 2 == j % 2 ? 1 : 0;
  m[0 * n + 2] = 0;
  m[1 * n + 2] = 1;
  return Problem(Network(n, m), Model::Structural(2));
}

TEST(ApiPictureCells, TheCellsAreTheBestClusteringsMisfitsInItsOrder) {
  if (!CanDrawPictures()) GTEST_SKIP() << "this build draws no pictures";
  OptimizeOptions o;
  o.clusters = 2;
  o.repetitions = 20;
  o.seed = 3;
  const OptimizeResult r = Planted().Optimize(o);
  ASSERT_EQ(r.error, 2.0);
  const PictureCells c = CellsOfPicture(r);
  std::vector<int> sorted = c.order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(c.start, (std::vector<int>{0, 3, 6}));
  // Each span holds the units of one cluster.
  for (int span = 0; span < 2; ++span)
    for (int p = c.start[span]; p < c.start[span + 1]; ++p)
      EXPECT_EQ(r.partition[c.order[p] - 1], r.partition[c.order[c.start[span]] - 1]);
  // The missing tie from 1 to 3 and the extra tie from 2 to 3, where the order put them.
  auto position = [&](int unit) {
    return static_cast<int>(std::find(c.order.begin(), c.order.end(), unit) - c.order.begin());
  };
  std::vector<uint8_t> expected(36, 0);
  expected[position(1) * 6 + position(3)] = 1;
  expected[position(2) * 6 + position(3)] = 1;
  EXPECT_EQ(c.misfits, expected);
  // Null and complete blocks misfit cell by cell, never as a whole.
  EXPECT_EQ(c.markedBlocks, (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(ApiPictureCells, AResultWithoutADrawingIsRefused) {
  EXPECT_THROW(CellsOfPicture(OptimizeResult{}), Error);
}

}  // namespace
}  // namespace karvelt::api
