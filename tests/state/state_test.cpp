/*
 * Checks the values a new AnalysisState starts with, that two states share no storage, and that
 * the random generator keeps to its ranges and gives equal sequences for equal seeds.
 */
#include <gtest/gtest.h>

#include "state/decl.h"

namespace karvelt {
namespace {

TEST(AnalysisState, StartsWithItsThreeValuesAndEverythingElseEmpty) {
  AnalysisState s;
  EXPECT_EQ(s.Repetitions, 50);
  EXPECT_EQ(s.ClustersWanted, 2);
  EXPECT_FALSE(s.ProblemLoaded);
  EXPECT_EQ(s.UnitCount, 0);
  EXPECT_EQ(s.DebugLevel, 0);
  EXPECT_EQ(s.LastTypeIndex, 0);
  EXPECT_FALSE(s.ReportDue);
  EXPECT_TRUE(s.NetworkMatrix.empty());
  EXPECT_EQ(s.TopTen[10].Error, 0.0);
  EXPECT_FALSE(s.LstFile.IsOpen());
}

TEST(AnalysisState, TwoStatesAreIndependent) {
  AnalysisState a, b;
  a.Clustering[3] = 7;
  a.TopTen[1].Sets[2].set(5);
  EXPECT_EQ(b.Clustering[3], 0);
  EXPECT_FALSE(b.TopTen[1].Sets[2].test(5));
}

TEST(RandomGenerator, DrawsLieInTheUnitIntervalAndRepeatForASeed) {
  RandomGenerator a, b;
  a.Seed(42);
  b.Seed(42);
  for (int i = 0; i < 1000; ++i) {
    double x = a.Next();
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
    EXPECT_EQ(x, b.Next());
  }
  // Below(3) includes both ends, 1 and 3, so its result can serve directly as a cluster number or
  // 1-based position.
  for (int i = 0; i < 1000; ++i) {
    int32_t v = a.Below(3);
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 3);
  }
}

}  // namespace
}  // namespace karvelt
