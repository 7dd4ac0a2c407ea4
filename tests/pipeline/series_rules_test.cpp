// The rules of run's series: the exact search, the stopping rules, the start rules and the
// warning that a best was found once, through the command line and its files.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "pipeline/command_line.h"
#include "pipeline/run_pipeline.h"
#include "test_files.h"

namespace karvelt {
namespace {

using nlohmann::json;
using test::ReadBytes;
using test::WriteBytes;

struct FixedClock {
  FixedClock() { setenv("SOURCE_DATE_EPOCH", "1700000000", 1); }
  ~FixedClock() { unsetenv("SOURCE_DATE_EPOCH"); }
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Ran {
  RunOutcome outcome;
  std::string messages;
  json series() const { return outcome.results.at("series").at(0); }
};

Ran RunWith(std::vector<std::string> args) {
  args.insert(args.begin(), {"karvelt-console", "run"});
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  CommandLine line;
  std::ostringstream out, err;
  const auto status = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line, out, err);
  EXPECT_FALSE(status) << err.str();
  std::ostringstream log;
  Ran r{RunPipeline(line.run, line.words, log, nullptr), ""};
  r.messages = log.str();
  return r;
}

// A network file of n units with random ties (a planted structure when `groups` > 1).
void PutNetwork(const std::string& name, int n, uint64_t seed, int groups, double inside,
                double outside) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::string text = "*Vertices " + std::to_string(n) + "\r\n";
  for (int i = 1; i <= n; ++i) text += std::to_string(i) + " \"v" + std::to_string(i) + "\"\r\n";
  text += "*Matrix\r\n";
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const bool same = i % groups == j % groups;
      text += (j ? " " : "") + std::string(i != j && u(g) < (same ? inside : outside) ? "1" : "0");
    }
    text += "\r\n";
  }
  WriteBytes(name, text);
}

const char* const Structural4 = "Up to four clusters\r\n4\r\n 0 3 1 0 1\r\n";

TEST(RunRules, ExactSeriesIsCertifiedWithEveryOptimumAndSaysSoInTheListFile) {
  test::TempDir dir(true);
  PutNetwork("p.net", 14, 3, 3, 0.7, 0.15);
  WriteBytes("p.mdl", Structural4);
  const Ran exact = RunWith({"p.net", "p.mdl", "--clusters", "3", "--exact", "--out", "e"});
  ASSERT_EQ(exact.outcome.status, ExitOk) << exact.messages;
  const json s = exact.series();
  EXPECT_EQ(s.at("start"), "exact");
  EXPECT_EQ(s.at("certified"), true);
  EXPECT_EQ(s.at("ended_by"), "exact");
  EXPECT_EQ(s.at("exact").at("clusterings"), 788970.0);  // S(14, 3)
  EXPECT_EQ(s.at("warnings"), json::array());
  // Every optimum is filed as a repetition, so the best ten and the report hold them.
  const int64_t optima = s.at("optima_count").get<int64_t>();
  EXPECT_EQ(s.at("optima").size(), static_cast<size_t>(optima));
  EXPECT_EQ(s.at("repetitions").get<int64_t>(), optima);
  EXPECT_EQ(s.at("equivalent_optima").get<int64_t>(), optima);
  const double best = s.at("best").at("error").get<double>();
  const std::string list = ReadBytes("e/p-p.lst");
  EXPECT_TRUE(Has(list, " CERTIFIED OPTIMUM     = ")) << list;
  EXPECT_TRUE(Has(list, " every one of the 788970 partitions into 3 non-empty clusters searched"));
  EXPECT_TRUE(Has(list, " OPTIMAL CLUSTERINGS   = "));

  // No series of random repetitions beats it, and a long one reaches it.
  const Ran random = RunWith(
      {"p.net", "p.mdl", "--clusters", "3", "--repetitions", "300", "--seed", "2", "--out", "r"});
  ASSERT_EQ(random.outcome.status, ExitOk) << random.messages;
  EXPECT_EQ(random.series().at("best").at("error").get<double>(), best);
  EXPECT_EQ(random.series().at("certified"), false);
}

TEST(RunRules, ExactSearchBeyondItsLimitIsRefusedAndTheLimitCanBeRaised) {
  test::TempDir dir(true);
  PutNetwork("p.net", 12, 5, 1, 0.3, 0.3);
  WriteBytes("p.mdl", Structural4);
  // S(12, 4) = 611501.
  Ran r = RunWith({"p.net", "p.mdl", "--clusters", "4", "--exact", "--exact-limit", "600000"});
  EXPECT_EQ(r.outcome.status, ExitFailure);
  EXPECT_TRUE(Has(r.messages, "covers 611501 clusterings, more than its limit of 600000"))
      << r.messages;
  r = RunWith({"p.net", "p.mdl", "--clusters", "4", "--exact", "--exact-limit", "611501"});
  EXPECT_EQ(r.outcome.status, ExitOk) << r.messages;
  EXPECT_EQ(r.series().at("certified"), true);
}

// Every file a run leaves in its folder, by name.
std::map<std::string, std::string> Files(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    files[e.path().filename().string()] = ReadBytes(e.path().string());
  }
  return files;
}

void ExpectSameFiles(const std::map<std::string, std::string>& a,
                     const std::map<std::string, std::string>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) {
    ASSERT_TRUE(b.count(name)) << name;
    const std::string& other = b.at(name);
    const auto at = std::mismatch(bytes.begin(), bytes.end(), other.begin(), other.end());
    EXPECT_TRUE(bytes == other) << name << " differs from byte " << (at.first - bytes.begin())
                                << ": " << bytes.substr(at.first - bytes.begin(), 80) << " | "
                                << other.substr(at.second - other.begin(), 80);
  }
}

TEST(RunRules, UntilFoundEndsAtTheSameRepetitionWhateverTheThreads) {
  FixedClock clock;
  test::TempDir dir(true);
  PutNetwork("p.net", 24, 9, 3, 0.8, 0.1);
  WriteBytes("p.mdl", Structural4);
  std::map<std::string, std::string> first;
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    const std::string out = std::string("t") + threads;
    std::filesystem::remove_all("res");
    const Ran r =
        RunWith({"p.net", "p.mdl", "--clusters", "3", "--repetitions", "500", "--until-found", "4",
                 "--seed", "11", "--threads", threads, "--out", "res", "--json", out + ".json"});
    ASSERT_EQ(r.outcome.status, ExitOk) << r.messages;
    const json s = r.series();
    EXPECT_EQ(s.at("ended_by"), "until-found");
    EXPECT_EQ(s.at("equivalent_optima"), 4);
    EXPECT_LT(s.at("repetitions").get<int>(), 500);
    EXPECT_EQ(s.at("stopped"), false);
    EXPECT_EQ(r.outcome.results.at("settings").at("until_found"), 4);
    const auto files = Files("res");
    EXPECT_TRUE(
        Has(files.at("p-p.lst"), " SERIES ENDED: the best was found 4 times (until-found 4)"));
    if (first.empty()) {
      first = files;
    } else {
      ExpectSameFiles(files, first);
    }
  }
}

TEST(RunRules, TimeLimitEndsTheSeriesAfterTheRepetitionThatPassesIt) {
  test::TempDir dir(true);
  PutNetwork("p.net", 40, 2, 4, 0.6, 0.2);
  WriteBytes("p.mdl", Structural4);
  const Ran r = RunWith({"p.net", "p.mdl", "--clusters", "4", "--repetitions", "2000000000",
                         "--time-limit", "0.2", "--threads", "2"});
  ASSERT_EQ(r.outcome.status, ExitOk) << r.messages;
  EXPECT_EQ(r.series().at("ended_by"), "time-limit");
  EXPECT_GE(r.series().at("repetitions").get<int>(), 1);
  EXPECT_TRUE(Has(ReadBytes("p-p.lst"), " SERIES ENDED: the time limit of 0.2 seconds was passed"));
}

TEST(RunRules, ABestFoundOnceWarnsOnStandardErrorInTheJsonAndInTheListFile) {
  test::TempDir dir(true);
  PutNetwork("hard.net", 40, 4, 1, 0.3, 0.3);
  WriteBytes("p.mdl", Structural4);
  const Ran hard =
      RunWith({"hard.net", "p.mdl", "--clusters", "3", "--repetitions", "5", "--seed", "1"});
  ASSERT_EQ(hard.outcome.status, ExitOk) << hard.messages;
  ASSERT_EQ(hard.series().at("equivalent_optima"), 1);
  const std::string warning =
      "the best clustering was found only once: it may not be the optimum; run more repetitions";
  EXPECT_EQ(hard.series().at("warnings"), json::array({warning}));
  EXPECT_TRUE(Has(hard.messages, "karvelt-console: warning: clusters 3: " + warning + "\n"))
      << hard.messages;
  EXPECT_TRUE(Has(ReadBytes("hard-p.lst"), "\r\n WARNING: " + warning + ".\r\n"));

  // A best found again has no warning.
  PutNetwork("easy.net", 12, 4, 2, 1.0, 0.0);
  const Ran easy =
      RunWith({"easy.net", "p.mdl", "--clusters", "2", "--repetitions", "20", "--seed", "1"});
  ASSERT_GT(easy.series().at("equivalent_optima").get<int>(), 1);
  EXPECT_EQ(easy.series().at("warnings"), json::array());
  EXPECT_FALSE(Has(easy.messages, "warning"));
  EXPECT_FALSE(Has(ReadBytes("easy-p.lst"), "WARNING"));
}

TEST(RunRules, StartRulesGiveTheSameFilesWhateverTheThreadsAndDifferFromTheMix) {
  FixedClock clock;
  test::TempDir dir(true);
  PutNetwork("p.net", 20, 6, 2, 0.7, 0.2);
  WriteBytes("p.mdl", Structural4);
  std::map<std::string, std::map<std::string, std::string>> byRule;
  for (const char* rule : {"mix", "profiles", "uniform"}) {
    for (const char* threads : {"1", "3"}) {
      SCOPED_TRACE(std::string(rule) + ", threads " + threads);
      std::filesystem::remove_all("res");
      const Ran r = RunWith({"p.net", "p.mdl", "--clusters", "3", "--repetitions", "30", "--starts",
                             rule, "--seed", "5", "--threads", threads, "--out", "res"});
      ASSERT_EQ(r.outcome.status, ExitOk) << r.messages;
      EXPECT_EQ(r.outcome.results.at("settings").at("starts"), rule);
      auto files = Files("res");
      if (byRule.count(rule)) {
        ExpectSameFiles(files, byRule[rule]);
      } else {
        byRule[rule] = files;
      }
    }
  }
  EXPECT_NE(byRule["mix"].at("p-p.lst"), byRule["profiles"].at("p-p.lst"));
  EXPECT_NE(byRule["profiles"].at("p-p.lst"), byRule["uniform"].at("p-p.lst"));
}

TEST(RunRules, TheRulesAreRefusedWhereTheyDoNotApply) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--starts", "equal"}, "--starts needs one of mix, profiles, uniform"},
      {{"--until-found", "0"}, "--until-found needs a whole number from 1"},
      {{"--time-limit", "-1"}, "--time-limit needs a number"},
      {{"--exact", "--start-partition", "s.clu"}, "--exact searches random series only"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"karvelt-console", "run", "p.net", "p.mdl"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    CommandLine line;
    std::ostringstream out, err;
    EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line, out, err),
              ExitUsage);
    EXPECT_TRUE(Has(err.str(), c.message)) << err.str();
  }
}

}  // namespace
}  // namespace karvelt
