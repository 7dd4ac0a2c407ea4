// The network file's forms beyond the Load's: two modes and missing cells, read into vectors;
// and the Load's refusal of a missing cell.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "environment/messages.h"
#include "environment/text_file.h"
#include "files/network_file.h"
#include "files/network_text.h"
#include "network_text.h"
#include "scripted_ui.h"
#include "state/decl.h"
#include "test_files.h"

namespace karvelt {
namespace {

const double NA = std::nan("");

void ExpectSameValues(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t p = 0; p < got.size(); ++p) {
    if (std::isnan(want[p])) {
      EXPECT_TRUE(std::isnan(got[p])) << "cell " << p << " is " << got[p] << ", not missing";
    } else {
      EXPECT_EQ(got[p], want[p]) << "cell " << p;
    }
  }
}

files::NetworkText Read(const test::TempDir& dir, const std::string& text) {
  const std::string path = dir.File("forms.net");
  test::WriteBytes(path, text);
  return files::ReadNetworkFile(path);
}

const std::string kTwoHead = "*Vertices 5 2\n1 \"a\"\n2 \"b\"\n3 \"x\"\n4 \"y\"\n5 \"z\"\n";
const std::string kOneHead = "*Vertices 2\n1 \"p\"\n2 \"q\"\n";

TEST(NetworkForms, TwoModesAndMissingCellsReadAsTheyAreWritten) {
  struct Case {
    const char* what;
    std::string text;
    int rows;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"a rectangular matrix with NA and ?",
       kTwoHead + "*Matrix\n1 NA 0\n? 2.5 -1\n",
       2,
       {1, NA, 0, NA, 2.5, -1}},
      {"edges from row units to column units, one given from its column unit, one missing",
       kTwoHead + "*Edges\n1 3 2\n5 2\n2 4 NA\n",
       2,
       {2, 0, 0, 0, NA, 1}},
      {"arcs list and a repeated pair that adds",
       kTwoHead + "*Arcslist\n1 3 4\n*Arcs\n1 3 2\n",
       2,
       {3, 1, 0, 0, 0, 0}},
      {"a missing cell stays missing whatever else is added",
       kTwoHead + "*Arcs\n1 3 ?\n1 3 4\n",
       2,
       {NA, 0, 0, 0, 0, 0}},
      {"the header as network tools write it: coordinates after the names",
       "*Vertices 3 1\n1 \"r\" 0.1 0.2 0.5\n2 \"c1\" 0.3 0.4 0.5\n3 \"c2\" 0.5 0.5 0.5\n*Edges\n"
       "1 3\n",
       1,
       {0, 1}},
      {"one mode, a missing diagonal cell in the matrix",
       kOneHead + "*Matrix\nNA 1\n0 3\n",
       0,
       {NA, 1, 0, 3}},
      {"one mode, a missing edge is missing both ways",
       kOneHead + "*Edges\n1 2 NA\n2 2 4\n",
       0,
       {0, NA, NA, 4}},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      const files::NetworkText net = Read(dir, c.text);
      EXPECT_EQ(net.rows, c.rows);
      EXPECT_EQ(net.units, static_cast<int>(net.names.size()));
      ExpectSameValues(net.realValues, c.values);
      // The whole values: 0 for a missing cell.
      ASSERT_EQ(net.values.size(), c.values.size());
      for (size_t p = 0; p < c.values.size(); ++p) {
        EXPECT_EQ(net.values[p], std::isnan(c.values[p]) ? 0 : WholeValue(c.values[p]));
      }
    } catch (const FileError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(NetworkForms, FaultsOfTheFormsAreRefusedWithTheirPlace) {
  struct Case {
    const char* what;
    std::string text;
    std::string says;
  };
  const Case cases[] = {
      {"an edge between two row units", kTwoHead + "*Edges\n1 3\n1 2\n",
       "line 9, column 3: \"2\" joins unit 1 to unit 2, two row units"},
      {"an arc between two column units", kTwoHead + "*Arcs\n4 5\n",
       "\"5\" joins unit 4 to unit 5, two column units"},
      {"as many row units as units", "*Vertices 2 2\n1 a\n2 b\n*Matrix\n1 0\n",
       "the header gives 2 units of which 2 are row units"},
      {"a value that is neither a number nor missing", kTwoHead + "*Arcs\n1 3 x\n",
       "line 8, column 5: \"x\" is no value of a tie"},
      {"a unit beyond the network", kTwoHead + "*Arcs\n1 6 ?\n",
       "\"6\" is not a unit number (the network has 5 units)"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Read(dir, c.text);
      ADD_FAILURE() << "read without an error";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(NetworkForms, AOneModeFileOfKnownCellsReadsAsTheLargeReaderReadsIt) {
  test::TempDir dir;
  const std::string path = dir.File("plain.net");
  test::WriteBytes(path,
                   "*Network n\n*Vertices 3\n1 \"a\" 0.1 0.2 0.3\n2 b\n3 \"c c\"\n"
                   "*Arcs\n1 2 2.5\n*Edges\n2 3 -4\n");
  const files::NetworkText large = files::ReadLargeNetwork(path);
  const files::NetworkText forms = files::ReadNetworkFile(path);
  EXPECT_EQ(forms.rows, 0);
  EXPECT_EQ(forms.names, large.names);
  EXPECT_EQ(forms.values, large.values);
  EXPECT_EQ(forms.realValues, large.realValues);
  EXPECT_FALSE(files::NeedsFormReading(path));
  test::WriteBytes(path, kOneHead + "*Matrix\n0 ?\n1 0\n");
  EXPECT_TRUE(files::NeedsFormReading(path));
  test::WriteBytes(path, kTwoHead + "*Matrix\n0 0 0\n1 0 0\n");
  EXPECT_TRUE(files::NeedsFormReading(path));
}

// The Load keeps its reading: a missing cell is refused where it stands, in the matrix and in
// the lists.
TEST(NetworkForms, TheLoadRefusesAMissingCellNamingIt) {
  for (const std::string& ties :
       {std::string("*Matrix\n0 NA\n1 0\n"), std::string("*Arcs\n1 2 ?\n")}) {
    SCOPED_TRACE(ties);
    test::ScriptedUi ui;
    AnalysisState s;
    s.SetUi(&ui);
    SetErrorTexts(s);
    ASSERT_TRUE(s.LstFile.OpenAppend("/dev/null"));
    try {
      test::ReadNetworkText(s, "m.net", kOneHead + ties);
      ADD_FAILURE() << "read without an error";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("Input error in file m.net, line 5"), std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find("marks a missing cell, which is not read here"),
                std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace karvelt
