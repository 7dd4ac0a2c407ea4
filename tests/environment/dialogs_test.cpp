#include <gtest/gtest.h>

#include "environment/format.h"
#include "environment/messages.h"
#include "scripted_ui.h"
#include "state/decl.h"

namespace karvelt {
namespace {

using test::ScriptedUi;

TEST(AskInteger, ReshowsRejectedEntriesUntilAValidOne) {
  ScriptedUi ui;
  ui.inputs = {"51", "7x", "", " 7"};
  int32_t value = 2;
  ASSERT_TRUE(AskInteger(ui, "Number of clusters 0=Read Clustering", 0, 50, value));
  EXPECT_EQ(value, 7);
  ASSERT_EQ(ui.queries.size(), 4u);
  EXPECT_EQ(ui.queries[0].text, "2");
  EXPECT_EQ(ui.queries[0].prompt, "Number between 0 and 50");
  EXPECT_EQ(ui.queries[1].text, "51");
  EXPECT_EQ(ui.queries[2].text, "7x");
  EXPECT_EQ(ui.queries[3].text, "");
  for (const auto& q : ui.queries) EXPECT_EQ(q.caption, "Number of clusters 0=Read Clustering");
}

TEST(AskInteger, CancelReturnsFalseAndLeavesTheValue) {
  ScriptedUi ui;
  ui.inputs = {std::nullopt};
  int32_t value = 9;
  EXPECT_FALSE(AskInteger(ui, "c", 1, 250, value));
  EXPECT_EQ(value, 9);
  EXPECT_EQ(ui.queries.at(0).prompt, "Number between 1 and 250");
}

TEST(AskInteger, AcceptsTheBoundsAndRefusesBeyondThe32BitRange) {
  ScriptedUi ui;
  ui.inputs = {"0", "2147483647", "99999999999", "2147483646"};
  int32_t value = 50;
  ASSERT_TRUE(AskInteger(ui, "Number of repetitions ", 1, 2147483646, value));
  EXPECT_EQ(value, 2147483646);
  EXPECT_EQ(ui.queries.size(), 4u);
}

TEST(AskInteger, EmptyBoundsAcceptNothingButCancel) {
  ScriptedUi ui;
  ui.inputs = {"1", "0", std::nullopt};
  int32_t value = 1;
  EXPECT_FALSE(AskInteger(ui, "Minimal dom/fun/reg size ", 1, 0, value));
  EXPECT_EQ(ui.queries.size(), 3u);
}

TEST(AskReal, ShowsTheFiveDecimalTextAndNineColumnBounds) {
  ScriptedUi ui;
  ui.inputs = {"0.000001", "1.5", "abc", "1e-1"};
  double value = 0.75;
  ASSERT_TRUE(AskReal(ui, "dia-density = ", value, 0.00001, 1));
  EXPECT_DOUBLE_EQ(value, 0.1);
  EXPECT_EQ(ui.queries.at(0).text, "   0.75000");
  EXPECT_EQ(ui.queries.at(0).prompt, "Number between     0.000 and     1.000");
  EXPECT_EQ(ui.queries.size(), 4u);
}

TEST(AskReal, PromptOfTheWeightBounds) {
  ScriptedUi ui;
  ui.inputs = {"1234.5"};
  double value = 1.0;
  ASSERT_TRUE(AskReal(ui, "New weight ", value, 0, 999999));
  EXPECT_EQ(value, 1234.5);
  EXPECT_EQ(ui.queries.at(0).prompt, "Number between     0.000 and 999999.000");
}

TEST(Parsers, AcceptOnlyWholeNumbersAndDecimalReals) {
  struct Case {
    const char* text;
    bool whole, real;
  };
  const Case cases[] = {{"12", true, true},   {" -3", true, true},  {"+4", true, true},
                        {"7 ", false, false}, {"", false, false},   {"-", false, false},
                        {"1.5", false, true}, {".5", false, true},  {"5.", false, true},
                        {"1e3", false, true}, {"1e", false, false}, {"1,5", false, false},
                        {"0x10", false, false}, {"inf", false, false}, {"nan", false, false}};
  for (const auto& c : cases) {
    int32_t i = 0;
    double d = 0;
    EXPECT_EQ(ParseWholeNumber(c.text, i), c.whole) << c.text;
    EXPECT_EQ(ParseRealNumber(c.text, d), c.real) << c.text;
  }
  EXPECT_EQ(LeadingWholeNumber("  300abc"), 300);
  EXPECT_EQ(LeadingWholeNumber("x"), 0);
  EXPECT_EQ(LeadingWholeNumber(""), 0);
}

TEST(FatalError, ShowsTheCutMessageThenEndsWithStatusOne) {
  AnalysisState s;
  ScriptedUi ui;
  s.SetUi(&ui);
  SetErrorTexts(s);
  EXPECT_EQ(s.ErrorText[5], "VARNO  -  research: # of units <=  250");
  try {
    FatalError(s, 5);
    FAIL() << "FatalError returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], Cut("Error VARNO  -  research: # of units <=  250", 46));
  EXPECT_EQ(ui.messages[0].size(), 44u);
  EXPECT_THROW(FatalError(s, 4), ProgramExit);
  EXPECT_EQ(ui.messages[1], "Error bad VARNO environment file");
}

}  // namespace
}  // namespace karvelt
