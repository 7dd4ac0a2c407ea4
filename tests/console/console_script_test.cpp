// The console session: command lines, dialog answers, messages and the exit status.
#include "console/console_script.h"

#include <gtest/gtest.h>

#include <sstream>

#include "test_files.h"

namespace karvelt {
namespace {

struct Outcome {
  int status;
  std::string out;
};

Outcome RunScript(const std::string& script, const ConsoleOptions& options = {}) {
  std::istringstream in(script);
  std::ostringstream out;
  int status = RunConsole(in, out, options);
  return {status, out.str()};
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ConsoleSession, CommandsCommentsAndBadLines) {
  struct Case {
    std::string script;
    int status;
    std::vector<std::string> shown;
    std::vector<std::string> notShown;
  };
  const Case cases[] = {
      {"# a comment\n\n   \nabout\nclose\nabout\n", 0, {"local optimization"}, {"Line"}},
      {"about\nfrobnicate now\nrun\n",
       2,
       {"Line 2: not a command: frobnicate now", "No problem is loaded"},
       {}},
      {"run extra\nerror-type medium\nsave sometimes\ntrace\nshow everything\nquit\n",
       2,
       {"Line 1:", "Line 2:", "Line 3:", "Line 4:", "Line 5:"},
       {"Line 6"}},
      {"weight 0\npriority 13\npriority x\ngrid 1 2\n",
       2,
       {"Line 1: the weight list has no item 0", "Line 2: the priority list has no item 13",
        "Line 3:", "Line 4: the grid is not shown"},
       {}},
      // A CR LF script reads like an LF one.
      {"about\r\nclose\r\n", 0, {"KARVELT"}, {"Line"}},
  };
  for (const Case& c : cases) {
    Outcome o = RunScript(c.script);
    EXPECT_EQ(o.status, c.status) << c.script;
    for (const std::string& s : c.shown) EXPECT_TRUE(Has(o.out, s)) << s << "\n" << o.out;
    for (const std::string& s : c.notShown) EXPECT_FALSE(Has(o.out, s)) << s << "\n" << o.out;
  }
}

TEST(ConsoleSession, DialogsTakeTheNextLineAsTheirAnswer) {
  struct Case {
    std::string script;
    std::string label;  // what "show settings" then shows
  };
  const Case cases[] = {
      // An empty line confirms the proposed text.
      {"repetitions\n\nshow settings\n", "Number of repetitions: 50"},
      // A rejected entry shows the box again; the next line answers it.
      {"repetitions\nabc\n0\n7\nshow settings\n", "Number of repetitions: 7"},
      {"repetitions\ncancel\nshow settings\n", "Number of repetitions: 50"},
      {"debug\n3\nshow settings\n", "Debug: 3"},
      {"trace on\nsave opt\nerror-type size\nvalues averages\nshow settings\n",
       "Trace: on\nWeights:"},
      {"save opt\nshow settings\n", "Save: Opt"},
      {"error-type size\nvalues averages\nshow settings\n", "Error Type: Size\nValues: Averages"},
  };
  for (const Case& c : cases) {
    Outcome o = RunScript(c.script);
    EXPECT_EQ(o.status, 0) << c.script;
    EXPECT_TRUE(Has(o.out, c.label)) << c.script << "\n" << o.out;
  }
}

TEST(ConsoleSession, EndOfInputInADialogCancelsIt) {
  Outcome o = RunScript("repetitions\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(Has(o.out, "Number of repetitions \n  Number between 1 and 2147483646 [50]\n"));
  Outcome yes = RunScript("clusters");
  EXPECT_EQ(yes.status, 0);
  EXPECT_TRUE(Has(yes.out, "Number of clusters 0=Read Clustering"));
}

TEST(ConsoleSession, AFatalErrorEndsTheSessionAtOnceWithStatusOne) {
  test::TempDir dir(true);
  test::WriteBytes("PELMA.INF", "");
  Outcome o = RunScript("load\nabout\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(Has(o.out, "Error bad PELMA.INF file\n"));
  EXPECT_FALSE(Has(o.out, "KARVELT"));
}

}  // namespace
}  // namespace karvelt

namespace karvelt {
namespace {

TEST(ConsoleSession, TheLiveProgressGoesOnlyToTheProgressStream) {
  test::TempDir dir(true);
  test::WriteBytes("p.net", test::ReadData("e2e_five.net"));
  test::WriteBytes("p.mdl", test::ReadData("e2e_two.mdl"));
  std::istringstream in("load\np.env\np.lst\np.net\np.mdl\np.clu\np.ana\nrepetitions\n3\nrun\n");
  std::ostringstream out;
  std::ostringstream progress;
  ConsoleOptions options;
  options.seed = 1;
  EXPECT_EQ(RunConsole(in, out, options, &progress), 0) << out.str();
  EXPECT_TRUE(Has(progress.str(), "\rRepetition 1  33%  best error ")) << progress.str();
  EXPECT_TRUE(Has(progress.str(), "\rRepetition 3  100%  best error ")) << progress.str();
  EXPECT_FALSE(Has(out.str(), "Repetition 1"));
  EXPECT_FALSE(Has(test::ReadBytes("p.lst"), "best error"));
}

}  // namespace
}  // namespace karvelt

namespace karvelt {
namespace {

// Two cliques of strong ties (5) joined by weak ones (1, 2): the tie threshold decides the fit.
const char* const ValuedNetwork =
    "*Vertices 6\r\n1 \"a\"\r\n2 \"b\"\r\n3 \"c\"\r\n4 \"d\"\r\n5 \"e\"\r\n6 \"f\"\r\n"
    "*Matrix\r\n"
    "5 5 5 1 0 0\r\n5 5 5 0 2 0\r\n5 5 5 0 0 0\r\n"
    "0 0 1 5 5 5\r\n0 0 0 5 5 5\r\n2 0 0 5 5 5\r\n";

const char* const LoadValued = "load\nv.env\nv.lst\nv.net\nv.mdl\nv.clu\nv.ana\n";
const char* const RunTwoClusters = "clusters\n2\nrepetitions\n8\nrun\nclose\n";

// The list file a script writes in a fresh folder with the problem above.
std::string ListOf(const std::string& script, const ConsoleOptions& options = {}) {
  test::TempDir dir(true);
  test::WriteBytes("v.net", ValuedNetwork);
  test::WriteBytes("v.mdl", "Two clusters\r\n2\r\n 0 3 1 0 1\r\n");
  const Outcome o = RunScript(script, options);
  EXPECT_EQ(o.status, 0) << script << o.out;
  return test::ReadBytes("v.lst");
}

TEST(ConsoleSession, SeedAndTieThresholdLinesActAsTheOptionsFromTheNextLoad) {
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  const std::string plain = std::string(LoadValued) + RunTwoClusters;
  ConsoleOptions seeded;
  seeded.seed = 11;
  const std::string bySeedOption = ListOf(plain, seeded);
  EXPECT_EQ(ListOf("seed 11\n" + plain), bySeedOption);
  // The seed is drawn at the Load: a line after it changes nothing of this problem's starts.
  ConsoleOptions other;
  other.seed = 12;
  EXPECT_EQ(ListOf(std::string(LoadValued) + "seed 11\n" + RunTwoClusters, other),
            ListOf(plain, other));

  ConsoleOptions strong = seeded;
  strong.tieThreshold = 3;
  const std::string byThresholdOption = ListOf(plain, strong);
  EXPECT_NE(byThresholdOption, bySeedOption);  // the threshold matters for this network
  EXPECT_EQ(ListOf("tie-threshold 3\n" + plain, seeded), byThresholdOption);
  // Ties are read at the Load: a threshold given after it waits for the next one.
  EXPECT_EQ(ListOf(std::string(LoadValued) + "tie-threshold 3\n" + RunTwoClusters, seeded),
            bySeedOption);
  unsetenv("SOURCE_DATE_EPOCH");
}

TEST(ConsoleSession, FolderMakesTheFoldersOfAPath) {
  test::TempDir dir(true);
  test::WriteBytes("plain", "");
  const Outcome o = RunScript("folder out/deeper\nfolder out\nfolder with blank\nfolder plain/x\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(std::filesystem::is_directory("out/deeper"));
  EXPECT_TRUE(std::filesystem::is_directory("with blank"));
  EXPECT_TRUE(Has(o.out, "The folder plain/x could not be created")) << o.out;
  EXPECT_FALSE(Has(o.out, "The folder out")) << o.out;
}

TEST(ConsoleSession, BadArgumentsOfTheRunCommands) {
  for (const char* line :
       {"seed", "seed -1", "seed x", "seed 1 2", "seed 18446744073709551616", "tie-threshold",
        "tie-threshold 2.5", "tie-threshold 1 2", "folder", "evaluate now"}) {
    const Outcome o = RunScript(std::string(line) + "\n");
    EXPECT_EQ(o.status, 2) << line;
    EXPECT_TRUE(Has(o.out, "Line 1: ")) << line << ": " << o.out;
  }
}

// The lines of a list file from `from` up to the first line beginning with "final error", page
// headers left out.
std::string Section(const std::string& list, const std::string& from) {
  const size_t begin = list.find(from);
  if (begin == std::string::npos) return {};
  std::istringstream in(list.substr(begin));
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.find('\f') != std::string::npos) {
      for (int i = 0; i < 3 && std::getline(in, line); ++i) {
      }
      continue;
    }
    section += line + "\n";
    if (line.rfind("final error", 0) == 0) break;
  }
  return section;
}

TEST(ConsoleSession, EvaluateListsTheGridsClusteringAndLeavesTheSeriesAsItWas) {
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  const std::string grid = "clusters\n0\ngrid 1 1\ngrid 2 1\ngrid 3 2\ngrid 4 2\ngrid 5 2\n";
  const std::string list = ListOf(std::string(LoadValued) + grid + "grid 6 2\nevaluate\nclose\n");
  const std::string evaluation = Section(list, " E V A L U A T I O N");
  for (const char* part : {" NUMBER OF CLUSTERS    =      2", "CLUSTER 1\r\n    1 a",
                           "MODEL MATRIX", "ERROR MATRIX", "final error ="}) {
    EXPECT_TRUE(Has(evaluation, part)) << part << "\n" << evaluation;
  }
  EXPECT_FALSE(Has(list, "T O P   T E N"));  // nothing was run, so nothing is reported

  // Between a series and its report: the report is that of the series alone.
  ConsoleOptions seeded;
  seeded.seed = 5;
  const std::string series = "clusters\n2\nrepetitions\n8\nrun\n";
  const std::string alone = ListOf(std::string(LoadValued) + series + "close\n", seeded);
  // Three clusters evaluated between a series of two and its report.
  const std::string between =
      ListOf(std::string(LoadValued) + series + grid + "grid 6 3\nevaluate\nclose\n", seeded);
  EXPECT_TRUE(Has(between, " NUMBER OF CLUSTERS    =      3"));
  const std::string report = " NUMBER OF CLUSTERS    =      2\r\n NUMBER OF CLUSTERINGS";
  EXPECT_TRUE(Has(Section(alone, report), "T O P   T E N"));
  EXPECT_EQ(Section(between, report), Section(alone, report));
  unsetenv("SOURCE_DATE_EPOCH");

  struct Case {
    std::string script;
    std::string message;
  };
  const Case refused[] = {
      {"evaluate\n", "No problem is loaded"},
      {std::string(LoadValued) + "evaluate\n", "set the number of clusters to 0"},
      {std::string(LoadValued) + grid + "evaluate\n", "unit 6 has cluster 0"},
  };
  for (const Case& c : refused) {
    test::TempDir dir(true);
    test::WriteBytes("v.net", ValuedNetwork);
    test::WriteBytes("v.mdl", "Two clusters\r\n2\r\n 0 3 1 0 1\r\n");
    const Outcome o = RunScript(c.script);
    EXPECT_TRUE(Has(o.out, c.message)) << c.message << "\n" << o.out;
  }
}

}  // namespace
}  // namespace karvelt
