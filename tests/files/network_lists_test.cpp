// Network files whose ties are lists of arcs or edges, in the layouts usual network tools write.
#include "files/network_lists.h"

#include <gtest/gtest.h>

#include <vector>

#include "environment/messages.h"
#include "environment/text_file.h"
#include "files/network_file.h"
#include "network_text.h"
#include "scripted_ui.h"
#include "state/decl.h"

namespace karvelt {
namespace {

std::string WithLineEnds(const std::string& lfText, const std::string& eol) {
  std::string out;
  for (char c : lfText) out += c == '\n' ? eol : std::string(1, c);
  return out;
}

class NetworkLists : public ::testing::Test {
 protected:
  void SetUp() override {
    s.SetUi(&ui);
    SetErrorTexts(s);
    ASSERT_TRUE(s.LstFile.OpenAppend("/dev/null"));
  }
  void Read(const std::string& text) { test::ReadNetworkText(s, "ties.net", text); }
  std::vector<int32_t> Matrix() const { return test::NetworkCells(s); }

  test::ScriptedUi ui;
  AnalysisState s;
};

// Three units, named as a plain file names them and as network tools write them: a network
// line first, coordinates and attributes after the names.
const std::string kPlainHead = "*Vertices 3\n1 \"a\"\n2 \"b\"\n3 \"c\"\n";
const std::string kToolHead =
    "*Network demo of three\n*Vertices 3\n1 \"a\" 0.1000 0.2000 0.5000\n"
    "2 \"b\" 0.3000 0.4000 0.5000 ic Red\n3 \"c\"    0.9 0.9 0.5\n";

TEST_F(NetworkLists, ListsReadAsTheMatrixTheyDescribe) {
  struct Case {
    const char* what;
    std::string ties;
    std::vector<int32_t> matrix;  // rows of three
  };
  const Case cases[] = {
      {"arcs with values", "*Arcs\n1 2 5\n3 1 -2\n2 2 7\n", {0, 5, 0, 0, 7, 0, -2, 0, 0}},
      {"arcs without values", "*Arcs\n1 2\n2 3\n", {0, 1, 0, 0, 0, 1, 0, 0, 0}},
      {"edges both ways, a loop once", "*Edges\n1 2 4\n3 3\n", {0, 4, 0, 4, 0, 0, 0, 0, 1}},
      {"arcs list", "*Arcslist\n1 2 3\n3 1\n2\n", {0, 1, 1, 0, 0, 0, 1, 0, 0}},
      {"edges list", "*Edgeslist\n1 2 3\n", {0, 1, 1, 1, 0, 0, 1, 0, 0}},
      {"several sections",
       "*Arcs\n1 2\n*Edges\n2 3 7\n*Arcslist\n3 1\n",
       {0, 1, 0, 0, 0, 7, 1, 7, 0}},
      {"repeated pairs add",
       "*Arcs\n1 2 3\n1 2 4\n*Edges\n2 1 10\n*Arcslist\n1 2 2\n",
       {0, 19, 0, 10, 0, 0, 0, 0, 0}},
      {"a repeated pair that cancels", "*Arcs\n1 3 2\n1 3 -2\n", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"the word in any case", "*aRCS\n1 2\n*EDGESLIST\n3 1\n", {0, 1, 1, 0, 0, 0, 1, 0, 0}},
      {"more after the word", "*Arcs :1 \"knows\"\n2 1\n", {0, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"attributes after the value",
       "*Arcs\n1 2 3 c Blue l \"x\"\n3 2 1 w 2\n",
       {0, 3, 0, 0, 0, 0, 0, 1, 0}},
      {"blank lines, tabs, blanks",
       "*Edges\n\n\t1\t2\t\n   \n  3 1   9  \n",
       {0, 1, 9, 1, 0, 0, 9, 0, 0}},
      {"another star word ends the lists",
       "*Arcs\n1 2\n*Partition p\n1 3\n*Arcs\n2 3\n",
       {0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"no ties at all", "*Edges\n", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"no line end at the end", "*Arcs\n3 3 8", {0, 0, 0, 0, 0, 0, 0, 0, 8}},
  };
  for (const Case& c : cases) {
    for (const std::string& head : {kPlainHead, kToolHead}) {
      for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(std::string(c.what) + (head == kToolHead ? ", tool layout" : "") +
                     (eol[0] == '\r' ? ", CR LF" : ", LF"));
        Read(WithLineEnds(head + c.ties, eol));
        ASSERT_EQ(s.UnitCount, 3);
        EXPECT_EQ(s.UnitName[2], "b         ");
        EXPECT_EQ(Matrix(), c.matrix);
        for (int p = 1; p <= 9; ++p) EXPECT_EQ(s.TieMatrix[p], c.matrix[p - 1] > 0 ? 1 : 0) << p;
      }
    }
  }
}

// Every other word after the star keeps the matrix reading, number by number.
TEST_F(NetworkLists, OtherStarWordsReadAMatrix) {
  for (const char* star : {"*Matrix", "*Arc", "*Arcsx", "*Edge list", "*", "* Arcs", "*Ties"}) {
    Read(kPlainHead + star + "\n1 2 3\n4 5 6 7 8 9\n");
    EXPECT_EQ(Matrix(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << star;
  }
}

TEST_F(NetworkLists, BadTiesNameTheFileLineAndToken) {
  struct Case {
    std::string ties;
    std::string where;  // line and column
    std::string says;
  };
  // The star line is line 5.
  const Case cases[] = {
      {"*Arcs\n1 4\n", "line 6, column 3", "\"4\" is not a unit number (the network has 3 units)"},
      {"*Arcs\n1 2\n0 2\n", "line 7, column 1", "\"0\" is not a unit number"},
      {"*Edges\n1 2\n2 x 1\n", "line 7, column 3", "\"x\" is not an integer"},
      {"*Arcslist\n1 2 -1\n", "line 6, column 5", "\"-1\" is not a unit number"},
      {"*Edgeslist\n1 2\n\n+7 1\n", "line 8, column 1", "\"+7\" is not a unit number"},
      {"*Arcs\n1 2 1.5e\n", "line 6, column 5", "\"1.5e\" is not an integer"},
      {"*Arcs\n2\n", "line 6, column 2", "a unit number is missing"},
      {"*Arcs\n1 2\n*Edges\n3 99999999999\n", "line 8, column 3", "is not an integer"},
      {"*Arcs\n1 2 2147483647\n1 2 1\n", "line 7, column 5",
       "\"1\" makes the value of the tie from unit 1 to unit 2 add up beyond the 32-bit range"},
      {"*Edges\n3 1 -2147483648\n1 3 -1\n", "line 7, column 5", "from unit 1 to unit 3"},
  };
  for (const Case& c : cases) {
    for (const char* eol : {"\n", "\r\n"}) {
      SCOPED_TRACE(c.ties + (eol[0] == '\r' ? " (CR LF)" : ""));
      try {
        Read(WithLineEnds(kPlainHead + c.ties, eol));
        ADD_FAILURE() << "read without an error";
      } catch (const FileError& e) {
        const std::string message = e.what();
        EXPECT_EQ(e.File(), "ties.net");
        EXPECT_EQ(message.rfind("Input error in file ties.net, " + c.where + ": ", 0), 0u)
            << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
      }
      // Nothing of a refused list reaches the network.
      EXPECT_EQ(Matrix(), std::vector<int32_t>(9, 0));
    }
  }
}

TEST_F(NetworkLists, ANetworkWithoutUnitsRefusesEveryTie) {
  try {
    Read("*Vertices 0\n*Arcs\n1 1\n");
    ADD_FAILURE() << "read without an error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("line 3, column 1: \"1\" is not a unit number (the "
                                         "network has 0 units)"),
              std::string::npos)
        << e.what();
  }
  Read("*Vertices 0\n*Arcs\n\n");
  EXPECT_EQ(s.UnitCount, 0);
}

// A first line naming the network is passed over only when the vertices line follows it; any
// other first line is the header, whatever its keyword.
TEST_F(NetworkLists, TheNetworkLineBeforeTheVertices) {
  struct Case {
    std::string text;
    int units;
    std::string firstName;
  };
  const Case cases[] = {
      {"*Network two\n*Vertices 2\n1 \"p\"\n2 \"q\"\n*Arcs\n", 2, "p         "},
      {"*network\r\n*VERTICES 2\r\n1 \"p\"\r\n2 \"q\"\r\n*Arcs\r\n", 2, "p         "},
      {"*Network \"a b\" 7\r*Vertices 1\r1 \"z\"\r", 1, "z         "},
      {"*Network 2\n1 \"p\"\n2 \"q\"\n*Matrix\n", 2, "p         "},
      {"*Networks 0\n*Vertices 2\n", 0, ""},
  };
  for (const Case& c : cases) {
    Read(c.text);
    EXPECT_EQ(s.UnitCount, c.units) << c.text;
    if (c.units > 0) {
      EXPECT_EQ(s.UnitName[1], c.firstName) << c.text;
    }
  }
}

}  // namespace
}  // namespace karvelt
