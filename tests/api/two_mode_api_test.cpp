// Two-mode networks through the library: reading them, the model of row by column clusters, the
// search of a pair of partitions and its evaluation, and what it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "karvelt/karvelt.h"
#include "test_files.h"

namespace karvelt::api {
namespace {

const std::string Davis = std::string(KARVELT_TEST_DATA) + "/two_mode/";

constexpr uint16_t Bit(int t) { return static_cast<uint16_t>(1u << t); }
constexpr int Null = 0, Complete = 1, Symmetric = 12;

// Davis's women and events read from networkx's GraphML and GML and from the incidence matrix
// as CSV are one network: 18 row units by 14 column units, with the names of each mode.
TEST(TwoModeNetwork, DavisReadsAlikeFromEveryFormat) {
  const Network graphml = Network::Read(Davis + "davis.graphml");
  const Network gml = Network::Read(Davis + "davis.gml");
  const Network csv = Network::Read(Davis + "davis-incidence.csv", "", true);
  for (const Network* net : {&graphml, &gml, &csv}) {
    ASSERT_TRUE(net->IsTwoMode()) << net->File();
    EXPECT_EQ(net->Rows(), 18);
    EXPECT_EQ(net->Columns(), 14);
    EXPECT_EQ(net->Units(), 32);
    EXPECT_EQ(net->Names(), csv.Names()) << net->File();
    EXPECT_EQ(net->RealValues(), csv.RealValues()) << net->File();
  }
  EXPECT_EQ(csv.Names().front(), "Evelyn Jefferson");
  EXPECT_EQ(csv.Names()[18], "E1");
  // Evelyn attended E1 and E9, not E7; 89 attendances in all.
  EXPECT_EQ(csv.Value(0, 0), 1);
  EXPECT_EQ(csv.Value(0, 8), 1);
  EXPECT_EQ(csv.Value(0, 6), 0);
  int ties = 0;
  for (int32_t v : csv.Values()) ties += v;
  EXPECT_EQ(ties, 89);
  // Without the flag the CSV is a one-mode matrix, which it is not square for.
  EXPECT_THROW(Network::Read(Davis + "davis-incidence.csv"), Error);
}

// The program's own file with the row units on its *Vertices line, as edges and as a matrix.
TEST(TwoModeNetwork, OwnFileOfTwoModesAsEdgesOrMatrix) {
  test::TempDir dir;
  {
    std::ofstream(dir.File("edges.net"), std::ios::binary)
        << "*Vertices 5 2\r\n1 \"a\"\r\n2 \"b\"\r\n3 \"x\"\r\n4 \"y\"\r\n5 \"z\"\r\n"
           "*Edges\r\n1 3 1\r\n2 5 2\r\n1 4 1\r\n";
    std::ofstream(dir.File("matrix.net"), std::ios::binary)
        << "*Vertices 5 2\r\n1 \"a\"\r\n2 \"b\"\r\n3 \"x\"\r\n4 \"y\"\r\n5 \"z\"\r\n"
           "*Matrix\r\n1 1 0\r\n0 0 2\r\n";
  }
  for (const char* file : {"edges.net", "matrix.net"}) {
    const Network net = Network::Read(dir.File(file));
    ASSERT_TRUE(net.IsTwoMode()) << file;
    EXPECT_EQ(net.Rows(), 2);
    EXPECT_EQ(net.Columns(), 3);
    EXPECT_EQ(net.Names(), (std::vector<std::string>{"a", "b", "x", "y", "z"}));
    EXPECT_EQ(net.RealValues(), (std::vector<double>{1, 1, 0, 0, 0, 2})) << file;
  }
}

// Block (r, s) of a two-mode model is row cluster r by column cluster s: on a 2 x 3 network
// with ties where row cluster 1 meets column cluster 1 and row cluster 2 column cluster 2, the
// model that wants them there fits, its transpose misses every tie and every gap.
TEST(TwoModeProblem, BlocksAreRowClustersByColumnClusters) {
  const Network net = Network::TwoMode(2, 3, {1, 1, 0, 0, 0, 1}, {"a", "b"}, {"x", "y", "z"});
  EXPECT_EQ(net.Names(), (std::vector<std::string>{"a", "b", "x", "y", "z"}));
  const TwoPartitions parts{{1, 2}, {1, 1, 2}};
  const Problem fits(net, Model::TwoMode(2, 2, {Bit(Complete), Bit(Null), Bit(Null), Bit(Complete)}));
  const Evaluation e = fits.Evaluate(parts);
  EXPECT_EQ(e.error, 0.0);
  EXPECT_EQ(e.clusters, 2);
  EXPECT_EQ(e.columnClusters, 2);
  EXPECT_EQ(e.blockTypes, (std::vector<int>{Complete, Null, Null, Complete}));
  const Problem misses(
      net, Model::TwoMode(2, 2, {Bit(Null), Bit(Complete), Bit(Complete), Bit(Null)}, {1, 2, 3, 4}));
  const Evaluation m = misses.Evaluate(parts);
  // Two ties in (1, 1), a gap in (1, 2) at penalty 2, two gaps in (2, 1) at 3, a tie in (2, 2) at 4.
  EXPECT_EQ(m.blockErrors, (std::vector<int32_t>{2, 1, 2, 1}));
  EXPECT_EQ(m.error, 2 + 2 + 6 + 4);
}

// Davis at 2 x 3 clusters, null or complete blocks: the search gives a partition of each mode
// with exactly its clusters, whose evaluation is the error found, the same on one thread and
// on four; the best ten are split into the two modes alike.
TEST(TwoModeProblem, DavisSearchGivesThePartitionsOfBothModes) {
  Problem problem(Network::Read(Davis + "davis.graphml"),
                  Model::EveryBlock(Bit(Null) | Bit(Complete)));
  OptimizeOptions o;
  o.clusters = 2;
  o.columnClusters = 3;
  o.repetitions = 200;
  o.seed = 11;
  o.threads = 1;
  const OptimizeResult one = problem.Optimize(o);
  o.threads = 4;
  const OptimizeResult four = problem.Optimize(o);
  EXPECT_EQ(one.error, four.error);
  EXPECT_EQ(one.partition, four.partition);
  EXPECT_EQ(one.clusters, 2);
  EXPECT_EQ(one.columnClusters, 3);
  ASSERT_EQ(one.rows.size(), 18u);
  ASSERT_EQ(one.columns.size(), 14u);
  EXPECT_EQ(std::set<int>(one.rows.begin(), one.rows.end()), (std::set<int>{1, 2}));
  EXPECT_EQ(std::set<int>(one.columns.begin(), one.columns.end()), (std::set<int>{1, 2, 3}));
  const Evaluation e = problem.Evaluate({one.rows, one.columns});
  EXPECT_EQ(e.error, one.error);
  EXPECT_EQ(e.blockTypes, one.evaluation.blockTypes);
  EXPECT_EQ(e.blockTypes.size(), 6u);
  ASSERT_EQ(one.bestTenModes.size(), one.bestTen.size());
  for (size_t i = 0; i < one.bestTen.size(); ++i) {
    const TwoPartitions& two = one.bestTenModes[i];
    std::vector<int> joined = two.rows;
    for (int c : two.columns) joined.push_back(c + 2);
    EXPECT_EQ(joined, one.bestTen[i].partition);
    EXPECT_EQ(problem.Evaluate(two).error, one.bestTen[i].error);
  }
  ASSERT_FALSE(one.distinct.empty());
  EXPECT_GE(one.equivalentOptima, 1);
  EXPECT_EQ(one.distinct.front().error, one.error);
}

TEST(TwoModeProblem, RefusesWhatHasNoMeaningForTwoModes) {
  const Network net = Network::TwoMode(3, 4, std::vector<double>(12, 1.0));
  try {
    Model::TwoMode(1, 2, {Bit(Complete), Bit(Symmetric)});
    ADD_FAILURE() << "symmetric taken";
  } catch (const InvalidInput& e) {
    EXPECT_NE(std::string(e.what()).find("symmetric"), std::string::npos) << e.what();
  }
  // Symmetric in a model of every block is refused when the blocks are made.
  Problem every(net, Model::EveryBlock(Bit(Symmetric)));
  EXPECT_THROW(every.Evaluate(TwoPartitions{{1, 1, 1}, {1, 1, 1, 1}}), InvalidInput);
  Problem problem(net, Model::EveryBlock(Bit(Null) | Bit(Complete)));
  EXPECT_THROW(problem.Evaluate(std::vector<int>(7, 1)), InvalidInput);
  EXPECT_THROW(problem.Evaluate(TwoPartitions{{1, 2}, {1, 1, 1, 1}}), InvalidInput);
  OptimizeOptions o;
  o.clusters = 2;  // no column clusters
  EXPECT_THROW(problem.Optimize(o), InvalidInput);
  o.columnClusters = 5;  // more than the columns
  EXPECT_THROW(problem.Optimize(o), InvalidInput);
  EXPECT_THROW(Problem(net, Model::Structural(2)).Optimize(o), InvalidInput);
  EXPECT_THROW(Problem(Network(2, {0, 1, 1, 0}), Model::TwoMode(1, 1, {Bit(Null)})), InvalidInput);
  EXPECT_THROW(Network::TwoMode(2, 2, {1, 0, 1}), InvalidInput);
  // What reads a network as n x n refuses one of two modes.
  EXPECT_THROW(StructuralEquivalence(net), InvalidInput);
  EXPECT_THROW(RegularSimilarities(net), InvalidInput);
  EXPECT_THROW(Randomised(net, 1, 0), InvalidInput);
  o.columnClusters = 2;
  EXPECT_THROW(problem.RelativeFitOf(1.0, o, 3), InvalidInput);
}

}  // namespace
}  // namespace karvelt::api
