/*
 * Checks how a search gets its starting clustering: laid out by a pattern and shuffled, taken from
 * a given one, or prepared as a random series. Each test builds a Problem, sets the fields that
 * matter, makes one call and compares the state it leaves. The given and random series tests share
 * a rule: the same number of clusters as before keeps BestError and TopTen, another number resets
 * them to EmptyError.
 */
#include "search/starting_clusterings.h"

#include <gtest/gtest.h>

#include "search/local_optimisation.h"
#include "search_fixture.h"

namespace karvelt::test {
namespace {

struct PatternCase {
  const char* name;
  int units, clusters, repetition;
  const char* layout;  // before the shuffle; '?' where a unit draws its cluster
  // Expected counts for clusters 1, 2 and so on. Left empty where they depend on the draws, and
  // the size loop then checks nothing.
  std::vector<int> sizes;
};

class RandomClustering : public ::testing::TestWithParam<PatternCase> {};

// Replays the draws on a copy of the generator taken before the call and undoes the shuffle, so
// the layout before the shuffle and the order of the draws are both checked.
TEST_P(RandomClustering, LaysOutThePatternThenShuffles) {
  const PatternCase& c = GetParam();
  Problem p(std::vector<std::string>(c.units, std::string(c.units, '0')));
  AnalysisState& s = p.s;
  s.ClusterCount = c.clusters;
  s.Repetition = c.repetition;
  // Set so that the later check proves the call clears it.
  s.ReadStart = true;
  s.ClusterSize.fill(0);
  RandomGenerator replay = s.Random;
  MakeRandomClustering(s);

  std::string expected = c.layout;
  // Each '?' takes one draw, from left to right, and all of them come before the first draw of the
  // shuffle. Below counts from 1, so with 3 clusters the digits are 1 to 3.
  for (char& ch : expected) {
    if (ch == '?') ch = static_cast<char>('0' + replay.Below(c.clusters));
  }
  // The shuffle goes from the last unit down to 2, swapping each unit with a drawn position.
  // Undoing it takes the same swaps in the opposite order: for three units the swap at 2 comes
  // first, then the one at 3.
  std::vector<int> index(c.units + 1, 0);
  for (int i = c.units; i >= 2; --i) index[i] = replay.Below(i);
  ByteArray before = s.Clustering;
  for (int i = 2; i <= c.units; ++i) std::swap(before[index[i]], before[i]);
  EXPECT_EQ(ClusteringKey(s, before), expected);

  EXPECT_FALSE(s.ReadStart);
  for (size_t q = 1; q <= c.sizes.size(); ++q) EXPECT_EQ(s.ClusterSize[q], c.sizes[q - 1]) << q;
  ByteArray counted{};
  for (int u = 1; u <= c.units; ++u) ++counted[s.Clustering[u]];
  // Compares the whole arrays, so a count left at 0 or above the clusters in use fails too.
  EXPECT_EQ(counted, s.ClusterSize);
  // No draw more and none less than the pattern and the shuffle take.
  EXPECT_EQ(s.Random.Next(), replay.Next());
  // The last index drawn is the one for unit 2; a single unit draws none.
  if (c.units >= 2) {
    EXPECT_EQ(s.RandomIndex, index[2]);
  }
}

// The layout follows the repetition in a cycle of three, so repetition 4 looks like 1. In the
// round robin unit u gets u mod 3 + 1: unit 1 gets 2, unit 3 gets 1, and ten units give sizes 3, 4
// and 3.
INSTANTIATE_TEST_SUITE_P(
    Patterns, RandomClustering,
    ::testing::Values(PatternCase{"OneLargeCluster", 10, 3, 1, "1233333333", {1, 1, 8}},
                      PatternCase{"Drawn", 10, 3, 2, "123???????", {}},
                      PatternCase{"RoundRobin", 10, 3, 3, "2312312312", {3, 4, 3}},
                      PatternCase{"LargeClusterAgain", 10, 3, 4, "1233333333", {1, 1, 8}},
                      PatternCase{"OneClusterStillDraws", 6, 1, 2, "1?????", {6}},
                      PatternCase{"OneUnitNoShuffle", 1, 1, 3, "1", {1}},
                      PatternCase{"AsManyClustersAsUnits", 4, 4, 1, "1234", {1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The drawn pattern's sizes follow its draws; checked apart from the table above.
TEST(RandomClustering, DrawnPatternSizesMatchTheClustering) {
  Problem p(std::vector<std::string>(10, std::string(10, '0')));
  p.s.ClusterCount = 3;
  p.s.Repetition = 5;
  MakeRandomClustering(p.s);
  int total = 0;
  // The layout starts with 123, so no cluster can be empty whatever the draws are.
  for (int q = 1; q <= 3; ++q) {
    EXPECT_GE(p.s.ClusterSize[q], 1);
    total += p.s.ClusterSize[q];
  }
  EXPECT_EQ(total, 10);
}

// newSeries is true where clusterCountBefore differs from clusterCount, the greatest number in
// given.
struct GivenCase {
  const char* name;
  std::vector<int> given;
  int clustersWanted;
  int clusterCountBefore;
  int clusterCount;
  std::vector<int> sizes;  // clusters 1..clusterCount
  bool newSeries;
};

class GivenClustering : public ::testing::TestWithParam<GivenCase> {};

TEST_P(GivenClustering, TakesTheGreatestClusterNumberAsK) {
  const GivenCase& c = GetParam();
  const int n = static_cast<int>(c.given.size());
  Problem p(std::vector<std::string>(n, std::string(n, '0')));
  AnalysisState& s = p.s;
  for (int u = 1; u <= n; ++u) s.GivenClustering[u] = static_cast<uint8_t>(c.given[u - 1]);
  s.GivenClusterSize.fill(9);  // stale counts of an earlier clustering
  s.ClustersWanted = c.clustersWanted;
  s.ClusterCount = c.clusterCountBefore;
  s.Repetition = 1;
  s.Repetitions = 50;
  s.BestError = 3.0;
  s.EquivHeaderDone = true;
  // Ten different errors, so a kept store can be told from an emptied one at both ends.
  for (int e = 1; e <= 10; ++e) s.TopTen[e].Error = e;
  TakeGivenClustering(s);

  EXPECT_TRUE(s.ReadStart);
  // Of the two values tried, 0 turns AskSave on and -1 turns it off.
  EXPECT_EQ(s.AskSave, c.clustersWanted == 0);
  EXPECT_EQ(s.StartLabel, "READ      ");
  EXPECT_EQ(s.Repetitions, 0);
  EXPECT_EQ(s.ClusterCount, c.clusterCount);
  EXPECT_EQ(s.MaxGivenCluster, c.clusterCount);
  for (int q = 1; q <= c.clusterCount; ++q) {
    EXPECT_EQ(s.ClusterSize[q], c.sizes[q - 1]) << q;
    EXPECT_EQ(s.GivenClusterSize[q], c.sizes[q - 1]) << q;
  }
  for (int u = 1; u <= n; ++u) EXPECT_EQ(s.Clustering[u], c.given[u - 1]);
  EXPECT_EQ(s.BestError, c.newSeries ? EmptyError : 3.0);
  EXPECT_EQ(s.EquivHeaderDone, !c.newSeries);
  EXPECT_EQ(s.TopTen[1].Error, c.newSeries ? EmptyError : 1.0);
  EXPECT_EQ(s.TopTen[10].Error, c.newSeries ? EmptyError : 10.0);
  EXPECT_EQ(s.Repetition, 1);
  EXPECT_EQ(p.List(), "");  // no report at the first repetition
}

// In the first case units 1, 2, 4, 4 give K = 4 although cluster 3 has no unit, and its size must
// be 0. The count moves from 2 to 4, so the store is emptied; the second case stays at 2 and keeps
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GivenClustering,
    ::testing::Values(
        GivenCase{"GridWithAnEmptyCluster", {1, 2, 4, 4}, 0, 2, 4, {1, 1, 0, 2}, true},
        GivenCase{"RecordContinuesTheSeries", {2, 1, 2}, -1, 2, 2, {1, 2}, false},
        // More clusters than units: every count is fresh, none left from before.
        GivenCase{"ClusterAboveUnitCount", {1, 2, 5}, 0, 0, 5, {1, 1, 0, 0, 1}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct SeriesCase {
  const char* name;
  int saveMode;
  bool saveThis, askSave;
};

class RandomSeriesStart : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(RandomSeriesStart, TakesTheSaveOption) {
  const SeriesCase& c = GetParam();
  Problem p({"00", "00"});
  p.ui.saveMode = c.saveMode;
  // Both flags start as the opposite of what is expected, so a call that left them alone would
  // fail.
  p.s.SaveThis = !c.saveThis;
  p.s.AskSave = !c.askSave;
  p.s.ClustersWanted = 2;
  p.s.Title = "a title from a record";
  // Longer than the 70 characters that Title takes from it.
  p.s.ProblemTitle = std::string(80, 'x');
  StartRandomSeries(p.s);
  EXPECT_EQ(p.s.SaveMode, c.saveMode);
  EXPECT_EQ(p.s.SaveThis, c.saveThis);
  EXPECT_EQ(p.s.AskSave, c.askSave);
  EXPECT_TRUE(p.s.ReportDue);
  EXPECT_EQ(p.s.StartLabel, "RANDOM     ");
  EXPECT_EQ(p.s.Title, std::string(70, 'x'));
}

// Only mode 1 turns AskSave on and only mode 3 turns SaveThis on; 0 and 2 leave both off.
INSTANTIATE_TEST_SUITE_P(Modes, RandomSeriesStart,
                         ::testing::Values(SeriesCase{"No", 0, false, false},
                                           SeriesCase{"Ask", 1, false, true},
                                           SeriesCase{"Opt", 2, false, false},
                                           SeriesCase{"All", 3, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RandomSeriesStart, SameNumberOfClustersContinuesAndShowsTheStoredBest) {
  Problem p({"00", "00"});
  AnalysisState& s = p.s;
  s.ClustersWanted = s.ClusterCount = 2;
  s.BestError = 1.5;
  // Entries 3 to 10 stay at EmptyError and must give no result line.
  for (int e = 1; e <= 10; ++e) s.TopTen[e].Error = EmptyError;
  s.TopTen[1] = {4, 1.5, {}};
  s.TopTen[2] = {7, 12.5, {}};
  StartRandomSeries(s);
  EXPECT_EQ(p.ui.resultWrites, (std::vector<std::pair<int, std::string>>{
                                   {0, "        4    1.500"}, {1, "        7   12.500"}}));
  EXPECT_EQ(s.BestError, 1.5);
  EXPECT_EQ(s.TopTen[2].Error, 12.5);
}

// Going from 3 clusters to 2 drops the stored results, so there is nothing to show in the result
// lines.
TEST(RandomSeriesStart, OtherNumberOfClustersEmptiesTheStore) {
  Problem p({"00", "00"});
  AnalysisState& s = p.s;
  s.ClusterCount = 3;
  s.ClustersWanted = 2;
  s.BestError = 1.5;
  s.EquivHeaderDone = true;
  for (int e = 1; e <= 10; ++e) s.TopTen[e] = {e, 1.0 * e, {}};
  StartRandomSeries(s);
  EXPECT_EQ(s.ClusterCount, 2);
  EXPECT_EQ(s.BestError, EmptyError);
  EXPECT_FALSE(s.EquivHeaderDone);
  for (int e = 1; e <= 10; ++e) EXPECT_EQ(s.TopTen[e].Error, EmptyError);
  EXPECT_TRUE(p.ui.resultWrites.empty());
}

}  // namespace
}  // namespace karvelt::test
