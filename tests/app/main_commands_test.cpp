// The main window's handlers, driven through the scripted user interface.
#include "ui/main_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "criterion/model_defaults.h"
#include "environment/format.h"
#include "scripted_ui.h"
#include "state/decl.h"
#include "test_files.h"

namespace karvelt {
namespace {

using Answers = std::vector<std::optional<std::string>>;

struct Fixture {
  AnalysisState s;
  test::ScriptedUi ui;
  MainCommands commands{s};
  Fixture() {
    s.SetUi(&ui);
    s.UnitCount = 12;
    s.ModelClusterCount = 4;
    SetModelDefaultsQuietly();
  }
  // The model defaults without a list file to list them in.
  void SetModelDefaultsQuietly() {
    s.LstFileName = "/dev/null";
    s.LstFile.OpenAppend(s.LstFileName);
    s.PageLength = 60;
    s.PageLine = 0;
    SetModelDefaults(s);
  }
  void Answer(const Answers& answers) { ui.inputs.assign(answers.begin(), answers.end()); }
};

TEST(SettingLabels, CaptionsBoundsAndLabelTexts) {
  struct Case {
    std::function<void(MainCommands&)> click;
    SettingLabel label;
    std::string caption, prompt;
    Answers answers;
    std::string labelText;  // empty: unchanged
    std::function<int64_t(const AnalysisState&)> value;
    int64_t expected;
  };
  const Case cases[] = {
      {&MainCommands::Label1Click,
       SettingLabel::MinimalSize,
       "Minimal dom/fun/reg size ",
       "Number between 1 and 12",
       {"13", "0", "3"},
       "Minimal dom/fun/reg size: 3",
       [](const AnalysisState& s) { return s.MinimalSize; },
       3},
      {&MainCommands::Label1Click,
       SettingLabel::MinimalSize,
       "Minimal dom/fun/reg size ",
       "Number between 1 and 12",
       {std::nullopt},
       "",
       [](const AnalysisState& s) { return s.MinimalSize; },
       1},
      {&MainCommands::Label2Click,
       SettingLabel::Debug,
       "0 - stop,  1 - short list,  2 - list all ",
       "Number between 0 and 4",
       {"5", " 4"},
       "Debug: 4",
       [](const AnalysisState& s) { return s.DebugLevel; },
       4},
      {&MainCommands::Label3Click,
       SettingLabel::Clusters,
       "Number of clusters 0=Read Clustering",
       "Number between 0 and 4",
       {"4"},
       "Number of clusters: 4",
       [](const AnalysisState& s) { return s.ClustersWanted; },
       4},
      {&MainCommands::Label4Click,
       SettingLabel::Repetitions,
       "Number of repetitions ",
       "Number between 1 and 2147483646",
       {"0", "2147483647", "2147483646"},
       "Number of repetitions: 2147483646",
       [](const AnalysisState& s) { return s.Repetitions; },
       2147483646},
      {&MainCommands::Label4Click,
       SettingLabel::Repetitions,
       "Number of repetitions ",
       "Number between 1 and 2147483646",
       {"1"},
       "Number of repetitions: 1",
       [](const AnalysisState& s) { return s.Repetitions; },
       1},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.Answer(c.answers);
    const std::string before = f.ui.labels[c.label];
    c.click(f.commands);
    ASSERT_EQ(f.ui.queries.size(), c.answers.size()) << c.caption;
    for (const auto& q : f.ui.queries) {
      EXPECT_EQ(q.caption, c.caption);
      EXPECT_EQ(q.prompt, c.prompt);
    }
    EXPECT_EQ(f.ui.labels[c.label], c.labelText.empty() ? before : c.labelText);
    EXPECT_EQ(c.value(f.s), c.expected) << c.caption;
  }
}

TEST(SettingLabels, TheClustersLabelShowsOrHidesTheGridEvenWhenCancelled) {
  struct Case {
    int32_t clustersBefore;
    Answers answers;
    int32_t unitCount;
    bool gridShown;
  };
  const Case cases[] = {
      {2, {"0"}, 12, true},           {0, {std::nullopt}, 12, true}, {0, {"3"}, 12, false},
      {2, {std::nullopt}, 12, false}, {0, {std::nullopt}, 0, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.s.UnitCount = c.unitCount;
    f.s.ClustersWanted = c.clustersBefore;
    f.ui.gridVisible = !c.gridShown;
    for (int u = 1; u <= 12; ++u) f.s.GivenClustering[u] = 7;
    f.Answer(c.answers);
    f.commands.Label3Click();
    EXPECT_EQ(f.ui.gridVisible, c.gridShown);
    if (c.gridShown) {
      EXPECT_EQ(f.ui.gridRows, c.unitCount + 1);
      // What the user sees (a grid of zeros) is what a Run takes.
      for (int u = 1; u <= c.unitCount; ++u) EXPECT_EQ(f.s.GivenClustering[u], 0);
    }
  }
}

TEST(RadioGroups, ErrorTypeAndValues) {
  Fixture f;
  f.commands.RadioGroup1Click(1);
  EXPECT_EQ(f.s.ErrorType, 2);
  f.commands.RadioGroup1Click(0);
  EXPECT_EQ(f.s.ErrorType, 1);
  f.commands.RadioGroup2Click(1);
  EXPECT_EQ(f.s.AveragingRule, 1);
  f.commands.RadioGroup2Click(0);
  EXPECT_EQ(f.s.AveragingRule, 0);
}

TEST(WeightList, WeightThenBothDensitiesForTheDensityType) {
  struct Case {
    int item;
    Answers answers;
    size_t queries;
    double weight, dia, out;
  };
  const Case cases[] = {
      {2, {"1234.5"}, 1, 1234.5, 0.75, 0.5},
      {2, {"-1", "1000000", std::nullopt}, 3, 1.0, 0.75, 0.5},
      {9, {"2", "0.9", "0.25"}, 3, 2.0, 0.9, 0.25},
      // A cancelled weight still asks for both densities; a rejected density is asked again.
      {9, {std::nullopt, "0.000001", "0.6", std::nullopt}, 4, 1.0, 0.6, 0.5},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.ui.selectedWeight = c.item;
    f.Answer(c.answers);
    f.commands.ListBox1DblClick();
    ASSERT_EQ(f.ui.queries.size(), c.queries);
    EXPECT_EQ(f.ui.queries[0].caption, "New weight ");
    EXPECT_EQ(f.ui.queries[0].prompt, "Number between     0.000 and 999999.000");
    EXPECT_EQ(f.ui.queries[0].text, "   1.00000");
    if (c.item == 9) {
      EXPECT_EQ(f.ui.queries[c.queries - 2].caption, "dia-density = ");
      EXPECT_EQ(f.ui.queries[c.queries - 1].caption, "out-density = ");
      EXPECT_EQ(f.ui.queries[c.queries - 1].prompt, "Number between     0.000 and     1.000");
    }
    EXPECT_EQ(f.s.TypeWeight[c.item], c.weight);
    EXPECT_EQ(f.s.DiaDensity, c.dia);
    EXPECT_EQ(f.s.OutDensity, c.out);
    EXPECT_EQ(f.ui.weightList, WeightListTexts(f.s));
  }
  Fixture none;
  none.commands.ListBox1DblClick();
  EXPECT_TRUE(none.ui.queries.empty());
}

TEST(PriorityList, PrioritiesTradePlacesAndTheSequenceIsRebuilt) {
  Fixture f;
  f.ui.selectedPriority = 2;
  f.Answer({"5"});
  f.commands.ListBox2DblClick();
  ASSERT_EQ(f.ui.queries.size(), 1u);
  EXPECT_EQ(f.ui.queries[0].caption, "Priority");
  EXPECT_EQ(f.ui.queries[0].prompt, "Number between 0 and 13");
  EXPECT_EQ(f.ui.queries[0].text, "3");
  EXPECT_EQ(f.s.TypePriority[2], 5);
  EXPECT_EQ(f.s.TypePriority[4], 3);
  EXPECT_EQ(f.s.TypeSequence[3], 4);
  EXPECT_EQ(f.s.TypeSequence[5], 2);
  EXPECT_TRUE(f.ui.messages.empty());
  EXPECT_EQ(f.ui.priorityList, PriorityListTexts(f.s));
  EXPECT_EQ(f.ui.priorityList[2], "  5");

  // Priority 0 takes a type out of the sequence; its slot keeps -1.
  f.ui.selectedPriority = 4;
  f.Answer({"0"});
  f.commands.ListBox2DblClick();
  EXPECT_EQ(f.s.TypePriority[4], 0);
  EXPECT_EQ(f.s.TypeSequence[3], -1);
  EXPECT_EQ(f.ui.priorityList[4], "  0");

  // Cancel changes nothing and does not refill the list.
  f.ui.priorityList.clear();
  f.ui.selectedPriority = 0;
  f.Answer({std::nullopt});
  f.commands.ListBox2DblClick();
  EXPECT_EQ(f.s.TypePriority[0], 1);
  EXPECT_TRUE(f.ui.priorityList.empty());
}

TEST(Grid, EditedTextsBecomeClusterBytes) {
  struct Case {
    int col, row;
    std::string text;
    int given;  // GivenClustering[row] afterwards (rows start at 9)
  };
  const Case cases[] = {
      {1, 5, "3", 3},    {1, 5, "300", 44}, {1, 5, "  12abc", 12}, {1, 5, "abc", 0},
      {1, 5, "-1", 255}, {0, 5, "4", 9},    {1, 0, "4", 9},
  };
  for (const Case& c : cases) {
    Fixture f;
    for (int u = 0; u <= 12; ++u) f.s.GivenClustering[u] = 9;
    f.commands.StringGrid1SetEditText(c.col, c.row, c.text);
    EXPECT_EQ(f.s.GivenClustering[c.row], c.given) << c.text;
  }
  Fixture f;
  EXPECT_EQ(f.commands.StringGrid1GetEditText(1, 3, "  12abc"), "        12");
  EXPECT_EQ(f.commands.StringGrid1GetEditText(1, 3, "x"), "         0");
  EXPECT_EQ(f.commands.StringGrid1GetEditText(0, 3, "        3"), "        3");
  EXPECT_EQ(f.commands.StringGrid1GetEditText(1, 0, "Cluster"), "Cluster");
}

TEST(Commands, TitleRunWithoutProblemAboutAndCloseBeforeLoad) {
  test::TempDir dir(true);
  Fixture f;
  f.commands.title1Change(std::string(80, 't'));
  EXPECT_EQ(f.s.Title, std::string(70, 't'));
  f.commands.Run1Click();
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_NE(f.ui.messages[0].find("No problem is loaded"), std::string::npos);
  EXPECT_TRUE(f.ui.resultWrites.empty());
  f.commands.About1Click();
  EXPECT_EQ(f.ui.messages.back(), MainCommands::AboutText());
  EXPECT_NE(f.ui.messages.back().find("local optimization"), std::string::npos);
  f.commands.FormClose();
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  EXPECT_EQ(f.ui.messages.size(), 2u);
}

}  // namespace
}  // namespace karvelt
