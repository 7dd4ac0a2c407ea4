// The Load command and the closing of a loaded problem.
#include "files/load_problem.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "environment/messages.h"
#include "scripted_ui.h"
#include "state/decl.h"
#include "test_files.h"
#include "ui/main_commands.h"

namespace karvelt {
namespace {

using test::CrLf;
using test::ReadBytes;
using test::WriteBytes;

const std::string Network = CrLf({"*Vertices 4", "1 \"a\"", "2 \"b\"", "3 \"c\"", "4 \"d\"",
                                  "*Matrix", "0 1 0 0", "1 0 0 0", "0 0 0 1", "0 0 1 0"});
const std::string Model = CrLf({"two clusters", "2", " 0 3 1 0 1"});

struct Fixture {
  test::TempDir dir{true};
  AnalysisState s;
  test::ScriptedUi ui;
  MainCommands commands{s};
  Fixture() {
    s.SetUi(&ui);
    for (const char* stem : {"p", "q", "r"}) {
      WriteBytes(std::string(stem) + ".net", Network);
      WriteBytes(std::string(stem) + ".mdl", Model);
    }
    WriteBytes("PELMA.INF", "p.env\r\n");
  }
  // The answers of one Load: the environment file, then the five files of the problem.
  void AnswerFiles(const std::string& stem) {
    for (const char* ext : {".env", ".lst", ".net", ".mdl", ".clu", ".ana"}) {
      ui.files.push_back(std::string(ext) == ".env" ? "p.env" : stem + ext);
    }
  }
};

TEST(Load, OpensEchoesReadsAndPreparesTheRun) {
  Fixture f;
  f.s.ReportDue = true;  // left from an earlier problem: not reported for this one
  f.s.Repetition = 7;
  f.AnswerFiles("p");
  f.commands.Load1Click();
  ASSERT_TRUE(f.ui.messages.empty()) << f.ui.messages[0];
  EXPECT_TRUE(f.s.ProblemLoaded);
  ASSERT_EQ(f.ui.fileQueries.size(), 6u);
  const char* filters[] = {"Environment files (*.env)|*.env",
                           "List files (*.lst)|*.lst",
                           "Network data files (*.net)|*.net|Networks of other tools (*.graphml "
                           "*.gml *.dl *.ncol *.csv)|*.graphml;*.gml;*.dl;*.ncol;*.csv",
                           "Model data files (*.mdl)|*.mdl",
                           "Zolta partition (*.clu)|*.clu",
                           "Analysis files (*.ana)|*.ana"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.ui.fileQueries[i].filter, filters[i]);
  EXPECT_EQ(f.s.UnitCount, 4);
  EXPECT_EQ(f.s.ModelClusterCount, 2);
  EXPECT_EQ(f.ui.titleText, "p.net");
  EXPECT_EQ(f.ui.analysisLines, std::vector<std::string>{"p.net"});
  EXPECT_EQ(f.s.Title, "p.net");
  EXPECT_EQ(f.s.ProblemTitle, "p.net");
  EXPECT_EQ(f.s.MatrixTitle, "p.net");
  EXPECT_EQ(f.s.Repetition, 0);
  EXPECT_EQ(f.s.ClusterCount, 0);
  EXPECT_FALSE(f.s.ReportDue);
  EXPECT_TRUE(f.s.AnaInput);
  EXPECT_EQ(f.s.DebugLevel, 1);
  EXPECT_EQ(f.s.PageLength, 60);
  EXPECT_EQ(f.s.FileDialogMode, 1);
  EXPECT_EQ(f.s.ClusteringTag, "CLUST");
  EXPECT_EQ(f.s.ProgramField, "KARVELT   ");
  EXPECT_FALSE(f.ui.gridVisible);
  EXPECT_EQ(f.ui.weightList.size(), 13u);
  // The missing files were created; the partition file is empty.
  EXPECT_EQ(ReadBytes("p.ana"), "");
  EXPECT_EQ(ReadBytes("p.clu"), "");
  // The echo follows the header of page 1 and reached the disk before the network was read.
  const std::string list = ReadBytes("p.lst");
  const std::string echo = CrLf(
      {"NET - file = p.net", "LST - file = p.lst", "ANA - file = p.ana", "MDL - file = p.mdl", ""});
  ASSERT_EQ(list.find(echo), list.find("\r\n\r\n\r\n") + 6);
  EXPECT_EQ(list.rfind("\f", 0), 0u);
  EXPECT_NE(list.find("KARVELT"), std::string::npos);
  EXPECT_NE(list.find("Page -    1"), std::string::npos);
}

TEST(Load, TitleOfASavedRecordAndTheGridForAGivenClustering) {
  Fixture f;
  f.s.SaveTitle = std::string(75, 's');
  f.s.ClustersWanted = 0;
  for (int u = 1; u <= 6; ++u) f.s.GivenClustering[u] = 3;
  f.AnswerFiles("p");
  f.commands.Load1Click();
  ASSERT_TRUE(f.s.ProblemLoaded);
  EXPECT_EQ(f.ui.titleText, "p.net");
  EXPECT_EQ(f.s.Title, std::string(70, 's'));
  EXPECT_EQ(f.s.ProblemTitle, std::string(70, 's'));
  EXPECT_TRUE(f.ui.gridVisible);
  EXPECT_EQ(f.ui.gridRows, 5);
  for (int u = 1; u <= 4; ++u) EXPECT_EQ(f.s.GivenClustering[u], 0);
  EXPECT_EQ(f.s.GivenClustering[5], 3);
}

TEST(Load, ATokenThatIsNoIntegerAbandonsTheLoadAndRunRefuses) {
  Fixture f;
  WriteBytes("p.mdl", CrLf({"two clusters", "2", " 0 3 x1 0"}));
  f.AnswerFiles("p");
  f.commands.Load1Click();
  EXPECT_FALSE(f.s.ProblemLoaded);
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_NE(f.ui.messages[0].find("p.mdl"), std::string::npos);
  EXPECT_NE(f.ui.messages[0].find("\"x1\""), std::string::npos);
  f.commands.Run1Click();
  ASSERT_EQ(f.ui.messages.size(), 2u);
  EXPECT_NE(f.ui.messages[1].find("No problem is loaded"), std::string::npos);
  // Nothing of the abandoned problem is closed or written back.
  f.commands.FormClose();
  EXPECT_EQ(ReadBytes("p.env"), "");
  EXPECT_EQ(f.ui.messages.size(), 2u);
}

// The desktop program reads one-mode networks of known cells: a two-mode network of another
// tool's format and a network file with a missing cell are refused by name, nothing loaded.
TEST(Load, ATwoModeNetworkOrAMissingCellIsRefusedWithWhatReadsIt) {
  struct Case {
    const char* file;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"w.gml",
       "graph [ node [ id 0 label \"a\" bipartite 0 ] node [ id 1 label \"x\" bipartite 1 ]\n"
       " node [ id 2 label \"y\" bipartite 1 ] edge [ source 0 target 2 ] ]",
       "a two-mode network (1 row units and 2 column units), which only karvelt-console run "
       "analyses"},
      {"w.net", CrLf({"*Vertices 2", "1 \"a\"", "2 \"b\"", "*Matrix", "0 NA", "1 0"}),
       "line 5, column 3: \"NA\" marks a missing cell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Fixture f;
    WriteBytes(c.file, c.text);
    for (const std::string answer : {"p.env", "p.lst", c.file, "p.mdl", "p.clu", "p.ana"}) {
      f.ui.files.push_back(answer);
    }
    f.commands.Load1Click();
    EXPECT_FALSE(f.s.ProblemLoaded);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_NE(f.ui.messages[0].find(c.says), std::string::npos) << f.ui.messages[0];
  }
}

TEST(Load, ASecondLoadReportsOnlyAProblemThatHadARun) {
  Fixture f;
  f.AnswerFiles("p");
  f.commands.Load1Click();
  ASSERT_TRUE(f.s.ProblemLoaded);
  // A second Load without a Run: no report, but the environment is written.
  f.AnswerFiles("q");
  f.commands.Load1Click();
  ASSERT_TRUE(f.s.ProblemLoaded);
  EXPECT_EQ(ReadBytes("p.lst").find("T O P   T E N"), std::string::npos);
  EXPECT_EQ(ReadBytes("p.env").rfind("*Pelma/PC \r\np.net\r\n", 0), 0u);
  // A Run, then a third Load: the series goes to the old list and partition files.
  f.ui.labels[SettingLabel::Repetitions] = "Number of repetitions: 3";
  f.commands.Run1Click();
  ASSERT_TRUE(f.ui.messages.empty()) << f.ui.messages[0];
  f.AnswerFiles("r");
  f.commands.Load1Click();
  const std::string q = ReadBytes("q.lst");
  EXPECT_NE(q.find(" NUMBER OF CLUSTERINGS =      3"), std::string::npos);
  EXPECT_NE(q.find("T O P   T E N"), std::string::npos);
  EXPECT_EQ(ReadBytes("q.clu").rfind("*Vertices         4\r\n", 0), 0u);
  EXPECT_EQ(ReadBytes("r.lst").find("T O P   T E N"), std::string::npos);
  // The new problem starts on its own page 1.
  EXPECT_NE(ReadBytes("r.lst").find("Page -    1"), std::string::npos);
  f.commands.FormClose();
  EXPECT_FALSE(f.s.ProblemLoaded);
  EXPECT_EQ(ReadBytes("r.lst").find("T O P   T E N"), std::string::npos);
}

TEST(Load, ClosingAppendsSavesHeldBackWhileTheAnalysisFileWasRead) {
  Fixture f;
  WriteBytes("p.ana", "earlier\r\n");
  f.AnswerFiles("p");
  f.commands.Load1Click();
  ASSERT_TRUE(f.s.AnaInput);
  f.s.HeldRecords.push_back("held record\r\n");
  f.commands.FormClose();
  EXPECT_FALSE(f.s.ProblemLoaded);
  EXPECT_EQ(ReadBytes("p.ana"), "earlier\r\nheld record\r\n");
  EXPECT_TRUE(f.s.HeldRecords.empty());
}

TEST(Load, AnEmptyNetworkEndsTheProgramAndLeavesTheEnvironmentAsItWas) {
  Fixture f;
  const std::string env = ReadBytes(test::DataPath("env_full.env"));
  WriteBytes("p.env", env);
  f.AnswerFiles("empty");
  int status = -1;
  try {
    f.commands.Load1Click();
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 1);
  // The two files did not exist: each is named as it is created, before the network is read.
  EXPECT_EQ(f.ui.messages,
            (std::vector<std::string>{
                "The network file empty.net did not exist: it was created empty.",
                "The model file empty.mdl did not exist: it was created empty and the default "
                "model is used.",
                "Empty NET file"}));
  EXPECT_EQ(ReadBytes("empty.net"), "");
  EXPECT_EQ(ReadBytes("p.env"), env);
}

// The desktop program and scripts keep making a missing model file and using the default model,
// but the user is told which file did not exist; an existing empty model stays silent.
TEST(Load, AModelFileThatDidNotExistIsNamedAndGivesTheDefaultModel) {
  for (const bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "empty");
    Fixture f;
    std::filesystem::remove("p.mdl");
    if (!missing) WriteBytes("p.mdl", "");
    f.AnswerFiles("p");
    f.commands.Load1Click();
    EXPECT_TRUE(f.s.ProblemLoaded);
    EXPECT_EQ(f.s.ModelClusterCount, 50);
    EXPECT_EQ(ReadBytes("p.mdl"), "");
    const std::vector<std::string> said = {
        "The model file p.mdl did not exist: it was created empty and the default model is "
        "used."};
    EXPECT_EQ(f.ui.messages, missing ? said : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace karvelt
