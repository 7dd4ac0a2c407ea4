#include "files/model_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "scripted_ui.h"
#include "state/decl.h"
#include "test_files.h"

namespace karvelt {
namespace {

constexpr uint16_t Bits(std::initializer_list<int> types) {
  uint16_t set = 0;
  for (int t : types) set = static_cast<uint16_t>(set | (1u << t));
  return set;
}

class ModelFile : public ::testing::Test {
 protected:
  // Reads the model from memory and returns what was echoed to the list file.
  std::string Read(const std::string& text) {
    const std::string lst = dir_.File("model.lst");
    EXPECT_TRUE(s.LstFile.OpenRewrite(lst));
    s.MdlFile.OpenText(text, "C:\\DATA\\MODEL.MDL");
    ui_.messages.clear();
    s.SetUi(&ui_);
    ReadModel(s);
    s.LstFile.Close();
    return test::ReadBytes(lst);
  }
  // Fills every block with something no model gives, to show what the reader leaves.
  void Scribble() {
    for (auto& row : s.AllowedTypes) row.fill(0x7fff);
    for (auto& row : s.BlockPenalty) row.fill(-77);
    s.ConstraintCount = 9;
  }
  void ExpectBlock(int r, int c, uint16_t types, int32_t penalty) {
    EXPECT_EQ(s.AllowedTypes[r][c], types) << "block " << r << "," << c;
    EXPECT_EQ(s.BlockPenalty[r][c], penalty) << "block " << r << "," << c;
  }

  test::TempDir dir_;
  test::ScriptedUi ui_;
  AnalysisState s;
};

std::string WithLineEnds(const std::string& crlf, const std::string& end) {
  std::string out;
  for (size_t i = 0; i < crlf.size(); ++i) {
    if (crlf.compare(i, 2, "\r\n") == 0) {
      out += end;
      ++i;
    } else {
      out += crlf[i];
    }
  }
  return out;
}

// Every feature of the format in one file: class lines, an overwrite, a list running on past a
// trailing blank, type numbers 16, 256 and 300, blocks outside the model, and constraints.
TEST_F(ModelFile, ReadsEveryFeatureWithAnyLineEnd) {
  const std::string file = test::ReadData("model_features.mdl");
  for (const std::string end : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(end == "\r\n" ? "CR LF" : end == "\n" ? "LF" : "CR");
    s = AnalysisState();
    Scribble();
    std::string echo = Read(WithLineEnds(file, end));
    EXPECT_EQ(echo, test::ReadData("model_features.lst"));
    EXPECT_EQ(s.ModelClusterCount, 3);
    for (int i = 1; i <= 3; ++i) ExpectBlock(i, i, Bits({1}), 2);
    ExpectBlock(1, 2, Bits({0, 7, 8}), 5);
    ExpectBlock(1, 3, Bits({0, 1, 4}), 1);
    ExpectBlock(2, 1, Bits({0}), 3);
    ExpectBlock(2, 3, 0, 6);
    ExpectBlock(3, 1, Bits({4}), 9);
    ExpectBlock(3, 2, Bits({4}), 9);
    // Beyond the model's clusters nothing is allowed, whatever was there before.
    ExpectBlock(4, 1, 0, 0);
    ExpectBlock(1, 4, 0, 0);
    ExpectBlock(50, 50, 0, 0);

    ASSERT_EQ(s.ConstraintCount, 3);
    const int kind[] = {3, 5, 1}, weight[] = {10, 2, -4}, first[] = {4, 3, 44},
              second[] = {7, 1, 2};
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(s.ConstraintKind[i], kind[i - 1]) << i;
      EXPECT_EQ(s.ConstraintWeight[i], weight[i - 1]) << i;
      EXPECT_EQ(s.ConstraintFirst[i], first[i - 1]) << i;
      EXPECT_EQ(s.ConstraintSecond[i], second[i - 1]) << i;
    }
    EXPECT_EQ(s.ConstraintKind[4], 0);

    const std::string at = "C:\\DATA\\MODEL.MDL, line ";
    EXPECT_EQ(ui_.messages,
              (std::vector<std::string>{
                  at + "5: the definition runs on into line 6 (7 8 read from there), so it was "
                       "read as r = 1, s = 2, p = 5, types 0 7 8; end each definition line "
                       "right after its last number",
                  at + "8: block type 16 is outside 0 to 12 and adds nothing",
                  at + "8: block type 256 is outside 0 to 12 and was read as block type 0",
                  at + "8: block type 300 is outside 0 to 12 and adds nothing",
                  at + "10: block (4, 1) is outside the model's 3 clusters, so the line changes "
                       "nothing",
                  at + "11: r = 0 with s = 7 names no blocks (s is 0 diagonal, 1 above, 2 below "
                       "or 3 all), so the line changes nothing"}));
  }
}

// Each kind of line that reads otherwise than it looks gives one message per problem, naming the
// line and what was read; a clean model gives none.
TEST_F(ModelFile, WarnsOfDefinitionsThatReadOtherwiseThanTheyLook) {
  const std::string at = "C:\\DATA\\MODEL.MDL, line ";
  const std::string advice = "; end each definition line right after its last number";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> messages;
  } cases[] = {
      {"clean, CR LF",
       "m\r\n3\r\n 0 3 1 0 1\r\n 0 0 2 1 9 12\r\n 3 3 5 0\r\n*C\r\n 1 5 4 7 \r\n",
       {}},
      {"clean, LF, no last line end", "m\n3\n 0 3 1 0 1\n 0 1 1 4 \t0\n 2 1 2", {}},
      {"blank at the line end",
       "m\r\n3\r\n 1 2 5 0 \r\n 7 8\r\n",
       {at +
        "3: the definition runs on into line 4 (7 8 read from there), so it was read as "
        "r = 1, s = 2, p = 5, types 0 7 8" +
        advice}},
      {"tab at the line end, lone CR",
       "m\r3\r 0 3 1 1\t\r 4\r",
       {at +
        "3: the definition runs on into line 4 (4 read from there), so it was read as "
        "r = 0, s = 3, p = 1, types 1 4" +
        advice}},
      {"over an empty line into two lines",
       "m\r\n3\r\n 1 1 1 0 \r\n\r\n 4 \r\n 9\r\n",
       {at +
        "3: the definition runs on into lines 5 to 6 (4 9 read from there), so it was read "
        "as r = 1, s = 1, p = 1, types 0 4 9" +
        advice}},
      {"blank at the end of the file",
       "m\r\n2\r\n 0 3 1 1 4 ",
       {at +
        "3: the definition runs on to the end of the file (read as 0), so it was read as "
        "r = 0, s = 3, p = 1, types 1 4 0" +
        advice}},
      {"blank before the last line end",
       "m\r\n2\r\n 0 3 1 1 4 \r\n",
       {at +
        "3: the definition runs on to the end of the file (read as 0), so it was read as "
        "r = 0, s = 3, p = 1, types 1 4 0" +
        advice}},
      {"fewer than three numbers",
       "m\r\n2\r\n 0 3\r\n 1 0 1\r\n",
       {at +
        "3: the definition runs on into line 4 (1 0 1 read from there), so it was read as "
        "r = 0, s = 3, p = 1, types 0 1" +
        advice}},
      {"into the next line and the end",
       "m\r\n2\r\n 0 3 \r\n 2 ",
       {at +
        "3: the definition runs on into line 4 (2 read from there) and to the end of the "
        "file (read as 0), so it was read as r = 0, s = 3, p = 2, types 0" +
        advice}},
      {"penalty missing at the end",
       "m\r\n2\r\n 0 3",
       {at +
        "3: the definition runs on to the end of the file (read as 0), so it was read as "
        "r = 0, s = 3, p = 0, no types" +
        advice}},
      {"types outside 0 to 12",
       "m\r\n2\r\n 0 3 1 0 13 15 -1 268 512\r\n",
       {at + "3: block type 13 is outside 0 to 12 and adds nothing",
        at + "3: block type 15 is outside 0 to 12 and adds nothing",
        at + "3: block type -1 is outside 0 to 12 and adds nothing",
        at + "3: block type 268 is outside 0 to 12 and was read as block type 12",
        at + "3: block type 512 is outside 0 to 12 and was read as block type 0"}},
      {"blocks outside 1 to kmod",
       "m\r\n3\r\n 3 3 1 0\r\n 4 1 1 0\r\n 1 0 1 0\r\n 2 4 1\r\n -1 2 1 0\r\n",
       {at + "4: block (4, 1) is outside the model's 3 clusters, so the line changes nothing",
        at + "5: block (1, 0) is outside the model's 3 clusters, so the line changes nothing",
        at + "6: block (2, 4) is outside the model's 3 clusters, so the line changes nothing",
        at + "7: block (65535, 2) is outside the model's 3 clusters, so the line changes nothing"}},
      {"classes outside 0 to 3",
       "m\r\n3\r\n 0 3 1 0\r\n 0 4 1 0\r\n 0 -1 2 1\r\n",
       {at + "4: r = 0 with s = 4 names no blocks (s is 0 diagonal, 1 above, 2 below or 3 all), "
             "so the line changes nothing",
        at + "5: r = 0 with s = -1 names no blocks (s is 0 diagonal, 1 above, 2 below or 3 all), "
             "so the line changes nothing"}},
      {"three problems in one line",
       "m\r\n3\r\n 4 1 5 0 \r\n 20\r\n 1 1 1 1\r\n",
       {at +
            "3: the definition runs on into line 4 (20 read from there), so it was read as "
            "r = 4, s = 1, p = 5, types 0 20" +
            advice,
        at + "3: block type 20 is outside 0 to 12 and adds nothing",
        at + "3: block (4, 1) is outside the model's 3 clusters, so the line changes nothing"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s = AnalysisState();
    Read(c.text);
    EXPECT_EQ(ui_.messages, c.messages);
  }
}

// A model of many odd lines: the first 20 warnings are shown, the rest counted in one line; the
// reading and the list file's echo stay those of every line.
TEST_F(ModelFile, WarningsBeyondTheFirstTwentyAreCountedInOneLine) {
  const std::string at = "C:\\DATA\\MODEL.MDL, line ";
  const struct {
    int odd;  // lines naming a block outside the model's 3 clusters
    std::string last;
  } cases[] = {
      {19, ""},
      {20, ""},
      {21, "C:\\DATA\\MODEL.MDL: 1 more warning like these"},
      {100000, "C:\\DATA\\MODEL.MDL: 99980 more warnings like these"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.odd);
    std::string text = "many odd lines\r\n3\r\n 0 3 1 0 1\r\n";
    for (int i = 0; i < c.odd; ++i) text += " 9 9 1 1\r\n";
    text += " 1 2 1 1\r\n";
    s = AnalysisState();
    const std::string echo = Read(text);
    const size_t shown = std::min(c.odd, 20);
    ASSERT_EQ(ui_.messages.size(), shown + (c.last.empty() ? 0 : 1));
    for (size_t i = 0; i < shown; ++i) {
      EXPECT_EQ(ui_.messages[i], at + std::to_string(i + 4) +
                                     ": block (9, 9) is outside the model's 3 clusters, so the "
                                     "line changes nothing");
    }
    if (!c.last.empty()) {
      EXPECT_EQ(ui_.messages.back(), c.last);
    }
    // Every line is still echoed, and the line after the odd ones still read.
    size_t echoed = 0;
    for (size_t p = echo.find("    9    9"); p != std::string::npos;
         p = echo.find("    9    9", p + 1)) {
      ++echoed;
    }
    EXPECT_EQ(echoed, static_cast<size_t>(c.odd));
    ExpectBlock(1, 2, Bits({1}), 1);
  }
}

// A bad token after odd lines ends the reading: the warnings of the lines before it are shown
// first (at most 20, and no count of the rest), then the error goes to the command.
TEST_F(ModelFile, WarningsBeforeABadTokenAreShownBeforeItsError) {
  for (int odd : {3, 25}) {
    SCOPED_TRACE(odd);
    std::string text = "odd lines\r\n3\r\n";
    for (int i = 0; i < odd; ++i) text += " 9 9 1 1\r\n";
    text += " 1 2 1 x\r\n";
    s = AnalysisState();
    EXPECT_THROW(Read(text), InputError);
    ASSERT_EQ(ui_.messages.size(), static_cast<size_t>(std::min(odd, 20)));
    EXPECT_EQ(ui_.messages.back(), "C:\\DATA\\MODEL.MDL, line " +
                                       std::to_string(std::min(odd, 20) + 2) +
                                       ": block (9, 9) is outside the model's 3 clusters, so "
                                       "the line changes nothing");
  }
}

// A front end that shows a file's warnings together gets them all in one call, once per
// reading.
TEST_F(ModelFile, AFrontEndGetsAllTheWarningsOfTheFileAtOnce) {
  struct TogetherUi : test::ScriptedUi {
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    void ShowWarnings(const std::string& file, const std::vector<std::string>& w) override {
      calls.emplace_back(file, w);
    }
  } together;
  std::string text = "odd lines\r\n3\r\n";
  for (int i = 0; i < 25; ++i) text += " 9 9 1 1\r\n";
  text += " 1 2 1 77\r\n";
  const std::string lst = dir_.File("model.lst");
  ASSERT_TRUE(s.LstFile.OpenRewrite(lst));
  s.MdlFile.OpenText(text, "p.mdl");
  s.SetUi(&together);
  ReadModel(s);
  s.LstFile.Close();
  ASSERT_EQ(together.calls.size(), size_t{1});
  EXPECT_EQ(together.calls[0].first, "p.mdl");
  ASSERT_EQ(together.calls[0].second.size(), size_t{26});
  EXPECT_EQ(together.calls[0].second.back(),
            "p.mdl, line 28: block type 77 is outside 0 to 12 and adds nothing");
  EXPECT_TRUE(together.messages.empty());
  s.SetUi(nullptr);
}

TEST_F(ModelFile, EmptyFileGivesTheDefaultModelSilently) {
  Scribble();
  EXPECT_EQ(Read(""), "");
  EXPECT_EQ(s.ModelClusterCount, 50);
  EXPECT_EQ(s.ConstraintCount, 0);
  for (int r = 1; r <= 50; ++r) {
    for (int c = 1; c <= 50; ++c) ExpectBlock(r, c, Bits({0, 1, 4}), 1);
  }
}

TEST_F(ModelFile, ClusterCountOutsideTwoToFiftyBecomesFifty) {
  const struct {
    std::string text;
    int32_t kmod;
  } cases[] = {
      {"title\r\n2\r\n", 2},        {"title\r\n50 and more\r\n", 50}, {"title\r\n1\r\n", 50},
      {"title\r\n51\r\n", 50},      {"title\r\n-3\r\n", 50},          {"title\r\n", 50},
      {"title\r\n\r\n\t 7\r\n", 7}, {"title\r\n 0\r\n", 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    s = AnalysisState();
    Scribble();
    EXPECT_EQ(Read(c.text), "\r\nModel matrix definition\r\n\r\n");
    EXPECT_EQ(s.ModelClusterCount, c.kmod);
    ExpectBlock(c.kmod, c.kmod, Bits({0}), 1);
    ExpectBlock(1, c.kmod, Bits({0}), 1);
    if (c.kmod < 50) ExpectBlock(c.kmod + 1, 1, 0, 0);
    EXPECT_EQ(s.ConstraintCount, 0);
  }
}

TEST_F(ModelFile, OnlyAStarredCLineStartsTheConstraints) {
  const std::string head = "m\r\n2\r\n 1 1 1 0\r\n";
  const std::string echoHead = "\r\nModel matrix definition\r\n    1    1      1  0\r\n\r\n";
  const std::string section = "\r\nConstraints\r\n    1    1    5  1  2\r\n";
  const struct {
    std::string ending;
    bool constraints;
  } cases[] = {
      {"*Constraints\r\n 1 5 1 2\r\n", true},
      {"*c\r\n 1 5 1 2\r\n", true},
      {"xC whatever\n 1 5 1 2\n", true},
      {"Constraints\r\n 1 5 1 2\r\n", false},
      {"\r\n 1 5 1 2\r\n", false},
      {"\r\nConstraints\r\n 1 5 1 2\r\n", false},
      {"\nConstraints\n 1 5 1 2\n", false},
      {"\rConstraints\r 1 5 1 2\r", false},
      {"*\r\nc\r\n 1 5 1 2\r\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    s = AnalysisState();
    std::string echo = Read(head + c.ending);
    EXPECT_EQ(echo, echoHead + (c.constraints ? section : ""));
    EXPECT_EQ(s.ConstraintCount, c.constraints ? 1 : 0);
  }
}

TEST_F(ModelFile, FiftyConstraintsAtMost) {
  EXPECT_EQ(Read(test::ReadData("model_constraints60.mdl")),
            test::ReadData("model_constraints60.lst"));
  EXPECT_EQ(s.ConstraintCount, 50);
  EXPECT_EQ(s.ConstraintWeight[50], 150);
  EXPECT_EQ(s.ConstraintFirst[50], 50);
  EXPECT_EQ(s.ConstraintWeight[51], 0);
  EXPECT_EQ(s.Ch, '*');
}

TEST_F(ModelFile, NumbersAreTakenInTheirStoredWidths) {
  // r is an unsigned 16-bit number, type numbers count modulo 256, constraint operands are bytes.
  std::string echo =
      Read("m\r\n3\r\n 65536 3 4 1\r\n 65538 3 -6 -255 -1 271\r\n*C\r\n 262 -70000 -1 513\r\n");
  EXPECT_EQ(echo,
            "\r\nModel matrix definition\r\n"
            "    0    3      4  1\r\n"
            "    2    3     -6-255 -1271\r\n"
            "\r\n\r\nConstraints\r\n"
            "    1    6-70000255  1\r\n");
  ExpectBlock(1, 1, Bits({1}), 4);
  ExpectBlock(2, 3, Bits({1, 15}), -6);
  EXPECT_EQ(s.ConstraintKind[1], 6);
  EXPECT_EQ(s.ConstraintWeight[1], -70000);
  EXPECT_EQ(s.ConstraintFirst[1], 255);
  EXPECT_EQ(s.ConstraintSecond[1], 1);
}

TEST_F(ModelFile, ModelEndingAfterItsDefinitions) {
  const struct {
    std::string text, echo;
  } cases[] = {
      {"m\r\n2\r\n 1 2 3 1", "    1    2      3  1\r\n"},
      {"m\r\n2\r\n 1 2 3 1\r\n", "    1    2      3  1\r\n"},
      {"m\r\n2\r\n 1 2 3\r\n", "    1    2      3\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    s = AnalysisState();
    EXPECT_EQ(Read(c.text), "\r\nModel matrix definition\r\n" + c.echo + "\r\n");
    EXPECT_EQ(s.ConstraintCount, 0);
    EXPECT_EQ(s.BlockPenalty[1][2], 3);
  }
  EXPECT_EQ(s.AllowedTypes[1][2], 0);  // a line without types allows nothing
}

TEST_F(ModelFile, TokenThatIsNotAnIntegerIsAnInputError) {
  // What was read before the bad token has been echoed.
  const std::string head = "\r\nModel matrix definition\r\n";
  const struct {
    std::string text, token, echo;
  } cases[] = {
      {"m\r\nthree\r\n", "three", ""},
      {"m\r\n2\r\n 1 2 x 0\r\n", "x", head},
      {"m\r\n2\r\n 1 2 3 0 1b\r\n", "1b", head + "    1    2      3  0"},
      {"m\r\n2\r\n*C\r\n 1 2 3 4.5\r\n", "4.5", head + "\r\n\r\nConstraints\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    s = AnalysisState();
    const std::string lst = dir_.File("bad.lst");
    ASSERT_TRUE(s.LstFile.OpenRewrite(lst));
    s.MdlFile.OpenText(c.text, "C:\\DATA\\MODEL.MDL");
    try {
      ReadModel(s);
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.File(), "C:\\DATA\\MODEL.MDL");
      EXPECT_EQ(e.Token(), c.token);
      EXPECT_NE(std::string(e.what()).find(c.token), std::string::npos);
    }
    s.LstFile.Close();
    EXPECT_EQ(test::ReadBytes(lst), c.echo);
  }
}

}  // namespace
}  // namespace karvelt
