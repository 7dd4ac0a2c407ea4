// run on networks beyond the 250 units of a console session: the library searches them, and
// run writes the partition file, the JSON, the CSV and the list file from its results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "network_text.h"
#include "test_files.h"

namespace karvelt {
namespace {

using nlohmann::json;
using test::PlantedNetwork;
using test::ReadBytes;
using test::WriteBytes;

test::ProgramRun Console(const std::string& args, const test::TempDir& dir) {
  return test::RunProgram(KARVELT_CONSOLE, args, dir.Path().string());
}

// Complete blocks on the diagonal, null ones off it.
std::string DiagonalModel(int k) {
  std::string text = "planted\r\n" + std::to_string(k) + "\r\n";
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      text +=
          " " + std::to_string(r) + " " + std::to_string(c) + " 1 " + (r == c ? "1" : "0") + "\r\n";
    }
  }
  return text;
}

std::vector<int> PartitionFile(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  int n = 0;
  in >> word >> n;
  std::vector<int> clusters(static_cast<size_t>(n));
  for (int& c : clusters) in >> c;
  return clusters;
}

// Whether two partitions are the same up to the numbers of their clusters.
bool SamePartition(const std::vector<int>& a, const std::vector<int>& b) {
  if (a.size() != b.size()) return false;
  std::map<int, int> ab, ba;
  for (size_t u = 0; u < a.size(); ++u) {
    if (ab.emplace(a[u], b[u]).first->second != b[u]) return false;
    if (ba.emplace(b[u], a[u]).first->second != a[u]) return false;
  }
  return true;
}

TEST(LargeRun, RecoversThePlantedPartitionOfThreeThousandUnits) {
  test::TempDir dir;
  constexpr int n = 3000, k = 6;
  WriteBytes(dir.File("big.net"), PlantedNetwork(n, k, 0.5, 0.01, 11));
  WriteBytes(dir.File("planted.mdl"), DiagonalModel(k));
  // The second and third repetitions start from balanced clusterings.
  const test::ProgramRun ran = Console(
      "run big.net planted.mdl --clusters 6 --repetitions 3 --threads 3 --seed 8 "
      "--out o --json o/big.json",
      dir);
  ASSERT_EQ(ran.status, 0) << ran.err;
  std::vector<int> planted;
  for (int u = 1; u <= n; ++u) planted.push_back((u - 1) % k + 1);
  const std::vector<int> found = PartitionFile(ReadBytes(dir.File("o/big-planted-6.clu")));
  EXPECT_TRUE(SamePartition(found, planted));
  const json doc = json::parse(ReadBytes(dir.File("o/big.json")));
  EXPECT_EQ(doc.at("series").at(0).at("best").at("clustering").get<std::vector<int>>(), found);
}

// Weights of 1000 on null and complete scale every error by 1000, so every comparison of the
// search goes as without them: the same best ten with 1000 times the errors. On 300 units the
// weighted blocks pass 999998, which must not stand for "no type" there.
TEST(LargeRun, WeightsOfAThousandGiveAThousandTimesTheErrorsOfTheSameClusterings) {
  test::TempDir dir;
  WriteBytes(dir.File("p.net"), PlantedNetwork(300, 3, 0.6, 0.05, 7));
  WriteBytes(dir.File("p.mdl"), "null or complete\r\n3\r\n 0 3 1 0 1\r\n");
  json series[2];
  std::string partitions[2];
  for (int weighted = 0; weighted < 2; ++weighted) {
    const std::string out = weighted ? "w" : "u";
    const test::ProgramRun ran =
        Console("run p.net p.mdl --clusters 3 --repetitions 6 --threads 2 --seed 1 --out " + out +
                    " --json " + out + "/p.json" +
                    (weighted ? " --weight null=1000 --weight com=1000" : ""),
                dir);
    ASSERT_EQ(ran.status, 0) << ran.err;
    series[weighted] = json::parse(ReadBytes(dir.File(out + "/p.json"))).at("series").at(0);
    partitions[weighted] = ReadBytes(dir.File(out + "/p-p-3.clu"));
  }
  EXPECT_EQ(partitions[1], partitions[0]);
  const json &plain = series[0], &weighted = series[1];
  ASSERT_EQ(weighted.at("best_ten").size(), plain.at("best_ten").size());
  for (size_t e = 0; e < plain.at("best_ten").size(); ++e) {
    EXPECT_EQ(weighted["best_ten"][e]["clustering"], plain["best_ten"][e]["clustering"]) << e;
    EXPECT_EQ(weighted["best_ten"][e]["error"].get<double>(),
              1000 * plain["best_ten"][e]["error"].get<double>())
        << e;
  }
  EXPECT_EQ(weighted["best"]["block_types"], plain["best"]["block_types"]);
  EXPECT_EQ(weighted["best"]["block_errors"], plain["best"]["block_errors"]);
  EXPECT_GT(weighted["best"]["error"].get<double>(), 2 * 999998.0);
}

// Beyond 250 units a block that no type can take makes the criterion infinite: JSON writes it
// as null, the list file and the summary as inf, and the block keeps type -1.
TEST(LargeRun, AnInfiniteErrorInEveryOutput) {
  test::TempDir dir;
  WriteBytes(dir.File("p.net"), PlantedNetwork(300, 2, 0.4, 0.02, 3));
  WriteBytes(dir.File("rre.mdl"), "row-regular only\r\n2\r\n 0 3 1 5\r\n");
  // Of two clusters of 300 units one is smaller than 200, and its rows take no type.
  const test::ProgramRun ran = Console(
      "run p.net rre.mdl --clusters 2 --repetitions 3 --minimal-size 200 --seed 2 --out o "
      "--json o/p.json",
      dir);
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.out.find("3 repetitions, best error inf,"), std::string::npos) << ran.out;
  const json s = json::parse(ReadBytes(dir.File("o/p.json"))).at("series").at(0);
  ASSERT_EQ(s.at("best_ten").size(), 3u);
  for (const json& e : s.at("best_ten")) EXPECT_TRUE(e.at("error").is_null());
  const json& best = s.at("best");
  EXPECT_TRUE(best.at("error").is_null());
  const std::vector<int> partition = PartitionFile(ReadBytes(dir.File("o/p-rre-2.clu")));
  EXPECT_EQ(best.at("clustering").get<std::vector<int>>(), partition);
  const int small = std::count(partition.begin(), partition.end(), 1) < 200 ? 0 : 1;
  for (int c = 0; c < 2; ++c) {
    EXPECT_TRUE(best["block_types"][small][c].is_null());
    EXPECT_EQ(best["block_errors"][small][c], -1);
  }
  const std::string list = ReadBytes(dir.File("o/p-rre.lst"));
  EXPECT_NE(list.find("  P =      inf\r\n"), std::string::npos);
  EXPECT_NE(list.find("final error =         inf\r\n"), std::string::npos);
}

class LargeRunFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(dir_.File("w.net"), PlantedNetwork(300, 2, 0.4, 0.02, 3));
    WriteBytes(dir_.File("w.mdl"), "structural\r\n3\r\n 0 3 1 0 1\r\n");
  }
  test::TempDir dir_;
};

TEST_F(LargeRunFiles, PartitionJsonCsvAndListFileOfEverySeries) {
  const test::ProgramRun ran = Console(
      "run w.net w.mdl --clusters 2-3 --repetitions 3 --threads 2 --seed 5 --out o "
      "--json o/w.json --csv o/w.csv",
      dir_);
  ASSERT_EQ(ran.status, 0) << ran.err;
  const json doc = json::parse(ReadBytes(dir_.File("o/w.json")));
  EXPECT_EQ(doc.at("program"), "karvelt-console");
  EXPECT_EQ(doc.at("seed"), 5);
  EXPECT_EQ(doc.at("network").at("units"), 300);
  EXPECT_EQ(doc.at("files").at("list"), "o/w-w.lst");
  ASSERT_EQ(doc.at("series").size(), 2u);
  const std::string csv = ReadBytes(dir_.File("o/w.csv"));
  std::istringstream rows(csv);
  std::string header;
  std::getline(rows, header);
  EXPECT_EQ(header, "unit,name,clusters_2,clusters_3\r");
  const std::string list = ReadBytes(dir_.File("o/w-w.lst"));
  for (int i = 0; i < 2; ++i) {
    const json& s = doc.at("series")[i];
    const int k = i + 2;
    const std::string file = "o/w-w-" + std::to_string(k) + ".clu";
    EXPECT_EQ(s.at("clusters"), k);
    EXPECT_EQ(s.at("repetitions"), 3);
    EXPECT_EQ(s.at("partition"), file);
    const std::string clu = ReadBytes(dir_.File(file));
    EXPECT_EQ(clu.substr(0, 21), "*Vertices       300\r\n");
    const std::vector<int> best = s.at("best").at("clustering").get<std::vector<int>>();
    EXPECT_EQ(PartitionFile(clu), best);
    // Each series' best in its column of the CSV.
    std::istringstream again(csv);
    std::string line;
    std::getline(again, line);
    for (int u = 1; u <= 300; ++u) {
      ASSERT_TRUE(std::getline(again, line));
      const std::string expected = std::to_string(u) + ",\"u" + std::to_string(u) + "\"";
      ASSERT_EQ(line.rfind(expected, 0), 0u) << line;
      const size_t last = line.rfind(','), before = line.rfind(',', last - 1);
      const std::string cell = i == 0 ? line.substr(before + 1, last - before - 1)
                                      : line.substr(last + 1, line.size() - last - 2);
      ASSERT_EQ(cell, std::to_string(best[static_cast<size_t>(u - 1)])) << line;
    }
    // The list file reports the series with its final error as the report prints it.
    char error[32];
    std::snprintf(error, sizeof error, "final error =%12.3f\r\n",
                  s.at("best").at("error").get<double>());
    EXPECT_NE(list.find(" NUMBER OF CLUSTERS    = " + std::string(5, ' ') + std::to_string(k)),
              std::string::npos);
    EXPECT_NE(list.find(error), std::string::npos) << error;
  }
  EXPECT_NE(list.find(" The matrix of 300 units is left out: it is printed for at most 250 "
                      "units.\r\n"),
            std::string::npos);
  EXPECT_NE(list.find("Model matrix definition\r\n"), std::string::npos);
  EXPECT_NE(list.find("MODEL MATRIX : "), std::string::npos);
  EXPECT_NE(list.find("ERROR MATRIX : "), std::string::npos);
}

TEST_F(LargeRunFiles, OptionsTheLargePathHasNotAreRefusedBeforeAnythingIsWritten) {
  for (const std::string option : {"--clusters 2 --trace", "--clusters 2 --save all"}) {
    const test::ProgramRun ran = Console("run w.net w.mdl --repetitions 1 --out o " + option, dir_);
    EXPECT_EQ(ran.status, 2) << option;
    EXPECT_NE(ran.err.find("is not available for networks of more than 250 units"),
              std::string::npos)
        << ran.err;
    EXPECT_FALSE(std::filesystem::exists(dir_.File("o"))) << option;
  }
}

// The exact search is bounded by its count at every size: beyond 250 units it is refused by the
// count the exact search gives, not by the units.
TEST_F(LargeRunFiles, TheExactSearchIsRefusedByItsCount) {
  const test::ProgramRun ran = Console("run w.net w.mdl --clusters 2 --exact --out o", dir_);
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.err.find("The exact search of 300 units in 2 clusters covers 1.02e+90 "
                         "clusterings, more than its limit of 300000000; raise the limit or run "
                         "random repetitions."),
            std::string::npos)
      << ran.err;
  EXPECT_EQ(ran.err.find("250"), std::string::npos) << ran.err;
}

// The records of an analysis file of 300 units, one repetition each; a record of other units
// is passed over with the Run's message.
TEST_F(LargeRunFiles, AnAnalysisFileOfThreeHundredUnits) {
  std::string records;
  auto record = [&](const std::string& title, int units, int split) {
    records += "*CLUSTERING\r\n" + title + "\r\n   KARVELT      READ" + std::string(2, ' ') +
               std::to_string(units) + "    2\r\n";
    for (int u = 1; u <= units; ++u) {
      records += "   " + std::string(u <= split ? "1" : "2") + (u % 20 == 0 ? "\r\n" : "");
    }
    records += "\r\n";
  };
  record("first", 300, 150);
  record("other units", 200, 100);
  record("second", 300, 10);
  WriteBytes(dir_.File("w.ana"), records);
  const test::ProgramRun ran =
      Console("run w.net w.mdl --start-analysis w.ana --out o --json o/w.json", dir_);
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.err.find("Clustering record skipped: the record is for 200 units, the problem "
                         "has 300."),
            std::string::npos)
      << ran.err;
  const json doc = json::parse(ReadBytes(dir_.File("o/w.json")));
  ASSERT_EQ(doc.at("series").size(), 1u);
  const json& s = doc.at("series")[0];
  EXPECT_EQ(s.at("start"), "analysis");
  EXPECT_EQ(s.at("repetitions"), 2);
  std::vector<int32_t> found;
  for (const json& e : s.at("best_ten")) found.push_back(e.at("repetition").get<int32_t>());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(PartitionFile(ReadBytes(dir_.File("o/w-w.clu"))),
            s.at("best").at("clustering").get<std::vector<int>>());

  // Records of two numbers of clusters are refused, saying so, before anything is written.
  records.clear();
  record("first", 300, 150);
  record("three", 300, 0);
  records.replace(records.rfind("   2") + 3, 1, "3");
  WriteBytes(dir_.File("m.ana"), records);
  const test::ProgramRun mixed = Console("run w.net w.mdl --start-analysis m.ana --out m", dir_);
  EXPECT_EQ(mixed.status, 1);
  EXPECT_NE(mixed.err.find("holds records of 2 and 3 clusters"), std::string::npos) << mixed.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("m")));
}

TEST_F(LargeRunFiles, APictureOfEachSeriesWhereTheBuildDrawsThem) {
  const test::ProgramRun ran = Console(
      "run w.net w.mdl --clusters 2-3 --repetitions 2 --seed 3 --out o --json o/w.json "
      "--picture o/w.png",
      dir_);
  if (ran.status == 1 && ran.err.find("cannot draw pictures") != std::string::npos) {
    GTEST_SKIP() << "built without pictures";
  }
  ASSERT_EQ(ran.status, 0) << ran.err;
  const json doc = json::parse(ReadBytes(dir_.File("o/w.json")));
  for (int i = 0; i < 2; ++i) {
    const std::string picture = "o/w-" + std::to_string(i + 2) + ".png";
    EXPECT_EQ(doc.at("series")[i].at("picture"), picture);
    EXPECT_EQ(ReadBytes(dir_.File(picture)).substr(1, 3), "PNG");
  }
}

TEST_F(LargeRunFiles, TheSameSeedGivesTheSameFilesOnOneThreadAndOnSeveral) {
  std::string first;
  for (const char* threads : {"1", "3"}) {
    const test::ProgramRun ran = Console(std::string("run w.net w.mdl --clusters 3 --repetitions 4 "
                                                     "--seed 9 --out o --threads ") +
                                             threads,
                                         dir_);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::string clu = ReadBytes(dir_.File("o/w-w-3.clu"));
    if (first.empty()) {
      first = clu;
    } else {
      EXPECT_EQ(clu, first);
    }
  }
}

}  // namespace
}  // namespace karvelt

namespace karvelt {
namespace {

// A network of another format beyond 250 nodes runs as a .net file of as many units does.
TEST(LargeRunFormats, ACsvEdgeListOfThreeHundredNodesRunsAsItsNetworkFile) {
  test::TempDir dir;
  // Two groups by parity, ties within each at 80 % of the pairs; a ring first, so that the
  // nodes appear in the order of the units.
  std::string csv = "from,to\r\n", net = "*Vertices 300\r\n";
  for (int i = 1; i <= 300; ++i) net += std::to_string(i) + " \"n" + std::to_string(i) + "\"\r\n";
  net += "*Arcs\r\n";
  auto tie = [&](int i, int j) {
    csv += "n" + std::to_string(i) + ",n" + std::to_string(j) + "\r\n";
    net += std::to_string(i) + " " + std::to_string(j) + " 1\r\n";
  };
  for (int i = 1; i <= 300; ++i) tie(i, i % 300 + 1);
  for (int i = 1; i <= 300; ++i) {
    for (int j = 1; j <= 300; ++j) {
      if (j != i && j != i % 300 + 1 && (i - j) % 2 == 0 && (i + j) % 5 != 0) tie(i, j);
    }
  }
  WriteBytes(dir.File("f.csv"), csv);
  WriteBytes(dir.File("f.net"), net);
  WriteBytes(dir.File("f.mdl"), "structural\r\n2\r\n 0 3 1 0 1\r\n");
  std::vector<std::string> partitions;
  for (const char* network : {"f.csv", "f.net"}) {
    const test::ProgramRun ran = Console(std::string("run ") + network +
                                             " f.mdl --clusters 2 --repetitions 3 --seed 2 --out " +
                                             (network[2] == 'c' ? "c" : "n"),
                                         dir);
    ASSERT_EQ(ran.status, 0) << ran.err;
    partitions.push_back(
        ReadBytes(dir.File(std::string(network[2] == 'c' ? "c" : "n") + "/f-f-2.clu")));
  }
  EXPECT_EQ(partitions[0], partitions[1]);
  // The parity groups found.
  std::istringstream clusters(partitions[0]);
  std::string word;
  clusters >> word >> word;
  int first = 0, second = 0;
  for (int u = 1; clusters >> (u % 2 ? first : second); ++u) {
    ASSERT_NE(first, second) << "unit " << u;
  }
}

}  // namespace
}  // namespace karvelt

namespace karvelt {
namespace {

// Four clusters in a cycle, every unit with `degree` ties to units of the next cluster: random
// starts end far from it, the starts from equivalence lead the descent to its error 0.
std::string PlantedCycle(int n, int degree, uint64_t seed) {
  std::mt19937_64 g(seed);
  std::string text = "*Vertices " + std::to_string(n) + "\r\n";
  for (int i = 1; i <= n; ++i) text += std::to_string(i) + " \"u" + std::to_string(i) + "\"\r\n";
  text += "*Arcs\r\n";
  for (int i = 1; i <= n; ++i) {
    const int next = (i - 1) % 4 + 1 == 4 ? 1 : (i - 1) % 4 + 2;
    std::uniform_int_distribution<int> pick(0, (n - next) / 4);
    std::vector<int> to;
    while (static_cast<int>(to.size()) < degree) {
      const int j = next + 4 * pick(g);
      if (std::find(to.begin(), to.end(), j) == to.end()) to.push_back(j);
    }
    std::sort(to.begin(), to.end());
    for (int j : to) text += std::to_string(i) + " " + std::to_string(j) + " 1\r\n";
  }
  return text;
}

// The start rules with starts from equivalence, through the session (200 units) and through the
// library (400): the series of those starts alone has two repetitions; led by them, the rule's
// series keeps its length; both reach the planted error 0.
TEST(IndirectRun, StartsFromEquivalenceFindAPlantedCycleAtEitherSize) {
  for (int n : {200, 400}) {
    SCOPED_TRACE(n);
    test::TempDir dir;
    WriteBytes(dir.File("cycle.net"), PlantedCycle(n, 10, 3));
    WriteBytes(dir.File("regular.mdl"), "regular\r\n4\r\n 0 3 1 0 4\r\n");
    for (const std::string rule : {"indirect", "mix+indirect"}) {
      SCOPED_TRACE(rule);
      const test::ProgramRun ran =
          Console("run cycle.net regular.mdl --clusters 4 --repetitions 5 --seed 2 --starts " +
                      rule + " --out o --json o/r.json",
                  dir);
      ASSERT_EQ(ran.status, 0) << ran.err;
      const json doc = json::parse(ReadBytes(dir.File("o/r.json")));
      EXPECT_EQ(doc.at("settings").at("starts"), rule);
      const json& series = doc.at("series").at(0);
      EXPECT_EQ(series.at("repetitions"), rule == "indirect" ? 2 : 5);
      EXPECT_EQ(series.at("best").at("error"), 0.0);
      EXPECT_EQ(series.at("ended_by"), "repetitions");
    }
  }
}

}  // namespace
}  // namespace karvelt

namespace karvelt {
namespace {

// A minimal size above a session's 250 units: a session's dialog refuses it as the command line
// once did; beyond them the library takes it up to the network's units.
TEST(LargeRun, MinimalSizesAboveASessionsUnits) {
  test::TempDir dir;
  WriteBytes(dir.File("small.net"), PlantedCycle(200, 4, 1));
  WriteBytes(dir.File("large.net"), PlantedCycle(400, 4, 1));
  WriteBytes(dir.File("regular.mdl"), "regular\r\n4\r\n 0 3 1 0 4\r\n");
  struct Case {
    const char* network;
    int size;
    int status;
    const char* message;
  };
  for (const Case& c :
       {Case{"small.net", 260, 2, "--minimal-size needs a whole number from 1 to 250"},
        Case{"large.net", 260, 0, ""},
        Case{"large.net", 401, 2, "The minimal size is from 1 to 400, not 401."}}) {
    SCOPED_TRACE(std::string(c.network) + " " + std::to_string(c.size));
    const test::ProgramRun ran =
        Console(std::string("run ") + c.network + " regular.mdl --clusters 2 --repetitions 1 " +
                    "--minimal-size " + std::to_string(c.size) + " --out o --json o/r.json",
                dir);
    EXPECT_EQ(ran.status, c.status) << ran.err;
    EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
    if (c.status == 0) {
      const json doc = json::parse(ReadBytes(dir.File("o/r.json")));
      EXPECT_EQ(doc.at("criterion").at("minimal_size"), c.size);
    }
  }
}

}  // namespace
}  // namespace karvelt
