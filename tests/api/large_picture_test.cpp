// The picture of a clustering beyond 250 units: every cell up to the positions a picture takes,
// a density image above them, with each cluster's span and the blocks' results.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "criterion/block_error.h"
#include "criterion/model_defaults.h"
#include "picture/large_layout.h"
#include "state/decl.h"

namespace karvelt {
namespace {

struct Network {
  int n;
  std::vector<double> values;
  std::vector<int> partition;  // planted: even units in 1, odd ones in 2
};

// Ties of 0.5 inside the planted clusters with probability 0.9, none between them.
Network Planted(int n) {
  Network net{n, std::vector<double>(static_cast<size_t>(n) * n, 0.0), {}};
  std::mt19937_64 g(static_cast<uint64_t>(n));
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 1; i <= n; ++i) {
    net.partition.push_back(i % 2 == 0 ? 1 : 2);
    for (int j = 1; j <= n; ++j) {
      if (i != j && i % 2 == j % 2 && u(g) < 0.9)
        net.values[static_cast<size_t>(i - 1) * n + j - 1] = 0.5;
    }
  }
  return net;
}

PictureLayout LayoutOf(const Network& net, const std::string& file = "folder/planted.net") {
  AnalysisState model;
  ResetModelParameters(model);
  model.NetFileName = file;
  std::vector<std::string> names;
  for (int u = 1; u <= net.n; ++u) names.push_back("unit " + std::to_string(u));
  // Complete on the diagonal, null off it.
  return LargeLayout(model, net.n, names, net.values, net.partition, 2,
                     {TypeComplete, TypeNull, TypeNull, TypeComplete}, {40, 0, 0, 40}, 80.0);
}

TEST(LargeLayout, EveryCellUpToFourHundredUnits) {
  const Network net = Planted(300);
  const PictureLayout p = LayoutOf(net);
  ASSERT_EQ(p.units, 300);
  EXPECT_FALSE(p.showNames);  // beyond 250 units only numbers
  EXPECT_EQ(p.start, (std::vector<int>{0, 150, 300}));
  // The even units first, ascending; each cell the whole value of its tie (0.5 is 0).
  EXPECT_EQ(p.order[0], 2);
  EXPECT_EQ(p.order[150], 1);
  EXPECT_EQ(p.wholeNames[1], "unit 4");
  for (int32_t v : p.values) EXPECT_EQ(v, 0);
  // A missing tie in a complete block is a misfit, a present one is none; loops, absent in all,
  // are no misfits (fewer present than missing: the present ones misfit).
  for (int a = 0; a < 150; ++a) {
    for (int b = 0; b < 150; ++b) {
      const bool tie = net.values[static_cast<size_t>(p.order[a] - 1) * 300 + p.order[b] - 1] > 0;
      ASSERT_EQ(p.Misfit(a, b), a != b && !tie) << a << " " << b;
    }
  }
  EXPECT_EQ(p.Block(1, 1).code, "com");
  EXPECT_EQ(p.Block(1, 2).code, "-");
}

TEST(LargeLayout, ADensityImageAboveThem) {
  const Network net = Planted(2001);
  const PictureLayout p = LayoutOf(net);
  // Six units a position, none shared by two clusters: 1000 / 6 and 1001 / 6 rounded up.
  EXPECT_EQ(p.start, (std::vector<int>{0, 167, 334}));
  EXPECT_LE(p.units, LargePicturePositions);
  // Shares of tied cells in hundredths: near 90 inside the clusters (less on the diagonal,
  // whose units have no loops), 0 between them.
  for (int a = 0; a < p.units; ++a) {
    for (int b = 0; b < p.units; ++b) {
      const bool inside = (a < 167) == (b < 167);
      const int32_t v = p.Value(a, b);
      if (inside) {
        ASSERT_GE(v, a == b ? 40 : 60) << a << " " << b;
        ASSERT_LE(v, 100) << a << " " << b;
      } else {
        ASSERT_EQ(v, 0);
      }
      // Most cells of a position inside are ties: no misfit of "complete"; none between.
      if (a != b) {
        ASSERT_FALSE(p.Misfit(a, b)) << a << " " << b;
      }
    }
  }
  EXPECT_TRUE(p.shares);
  EXPECT_LE(p.largest, 100);
  EXPECT_GT(p.largest, 80);
  ASSERT_GE(p.caption.size(), 3u);
  EXPECT_EQ(p.caption[0], "Network: planted.net");
  EXPECT_EQ(p.caption[1],
            "2001 units, 6 to a position: its shade is the share of ties in its cells");
  // A network made in memory has no file to name: the caption begins with the positions.
  const PictureLayout memory = LayoutOf(net, "");
  ASSERT_EQ(memory.caption.size(), p.caption.size() - 1);
  EXPECT_EQ(memory.caption[0], p.caption[1]);
  // Drawn cell by cell, the values are the ties' own.
  EXPECT_FALSE(LayoutOf(Planted(300)).shares);
}

}  // namespace
}  // namespace karvelt
