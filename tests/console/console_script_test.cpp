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
