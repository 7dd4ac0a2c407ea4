#include "files/network_file.h"

#include <gtest/gtest.h>

#include "environment/messages.h"
#include "network_text.h"
#include "scripted_ui.h"
#include "state/decl.h"
#include "test_files.h"

namespace karvelt {
namespace {

class NetworkFile : public ::testing::Test {
 protected:
  void SetUp() override {
    s.SetUi(&ui);
    SetErrorTexts(s);
    ASSERT_TRUE(s.LstFile.OpenRewrite(dir_.File("net.lst")));
  }
  void Read(const std::string& text, const std::string& name = "C:\\DATA\\NET.NET") {
    test::ReadNetworkText(s, name, text);
  }
  int32_t Value(int i, int j) const { return s.NetworkMatrix[(i - 1) * s.UnitCount + j]; }
  int Exit(const std::string& text) {
    try {
      Read(text);
    } catch (const ProgramExit& e) {
      return e.status;
    }
    return -1;
  }

  test::TempDir dir_;
  test::ScriptedUi ui;
  AnalysisState s;
};

TEST_F(NetworkFile, ReadsUnitsNamesAndMatrix) {
  Read(test::CrLf({"*Vertices 3", "5 \"a\"", "6 \"Twelve chars\"", "7 \"  x y\"", "*Matrix",
                   "1 2 -3", "0 5 0", "7 8 1234"}));
  ASSERT_EQ(s.UnitCount, 3);
  EXPECT_EQ(s.UnitName[1], "a         ");
  EXPECT_EQ(s.UnitName[2], "Twelve cha");
  EXPECT_EQ(s.UnitName[3], "x y       ");
  EXPECT_EQ(Value(1, 3), -3);
  EXPECT_EQ(Value(3, 3), 1234);
  const uint8_t ties[] = {1, 1, 0, 0, 1, 0, 1, 1, 1};
  for (int p = 1; p <= 9; ++p) EXPECT_EQ(s.TieMatrix[p], ties[p - 1]) << p;
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(s.Order[i], i);
  EXPECT_EQ(s.Title, "C:\\DATA\\NET.NET");
  EXPECT_EQ(ui.analysisLines, std::vector<std::string>{"C:\\DATA\\NET.NET"});
  s.LstFile.Close();
  EXPECT_EQ(test::ReadBytes(dir_.File("net.lst")), "\r\n");
}

TEST_F(NetworkFile, LayoutOfTheMatrixCarriesNoMeaning) {
  const std::string names = "anything 2\n1 \"p\"\n2 \"q\"\n";
  for (const std::string& rest : {std::string("*Matrix\n1 2\n3 4\n"), std::string("*M\n1 2 3 4"),
                                  std::string("junk *Ties\n1\t2\r\n\r\n3\n4 99 100\n")}) {
    Read(names + rest);
    EXPECT_EQ(Value(1, 1), 1);
    EXPECT_EQ(Value(1, 2), 2);
    EXPECT_EQ(Value(2, 1), 3);
    EXPECT_EQ(Value(2, 2), 4);
  }
}

TEST_F(NetworkFile, MissingStarLineOrEntriesReadAsZero) {
  Read("*Vertices 2\r\n1 \"a\"\r\n2 \"b\"\r\n");
  EXPECT_EQ(Value(1, 1), 0);
  EXPECT_EQ(Value(2, 2), 0);
  Read("*Vertices 2\r\n1 \"a\"\r\n2 \"b\"\r\n*Matrix\r\n9 8\r\n");
  EXPECT_EQ(Value(1, 2), 8);
  EXPECT_EQ(Value(2, 1), 0);
}

TEST_F(NetworkFile, AnEmptyNameRunsOnToTheNextQuote) {
  Read(std::string("*Vertices 2\r\n1 \"\"\r\n2 \"b\"\r\n3 \"c\"\r\n*Matrix\r\n1 1 1 1\r\n"));
  EXPECT_EQ(s.UnitName[1], "\r\n2       ");
  EXPECT_EQ(s.UnitName[2], "c         ");
  EXPECT_EQ(Value(2, 2), 1);
}

// Lines without a double quote, as writers that quote only names with blanks leave them, name
// their units by the rest of the line; a line with quotes reads as ever.
TEST_F(NetworkFile, ANameLineWithoutQuotesIsTheRestOfTheLine) {
  for (const char* end : {"\r\n", "\n", "\r"}) {
    const std::string e(end);
    Read("*Vertices 4" + e + "1 Ann" + e + "2\tDepartment of Sociology  " + e + "3 \"Bo b\"" + e +
         "4 M\u00fcller" + e + "*Matrix" + e + "0 1 0 0 1 0 0 0 0 0 0 1 0 0 1 0" + e);
    ASSERT_EQ(s.UnitCount, 4) << end;
    EXPECT_EQ(s.UnitName[1], "Ann       ");
    EXPECT_EQ(s.WholeUnitName[1], "Ann");
    EXPECT_EQ(s.UnitName[2], "Department");
    EXPECT_EQ(s.WholeUnitName[2], "Department of Sociology");
    EXPECT_EQ(s.UnitName[3], "Bo b      ");
    EXPECT_EQ(s.WholeUnitName[4], "M\u00fcller");
    EXPECT_EQ(Value(1, 2), 1);
    EXPECT_EQ(Value(4, 3), 1);
    EXPECT_EQ(Value(4, 4), 0);
  }
  // A number alone on its line still looks for the name on the lines after it.
  Read("*Vertices 1\r\n1\r\n\"a\"\r\n*Matrix\r\n1\r\n");
  EXPECT_EQ(s.UnitName[1], "\r\n        ");
}

TEST_F(NetworkFile, ProgramEndingFailures) {
  EXPECT_EQ(Exit(""), 1);
  EXPECT_EQ(ui.messages.back(), "Empty NET file");
  EXPECT_EQ(Exit("*Vertices 251\r\n"), 1);
  EXPECT_EQ(ui.messages.back(), "Error VARNO  -  research: # of units <=  250");
  EXPECT_EQ(Exit("*Vertices 3\r\n1 \"a\"\r\n"), 1);
  EXPECT_EQ(ui.messages.back(), "Error in NAMES");
}

TEST_F(NetworkFile, TheLargestNetworkIsAccepted) {
  std::string text = "*Vertices 250\n";
  for (int i = 1; i <= 250; ++i) text += std::to_string(i) + " \"u" + std::to_string(i) + "\"\n";
  text += "*Matrix\n";
  for (int i = 0; i < 250 * 250; ++i) text += (i % 7 == 0) ? "1 " : "0 ";
  Read(text);
  EXPECT_EQ(s.UnitCount, 250);
  EXPECT_EQ(s.UnitName[250], "u250      ");
  EXPECT_EQ(Value(250, 250), (249 * 250 + 249) % 7 == 0 ? 1 : 0);
}

TEST_F(NetworkFile, UnterminatedHeaderOrNameIsRefusedWithAMessage) {
  EXPECT_THROW(Read("*Vertices\r\n"), FileError);
  try {
    Read("*Vertices 2\r\n1 \"a\"\r\n2 \"b\r\n*Matrix\r\n");
    FAIL();
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("unit 2"), std::string::npos) << e.what();
  }
  EXPECT_THROW(Read("*Vertices 1\r\n1 \"\"\"\r\n"), FileError);
}

TEST_F(NetworkFile, ABadTokenIsAnInputError) {
  EXPECT_THROW(Read("*Vertices x3\r\n"), InputError);
  EXPECT_THROW(Read("*Vertices 1\r\n1 \"a\"\r\n*Matrix\r\n1.0.0\r\n"), InputError);
}

TEST_F(NetworkFile, AUnitCountBelowOneGivesNoUnits) {
  Read("*Vertices -4\r\n*Matrix\r\n");
  EXPECT_EQ(s.UnitCount, -4);
  Read("*Vertices 0\r\n");
  EXPECT_EQ(s.UnitCount, 0);
}

TEST_F(NetworkFile, TitleIsTheFileNameCutTo70) {
  std::string longName(90, 'n');
  Read("*Vertices 1\r\n1 \"a\"\r\n", longName);
  EXPECT_EQ(s.Title, std::string(70, 'n'));
}

}  // namespace
}  // namespace karvelt
