#include "reports/top_ten_report.h"

#include <gtest/gtest.h>

#include "criterion/block_error.h"
#include "environment/list_paging.h"
#include "state/decl.h"
#include "test_files.h"

namespace karvelt {
namespace {

ClusterSetArray Sets(std::initializer_list<std::initializer_list<int>> clusters) {
  ClusterSetArray sets{};
  int c = 1;
  for (const auto& units : clusters) {
    for (int u : units) sets[c].set(u);
    ++c;
  }
  return sets;
}

// Seven units in two clusters, {1 2 3 5 6 7} and {4}, under a model that allows null and
// complete everywhere, with one constraint that wants units 4 and 1 together (weight 5).
class TopTenReport : public ::testing::Test {
 protected:
  void SetUp() override {
    const int n = 7;
    s.UnitCount = n;
    const char* names[] = {"Ann", "Bob", "Cy", "Dee", "Eve", "Flo", "Gus"};
    for (int u = 1; u <= n; ++u) {
      s.UnitName[u] = std::string(names[u - 1]).append(10, ' ').substr(0, 10);
    }
    s.CellCount = n * n + 1;
    s.NetworkMatrix.assign(s.CellCount, 0);
    s.TieMatrix.assign(s.CellCount, 0);
    auto set = [&](int i, int j, int32_t v) { s.NetworkMatrix[(i - 1) * n + j] = v; };
    const int first[] = {1, 2, 3, 5, 6, 7};
    for (int i : first) {
      for (int j : first) {
        if (i != j) set(i, j, 2);
      }
      set(4, i, 1);
    }
    set(1, 2, 0);
    set(5, 4, 3);
    set(3, 4, -1);
    for (int p = 1; p < s.CellCount; ++p) s.TieMatrix[p] = s.NetworkMatrix[p] > 0;

    s.ModelClusterCount = 2;
    for (int r = 1; r <= 2; ++r) {
      for (int c = 1; c <= 2; ++c) {
        s.AllowedTypes[r][c] = 0b11;
        s.BlockPenalty[r][c] = 1;
      }
    }
    s.ConstraintCount = 1;
    s.ConstraintKind[1] = 3;
    s.ConstraintWeight[1] = 5;
    s.ConstraintFirst[1] = 4;
    s.ConstraintSecond[1] = 1;

    s.LastTypeIndex = 12;
    for (int t = 0; t < TypeSlots; ++t) {
      s.TypeWeight[t] = 1.0;
      s.TypePriority[t] = static_cast<uint8_t>(t + 1);
    }
    for (int t = 0; t < 13; ++t) s.TypeCode[t] = DefaultTypeCode[t];
    s.TypeSequence.fill(-1);
    for (int p = 1; p <= 13; ++p) s.TypeSequence[p] = p - 1;
    s.ErrorType = 1;
    s.MinimalSize = 1;
    s.DiaDensity = 0.75;
    s.OutDensity = 0.5;
    s.AveragingRule = 1;

    s.ClusterCount = 2;
    s.CurrentClusterCount = 2;
    s.Repetition = 4;
    for (auto& entry : s.TopTen) entry.Error = EmptyError;
    s.TopTen[1] = {3, 7.0, Sets({{1, 2, 3, 5, 6, 7}, {4}})};
    s.TopTen[2] = {1, 8.0, Sets({{1, 2, 3, 4}, {5, 6, 7}})};
    s.TopTen[3] = {2, 12.25, Sets({{1, 2}, {3, 4, 5, 6, 7}})};
    s.TopTen[4] = {9, EmptyLimit, Sets({{1}, {2}})};
    s.TopTen[7] = {5, EmptyError, Sets({{3}, {4}})};

    s.MatrixTitle = "Small test";
    s.Title = "Report test";
    s.RunDate = "2026-12-22";
    s.ProgramLabel = "KARVELT";
    s.StartLabel = "RANDOM     ";
    s.PageWidth = 80;
    s.PageLength = 60;
    s.PageNo = 1;
    s.PageLine = 0;
    ASSERT_TRUE(s.LstFile.OpenRewrite(lst_));
    ASSERT_TRUE(s.CluFile.OpenRewrite(clu_));
  }
  void Close() {
    s.LstFile.Close();
    s.CluFile.Close();
  }

  test::TempDir dir_;
  std::string lst_ = dir_.File("r.lst"), clu_ = dir_.File("r.clu");
  AnalysisState s;
};

TEST_F(TopTenReport, WholeReportOfASmallSeries) {
  const auto topTen = s.TopTen;
  ReportRun(s);
  Close();
  EXPECT_EQ(test::ReadBytes(lst_), test::ReadData("report_small.lst"));
  EXPECT_EQ(test::ReadBytes(clu_), test::ReadData("report_small.clu"));

  EXPECT_EQ(s.Error, 7.0);
  EXPECT_FALSE(s.ComputeValues);
  EXPECT_EQ(s.PageNo, 1);
  EXPECT_EQ(s.PageLine, 45);
  const int order[] = {1, 2, 3, 5, 6, 7, 4};
  EXPECT_EQ(s.OrderPos, 7);
  for (int p = 1; p <= 7; ++p) {
    EXPECT_EQ(s.Order[p], order[p - 1]) << p;
    EXPECT_EQ(s.CurrentClustering[p], p == 4 ? 2 : 1) << p;
    EXPECT_EQ(s.Clustering[p], s.CurrentClustering[p]) << p;
  }
  EXPECT_EQ(s.CurrentClusterSize[1], 6);
  EXPECT_EQ(s.CurrentClusterSize[2], 1);
  EXPECT_EQ(s.ClusterSize[2], 1);
  EXPECT_EQ(s.ClusterSets, topTen[1].Sets);
  for (int e = 0; e <= 10; ++e) {
    EXPECT_EQ(s.TopTen[e].Count, topTen[e].Count);
    EXPECT_EQ(s.TopTen[e].Error, topTen[e].Error);
  }
}

TEST_F(TopTenReport, WithoutAveragesNoValueMatrixAndEachReportAddsAPartition) {
  s.AveragingRule = 0;
  ReportTopTen(s);
  s.PageLine = 0;  // the second report on a page of its own, without a header
  ReportTopTen(s);
  Close();
  std::string golden = test::ReadData("report_small.lst");
  // The same report less the summary and the value matrix.
  golden = golden.substr(golden.find("\r\n T O P"));
  const size_t values = golden.find("\r\nVALUE MATRIX");
  golden = golden.substr(0, values) + golden.substr(golden.find("final error"));
  EXPECT_EQ(test::ReadBytes(lst_), golden + golden);
  const std::string block = test::ReadData("report_small.clu");
  EXPECT_EQ(test::ReadBytes(clu_), block + block);
}

TEST_F(TopTenReport, PageBreakAfterTheFifthUnitJoinsTheListingLine) {
  for (int e = 4; e <= 10; ++e) s.TopTen[e] = s.TopTen[1];
  s.PageLine = 45;  // 45 + 15 just fits; heading and ten entries bring it to 59
  s.PageNo = 4;
  const std::string header = PageHeader(s);
  s.PageNo = 3;
  ReportTopTen(s);
  Close();
  const std::string lst = test::ReadBytes(lst_);
  const std::string listing =
      "CLUSTER 1\r\n"
      "    1 Ann           2 Bob           3 Cy            5 Eve           6 Flo       " +
      header +
      "\r\n"
      "    7 Gus       \r\n"
      "CLUSTER 2\r\n"
      "    4 Dee       \r\n"
      "\r\nMATRIX";
  EXPECT_NE(lst.find(listing), std::string::npos) << lst;
  EXPECT_EQ(lst.find('\f'), lst.find(header));  // the only header
  EXPECT_EQ(s.PageNo, 4);
}

TEST_F(TopTenReport, EmptySeriesListsWhatTheFirstEntryHolds) {
  for (auto& entry : s.TopTen) entry.Error = EmptyError;
  s.TopTen[1].Sets = Sets({{2, 3}, {}});
  s.CurrentClustering.fill(2);
  s.AveragingRule = 0;
  ReportTopTen(s);
  Close();
  const std::string lst = test::ReadBytes(lst_);
  EXPECT_EQ(lst.substr(0, lst.find("\r\nMATRIX")),
            test::CrLf({"", " T O P   T E N", "", "", "CLUSTER 1",
                        "    2 Bob           3 Cy        ", "CLUSTER 2"}));
  // Units of no set keep their earlier cluster.
  const uint8_t clusters[] = {2, 1, 1, 2, 2, 2, 2};
  for (int u = 1; u <= 7; ++u) EXPECT_EQ(s.CurrentClustering[u], clusters[u - 1]) << u;
  EXPECT_EQ(s.CurrentClusterSize[1], 2);
  EXPECT_EQ(s.CurrentClusterSize[2], 5);
}

}  // namespace
}  // namespace karvelt
