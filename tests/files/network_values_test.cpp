// Tie values with a fraction or an exponent, the ties they make and the whole values the list
// file prints; names followed by the coordinates of a drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "environment/messages.h"
#include "environment/text_file.h"
#include "files/network_file.h"
#include "network_text.h"
#include "scripted_ui.h"
#include "state/decl.h"

namespace karvelt {
namespace {

class NetworkValues : public ::testing::Test {
 protected:
  void SetUp() override {
    s.SetUi(&ui);
    SetErrorTexts(s);
    ASSERT_TRUE(s.LstFile.OpenAppend("/dev/null"));
  }
  void Read(const std::string& text) { test::ReadNetworkText(s, "values.net", text); }

  test::ScriptedUi ui;
  AnalysisState s;
};

TEST_F(NetworkValues, RealTokensAreReadAsRealsWithTheirTiesAndWholeValues) {
  struct Case {
    const char* token;
    double value;
    int32_t whole;
    bool tie;  // under the default threshold
  };
  const Case cases[] = {
      {"1.0", 1.0, 1, true},    {"0.5", 0.5, 0, true},   {"2e-3", 0.002, 0, true},
      {"-0.5", -0.5, 0, false}, {"2.5", 2.5, 2, true},   {"3.5", 3.5, 4, true},
      {"1E2", 100, 100, true},  {"+.25", 0.25, 0, true}, {"-1.5e0", -1.5, -2, false},
      {"0.0", 0.0, 0, false},   {"7", 7.0, 7, true},     {"-3", -3.0, -3, false},
      {"-0.0", 0.0, 0, false},
  };
  for (const Case& c : cases) {
    for (const char* layout : {"*Matrix\r\n0 %\r\n0 0\r\n", "*Arcs\r\n1 2 %\r\n"}) {
      std::string ties = layout;
      ties.replace(ties.find('%'), 1, c.token);
      SCOPED_TRACE(std::string(c.token) + " in " + ties);
      Read("*Vertices 2\r\n1 \"a\"\r\n2 \"b\"\r\n" + ties);
      EXPECT_DOUBLE_EQ(s.ValueMatrix[2], c.value);
      EXPECT_FALSE(std::signbit(s.ValueMatrix[2]) && s.ValueMatrix[2] == 0.0);  // no "-0"
      EXPECT_EQ(s.NetworkMatrix[2], c.whole);
      EXPECT_EQ(s.TieMatrix[2], c.tie ? 1 : 0);
      EXPECT_EQ(s.TieMatrix[3], 0);
    }
  }
}

TEST_F(NetworkValues, AThresholdOtherThanOneMakesTiesOfTheValuesOfAtLeastIt) {
  struct Case {
    int32_t threshold;
    double value;
    bool tie;
  };
  const Case cases[] = {{1, 0.001, true},  {1, 0, false},  {3, 2.5, false},  {3, 3.0, true},
                        {3, 2.999, false}, {0, 0.0, true}, {0, -0.5, false}, {-2, -1.5, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsTie(c.value, c.threshold), c.tie) << c.value << " at " << c.threshold;
  }
  // For whole values the two rules agree: a value of at least T.
  for (int32_t t : {-3, 0, 1, 2, 5}) {
    for (int32_t v = -5; v <= 6; ++v) EXPECT_EQ(IsTie(v, t), v >= t) << v << " at " << t;
  }
}

TEST_F(NetworkValues, TokensThatAreNoNumbersStayInputErrors) {
  for (const char* token : {"1.0.0", "1e", "e5", "inf", "nan", "-inf", "1e10", "0x1p3", "--1.0",
                            "1.5x", "1,5", ".", "+-1.0"}) {
    SCOPED_TRACE(token);
    EXPECT_THROW(Read(std::string("*Vertices 1\r\n1 \"a\"\r\n*Matrix\r\n") + token + "\r\n"),
                 InputError);
  }
}

TEST_F(NetworkValues, RepeatedRealTiesAddUpBeforeTheyAreRounded) {
  Read("*Vertices 2\n1 \"a\"\n2 \"b\"\n*Arcs\n1 2 0.25\n1 2 0.25\n*Edges\n1 2 0.5\n");
  EXPECT_DOUBLE_EQ(s.ValueMatrix[2], 1.0);
  EXPECT_EQ(s.NetworkMatrix[2], 1);
  EXPECT_DOUBLE_EQ(s.ValueMatrix[3], 0.5);
  EXPECT_EQ(s.NetworkMatrix[3], 0);
  EXPECT_EQ(s.TieMatrix[3], 1);
}

TEST_F(NetworkValues, ANameBeforeCoordinatesIsTheWordBeforeThem) {
  struct Case {
    const char* line;
    const char* name;
  };
  const Case cases[] = {
      // A writer that quotes only names with blanks, then coordinates, shape and attributes.
      {"1 0 0.0 0.0 ellipse club \"Mr. Hi\"", "0"},
      {"1 Ana 0.1 0.2 0.5", "Ana"},
      {"1 Ana -1 2e-1", "Ana"},
      // No coordinates: the rest of the line, or the quoted name, as before.
      {"1 Ana Maria", "Ana Maria"},
      {"1 Ana 12", "Ana 12"},
      {"1 \"Ana Maria\" 0.1 0.2 0.5", "Ana Maria"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Read(std::string("*Vertices 1\r\n") + c.line + "\r\n*Matrix\r\n1\r\n");
    EXPECT_EQ(s.WholeUnitName[1], c.name);
    EXPECT_EQ(s.NetworkMatrix[1], 1);
  }
}

}  // namespace
}  // namespace karvelt
