// Files at and beyond the limits of the arrays that hold them: 50 clusters, 50 constraints,
// 250 units, titles of 70 characters. Nothing may land outside an array, nor in its unused
// slot 0.
#include <gtest/gtest.h>

#include <string>

#include "environment/environment_file.h"
#include "environment/messages.h"
#include "files/model_file.h"
#include "scripted_ui.h"
#include "search/run_driver.h"
#include "state/decl.h"
#include "test_files.h"

namespace karvelt {
namespace {

class Limits : public ::testing::Test {
 protected:
  void SetUp() override {
    s.SetUi(&ui);
    SetErrorTexts(s);
    ASSERT_TRUE(s.LstFile.OpenRewrite(dir.File("l.lst")));
    s.PageLength = 60;
    s.PageWidth = 80;
  }
  void ReadModelText(const std::string& text) {
    s.MdlFile.OpenText(text, "l.mdl");
    ReadModel(s);
  }
  void ExpectSlotZeroUntouched() {
    for (int i = 0; i <= MaxClusters; ++i) {
      EXPECT_EQ(s.AllowedTypes[0][i], 0) << i;
      EXPECT_EQ(s.AllowedTypes[i][0], 0) << i;
      EXPECT_EQ(s.BlockPenalty[0][i], 0) << i;
      EXPECT_EQ(s.BlockPenalty[i][0], 0) << i;
    }
  }

  test::TempDir dir;
  test::ScriptedUi ui;
  AnalysisState s;
};

TEST_F(Limits, ModelBlocksBeyondFiftyClustersAreNotStored) {
  // Block 50 is the last; 51 in either place names no block (it would fall into the next row or
  // past the matrix); a row number is held in 16 bits, so 65586 is row 50.
  ReadModelText(test::CrLf({"m", "50", " 50 50 3 1", " 51 1 4 1 2", " 1 51 4 1 2", " 51 51 4 1 2",
                            " 65586 1 9 4", " 0 7 5 1"}));
  EXPECT_EQ(s.ModelClusterCount, 50);
  EXPECT_EQ(s.AllowedTypes[50][50], 1u << 1);
  EXPECT_EQ(s.BlockPenalty[50][50], 3);
  EXPECT_EQ(s.AllowedTypes[50][1], 1u << 4);
  EXPECT_EQ(s.BlockPenalty[50][1], 9);
  for (int r = 1; r <= 50; ++r) {
    for (int c = 1; c <= 50; ++c) {
      if ((r == 50 && c == 50) || (r == 50 && c == 1)) continue;
      ASSERT_EQ(s.AllowedTypes[r][c], 1u) << r << "," << c;
      ASSERT_EQ(s.BlockPenalty[r][c], 1) << r << "," << c;
    }
  }
  ExpectSlotZeroUntouched();
  // A model for more clusters than the matrices hold falls back to 50.
  ReadModelText(test::CrLf({"m", "51", " 0 3 2 0 1"}));
  EXPECT_EQ(s.ModelClusterCount, 50);
  EXPECT_EQ(s.AllowedTypes[50][50], 3u);
  ExpectSlotZeroUntouched();
}

TEST_F(Limits, FiftyConstraintsAtMostWithBytesTakenModulo256) {
  std::vector<std::string> lines = {"m", "2", " 0 3 1 0", "*Constraints"};
  for (int i = 1; i <= 60; ++i) lines.push_back(" 300 -7 " + std::to_string(255 + i) + " -1");
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  ReadModelText(text);
  ASSERT_EQ(s.ConstraintCount, 50);
  for (int i = 1; i <= 50; ++i) {
    ASSERT_EQ(s.ConstraintKind[i], 44) << i;
    ASSERT_EQ(s.ConstraintWeight[i], -7) << i;
    ASSERT_EQ(s.ConstraintFirst[i], (255 + i) % 256) << i;
    ASSERT_EQ(s.ConstraintSecond[i], 255) << i;
  }
  EXPECT_EQ(s.ConstraintKind[51], 0);
  EXPECT_EQ(s.ConstraintWeight[51], 0);
  s.LstFile.Close();
  const std::string list = test::ReadBytes(dir.File("l.lst"));
  EXPECT_NE(list.find("   50   44   -7 49255\r\nTo many constraints (>50)\r\n"), std::string::npos)
      << list;
}

// The largest problem reads a record of 250 numbers; a cluster beyond 50 refuses the record and
// leaves the given clustering as it was; a long title line is cut to 70.
TEST_F(Limits, AnalysisRecordsOfTheLargestProblem) {
  auto record = [](const std::string& title, int lastCluster) {
    std::string r = "*CLUSTERING         2026-01-01\r\n" + title +
                    "\r\nKARVELT   READ        250   50    0    0      0.0000000\r\n";
    for (int u = 1; u <= 250; ++u) {
      r += (u == 250 ? std::to_string(lastCluster) : std::to_string((u - 1) % 50 + 1)) +
           (u % 20 == 0 ? "\r\n" : " ");
    }
    return r + "\r\n";
  };
  s.UnitCount = 250;
  s.ClustersWanted = 2;
  s.ClusteringTag = "CLUST";
  s.AnaInput = true;
  s.AnaFileName = dir.File("l.ana");
  const std::string text = record(std::string(100, 't'), 50) + record("second", 51);
  test::WriteBytes(s.AnaFileName, text);
  ASSERT_TRUE(s.AnaFile.OpenRead(s.AnaFileName));
  ui.inputs = {"1", "1"};
  NextAnalysisRecord(s);
  ASSERT_EQ(s.AnaChoice, 1);
  EXPECT_EQ(s.Title, std::string(70, 't'));
  EXPECT_EQ(s.GivenClustering[249], 49);
  EXPECT_EQ(s.GivenClustering[250], 50);
  const ByteArray given = s.GivenClustering;
  NextAnalysisRecord(s);
  EXPECT_EQ(s.AnaChoice, 0);
  EXPECT_FALSE(s.AnaInput);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].find("unit 250 has cluster 51"), std::string::npos) << ui.messages[0];
  EXPECT_EQ(s.GivenClustering, given);
  s.AnaFile.Close();
  EXPECT_EQ(test::ReadBytes(s.AnaFileName), text);
}

TEST_F(Limits, TheEnvironmentTitleIsCutTo70) {
  test::TempDir folder(true);
  test::WriteBytes("PELMA.INF", "l.env\r\n");
  test::WriteBytes("l.env", "*Pelma/PC \r\n" + std::string(100, 'x') + "\r\n");
  ReadEnvironment(s);
  EXPECT_EQ(s.Title, std::string(70, 'x'));
  s.EnvFile.CloseQuietly();
}

}  // namespace
}  // namespace karvelt
