#include "files/clustering_files.h"

#include <gtest/gtest.h>

#include "state/decl.h"
#include "test_files.h"

namespace karvelt {
namespace {

class ClusteringFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    s.RunDate = "2026-12-22";
    s.ProgramField = "KARVELT   ";
    s.StartLabel = "          ";
  }
  void Clustering(int n, int k, int (*cluster)(int)) {
    s.UnitCount = n;
    s.CurrentClusterCount = k;
    for (int u = 1; u <= n; ++u) s.CurrentClustering[u] = static_cast<uint8_t>(cluster(u));
  }

  test::TempDir dir_;
  AnalysisState s;
};

TEST_F(ClusteringFiles, RecordsAreAppendedInTheirFormat) {
  const struct {
    const char* golden;
    const char* title;
    const char* start;
    int n, k;
    double error;
    int (*cluster)(int);
  } cases[] = {
      {"clustering_record20.ana", "Twenty units", "RANDOM     ", 20, 3, 12.5,
       [](int u) { return u % 3 + 1; }},
      {"clustering_record21.ana", "Twenty-one units", "READ      ", 21, 2, 0.0,
       [](int u) { return u <= 10 ? 1 : 2; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    const std::string ana = dir_.File(std::string(c.golden));
    test::WriteBytes(ana, "earlier text\r\n");
    ASSERT_TRUE(s.AnaFile.OpenAppend(ana));
    s.AnaInput = false;
    s.ProblemTitle = c.title;
    s.StartLabel = c.start;
    s.Error = c.error;
    Clustering(c.n, c.k, c.cluster);
    WriteClusteringRecord(s);
    s.AnaFile.Close();
    const std::string golden = test::ReadData(c.golden);
    EXPECT_EQ(test::ReadBytes(ana), "earlier text\r\n" + golden);
    EXPECT_EQ(ClusteringRecordText(s), golden);
    EXPECT_TRUE(s.HeldRecords.empty());

    // The record reader skips 20 characters of line 3 and then finds n and k.
    TextFile in;
    in.OpenText(golden);
    in.SkipLine();
    in.SkipLine();
    in.ReadFixed(20);
    EXPECT_EQ(in.ReadInt(), c.n);
    EXPECT_EQ(in.ReadInt(), c.k);
  }
}

TEST_F(ClusteringFiles, SaveTitleIsChosenWhenTheRecordIsMade) {
  const std::string longTitle(75, 't');
  s.Title = longTitle;
  s.ProblemTitle = "problem";
  Clustering(1, 1, [](int) { return 1; });
  for (bool ask : {true, false}) {
    s.AskSave = ask;
    const std::string expected = ask ? longTitle.substr(0, 70) : "problem";
    const std::string text = ClusteringRecordText(s);
    EXPECT_EQ(s.SaveTitle, expected);
    EXPECT_EQ(text.substr(32, expected.size() + 2), expected + "\r\n");
  }
}

TEST_F(ClusteringFiles, SavesWhileTheFileIsReadAreHeldAndAppendedInOrder) {
  const std::string ana = dir_.File("held.ana");
  test::WriteBytes(ana, "*CLUSTERING old\r\n");
  ASSERT_TRUE(s.AnaFile.OpenRead(ana));
  s.ProblemTitle = "p";
  std::string expected = "*CLUSTERING old\r\n";
  for (int k = 1; k <= 3; ++k) {
    // Still reading: whether the flag or the file's state says so, nothing may be written.
    s.AnaInput = k != 2;
    Clustering(2, k, [](int u) { return u; });
    s.Error = k;
    expected += ClusteringRecordText(s);
    WriteClusteringRecord(s);
  }
  ASSERT_EQ(s.HeldRecords.size(), 3u);
  EXPECT_EQ(test::ReadBytes(ana), "*CLUSTERING old\r\n");

  WriteHeldRecords(s);  // not yet appending: kept
  EXPECT_EQ(s.HeldRecords.size(), 3u);

  s.AnaInput = false;
  ASSERT_TRUE(s.AnaFile.OpenAppend(ana));
  WriteHeldRecords(s);
  EXPECT_TRUE(s.HeldRecords.empty());
  Clustering(2, 1, [](int) { return 1; });
  expected += ClusteringRecordText(s);
  WriteClusteringRecord(s);
  s.AnaFile.Close();
  EXPECT_EQ(test::ReadBytes(ana), expected);
}

TEST_F(ClusteringFiles, HeldRecordsSurviveAFailedAppend) {
  s.AnaInput = true;
  Clustering(3, 1, [](int) { return 1; });
  WriteClusteringRecord(s);
  WriteClusteringRecord(s);
  s.AnaInput = false;
  ASSERT_TRUE(s.AnaFile.OpenAppend("/dev/full"));
  EXPECT_THROW(WriteHeldRecords(s), OutputError);
  EXPECT_EQ(s.HeldRecords.size(), 2u);
  s.AnaFile.CloseQuietly();
}

TEST_F(ClusteringFiles, PartitionBlocksAreAppended) {
  const std::string clu = dir_.File("p.clu");
  ASSERT_TRUE(s.CluFile.OpenRewrite(clu));
  Clustering(3, 2, [](int u) { return u == 2 ? 1 : 2; });
  WritePartition(s);
  Clustering(1, 1, [](int) { return 17; });
  WritePartition(s);
  s.CluFile.Close();
  EXPECT_EQ(test::ReadBytes(clu), test::CrLf({"*Vertices         3", "   2", "   1", "   2",
                                               "*Vertices         1", "  17"}));
}

}  // namespace
}  // namespace karvelt
