// The one-command run: its command line, the byte identity with the equivalent console script,
// its JSON results against the list and partition files, merging and the tie threshold.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "console/console_script.h"
#include "pipeline/command_line.h"
#include "results/results.h"
#include "pipeline/run_pipeline.h"
#include "state/decl.h"
#include "test_files.h"

namespace karvelt {
namespace {

using nlohmann::json;
using test::ReadBytes;
using test::WriteBytes;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Fixed clock, so that runs with one seed write the same bytes.
struct FixedClock {
  FixedClock() { setenv("SOURCE_DATE_EPOCH", "1700000000", 1); }
  ~FixedClock() { unsetenv("SOURCE_DATE_EPOCH"); }
};

const char* const ThreeClusters = "Up to three clusters\r\n3\r\n 0 3 1 0 1\r\n";

void PutProblem() {
  WriteBytes("p.net", test::ReadData("e2e_five.net"));
  WriteBytes("p.mdl", ThreeClusters);
}

RunOutcome RunWith(std::vector<std::string> args, std::string* messages = nullptr) {
  args.insert(args.begin(), {"karvelt-console", "run"});
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  CommandLine line;
  std::ostringstream out, err;
  const auto status = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line, out, err);
  EXPECT_FALSE(status) << err.str();
  std::ostringstream log;
  RunOutcome outcome = RunPipeline(line.run, line.words, log, nullptr);
  if (messages) *messages = log.str();
  return outcome;
}

TEST(PipelineCommandLine, OptionsValuesAndRanges) {
  struct Case {
    std::vector<const char*> args;
    std::optional<int> status;  // nothing: the program goes on
    std::string named;          // in the message of a refused command line
    std::function<void(const CommandLine&)> check;
  };
  auto runIs = [](auto f) { return [f](const CommandLine& l) { f(l.run); }; };
  const std::vector<Case> cases = {
      {{"run", "a.net", "b.mdl"}, {}, "", runIs([](const RunOptions& r) {
         EXPECT_EQ(r.network, "a.net");
         EXPECT_EQ(r.clusters, std::vector<int32_t>{2});
         EXPECT_EQ(r.repetitions, 50);
         EXPECT_EQ(r.outDir, ".");
         EXPECT_EQ(r.tieThreshold, 1);
         EXPECT_FALSE(r.errorType || r.values || r.debug || r.minimalSize || r.seed);
       })},
      {{"run", "a.net", "b.mdl", "--clusters", "2-4"}, {}, "", runIs([](const RunOptions& r) {
         EXPECT_EQ(r.clusters, (std::vector<int32_t>{2, 3, 4}));
       })},
      {{"run", "a.net", "b.mdl", "--clusters", "7,2-3"}, {}, "", runIs([](const RunOptions& r) {
         EXPECT_EQ(r.clusters, (std::vector<int32_t>{7, 2, 3}));
       })},
      {{"run", "a.net", "b.mdl", "--clusters", "4-2"}, 2, "--clusters", {}},
      {{"run", "a.net", "b.mdl", "--clusters", "0"}, 2, "--clusters", {}},
      {{"run", "a.net", "b.mdl", "--clusters", "51"}, 2, "--clusters", {}},
      {{"run", "a.net", "b.mdl", "--clusters", "2-"}, 2, "--clusters", {}},
      {{"run", "a.net", "b.mdl", "--clusters", "2,,3"}, 2, "--clusters", {}},
      {{"run", "a.net", "b.mdl", "--clusters", "2-4,3"}, 2, "--clusters", {}},
      {{"run", "a.net", "b.mdl", "--repetitions", "2147483646", "--error-type", "size", "--values",
        "averages", "--minimal-size", "3", "--debug", "4", "--save", "opt", "--trace"},
       {},
       "",
       runIs([](const RunOptions& r) {
         EXPECT_EQ(r.repetitions, 2147483646);
         EXPECT_EQ(r.errorType, 1);
         EXPECT_EQ(r.values, 1);
         EXPECT_EQ(r.minimalSize, 3);
         EXPECT_EQ(r.debug, 4);
         EXPECT_EQ(r.save, 2);
         EXPECT_TRUE(r.trace);
       })},
      {{"run", "a.net", "b.mdl", "--repetitions", "0"}, 2, "--repetitions", {}},
      {{"run", "a.net", "b.mdl", "--repetitions", "2147483647"}, 2, "--repetitions", {}},
      {{"run", "a.net", "b.mdl", "--error-type", "big"}, 2, "--error-type", {}},
      {{"run", "a.net", "b.mdl", "--values", "sums"}, 2, "--values", {}},
      {{"run", "a.net", "b.mdl", "--minimal-size", "0"}, 2, "--minimal-size", {}},
      {{"run", "a.net", "b.mdl", "--debug", "5"}, 2, "--debug", {}},
      {{"run", "a.net", "b.mdl", "--save", "ask"}, 2, "--save", {}},
      {{"run", "a.net", "b.mdl", "--save", "all", "--weight", "density=2.5", "--weight", "rdo=0",
        "--weight", "do not care=3", "--priority", "complete=5", "--priority", "12=0",
        "--dia-density", "0.3", "--out-density", "1"},
       {},
       "",
       runIs([](const RunOptions& r) {
         EXPECT_EQ(r.save, 3);
         using W = std::vector<std::pair<int, std::string>>;
         EXPECT_EQ(r.weights, (W{{9, "2.5"}, {2, "0"}, {10, "3"}}));
         using P = std::vector<std::pair<int, int32_t>>;
         EXPECT_EQ(r.priorities, (P{{1, 5}, {12, 0}}));
         EXPECT_EQ(r.diaDensity, "0.3");
         EXPECT_EQ(r.outDensity, "1");
       })},
      {{"run", "a.net", "b.mdl", "--weight", "13=1"}, 2, "--weight", {}},
      {{"run", "a.net", "b.mdl", "--weight", "null=-1"}, 2, "--weight", {}},
      {{"run", "a.net", "b.mdl", "--weight", "null"}, 2, "--weight", {}},
      {{"run", "a.net", "b.mdl", "--priority", "null=14"}, 2, "--priority", {}},
      {{"run", "a.net", "b.mdl", "--dia-density", "0"}, 2, "--dia-density", {}},
      {{"run", "a.net", "b.mdl", "--out-density", "1.5"}, 2, "--out-density", {}},
      {{"run", "a.net", "b.mdl", "--start-partition", "s.clu"},
       {},
       "",
       runIs([](const RunOptions& r) { EXPECT_EQ(r.startPartition, "s.clu"); })},
      {{"run", "a.net", "b.mdl", "--start-partition", "s.clu", "--clusters", "3"},
       2,
       "--clusters",
       {}},
      {{"run", "a.net", "b.mdl", "--start-partition", "s.clu", "--start-analysis", "s.ana"},
       2,
       "--start",
       {}},
      {{"run", "a.net", "b.mdl", "--start-analysis", "s.ana", "--clusters", "2-3"},
       2,
       "--start-analysis",
       {}},
      {{"run", "a.net", "b.mdl", "--evaluate", "e.clu", "--picture", "d/p.SVG"},
       2,
       "--picture and --evaluate",
       {}},
      {{"run", "a.net", "b.mdl", "--evaluate", "e.clu"}, {}, "", runIs([](const RunOptions& r) {
         EXPECT_EQ(r.evaluate, "e.clu");
       })},
      {{"run", "a.net", "b.mdl", "--picture", "d/p.SVG"}, {}, "", runIs([](const RunOptions& r) {
         EXPECT_EQ(r.picture, "d/p.SVG");
       })},
      {{"run", "a.net", "b.mdl", "--evaluate", "e.clu", "--clusters", "3"}, 2, "--evaluate", {}},
      {{"run", "a.net", "b.mdl", "--evaluate", "e.clu", "--start-partition", "s.clu"},
       2,
       "--evaluate",
       {}},
      {{"run", "a.net", "b.mdl", "--evaluate", "e.clu", "--start-analysis", "s.ana"},
       2,
       "--evaluate",
       {}},
      {{"run", "a.net", "b.mdl", "--picture", "p.gif"}, 2, "--picture", {}},
      {{"run", "a.net", "b.mdl", "--picture", "png"}, 2, "--picture", {}},
      {{"run", "a.net", "b.mdl", "--tie-threshold", "-3", "--out", "res", "--json", "-", "--seed",
        "18446744073709551615", "--threads", "2"},
       {},
       "",
       runIs([](const RunOptions& r) {
         EXPECT_EQ(r.tieThreshold, -3);
         EXPECT_EQ(r.outDir, "res");
         EXPECT_EQ(r.json, "-");
         EXPECT_EQ(r.seed, 18446744073709551615ull);
         EXPECT_EQ(r.threads, 2);
       })},
      {{"run", "a.net", "b.mdl", "--tie-threshold", "2.5"}, 2, "--tie-threshold", {}},
      {{"run", "a.net", "b.mdl", "--seed", "x"}, 2, "--seed", {}},
      {{"run", "a.net", "b.mdl", "--threads", "0"}, 2, "--threads", {}},
      {{"run", "a.net", "b.mdl", "--frobnicate"}, 2, "--frobnicate", {}},
      {{"run", "a.net"}, 2, "MODEL", {}},
      {{"--seed", "3", "--tie-threshold", "2", "a.script"},
       {},
       "",
       [](const CommandLine& l) {
         EXPECT_EQ(l.kind, CommandKind::Script);
         EXPECT_EQ(l.console.seed, 3u);
         EXPECT_EQ(l.console.tieThreshold, 2);
         EXPECT_EQ(l.console.script, "a.script");
       }},
      {{"-"}, {}, "", [](const CommandLine& l) { EXPECT_EQ(l.console.script, "-"); }},
      {{"a.script", "b.script"}, 2, "b.script", {}},
      {{"--seed", "-1", "a.script"}, 2, "--seed", {}},
      {{"--threads", "0", "a.script"}, 2, "--threads", {}},
      {{"--tie-threshold", "x"}, 2, "--tie-threshold", {}},
      {{"merge", "a.json", "b.json", "--json", "m.json"},
       {},
       "",
       [](const CommandLine& l) {
         EXPECT_EQ(l.kind, CommandKind::Merge);
         EXPECT_EQ(l.merge.inputs, (std::vector<std::string>{"a.json", "b.json"}));
         EXPECT_EQ(l.merge.json, "m.json");
       }},
      {{"merge"}, 2, "INPUT", {}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"karvelt-console"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CommandLine line;
    std::ostringstream out, err;
    const auto status =
        ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line, out, err);
    const std::string where = c.args.back();
    EXPECT_EQ(status, c.status) << where << ": " << err.str();
    if (c.status == ExitUsage) {
      EXPECT_TRUE(Has(err.str(), c.named)) << where << ": " << err.str();
      // One line naming the fault, one naming --help; not the whole usage.
      EXPECT_TRUE(Has(err.str(), "\nRun karvelt-console --help")) << where;
      EXPECT_FALSE(Has(err.str(), "Usage:")) << where;
      EXPECT_TRUE(out.str().empty()) << where;
    }
    if (!status && c.check) c.check(line);
  }
}

TEST(PipelineCommandLine, TheScriptFormKeepsItsOptions) {
  struct Case {
    std::vector<const char*> argv;
    bool ok;
    std::optional<uint64_t> seed;
    int32_t threads;
    std::string script;
  };
  const Case cases[] = {
      {{"karvelt-console"}, true, std::nullopt, 0, ""},
      {{"karvelt-console", "--seed", "1", "a.script"}, true, 1, 0, "a.script"},
      {{"karvelt-console", "a.script", "--threads", "4", "--seed", "18446744073709551615"},
       true,
       18446744073709551615ull,
       4,
       "a.script"},
      {{"karvelt-console", "-"}, true, std::nullopt, 0, "-"},
      {{"karvelt-console", "--seed"}, false, std::nullopt, 0, ""},
      {{"karvelt-console", "--seed", "-1"}, false, std::nullopt, 0, ""},
      {{"karvelt-console", "--seed", "12x"}, false, std::nullopt, 0, ""},
      {{"karvelt-console", "--seed", "18446744073709551616"}, false, std::nullopt, 0, ""},
      {{"karvelt-console", "--threads", "0"}, false, std::nullopt, 0, ""},
      {{"karvelt-console", "--verbose"}, false, std::nullopt, 0, ""},
      {{"karvelt-console", "a", "b"}, false, std::nullopt, 0, ""},
  };
  for (const Case& c : cases) {
    CommandLine line;
    std::ostringstream out, err;
    const auto status =
        ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data(), line, out, err);
    EXPECT_EQ(status, c.ok ? std::nullopt : std::optional<int>(ExitUsage)) << c.argv.back();
    EXPECT_EQ(err.str().empty(), c.ok) << err.str();
    if (!c.ok) continue;
    EXPECT_EQ(line.kind, CommandKind::Script);
    EXPECT_EQ(line.console.seed, c.seed);
    EXPECT_EQ(line.console.threads, c.threads);
    EXPECT_EQ(line.console.script, c.script);
    EXPECT_EQ(line.console.tieThreshold, 1);
  }
}

TEST(PipelineCommandLine, HelpAndVersionGoToStandardOutput) {
  for (std::vector<const char*> argv :
       {std::vector<const char*>{"k", "--help"}, {"k", "run", "--help"}, {"k", "--version"}}) {
    CommandLine line;
    std::ostringstream out, err;
    EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line, out, err), 0);
    EXPECT_TRUE(err.str().empty());
    if (std::string(argv.back()) == "--version") {
      EXPECT_EQ(out.str(), std::string("karvelt-console ") + KARVELT_VERSION + "\n");
      continue;
    }
    // Every command and its options, and the exit statuses.
    for (const char* part :
         {"run", "merge", "--clusters", "--start-analysis", "--evaluate", "--picture",
          "--tie-threshold", "--json", "Exit status", "  2  a bad command line"}) {
      EXPECT_TRUE(Has(out.str(), part)) << part;
    }
  }
}

// The script a user would write for the run below, dialog answers included.
std::string EquivalentScript() {
  std::string series;
  // The run's folder, seed and tie threshold first, so that the script runs alike anywhere.
  std::string script =
      "folder res\ninformation-folder res\nseed 7\ntie-threshold 1\nfound-once-warning on\n";
  for (int k : {2, 3}) {
    const std::string kk = std::to_string(k);
    script += "load\nres/p-p.env\nres/p-p.lst\np.net\np.mdl\nres/p-p-" + kk +
              ".clu\nres/p-p.ana\n"
              "error-type size\nvalues averages\nminimal-size\n2\nsave all\n"
              "weight 9\n2\n0.3\ncancel\npriority 1\n5\nclusters\n" +
              kk + "\nrepetitions\n15\nrun\n";
    // The second Load finds the records the first series saved: the Run asks, 3 stops.
    if (k == 3) script += "3\n";
  }
  return script + "close\n";
}

TEST(PipelineRun, WritesTheBytesOfTheEquivalentScript) {
  FixedClock clock;
  const std::vector<std::string> files = {"res/p-p.lst", "res/p-p-2.clu", "res/p-p-3.clu",
                                          "res/p-p.ana", "res/p-p.env",   "res/PELMA.INF"};
  std::vector<std::string> fromRun, fromScript;
  // One folder for both: the environment file names it in its default file names.
  test::TempDir dir(true);
  PutProblem();
  const RunOutcome outcome =
      RunWith({"p.net",        "p.mdl",      "--clusters", "2-3",       "--repetitions",  "15",
               "--error-type", "size",       "--values",   "averages",  "--minimal-size", "2",
               "--save",       "all",        "--weight",   "density=2", "--dia-density",  "0.3",
               "--priority",   "complete=5", "--out",      "res",       "--seed",         "7"});
  ASSERT_EQ(outcome.status, 0);
  // Every file of the run is in its folder, the information file too.
  EXPECT_FALSE(std::filesystem::exists("PELMA.INF"));
  for (const std::string& f : files) fromRun.push_back(ReadBytes(f));
  std::filesystem::remove_all("res");
  // The script makes the folder and fixes the seed itself.
  std::istringstream in(EquivalentScript());
  std::ostringstream out;
  ASSERT_EQ(RunConsole(in, out, ConsoleOptions{}), 0) << out.str();
  for (const std::string& f : files) fromScript.push_back(ReadBytes(f));
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(fromRun[i], fromScript[i]) << files[i];
  // Under save all every repetition is a record of the analysis file with its error: those equal
  // to the series' best within the zero are its equivalent optima, and each distinct clustering
  // of the best ten is found as often as it was recorded.
  std::map<int, std::vector<double>> recorded;
  std::map<int, std::vector<std::vector<int>>> recordedClusterings;
  std::istringstream ana(fromRun[3]);
  for (std::string line; std::getline(ana, line);) {
    if (line.rfind("*CLUSTERING", 0) != 0) continue;
    std::getline(ana, line);  // the title
    std::getline(ana, line);
    std::istringstream fields(line.substr(20));
    int units = 0, k = 0, zero1 = 0, zero2 = 0;
    double error = 0;
    fields >> units >> k >> zero1 >> zero2 >> error;
    recorded[k].push_back(error);
    std::getline(ana, line);
    std::istringstream numbers(line);
    std::vector<int> clustering(static_cast<size_t>(units));
    for (int& c : clustering) numbers >> c;
    recordedClusterings[k].push_back(CanonicalClustering(clustering));
  }
  for (const json& s : outcome.results.at("series")) {
    const double best = s.at("best").at("error");
    const std::vector<double>& errors = recorded[s.at("clusters").get<int>()];
    EXPECT_EQ(errors.size(), 15u);
    EXPECT_EQ(s.at("equivalent_optima"), std::count_if(errors.begin(), errors.end(),
                                                       [&](double e) { return e <= best + 1e-6; }));
    const auto& clusterings = recordedClusterings[s.at("clusters").get<int>()];
    for (const json& d : s.at("distinct")) {
      const auto c = d.at("clustering").get<std::vector<int>>();
      EXPECT_EQ(d.at("found"), std::count(clusterings.begin(), clusterings.end(), c));
    }
  }
  std::string fed;
  for (const std::string& l : outcome.script) fed += l + "\n";
  EXPECT_EQ(fed, EquivalentScript());
  // The settings as the state had them.
  const json& c = outcome.results.at("criterion");
  EXPECT_EQ(c.at("error_type"), "size");
  EXPECT_EQ(c.at("weights").at("density"), 2.0);
  EXPECT_EQ(c.at("dia_density"), 0.3);
  EXPECT_EQ(c.at("priorities").at("complete"), 5);
  EXPECT_EQ(c.at("priorities").at("regular"), 2);  // the type that held 5 traded places
}

// The entries of the T O P   T E N sections of a list file, in order: repetition, error text,
// clustering.
struct ListedEntry {
  int repetition;
  std::string error;
  std::vector<int> clustering;
};

std::vector<std::vector<ListedEntry>> ListedBestTens(const std::string& list, int units) {
  std::vector<std::vector<ListedEntry>> sections;
  std::istringstream in(list);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == " T O P   T E N") {
      sections.emplace_back();
      inside = true;
      std::getline(in, line);  // the empty line after the heading
      continue;
    }
    if (!inside) continue;
    const size_t colon = line.find(':');
    const size_t p = line.find("P = ");
    if (colon == std::string::npos || p == std::string::npos) {
      inside = false;
      continue;
    }
    ListedEntry e{std::stoi(line.substr(0, colon)), line.substr(p + 4), {}};
    e.clustering.assign(static_cast<size_t>(units), 0);
    int cluster = 0;
    std::istringstream sets(line.substr(colon + 1, p - colon - 1));
    for (std::string w; sets >> w;) {
      if (w == "{") {
        ++cluster;
      } else if (w != "}") {
        e.clustering[static_cast<size_t>(std::stoi(w) - 1)] = cluster;
      }
    }
    e.error.erase(0, e.error.find_first_not_of(' '));
    sections.back().push_back(e);
  }
  return sections;
}

std::string Fixed3(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", x);
  return text;
}

TEST(PipelineRun, JsonHoldsTheListedBestTenAndTheWrittenPartitions) {
  test::TempDir dir(true);
  WriteBytes("baker.net", ReadBytes(std::string(KARVELT_SOURCE_DIR) + "/examples/baker.net"));
  WriteBytes("example.mdl", ReadBytes(std::string(KARVELT_SOURCE_DIR) + "/examples/example.mdl"));
  const RunOutcome outcome = RunWith({"baker.net", "example.mdl", "--clusters", "2-4",
                                      "--repetitions", "40", "--out", "results", "--seed", "3"});
  ASSERT_EQ(outcome.status, 0);
  const json& doc = outcome.results;
  const int n = doc.at("network").at("units");
  ASSERT_EQ(n, 20);
  const auto listed = ListedBestTens(ReadBytes("results/baker-example.lst"), n);
  const json& series = doc.at("series");
  ASSERT_EQ(series.size(), 3u);
  ASSERT_EQ(listed.size(), 3u);
  for (size_t i = 0; i < series.size(); ++i) {
    const json& s = series[i];
    EXPECT_EQ(s.at("clusters"), 2 + static_cast<int>(i));
    EXPECT_EQ(s.at("repetitions"), 40);
    const json& bestTen = s.at("best_ten");
    ASSERT_EQ(bestTen.size(), listed[i].size());
    for (size_t e = 0; e < bestTen.size(); ++e) {
      EXPECT_EQ(bestTen[e].at("repetition"), listed[i][e].repetition);
      EXPECT_EQ(Fixed3(bestTen[e].at("error")), listed[i][e].error);
      EXPECT_EQ(bestTen[e].at("clustering").get<std::vector<int>>(), listed[i][e].clustering);
    }
    // The partition file holds the best clustering of its series.
    EXPECT_EQ(s.at("partition"), "results/baker-example-" + std::to_string(2 + i) + ".clu");
    std::istringstream clu(ReadBytes(s.at("partition")));
    std::string vertices;
    int units = 0;
    clu >> vertices >> units;
    EXPECT_EQ(units, n);
    std::vector<int> written(static_cast<size_t>(n));
    for (int& c : written) clu >> c;
    EXPECT_EQ(written, s.at("best").at("clustering").get<std::vector<int>>());
    EXPECT_EQ(s.at("best").at("error"), bestTen[0].at("error"));
    const size_t k = 2 + i;
    EXPECT_EQ(s.at("best").at("block_types").size(), k);
    // Distinct clusterings: every best-ten entry falls under one, none twice.
    int64_t entries = 0;
    std::set<std::vector<int>> seen;
    for (const json& d : s.at("distinct")) {
      const auto c = d.at("clustering").get<std::vector<int>>();
      EXPECT_EQ(c, CanonicalClustering(c));
      EXPECT_TRUE(seen.insert(c).second);
      EXPECT_GE(d.at("found"), d.at("in_best_ten"));
      entries += d.at("in_best_ten").get<int64_t>();
    }
    EXPECT_EQ(entries, static_cast<int64_t>(bestTen.size()));
    EXPECT_GE(s.at("equivalent_optima"), 1);
  }
}

TEST(PipelineRun, ARefusedSettingStopsWithItsOptionNamed) {
  test::TempDir dir(true);
  PutProblem();
  std::string messages;
  const RunOutcome outcome = RunWith({"p.net", "p.mdl", "--clusters", "2,5"}, &messages);
  EXPECT_EQ(outcome.status, ExitUsage);
  EXPECT_TRUE(Has(messages, "--clusters 5: the model file p.mdl has 3 clusters")) << messages;
  // Refused before the first series: nothing is run or written.
  EXPECT_TRUE(outcome.results.is_null());
  EXPECT_FALSE(std::filesystem::exists("p-p.lst"));
}

TEST(PipelineRun, StartsFromAPartitionOrFromTheRecordsOfAnAnalysisFile) {
  FixedClock clock;
  test::TempDir dir(true);
  PutProblem();
  WriteBytes("start.clu", "*Vertices 5\r\n   1\r\n   1\r\n   2\r\n   2\r\n   3\r\n");
  RunOutcome outcome =
      RunWith({"p.net", "p.mdl", "--start-partition", "start.clu", "--save", "all"});
  ASSERT_EQ(outcome.status, 0);
  ASSERT_EQ(outcome.results.at("series").size(), 1u);
  EXPECT_EQ(outcome.results.at("series")[0].at("start"), "partition");
  EXPECT_EQ(outcome.results.at("series")[0].at("repetitions"), 1);
  // Saved on "Save clustering?"; that record now starts the next run.
  ASSERT_TRUE(Has(ReadBytes("p-p.ana"), "*CLUSTERING"));
  const json best = outcome.results.at("series")[0].at("best");
  outcome = RunWith({"p.net", "p.mdl", "--start-analysis", "p-p.ana", "--out", "again"});
  ASSERT_EQ(outcome.status, 0);
  ASSERT_EQ(outcome.results.at("series").size(), 1u);
  EXPECT_EQ(outcome.results.at("series")[0].at("start"), "analysis");
  EXPECT_EQ(outcome.results.at("series")[0].at("best").at("error"), best.at("error"));

  // Two records with two numbers of clusters: two series in one Run, each reported.
  WriteBytes("two.ana", test::CrLf({"*CLUSTERING         2023-11-14", "two",
                                    "KARVELT   READ          5    2    0    0      1.0000000",
                                    "   1   1   2   2   2", "*CLUSTERING         2023-11-14",
                                    "three", "KARVELT   READ          5    3    0    0      1.0",
                                    "   1   2   3   3   1"}));
  outcome = RunWith({"p.net", "p.mdl", "--start-analysis", "two.ana", "--out", "two"});
  ASSERT_EQ(outcome.status, 0);
  ASSERT_EQ(outcome.results.at("series").size(), 2u);
  for (int i : {0, 1}) {
    const json& s = outcome.results.at("series")[static_cast<size_t>(i)];
    EXPECT_EQ(s.at("clusters"), 2 + i);
    EXPECT_EQ(s.at("repetitions"), 1);
    EXPECT_EQ(s.at("start"), "analysis");
    EXPECT_EQ(s.at("partition"), "two/p-p.clu");
  }

  WriteBytes("short.clu", "*Vertices 4\r\n 1\r\n 2\r\n 1\r\n 2\r\n");
  std::string messages;
  outcome = RunWith({"p.net", "p.mdl", "--start-partition", "short.clu"}, &messages);
  EXPECT_EQ(outcome.status, ExitFailure);
  EXPECT_TRUE(Has(messages, "gives 4 units, the network 5")) << messages;
}

// The lines of a list file from the first "MODEL MATRIX" after `heading` to the "final error"
// line, page headers left out: what the list file prints of one evaluated clustering.
std::string BlockPrints(const std::string& list, const std::string& heading) {
  std::istringstream in(list);
  std::string prints;
  bool after = false, inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\f') != std::string::npos) {
      // The title and date line and two empty lines follow the page line.
      for (int i = 0; i < 3 && std::getline(in, line); ++i) {
      }
      continue;
    }
    after = after || line == heading;
    inside = inside || (after && line.rfind("MODEL MATRIX", 0) == 0);
    if (inside) prints += line + "\n";
    if (inside && line.rfind("final error", 0) == 0) break;
  }
  return prints;
}

TEST(PipelineRun, EvaluatesAGivenClusteringAsTheReportPrintsTheBest) {
  test::TempDir dir(true);
  WriteBytes("baker.net", ReadBytes(std::string(KARVELT_SOURCE_DIR) + "/examples/baker.net"));
  WriteBytes("example.mdl", ReadBytes(std::string(KARVELT_SOURCE_DIR) + "/examples/example.mdl"));
  double best = 0;
  for (const char* values : {"without", "averages"}) {
    const std::string runDir = std::string("run-") + values, evDir = std::string("ev-") + values;
    const RunOutcome run = RunWith({"baker.net", "example.mdl", "--clusters", "3", "--repetitions",
                                    "20", "--seed", "2", "--values", values, "--out", runDir});
    ASSERT_EQ(run.status, 0);
    const json& series = run.results.at("series")[0];
    const RunOutcome ev = RunWith({"baker.net", "example.mdl", "--evaluate", series.at("partition"),
                                   "--values", values, "--out", evDir});
    ASSERT_EQ(ev.status, 0);
    const json& e = ev.results.at("evaluation");
    for (const char* key : {"error", "clustering", "block_types", "block_errors", "block_values"}) {
      EXPECT_EQ(e.at(key), series.at("best").at(key)) << values << " " << key;
    }
    EXPECT_EQ(e.at("clusters"), 3);
    EXPECT_EQ(e.at("block_values").is_null(), std::string(values) == "without");
    EXPECT_TRUE(ev.results.at("series").empty());
    EXPECT_EQ(ev.results.at("settings").at("start").at("kind"), "evaluate");
    EXPECT_EQ(ev.results.at("criterion"), run.results.at("criterion"));
    const std::string reported =
        BlockPrints(ReadBytes(runDir + "/baker-example.lst"), " T O P   T E N");
    const std::string evaluated =
        BlockPrints(ReadBytes(evDir + "/baker-example.lst"), " E V A L U A T I O N");
    EXPECT_TRUE(Has(reported, "ERROR MATRIX")) << reported;
    EXPECT_EQ(Has(reported, "VALUE MATRIX"), std::string(values) == "averages");
    EXPECT_EQ(evaluated, reported) << values;
    best = series.at("best").at("error");
  }
  // Not optimised: a poor clustering keeps its clusters and its own, higher error.
  std::string poor = "*Vertices 20\r\n";
  std::vector<int> given;
  for (int u = 1; u <= 20; ++u) {
    given.push_back(u % 3 + 1);
    poor += "   " + std::to_string(given.back()) + "\r\n";
  }
  WriteBytes("poor.clu", poor);
  RunOutcome ev = RunWith({"baker.net", "example.mdl", "--evaluate", "poor.clu", "--out", "poor"});
  ASSERT_EQ(ev.status, 0);
  const json& e = ev.results.at("evaluation");
  EXPECT_EQ(e.at("clustering").get<std::vector<int>>(), given);
  EXPECT_GT(e.at("error").get<double>(), best);
  EXPECT_TRUE(Has(ReadBytes("poor/baker-example.lst"),
                  "final error =" + std::string(12 - Fixed3(e.at("error")).size(), ' ') +
                      Fixed3(e.at("error"))));

  WriteBytes("short.clu", "*Vertices 4\r\n 1\r\n 2\r\n 1\r\n 2\r\n");
  std::string messages;
  ev =
      RunWith({"baker.net", "example.mdl", "--evaluate", "short.clu", "--out", "short"}, &messages);
  EXPECT_EQ(ev.status, ExitFailure);
  EXPECT_TRUE(Has(messages, "short.clu gives 4 units, the network 20")) << messages;
}

json Doc(const std::vector<std::pair<double, int64_t>>& series, int64_t seed,
         const std::string& names = "a") {
  json doc = {{"seed", seed},
              {"command_line", {"k"}},
              {"network",
               {{"file", "n.net"},
                {"units", 3},
                {"names", {names, "b", "c"}},
                {"digest", Sha256Hex(names + " b c")}}},
              {"model", {{"file", "m.mdl"}, {"digest", Sha256Hex("m")}}},
              {"criterion", {{"error_type", "constant"}}},
              {"settings", json::object()},
              {"files", json::object()},
              {"series", json::array()}};
  int r = 0;
  for (auto [best, equivalent] : series) {
    // Two entries: the best, which runs with an even seed show under other cluster numbers,
    // and another partition a little worse.
    const std::vector<int> bestClustering =
        seed % 2 ? std::vector<int>{1, 1, 2} : std::vector<int>{2, 2, 1};
    doc["series"].push_back(
        {{"start", "random"},
         {"clusters", 2},
         {"repetitions", 10},
         {"best_ten",
          {{{"repetition", ++r}, {"error", best}, {"clustering", bestClustering}},
           {{"repetition", ++r}, {"error", best + 1}, {"clustering", {2, 1, 1}}}}},
         {"equivalent_optima", equivalent},
         {"distinct",
          {{{"clustering", {1, 1, 2}}, {"error", best}, {"found", equivalent}, {"in_best_ten", 1}},
           {{"clustering", {1, 2, 2}}, {"error", best + 1}, {"found", 1}, {"in_best_ten", 1}}}},
         {"best", {{"error", best}, {"seed", seed}}}});
  }
  return doc;
}

TEST(PipelineMerge, BestTenOverAllWithEquivalentOptimaWithinTheZero) {
  struct Case {
    double a, b;
    int64_t equivalent;  // of the merged best
    int64_t bestFrom;    // the run whose best clustering is kept
  };
  const Case cases[] = {
      {5.0, 5.0, 3 + 2, 0},        // equal: both count, the earlier run's clustering is kept
      {5.0, 5.0000005, 3 + 2, 0},  // within the zero
      {5.0000005, 5.0, 3 + 2, 1}, {5.0, 5.000002, 3, 0},  // beyond it
      {7.0, 5.0, 2, 1},
  };
  for (const Case& c : cases) {
    const json merged = MergeRuns({Doc({{c.a, 3}}, 1), Doc({{c.b, 2}}, 2)}, {"a.json", "b.json"});
    ASSERT_EQ(merged.at("series").size(), 1u);
    const json& s = merged.at("series")[0];
    EXPECT_EQ(s.at("equivalent_optima"), c.equivalent) << c.a << " " << c.b;
    EXPECT_EQ(s.at("best").at("seed"), c.bestFrom + 1);
    EXPECT_EQ(s.at("repetitions"), 20);
    ASSERT_EQ(s.at("best_ten").size(), 4u);
    for (size_t e = 1; e < 4; ++e) {
      EXPECT_LE(s.at("best_ten")[e - 1].at("error"), s.at("best_ten")[e].at("error"));
    }
    EXPECT_EQ(s.at("best_ten")[0].at("run"), c.bestFrom);
    // Four entries, two partitions: {1,1,2} (also shown as {2,2,1}) found in both runs, {1,2,2}
    // once in each.
    ASSERT_EQ(s.at("distinct").size(), 2u);
    int64_t found = 0;
    for (const json& d : s.at("distinct")) {
      EXPECT_EQ(d.at("in_best_ten"), 2);
      found += d.at("found").get<int64_t>();
    }
    EXPECT_EQ(found, 3 + 2 + 1 + 1);
    EXPECT_EQ(merged.at("merged_from")[1].at("file"), "b.json");
    EXPECT_TRUE(merged.at("seed").is_null());
  }
  // A merged document merges again, its runs numbered on.
  const json once = MergeRuns({Doc({{6.0, 1}}, 1), Doc({{5.0, 1}}, 2)}, {"a", "b"});
  const json twice = MergeRuns({Doc({{7.0, 1}}, 3), once}, {"c", "ab"});
  EXPECT_EQ(twice.at("merged_from").size(), 3u);
  EXPECT_EQ(twice.at("series")[0].at("best_ten")[0].at("run"), 2);
  // Another network is refused.
  EXPECT_THROW(MergeRuns({Doc({{5.0, 1}}, 1), Doc({{5.0, 1}}, 2, "z")}, {"a", "b"}),
               std::runtime_error);
}

TEST(PipelineMerge, TwoSeedsOfOneProblem) {
  test::TempDir dir(true);
  WriteBytes("baker.net", ReadBytes(std::string(KARVELT_SOURCE_DIR) + "/examples/baker.net"));
  WriteBytes("example.mdl", ReadBytes(std::string(KARVELT_SOURCE_DIR) + "/examples/example.mdl"));
  std::vector<json> runs;
  for (const char* seed : {"1", "2"}) {
    const RunOutcome outcome = RunWith({"baker.net", "example.mdl", "--clusters", "4",
                                        "--repetitions", "6", "--out", seed, "--seed", seed});
    ASSERT_EQ(outcome.status, 0);
    runs.push_back(outcome.results);
  }
  const json merged = MergeRuns(runs, {"1.json", "2.json"});
  const json& s = merged.at("series")[0];
  const double a = runs[0].at("series")[0].at("best").at("error");
  const double b = runs[1].at("series")[0].at("best").at("error");
  EXPECT_EQ(s.at("best").at("error"), std::min(a, b));
  EXPECT_EQ(s.at("best_ten").size(), 10u);
  EXPECT_EQ(s.at("repetitions"), 12);
  // Every merged entry is an entry of the run it names (its ARI is to the merged best).
  auto withoutAri = [](json entry) {
    entry.erase("ari_to_best");
    return entry;
  };
  for (const json& e : s.at("best_ten")) {
    json entry = withoutAri(e);
    const size_t run = entry.at("run");
    entry.erase("run");
    const json& from = runs[run].at("series")[0].at("best_ten");
    EXPECT_TRUE(std::any_of(from.begin(), from.end(),
                            [&](const json& f) { return withoutAri(f) == entry; }))
        << e.dump();
  }
  int64_t equivalent = 0;
  for (const json& r : runs) {
    const json& rs = r.at("series")[0];
    if (rs.at("best").at("error").get<double>() <= s.at("best").at("error").get<double>() + 1e-6) {
      equivalent += rs.at("equivalent_optima").get<int64_t>();
    }
  }
  EXPECT_EQ(s.at("equivalent_optima"), equivalent);
}

TEST(PipelineRun, TieThresholdDecidesWhichValuesAreTies) {
  // Two cliques of strong ties (5) and a few weak ties (1, 2) between them.
  const std::string network =
      "*Vertices 6\r\n1 \"a\"\r\n2 \"b\"\r\n3 \"c\"\r\n4 \"d\"\r\n5 \"e\"\r\n6 \"f\"\r\n"
      "*Matrix\r\n"
      "5 5 5 1 0 0\r\n5 5 5 0 2 0\r\n5 5 5 0 0 0\r\n"
      "0 0 1 5 5 5\r\n0 0 0 5 5 5\r\n2 0 0 5 5 5\r\n";
  struct Case {
    const char* threshold;
    bool exact;  // the two cliques fit null and complete blocks without error
  };
  for (const Case& c : {Case{"1", false}, Case{"3", true}, Case{"5", true}, Case{"2", false}}) {
    test::TempDir dir(true);
    WriteBytes("v.net", network);
    WriteBytes("v.mdl", ThreeClusters);
    const RunOutcome outcome = RunWith({"v.net", "v.mdl", "--clusters", "2", "--repetitions", "20",
                                        "--seed", "1", "--tie-threshold", c.threshold});
    ASSERT_EQ(outcome.status, 0);
    const json& best = outcome.results.at("series")[0].at("best");
    EXPECT_EQ(best.at("error") == 0.0, c.exact) << c.threshold << ": " << best.dump();
    if (c.exact) {
      // Every exact fit is listed among the equivalences of the list file.
      std::istringstream list(ReadBytes("v-v.lst"));
      int64_t listed = 0;
      bool inside = false;
      for (std::string line; std::getline(list, line);) {
        if (Has(line, " E Q U I V A L E N C E S")) inside = true;
        if (Has(line, " NUMBER OF UNITS")) inside = false;
        if (inside && Has(line, ": {") && !Has(line, "P =")) ++listed;
      }
      EXPECT_GT(listed, 0);
      EXPECT_EQ(outcome.results.at("series")[0].at("equivalent_optima"), listed) << c.threshold;
    }
    EXPECT_EQ(outcome.results.at("criterion").at("tie_threshold"), std::stoi(c.threshold));
  }
}

// The program itself: standard output, standard error and the exit status.
using Ran = test::ProgramRun;

Ran Program(const std::string& args, const std::string& dir) {
  return test::RunProgram(KARVELT_CONSOLE, args, dir);
}

TEST(PipelineProgram, StreamsAndExitStatuses) {
  test::TempDir dir;
  const std::string d = dir.Path().string();
  WriteBytes(dir.File("baker.net"),
             ReadBytes(std::string(KARVELT_SOURCE_DIR) + "/examples/baker.net"));
  WriteBytes(dir.File("example.mdl"),
             ReadBytes(std::string(KARVELT_SOURCE_DIR) + "/examples/example.mdl"));

  Ran r = Program(
      "run baker.net example.mdl --clusters 2-4 --repetitions 20 --json out.json "
      "--out results --seed 5",
      d);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "clusters 4: 20 repetitions, best error")) << r.out;
  // No terminal: no progress; only the warnings of series whose best was found once.
  std::istringstream errLines(r.err);
  for (std::string l; std::getline(errLines, l);) {
    EXPECT_EQ(l.rfind("karvelt-console: warning: clusters ", 0), 0u) << r.err;
  }
  const json doc = json::parse(ReadBytes(dir.File("out.json")));
  EXPECT_EQ(doc.at("seed"), 5);
  EXPECT_EQ(doc.at("series").size(), 3u);

  r = Program("run baker.net example.mdl --repetitions 5 --json - --out results", d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(json::parse(r.out).at("series")[0].at("repetitions"), 5);  // only JSON on stdout

  // One document given twice would count its repetitions twice.
  r = Program("merge out.json out.json --json merged.json", d);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "out.json and out.json are one file")) << r.err;

  r = Program("merge out.json missing.json", d);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "missing.json"));

  r = Program("run baker.net example.mdl --start-partition missing.clu --json -", d);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "missing.clu") && r.out.empty()) << r.err;

  r = Program("run missing.net example.mdl", d);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "the network file missing.net does not exist")) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing.net")));

  r = Program("run baker.net example.mdl --bogus", d);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "karvelt-console: The following argument was not expected: --bogus\n"
            "Run karvelt-console --help for every command and option.\n");
  EXPECT_TRUE(r.out.empty());

  r = Program("--version", d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("karvelt-console ") + KARVELT_VERSION + "\n");
}

TEST(PipelineProgram, TheScriptOfARunReproducesItInAFreshFolder) {
  FixedClock clock;
  test::TempDir dir;
  const std::string d = dir.Path().string();
  for (const char* f : {"baker.net", "example.mdl"}) {
    WriteBytes(dir.File(f), ReadBytes(std::string(KARVELT_SOURCE_DIR) + "/examples/" + f));
  }
  // A drawn seed, a tie threshold and a folder two deep: all of them must be in the script.
  const std::string run =
      "run baker.net example.mdl --clusters 3-4 --repetitions 15 --values averages "
      "--tie-threshold 5 --out res/deep --script-out run.script --json run.json";
  Ran r = Program(run + " --picture pic.svg", d);
  const bool pictures = !Has(r.err, "cannot draw pictures");
  if (!pictures) r = Program(run, d);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> files = {"res/deep/baker-example.lst", "res/deep/baker-example-3.clu",
                                    "res/deep/baker-example-4.clu", "res/deep/baker-example.ana",
                                    "res/deep/baker-example.env"};
  if (pictures) files.insert(files.end(), {"pic-3.svg", "pic-4.svg"});
  std::vector<std::string> before;
  for (const std::string& f : files) before.push_back(ReadBytes(dir.File(f)));
  const json doc = json::parse(ReadBytes(dir.File("run.json")));
  EXPECT_EQ(doc.at("criterion").at("tie_threshold"), 5);
  if (pictures) {
    EXPECT_EQ(doc.at("series")[0].at("picture"), "pic-3.svg");
    EXPECT_EQ(doc.at("series")[1].at("picture"), "pic-4.svg");
    EXPECT_EQ(before[5].rfind("<?xml", 0), 0u);
  }

  // The same folder made fresh: no output folder, no information file, no pictures.
  std::filesystem::remove_all(dir.File("res"));
  for (const char* f : {"PELMA.INF", "pic-3.svg", "pic-4.svg"})
    std::filesystem::remove(dir.File(f));
  r = Program("run.script", d);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(ReadBytes(dir.File(files[i])), before[i]) << files[i];
  }

  // Another folder: the environment file names its own folder in its default file names.
  test::TempDir other;
  for (const char* f : {"baker.net", "example.mdl", "run.script"}) {
    WriteBytes(other.File(f), ReadBytes(dir.File(f)));
  }
  r = Program("run.script", other.Path().string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string expected = before[i];
    if (files[i].find(".env") != std::string::npos) {
      for (size_t at; (at = expected.find(d + "/")) != std::string::npos;) {
        expected.replace(at, d.size(), other.Path().string());
      }
    }
    EXPECT_EQ(ReadBytes(other.File(files[i])), expected) << files[i];
  }
}

TEST(PipelineProgram, OnePictureForOneSeries) {
  test::TempDir dir;
  for (const char* f : {"baker.net", "example.mdl"}) {
    WriteBytes(dir.File(f), ReadBytes(std::string(KARVELT_SOURCE_DIR) + "/examples/" + f));
  }
  const Ran r =
      Program("run baker.net example.mdl --clusters 3 --repetitions 5 --picture one.png --json -",
              dir.Path().string());
  if (Has(r.err, "cannot draw pictures")) GTEST_SKIP() << r.err;
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json::parse(r.out).at("series")[0].at("picture"), "one.png");
  EXPECT_EQ(ReadBytes(dir.File("one.png")).substr(0, 4), "\x89PNG");
}

}  // namespace
}  // namespace karvelt
