#include "criterion/model_defaults.h"

#include <gtest/gtest.h>

#include "criterion/criterion.h"
#include "environment/list_paging.h"
#include "scripted_ui.h"
#include "state/decl.h"
#include "list_file_test.h"
#include "test_files.h"

namespace karvelt {
namespace {

class ModelDefaults : public test::ListFileTest {
 protected:
  void SetUp() override {
    ListFileTest::SetUp();
    s.SetUi(&ui);
    s.Title = "DEFAULTS";
  }
  test::ScriptedUi ui;
};

TEST_F(ModelDefaults, ResetEverythingAndListTheDefaults) {
  // A user's earlier settings, all of them reset.
  s.ErrorType = 2;
  s.MinimalSize = 3;
  s.AveragingRule = 1;
  s.DiaDensity = 0.1;
  s.OutDensity = 0.2;
  s.TypeWeight.fill(7.0);
  s.TypePriority.fill(0);
  s.TypeSequence.fill(-1);
  s.TypeWeight[13] = s.TypeWeight[14] = 5.0;  // positions 13 and 14 are left alone
  SetModelDefaults(s);
  EXPECT_EQ(Written(), test::ReadData("criterion_default_listing.lst"));
  EXPECT_EQ(s.PageLine, 4 + 3 + 13);
  EXPECT_EQ(s.ErrorType, 1);
  EXPECT_EQ(s.MinimalSize, 1);
  EXPECT_EQ(s.AveragingRule, 0);
  EXPECT_EQ(s.DiaDensity, 0.75);
  EXPECT_EQ(s.OutDensity, 0.5);
  EXPECT_EQ(s.LastTypeIndex, 12);
  for (int t = 0; t <= 12; ++t) {
    EXPECT_EQ(s.TypeWeight[t], 1.0);
    EXPECT_EQ(s.TypePriority[t], t + 1);
    EXPECT_EQ(s.TypeSequence[t + 1], t);
  }
  EXPECT_EQ(s.TypeName[0], "null");
  EXPECT_EQ(s.TypeCode[0], " - ");
  EXPECT_EQ(s.TypeName[12], "symmetric");
  EXPECT_EQ(s.TypeCode[10], "dnc");
  EXPECT_EQ(s.TypeWeight[13], 5.0);
  EXPECT_EQ(s.TypeWeight[14], 5.0);
  ASSERT_EQ(ui.weightList.size(), 13u);
  EXPECT_EQ(ui.weightList[0], "  1    1.000  null");
  EXPECT_EQ(ui.weightList[9], "10    1.000  density =     0.750    0.500");
  EXPECT_EQ(ui.weightList[12], "13    1.000  symmetric");
  EXPECT_TRUE(ui.priorityList.empty());  // the priority list keeps what it showed
}

TEST_F(ModelDefaults, PagingAfterTheFirstFourLines) {
  s.PageLine = 58;
  SetModelDefaults(s);
  const std::string golden = test::ReadData("criterion_default_listing.lst");
  size_t fourth = 0;
  for (int i = 0; i < 4; ++i) fourth = golden.find("\r\n", fourth) + 2;
  EXPECT_EQ(s.PageNo, 1);
  EXPECT_EQ(Written(), golden.substr(0, fourth) + PageHeader(s) + golden.substr(fourth));
  EXPECT_EQ(s.PageLine, 4 + 3 + 13);
}

TEST_F(ModelDefaults, ListTexts) {
  SetModelDefaults(s);
  s.TypeWeight[2] = 1234.5;
  s.TypeWeight[10] = 0.0005;
  s.DiaDensity = 0.00001;
  s.OutDensity = 1.0;
  s.TypePriority[4] = 0;
  s.TypePriority[3] = 13;
  s.TypePriority[12] = 4;
  const std::vector<std::string> weights = WeightListTexts(s);
  ASSERT_EQ(weights.size(), 13u);
  EXPECT_EQ(weights[2], "  3 1234.500  row-dominant");
  EXPECT_EQ(weights[8], "  9    1.000  col-function");
  EXPECT_EQ(weights[9], "10    1.000  density =     0.000    1.000");
  EXPECT_EQ(weights[10], "11    0.001  do not care");
  const std::vector<std::string> priorities = PriorityListTexts(s);
  const std::vector<std::string> expected = {"  1", "  2", "  3", "13", "  0", "  6", "  7",
                                             "  8", "  9", "10",  "11", "12", "  4"};
  EXPECT_EQ(priorities, expected);
}

}  // namespace
}  // namespace karvelt
