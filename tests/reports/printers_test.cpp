#include "reports/printers.h"

#include <gtest/gtest.h>

#include <vector>

#include "criterion/block_error.h"
#include "environment/list_paging.h"
#include "state/decl.h"
#include "list_file_test.h"
#include "test_files.h"

namespace karvelt {
namespace {

class Printers : public test::ListFileTest {
 protected:
  void SetUp() override {
    ListFileTest::SetUp();
    for (int t = 0; t < 13; ++t) s.TypeCode[t] = DefaultTypeCode[t];
    s.PageNo = 1;
    s.Title = "Page title";
  }
  void Network() {
    s.UnitCount = 3;
    s.MatrixTitle = "Net title";
    const char* names[] = {"a         ", "b         ", "c         "};
    const int32_t ties[] = {0, 1, 0, 1, 0, 1234, 0, 2, -1};
    s.NetworkMatrix.assign(10, 0);
    for (int p = 1; p <= 9; ++p) s.NetworkMatrix[p] = ties[p - 1];
    for (int u = 1; u <= 3; ++u) s.UnitName[u] = names[u - 1];
    s.Order[1] = 2;
    s.Order[2] = 1;
    s.Order[3] = 3;
  }
  template <typename T>
  static void Fill(BlockMatrix<T>& m, std::initializer_list<std::initializer_list<T>> rows) {
    int r = 1;
    for (const auto& row : rows) {
      int c = 1;
      for (T v : row) m[r][c++] = v;
      ++r;
    }
  }
  void PrintAllBlocks() {
    PrintBlockTypes(s);
    PrintBlockErrors(s);
    PrintBlockValues(s);
  }
};

TEST_F(Printers, NetworkInTheGivenOrderWithAWideTie) {
  Network();
  PrintNetwork(s);
  EXPECT_EQ(Written(), test::ReadData("printers_network.lst"));
  EXPECT_EQ(s.PageLine, 6);  // 3 for the heading, then 1 after each row
  EXPECT_EQ(s.PageNo, 1);
}

TEST_F(Printers, NetworkThatDoesNotFitBeginsANewPage) {
  Network();
  s.PageLine = 55;  // 55 + 3 rows + 3 > 60
  s.PageNo = 5;
  const std::string header = PageHeader(s);
  s.PageNo = 4;
  PrintNetwork(s);
  EXPECT_EQ(Written(), header + test::ReadData("printers_network.lst"));
  EXPECT_EQ(s.PageNo, 5);
  EXPECT_EQ(s.PageLine, 6);
}

TEST_F(Printers, NetworkRowsAreCountedAfterTheyAreWritten) {
  // On a page too short for the matrix the header follows the row that overflows it.
  Network();
  s.PageLength = 4;
  s.PageNo = 1;
  const std::string first = (s.PageNo = 2, PageHeader(s));
  const std::string second = (s.PageNo = 3, PageHeader(s));
  s.PageNo = 1;
  PrintNetwork(s);
  const std::string golden = test::ReadData("printers_network.lst");
  const size_t afterSecondRow = golden.find("c  ");
  ASSERT_NE(afterSecondRow, std::string::npos);
  EXPECT_EQ(Written(), first + golden.substr(0, afterSecondRow) + second +
                           golden.substr(afterSecondRow));
  EXPECT_EQ(s.PageNo, 3);
  EXPECT_EQ(s.PageLine, 2);
}

TEST_F(Printers, BlockMatricesForTwoAndThreeClusters) {
  s.MatrixTitle = "T";
  const struct {
    int k;
    std::vector<std::vector<int32_t>> types, errors;
    std::vector<std::vector<double>> values;
    const char* golden;
  } cases[] = {
      {0, {}, {}, {}, "printers_blocks_k0.lst"},
      {2, {{0, 1}, {-1, 12}}, {{0, 3}, {-1, 12345}}, {{0.5, 1.0}, {0.0, -2.25}},
       "printers_blocks_k2.lst"},
      {3, {{2, 3, 4}, {5, 6, 7}, {8, 9, 10}}, {{1, 0, 123456}, {7, 8, 9}, {0, 0, 0}},
       {{1234.5678, 123456.5, 0.0005}, {0.0004, -0.25, 99999.9999}, {0.125, 0.375, 2.0 / 3.0}},
       "printers_blocks_k3.lst"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    ASSERT_TRUE(s.LstFile.OpenRewrite(lst_));
    s.PageLine = 0;
    s.ClusterCount = c.k;
    for (int r = 1; r <= c.k; ++r) {
      for (int q = 1; q <= c.k; ++q) {
        s.BlockTypeMatrix[r][q] = c.types[r - 1][q - 1];
        s.BlockErrorMatrix[r][q] = c.errors[r - 1][q - 1];
        s.BlockValueMatrix[r][q] = c.values[r - 1][q - 1];
      }
    }
    // Entries beyond k are not printed.
    s.BlockTypeMatrix[c.k + 1][1] = 1;
    s.BlockErrorMatrix[1][c.k + 1] = 99;
    PrintAllBlocks();
    EXPECT_EQ(Written(), test::ReadData(c.golden));
    EXPECT_EQ(s.PageLine, 3 * (4 + c.k));
    EXPECT_EQ(s.PageNo, 1);
  }
}

TEST_F(Printers, BlockHeadingPrecedesThePageHeader) {
  // The room is asked for after the three heading lines, so a page break falls between them
  // and the column numbers.
  s.MatrixTitle = "T";
  s.ClusterCount = 1;
  s.BlockErrorMatrix[1][1] = 4;
  s.PageLine = 57;
  s.PageNo = 9;
  const std::string header = PageHeader(s);
  s.PageNo = 8;
  PrintBlockErrors(s);
  EXPECT_EQ(Written(), "\r\nERROR MATRIX : T\r\n\r\n" + header +
                           test::CrLf({"           1", "     1     4", ""}));
  EXPECT_EQ(s.PageNo, 9);
  EXPECT_EQ(s.PageLine, 5);
}

TEST_F(Printers, PartitionText) {
  ClusterSetArray sets{};
  sets[1].set(1).set(3);
  sets[2].set(2);
  sets[3].set(0).set(255).set(100);
  sets[4].set(7);
  const struct {
    int k;
    std::string text;
  } cases[] = {
      {0, "  "},
      {2, " { 1 3 } { 2 }  "},
      {3, " { 1 3 } { 2 } { 0 100 255 }  "},
      {5, " { 1 3 } { 2 } { 0 100 255 } { 7 } { }  "},
  };
  for (const auto& c : cases) {
    s.ClusterCount = c.k;
    EXPECT_EQ(PartitionText(s, sets), c.text) << c.k;
  }
  s.ClusterCount = 2;
  s.LstFile.Write("7:");
  PrintPartition(s, sets);
  EXPECT_EQ(Written(), "7: { 1 3 } { 2 }  ");
  EXPECT_EQ(s.PageLine, 0);
}

}  // namespace
}  // namespace karvelt
