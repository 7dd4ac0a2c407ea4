// The agreement of two partitions (ARI, Rand, NMI, VI) on hand-worked cases, and through the
// console: compare, run --compare, each series' ARI to its best, and merge.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "results/agreement.h"
#include "results/results.h"
#include "test_files.h"

namespace karvelt {
namespace {

using nlohmann::json;

// Checks the partition measures twice, first by direct calls to ComparePartitions and
// AdjustedRandIndex against closed-form values, then through the console program. The console
// tests run the program in one temporary directory, which is filled once and kept for the whole
// suite, and read back its exit status, its output and the JSON it writes. The numbers found there
// are compared with the library functions applied to the same clusterings, so the direct tests
// vouch for the reference values of the others. Within the longer tests the order of runs matters,
// because a later command reads files an earlier one wrote.
struct Case {
  const char* what;
  std::vector<int> a, b;
  double ari, rand, nmi, vi;
};

// ln 2, ln 3 and ln 4 as the hand-worked values need them.
const double Ln2 = std::log(2.0), Ln3 = std::log(3.0), Ln4 = std::log(4.0);

TEST(Agreement, HandWorkedCases) {
  // For two against three clusters, chance expects 6 * 3 / 15 = 1.2 pairs together in both and the
  // largest possible mean is (6 + 3) / 2 = 4.5, so ARI is (2 - 1.2) / (4.5 - 1.2) = 12 / 49.5.
  // Rand adds the 8 pairs apart in both to the 2 together: 10 / 15. NMI is 2I over the sum of the
  // entropies, and VI is that sum less 2I.
  const Case cases[] = {
      {"the same partition under other labels", {1, 1, 2, 2, 3}, {7, 7, 0, 0, -4}, 1, 1, 1, 0},
      // ARI 0/0 in both: the partitions are then identical and take the value of identity.
      {"one cluster each", {1, 1, 1, 1}, {2, 2, 2, 2}, 1, 1, 1, 0},
      {"all singletons each", {1, 2, 3, 4}, {4, 3, 2, 1}, 1, 1, 1, 0},
      {"a single unit", {5}, {9}, 1, 1, 1, 0},
      {"one cluster against singletons", {1, 1, 1, 1}, {1, 2, 3, 4}, 0, 0, 0, Ln4},
      // 15 pairs, 2 together in both, 6 in a, 3 in b; I = (2/3) ln 2.
      {"two against three clusters",
       {1, 1, 1, 2, 2, 2},
       {3, 3, 1, 1, 2, 2},
       12 / 49.5,
       10.0 / 15,
       (4.0 / 3 * Ln2) / (Ln2 + Ln3),
       Ln3 - Ln2 / 3},
      // Each partition has H = ln 3 - (2/3) ln 2; I = ln(27/16) / 3.
      {"less agreement than chance", {1, 1, 2}, {1, 2, 2}, -0.5, 1.0 / 3,
       std::log(27.0 / 16) / 3 / (Ln3 - 2 * Ln2 / 3),
       2 * (Ln3 - 2 * Ln2 / 3) - 2 * std::log(27.0 / 16) / 3},
  };
  for (const Case& c : cases) {
    // All four measures are symmetric, so each case must give the same values with its partitions
    // exchanged.
    for (const bool swapped : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (swapped ? ", swapped" : ""));
      const Agreement g = swapped ? ComparePartitions(c.b, c.a) : ComparePartitions(c.a, c.b);
      // The expected values come from another order of floating-point operations, so the last bits
      // may differ; near 1 the tolerance is only a few units in the last place.
      EXPECT_NEAR(g.ari, c.ari, 1e-15);
      EXPECT_NEAR(g.rand, c.rand, 1e-15);
      EXPECT_NEAR(g.nmi, c.nmi, 1e-15);
      EXPECT_NEAR(g.vi, c.vi, 1e-15);
    }
  }
}

// Unequal lengths and empty partitions must throw rather than yield a number, and the ARI on its
// own keeps the same rule as the full comparison.
TEST(Agreement, PartitionsOfOtherLengthsAreRefused) {
  EXPECT_THROW(ComparePartitions({1, 2, 3}, {1, 2}), std::invalid_argument);
  EXPECT_THROW(ComparePartitions({}, {}), std::invalid_argument);
  EXPECT_THROW(AdjustedRandIndex({1}, {1, 1}), std::invalid_argument);
}

using Ran = test::ProgramRun;

// File names in args are relative to dir, which is why the commands can say a.clu for what the
// tests write through dir_->File.
Ran Program(const std::string& args, const std::string& dir) {
  return test::RunProgram(KARVELT_CONSOLE, args, dir);
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The directory belongs to the suite, not to a single test, so files left by one test are still
// there for the next. A new test needs output names of its own, above all where it asserts that a
// file does not exist.
class AgreementConsole : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<test::TempDir>();
    const std::string examples = std::string(KARVELT_SOURCE_DIR) + "/examples/";
    for (const char* name : {"baker.net", "example.mdl"}) {
      test::WriteBytes(dir_->File(name), test::ReadBytes(examples + name));
    }
    // a.clu and b.clu hold the hand-worked case of two against three clusters, so its values serve
    // for the console too; c.clu is one unit short, to be refused.
    test::WriteBytes(dir_->File("a.clu"), "*Vertices 6\r\n1\r\n1\r\n1\r\n2\r\n2\r\n2\r\n");
    test::WriteBytes(dir_->File("b.clu"), "*Vertices 6\r\n3\r\n3\r\n1\r\n1\r\n2\r\n2\r\n");
    test::WriteBytes(dir_->File("c.clu"), "*Vertices 5\r\n1\r\n1\r\n1\r\n2\r\n2\r\n");
  }
  static void TearDownTestSuite() { dir_.reset(); }
  static std::string Dir() { return dir_->Path().string(); }
  // json::parse throws on malformed text, which GoogleTest reports as a failure of the calling
  // test.
  static json Read(const std::string& name) {
    return json::parse(test::ReadBytes(dir_->File(name)));
  }
  static std::unique_ptr<test::TempDir> dir_;
};
std::unique_ptr<test::TempDir> AgreementConsole::dir_;

TEST_F(AgreementConsole, CompareWritesTheFourMeasuresAsTextAndJson) {
  const Ran text = Program("compare a.clu b.clu", Dir());
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_TRUE(Has(text.out, "a.clu (2 clusters) and b.clu (3 clusters), 6 units")) << text.out;
  for (const char* line : {"ARI  0.242424", "Rand 0.666667", "NMI  0.515804", "VI   0.867563"}) {
    EXPECT_TRUE(Has(text.out, line)) << line << "\n" << text.out;
  }
  const Ran machine = Program("compare --json a.clu b.clu", Dir());
  ASSERT_EQ(machine.status, 0) << machine.err;
  const json doc = json::parse(machine.out);
  // The text output shows six decimals, while the JSON must carry the full double, hence the far
  // tighter bound.
  EXPECT_NEAR(doc.at("ari").get<double>(), 12 / 49.5, 1e-15);
  EXPECT_NEAR(doc.at("vi").get<double>(), std::log(3.0) - std::log(2.0) / 3, 1e-15);
  EXPECT_EQ(doc.at("units"), 6);
  EXPECT_EQ(doc.at("second").at("clusters"), 3);
  EXPECT_EQ(doc.at("first").at("file"), "a.clu");
}

TEST_F(AgreementConsole, CompareTakesPartitionsOfRunsBeyondASessionsUnits) {
  // 300 units in clusters of 100, and the same with the last 30 units moved to a fourth.
  std::string a = "*Vertices 300\r\n", b = a;
  for (int u = 0; u < 300; ++u) {
    // Integer division numbers the clusters: units 0 to 99 give 1, and unit 299 gives 3. In b,
    // units 270 to 299 leave cluster 3, making sizes 100, 100, 70 and 30.
    a += std::to_string(u / 100 + 1) + "\r\n";
    b += std::to_string(u >= 270 ? 4 : u / 100 + 1) + "\r\n";
  }
  test::WriteBytes(dir_->File("big-a.clu"), a);
  test::WriteBytes(dir_->File("big-b.clu"), b);
  const Ran ran = Program("compare --json big-a.clu big-b.clu", Dir());
  ASSERT_EQ(ran.status, 0) << ran.err;
  std::vector<int> pa, pb;
  for (int u = 0; u < 300; ++u) {
    pa.push_back(u / 100 + 1);
    pb.push_back(u >= 270 ? 4 : u / 100 + 1);
  }
  // Exact equality holds only if the number survives being written to JSON and parsed again
  // without losing a bit.
  EXPECT_EQ(json::parse(ran.out).at("ari").get<double>(), AdjustedRandIndex(pa, pb));
  EXPECT_EQ(json::parse(ran.out).at("units"), 300);
}

TEST_F(AgreementConsole, CompareRefusesPartitionsOfOtherUnitsAndFilesThatAreNone) {
  const Ran lengths = Program("compare a.clu c.clu", Dir());
  EXPECT_EQ(lengths.status, 1);
  EXPECT_TRUE(Has(lengths.err, "a.clu partitions 6 units, c.clu 5")) << lengths.err;
  EXPECT_TRUE(lengths.out.empty()) << lengths.out;
  const Ran missing = Program("compare a.clu none.clu", Dir());
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(Has(missing.err, "none.clu")) << missing.err;
  const Ran network = Program("compare a.clu baker.net", Dir());
  EXPECT_EQ(network.status, 1);
  EXPECT_TRUE(Has(network.err, "baker.net")) << network.err;
}

TEST_F(AgreementConsole, RunComparesEachBestAndGivesEveryEntryItsAriToTheBest) {
  const std::string run = "run baker.net example.mdl --clusters 2-3 --repetitions 12 ";
  ASSERT_EQ(Program(run + "--seed 1 --out first --json first.json", Dir()).status, 0);
  const std::string known = "first/baker-example-3.clu";
  const Ran compared =
      Program(run + "--seed 1 --out second --json second.json --compare " + known, Dir());
  ASSERT_EQ(compared.status, 0) << compared.err;
  // The same seed finds the same best: the known partition of 3 clusters is its own.
  EXPECT_TRUE(Has(compared.out, "distinct clusterings among the best ten, ARI 1.000 to " + known))
      << compared.out;
  const json first = Read("first.json"), second = Read("second.json");
  // The range 2-3 puts the series of 2 clusters at index 0 and that of 3 at index 1, the one whose
  // .clu file is passed to --compare.
  const std::vector<int> truth = first.at("series")[1].at("best").at("clustering");
  for (const json& series : second.at("series")) {
    SCOPED_TRACE("clusters " + series.at("clusters").dump());
    const std::vector<int> best = series.at("best").at("clustering");
    const Agreement g = ComparePartitions(best, truth);
    const json& c = series.at("compare");
    EXPECT_EQ(c.at("partition"), known);
    EXPECT_EQ(c.at("ari").get<double>(), g.ari);
    EXPECT_EQ(c.at("rand").get<double>(), g.rand);
    EXPECT_EQ(c.at("nmi").get<double>(), g.nmi);
    EXPECT_EQ(c.at("vi").get<double>(), g.vi);
    // Every best-ten entry and distinct clustering against the best; 1 for the same partition.
    for (const char* list : {"best_ten", "distinct"}) {
      for (const json& entry : series.at(list)) {
        const std::vector<int> e = entry.at("clustering");
        EXPECT_EQ(entry.at("ari_to_best").get<double>(), AdjustedRandIndex(e, best));
        // Tested both ways: the index is exactly 1 for the same partition, whatever its labels,
        // and for no other. CanonicalClustering removes the difference in labels before the
        // comparison.
        EXPECT_EQ(entry.at("ari_to_best").get<double>() == 1,
                  CanonicalClustering(e) == CanonicalClustering(best));
      }
    }
  }
  // The best of the 2-cluster series is held against the 3-cluster partition, so a 1 here would
  // mean that each series was compared with its own best.
  EXPECT_NE(second.at("series")[0].at("compare").at("ari").get<double>(), 1);
  EXPECT_FALSE(first.at("series")[0].contains("compare"));

  // Merged: the ARI against the merged best, the comparison of the run whose best it is.
  ASSERT_EQ(Program(run + "--seed 5 --out third --json third.json", Dir()).status, 0);
  const Ran merge = Program("merge third.json second.json --json merged.json", Dir());
  ASSERT_EQ(merge.status, 0) << merge.err;
  const json merged = Read("merged.json");
  const json& from = merged.at("merged_from");
  for (const json& series : merged.at("series")) {
    const json& bestTen = series.at("best_ten");
    const std::vector<int> best = bestTen[0].at("clustering");
    for (const json& entry : bestTen) {
      EXPECT_EQ(entry.at("ari_to_best").get<double>(),
                AdjustedRandIndex(entry.at("clustering").get<std::vector<int>>(), best));
    }
    // An entry's run is an index into merged_from. Only second.json was made with --compare, so a
    // merged series has a comparison just when its best came from that file; the test accepts
    // either origin.
    const bool fromCompared = from[bestTen[0].at("run").get<size_t>()].at("file") == "second.json";
    EXPECT_EQ(series.contains("compare"), fromCompared);
    if (fromCompared) {
      EXPECT_EQ(series.at("compare").at("ari").get<double>(), ComparePartitions(best, truth).ari);
    }
  }
}

TEST_F(AgreementConsole, RunRefusesAKnownPartitionOfOtherUnitsBeforeItBegins) {
  const Ran ran = Program(
      "run baker.net example.mdl --repetitions 2 --out refused --json refused.json --compare "
      "a.clu",
      Dir());
  EXPECT_EQ(ran.status, 1);
  EXPECT_TRUE(Has(ran.err, "the partition file to compare a.clu gives 6 units, the network 20"))
      << ran.err;
  // Neither output may exist, which shows that the mismatch of 6 against 20 units stops the
  // command before it writes results.
  EXPECT_FALSE(std::filesystem::exists(dir_->File("refused")));
  EXPECT_FALSE(std::filesystem::exists(dir_->File("refused.json")));
  const Ran evaluate =
      Program("run baker.net example.mdl --evaluate a.clu --compare b.clu", Dir());
  // Both files also have the wrong number of units, yet the status is 2 and not 1: the clash of
  // options is reported ahead of any mismatch in the data.
  EXPECT_EQ(evaluate.status, 2);
  EXPECT_TRUE(Has(evaluate.err, "--compare and --evaluate")) << evaluate.err;
}

}  // namespace
}  // namespace karvelt
