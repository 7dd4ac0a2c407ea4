#include "environment/list_paging.h"

#include <gtest/gtest.h>

#include "state/decl.h"
#include "list_file_test.h"
#include "test_files.h"

namespace karvelt {
namespace {

class Paging : public test::ListFileTest {
 protected:
  void SetUp() override {
    ListFileTest::SetUp();
    s.Title = "TITLE12345";
  }
};

TEST_F(Paging, RequestsCountLinesAndBeginPagesAsTheyShould) {
  struct Case {
    int length, before, request;
    bool header;
    int after;
  };
  const Case cases[] = {
      {60, 100, 0, true, 0},     // the first call always begins page 1
      {60, 100, 1, true, 1},
      {60, 58, -5, true, 0},     // does not fit: new page, nothing counted
      {60, 55, -5, false, 55},   // fits exactly
      {60, 56, -5, true, 0},
      {60, 60, 1, true, 1},      // a full page: the line goes on the next
      {60, 59, 1, false, 60},
      {60, 10, 100, true, 0},    // always a new page
      {60, 10, 70, true, 0},     // larger than a page behaves like 100
      {60, 0, 4, false, 4},
      {60, 0, 0, false, 0},
      {56, 53, -(3 + 3), true, 0},
  };
  for (const auto& c : cases) {
    s.PageLength = static_cast<uint16_t>(c.length);
    s.PageLine = c.before;
    int pageBefore = s.PageNo;
    CheckPage(s, c.request);
    EXPECT_EQ(s.PageNo, pageBefore + (c.header ? 1 : 0))
        << c.before << " " << c.request;
    EXPECT_EQ(s.PageLine, c.after) << c.before << " " << c.request;
  }
}

TEST_F(Paging, NarrowHeaderBytes) {
  s.PageNo = 2;
  s.PageLine = 100;
  CheckPage(s, 1);
  const std::string line1 = "***  V A R N O  -  Network analysis  - KARVELT" + std::string(12, ' ') +
                            std::string(10, ' ') + "Page -    3";
  const std::string line2 = "TITLE12345" + std::string(52, ' ') + std::string(6, ' ') +
                            " 2026-12-22";
  EXPECT_EQ(line1.size(), 79u);
  EXPECT_EQ(line2.size(), 79u);
  EXPECT_EQ(Written(), "\f" + line1 + "\r\n" + line2 + "\r\n\r\n\r\n");
}

TEST_F(Paging, NarrowHeaderCutsLabelAndLongTitle) {
  s.ProgramLabel = "PROGRAMLABEL";
  s.StartLabel = "RANDOM     ";
  s.Title = std::string(65, 'T');
  s.PageNo = 123455;
  s.PageLine = 100;
  CheckPage(s, 0);
  std::string want = "\f***  V A R N O  -  Network analysis  - PROGRAM RANDOM     " +
                     std::string(10, ' ') + "Page -123456\r\n" + std::string(60, 'T') + "  " +
                     std::string(6, ' ') + " 2026-12-22\r\n\r\n\r\n";
  EXPECT_EQ(Written(), want);
}

TEST_F(Paging, TitleOfSixtyCharactersIsFollowedByTwoBlanks) {
  s.Title = std::string(60, 'x');
  EXPECT_EQ(PageHeader(s).find(std::string(60, 'x') + "  " + std::string(6, ' ') + " 2026"),
            PageHeader(s).find('x'));
}

TEST_F(Paging, WideHeaderBytes) {
  s.PageWidth = 132;
  s.Title = std::string(75, 'w');
  s.PageLine = 100;
  CheckPage(s, 1);
  std::string want = "\f***  V A R N O  -  Network analysis  - " + std::string(16, ' ') +
                     "K A R V E L Tg" + std::string(6, ' ') + "KARVELT" + std::string(12, ' ') +
                     std::string(17, ' ') + "Page -" + std::string(9, ' ') + "1\r\n" +
                     std::string(75, 'w') + std::string(41, ' ') + "Date:  2026-12-22\r\n\r\n\r\n";
  EXPECT_EQ(Written(), want);
}

}  // namespace
}  // namespace karvelt
