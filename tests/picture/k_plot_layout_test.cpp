// The k plot's layout: points by increasing k whatever the order of the rows, axes that cover
// the values on round ticks, the RF axis only with an RF, series without a value left out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "picture/k_plot_layout.h"

namespace karvelt {
namespace {

void ExpectCovers(const KPlotAxis& axis, const std::vector<KPlotPoint>& points) {
  ASSERT_FALSE(axis.ticks.empty());
  EXPECT_LT(axis.low, axis.high);
  EXPECT_DOUBLE_EQ(axis.ticks.front(), axis.low);
  EXPECT_DOUBLE_EQ(axis.ticks.back(), axis.high);
  for (size_t i = 1; i < axis.ticks.size(); ++i) EXPECT_LT(axis.ticks[i - 1], axis.ticks[i]);
  for (const KPlotPoint& p : points) {
    EXPECT_LE(axis.low, p.value);
    EXPECT_GE(axis.high, p.value);
  }
}

TEST(KPlotLayout, PointsByKAxesCoverTheValues) {
  const KPlotLayout l = LayoutKPlot({{5, 12.5, std::nullopt},
                                     {2, 57, std::nullopt},
                                     {3, 49, std::nullopt},
                                     {4, std::nullopt, std::nullopt}});
  ASSERT_EQ(l.errors.size(), 3u);
  EXPECT_EQ(l.errors[0].clusters, 2);
  EXPECT_EQ(l.errors[1].clusters, 3);
  EXPECT_EQ(l.errors[2].clusters, 5);
  EXPECT_DOUBLE_EQ(l.errors[2].value, 12.5);
  ExpectCovers(l.error, l.errors);
  EXPECT_FALSE(l.rf.has_value());
  EXPECT_TRUE(l.rfs.empty());
  // The k axis: every k from the least to the largest, a half step of room at either end.
  EXPECT_EQ(l.k.ticks, (std::vector<double>{2, 3, 4, 5}));
  EXPECT_DOUBLE_EQ(l.k.low, 1.5);
  EXPECT_DOUBLE_EQ(l.k.high, 5.5);
  EXPECT_LE(l.error.ticks.size(), 12u);
}

TEST(KPlotLayout, RfOnASecondAxisOnlyWithAnRf) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const KPlotLayout l =
      LayoutKPlot({{4, 41, 0.44}, {2, 57, -0.12}, {3, 49, nan}, {6, 30, 0.9}});
  ASSERT_TRUE(l.rf.has_value());
  ASSERT_EQ(l.rfs.size(), 3u);  // an RF that could not be had is no point
  EXPECT_EQ(l.rfs[0].clusters, 2);
  EXPECT_EQ(l.rfs[1].clusters, 4);
  EXPECT_EQ(l.rfs[2].clusters, 6);
  ExpectCovers(*l.rf, l.rfs);
  ExpectCovers(l.error, l.errors);
  EXPECT_NE(l.rf->title, l.error.title);
}

// One value, equal values, a value of 0, many k: still an axis with room and ticks.
TEST(KPlotLayout, DegenerateValuesAndManyK) {
  for (const double v : {0.0, 7.0, 1e6, 0.003}) {
    const KPlotLayout l = LayoutKPlot({{2, v, v}, {3, v, v}});
    ExpectCovers(l.error, l.errors);
    ExpectCovers(*l.rf, l.rfs);
  }
  std::vector<KPlotRow> rows;
  for (int k = 2; k <= 50; ++k) rows.push_back({k, 1000.0 / k, std::nullopt});
  const KPlotLayout l = LayoutKPlot(rows);
  EXPECT_EQ(l.errors.size(), 49u);
  EXPECT_LE(l.k.ticks.size(), 12u);
  EXPECT_DOUBLE_EQ(l.k.ticks.front(), 2);
  EXPECT_LE(l.k.ticks.back(), 50);
  ExpectCovers(l.error, l.errors);
}

}  // namespace
}  // namespace karvelt
