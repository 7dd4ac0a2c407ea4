// One criterion per series, through the console: a Run after a change of a setting that changes
// the criterion's value begins a new series, and the old one is reported first exactly as if
// the problem had been closed after it; other changes continue the series.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>

#include "console/console_script.h"
#include "test_files.h"

namespace karvelt {
namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Files {
  std::string list, partition, out;
};

// A session in a fresh folder: Load, a Run of four repetitions, `between`, and (when given) a
// second Run of four, then the close.
Files Session(const std::string& between, bool secondRun, const std::string& answers = "") {
  test::TempDir dir(true);
  test::WriteBytes("p.net", test::ReadData("e2e_five.net"));
  test::WriteBytes("p.mdl", test::ReadData("e2e_two.mdl"));
  std::string script =
      "load\np.env\np.lst\np.net\np.mdl\np.clu\np.ana\nrepetitions\n4\nrun\n" + between;
  if (secondRun) script += "run\n" + answers;
  std::istringstream in(script + "close\n");
  std::ostringstream out;
  ConsoleOptions options;
  options.seed = 3;
  options.threads = 1;
  EXPECT_EQ(RunConsole(in, out, options), 0) << out.str();
  return {test::ReadBytes("p.lst"), test::ReadBytes("p.clu"), out.str()};
}

TEST(SeriesCriterion, ASettingOfTheCriterionBeginsANewSeries) {
  // The page headers carry the date and time: the sessions must write the same.
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  const Files first = Session("", false);
  ASSERT_EQ(Count(first.list, " T O P   T E N"), 1u);
  struct Case {
    const char* name;
    std::string between;
    bool newSeries;
    std::string answers = "";
  };
  const Case cases[] = {
      {"nothing", "", false},
      {"values", "values averages\n", false},
      {"trace and save", "trace on\nsave all\n", false},
      {"error type", "error-type size\n", true},
      {"weight", "weight 1\n2.5\n", true},
      {"priority", "priority 1\n0\n", true},
      {"minimal size", "minimal-size\n2\n", true},
      // The density type asks for its weight and then the two densities.
      {"density", "weight 9\n\n0.5\n\n", true},
      {"grid start",
       "clusters\n0\ngrid 1 1\ngrid 2 1\ngrid 3 1\ngrid 4 2\ngrid 5 2\nerror-type size\n", true,
       "n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Files two = Session(c.between, true, c.answers);
    EXPECT_EQ(Count(two.list, " T O P   T E N"), c.newSeries ? 2u : 1u);
    if (c.newSeries) {
      // The first series is reported under its own criterion before the second begins.
      EXPECT_EQ(two.list.substr(0, first.list.size()), first.list);
      EXPECT_EQ(two.partition.substr(0, first.partition.size()), first.partition);
      EXPECT_GT(two.partition.size(), first.partition.size());
    } else {
      EXPECT_EQ(Count(two.partition, "*Vertices"), 1u);
    }
  }
  unsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace
}  // namespace karvelt
