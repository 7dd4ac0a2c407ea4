// What `run` refuses before it creates anything: missing or empty inputs, outputs that are
// inputs, settings the problem's files rule out, bad start partitions, empty option values.
// A refused run leaves the folder exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "pipeline/command_line.h"
#include "test_files.h"

namespace karvelt {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

using Ran = test::ProgramRun;

// The console program in `dir`; its output goes outside the folder, which is compared whole.
Ran Console(const std::string& args, const test::TempDir& dir, const test::TempDir& streams) {
  return test::RunProgram(KARVELT_CONSOLE, args, dir.Path().string(), streams.Path().string());
}

// Every entry of the folder, with what it is and holds.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  // The map sorts by relative path, so two snapshots compare equal whatever order the folder is
  // walked in. A file added, removed or changed in content makes them differ; times and
  // permissions are not recorded.
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    // The link test has to come first: is_directory follows links, so a link to a folder would
    // pass as a plain folder, and a dangling link would fall through to ReadBytes. Recording the
    // target text also shows a link that was replaced by a regular file.
    if (e.is_symlink()) {
      all[name] = "link to " + fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      all[name] = "folder";
    } else {
      all[name] = ReadBytes(e.path().string());
    }
  }
  return all;
}

std::string Example(const std::string& name) {
  // The path is built from a compile-time source folder, so the test does not depend on the
  // directory it is started from.
  return ReadBytes(std::string(KARVELT_SOURCE_DIR) + "/examples/" + name);
}

// baker.net (20 units), example.mdl (4 clusters), and a JSON and a script file of an earlier
// run that a refused run must leave as they are.
void PutProblem(const test::TempDir& dir) {
  // Copies are used, so a run that wrongly writes over an input damages only the temporary folder.
  WriteBytes(dir.File("baker.net"), Example("baker.net"));
  WriteBytes(dir.File("example.mdl"), Example("example.mdl"));
  WriteBytes(dir.File("keep.json"), "{\"earlier\": true}\n");
  WriteBytes(dir.File("keep.txt"), "earlier script\n");
}

// A partition of the 20 units with the last one's cluster as given.
std::string Partition(const std::string& last, int units = 20) {
  // The header count matches the number of lines that follow. With 20 units the loop writes 19
  // lines alternating 2, 1, 2, ..., 2, and `last` becomes unit 20. `last` is text rather than a
  // number so that values such as "2.5" can be put there. `units` must be at least 1, since the
  // last line is always written.
  std::string text = "*Vertices " + std::to_string(units) + "\r\n";
  for (int u = 1; u < units; ++u) text += "       " + std::to_string(1 + u % 2) + "\r\n";
  return text + "       " + last + "\r\n";
}

// One expected refusal. `what` is a plain pointer that is not copied, so it must outlive the case;
// string literals do.
struct Refusal {
  const char* what;
  std::string args;     // after "run"
  int status;           // 1 or 2
  std::string message;  // the whole of standard error, after "karvelt-console: "
};

// Runs each case in a fresh folder prepared by `prepare` and checks that it is refused with its
// one message and that the folder is exactly as before.
void ExpectRefused(const std::vector<Refusal>& cases,
                   const std::function<void(const test::TempDir&)>& prepare) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    // Two folders per case: the captured output lands in `streams`, so it cannot show up as a
    // change in `dir`.
    test::TempDir dir, streams;
    PutProblem(dir);
    prepare(dir);
    // Taken after both preparations, so everything the case itself puts there counts as the
    // earlier state.
    const auto before = Snapshot(dir.Path());
    // Where a case names no JSON or script file, earlier ones are given, to be left alone.
    std::string args = "run " + c.args + " --seed 1";
    // The defaults are added by looking for the option's text. For example, "typo.net example.mdl"
    // becomes "run typo.net example.mdl --seed 1 --json keep.json --script-out keep.txt
    // --repetitions 3". A case should not give --seed or --repetitions itself, as they would then
    // appear twice.
    if (!Has(c.args, "--json")) args += " --json keep.json";
    if (!Has(c.args, "--script-out")) args += " --script-out keep.txt";
    // The prefix covers both --start-partition and --start-analysis; runs from a given start get
    // no repetition count.
    if (!Has(c.args, "--start-")) args += " --repetitions 3";
    const Ran r = Console(args, dir, streams);
    // These are EXPECT checks, so one failing case does not hide the ones after it.
    EXPECT_EQ(r.status, c.status) << r.err;
    // Compared whole, so a second message or a help hint would fail. The cases with status 2 also
    // end after this one line, unlike the errors of the command line's own parsing.
    EXPECT_EQ(r.err, "karvelt-console: " + c.message + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Snapshot(dir.Path()), before);
  }
}

TEST(RunInputs, MissingOrEmptyInputsAreRefusedBeforeAnythingIsCreated) {
  // Not empty, yet without a line that begins "*CLUST", so it gets past the check for an empty
  // file and is refused for its content.
  const std::string norecords = "*Vertices 20\r\n just a partition, no record\r\n";
  // Each case has one fault, except the last: there the network and the model are both missing,
  // and only the network may be named. That case also gives --out, and the folder comparison shows
  // that "out" was not created.
  ExpectRefused(
      {
          {"missing network", "typo.net example.mdl", 1,
           "the network file typo.net does not exist"},
          {"empty network", "empty.net example.mdl", 1, "the network file empty.net is empty"},
          {"missing model", "baker.net missing.mdl", 1,
           "the model file missing.mdl does not exist"},
          {"empty model", "baker.net empty.mdl", 1, "the model file empty.mdl is empty"},
          {"model is a folder", "baker.net folder", 1, "the model file folder is a folder"},
          {"missing model in a missing folder", "baker.net nodir/m.mdl", 1,
           "the model file nodir/m.mdl does not exist"},
          {"dangling link as network", "dangling.net example.mdl", 1,
           "the network file dangling.net does not exist"},
          {"missing start partition", "baker.net example.mdl --start-partition s.clu", 1,
           "the start partition file s.clu does not exist"},
          {"empty start partition", "baker.net example.mdl --start-partition empty.clu", 1,
           "the start partition file empty.clu is empty"},
          {"missing analysis records", "baker.net example.mdl --start-analysis s.ana", 1,
           "the analysis file s.ana does not exist"},
          {"empty analysis records", "baker.net example.mdl --start-analysis empty.ana", 1,
           "the analysis file empty.ana is empty"},
          {"analysis file without a record", "baker.net example.mdl --start-analysis norecords.ana",
           1,
           "the analysis file norecords.ana holds no clustering record (a line beginning "
           "\"*CLUST\"): nothing to optimise"},
          {"the network is checked first", "typo.net missing.mdl --out out", 1,
           "the network file typo.net does not exist"},
      },
      [&](const test::TempDir& dir) {
        for (const char* name : {"empty.net", "empty.mdl", "empty.clu", "empty.ana"}) {
          WriteBytes(dir.File(name), "");
        }
        WriteBytes(dir.File("norecords.ana"), norecords);
        fs::create_directory(dir.File("folder"));
        // The entry exists but its target does not. The expected message treats this as a missing
        // file and names the link, not the target.
        fs::create_symlink("nowhere.net", dir.File("dangling.net"));
      });
}

TEST(RunInputs, OutputsThatAreInputsAreRefusedNamingBothRoles) {
  // The order of the two roles is part of the expected text: the input comes before the output, a
  // list, environment, partition or information file before the JSON file, and the JSON file
  // before the script file.
  const auto oneFile = [](const std::string& a, const std::string& b) {
    return "The " + a + " and the " + b +
           " are one file: choose another file for one of them. Nothing is written.";
  };
  // The names the run gives its own files, from a run that was let through.
  std::string list, environment, partition, startPartition;
  {
    // Names are learned in a folder of their own, so none of this run's outputs are present when
    // the refusals are tried.
    test::TempDir dir, streams;
    PutProblem(dir);
    WriteBytes(dir.File("start.clu"), Partition("2"));
    const Ran r =
        Console("run baker.net example.mdl --start-partition start.clu --seed 1 --json names.json",
                dir, streams);
    // An assertion that stops the test: without a successful run the names would stay empty and
    // the cases below would test something else.
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = nlohmann::json::parse(ReadBytes(dir.File("names.json")));
    list = doc.at("files").at("list");
    environment = doc.at("files").at("environment");
    // The name given to the result of a run with a start partition. It is later used as the start
    // partition itself, so the run would overwrite its own input.
    startPartition = doc.at("files").at("partitions").at(0);
  }
  {
    test::TempDir dir, streams;
    PutProblem(dir);
    // A second run, because the partition file of a chosen number of clusters is wanted here. With
    // only 3 asked for, the first entry belongs to it. The case below repeats --clusters 3 but
    // gets 3 repetitions, so it relies on the first file's name not depending on that count.
    const Ran r = Console(
        "run baker.net example.mdl --clusters 3 --repetitions 1 --seed 1 "
        "--json names.json",
        dir, streams);
    ASSERT_EQ(r.status, 0) << r.err;
    partition =
        nlohmann::json::parse(ReadBytes(dir.File("names.json"))).at("files").at("partitions").at(0);
  }
  const std::string run = "baker.net example.mdl ";
  ExpectRefused(
      {
          {"JSON over the network", run + "--json baker.net", 1,
           oneFile("network file baker.net", "JSON file baker.net")},
          {"JSON over the model", run + "--json example.mdl", 1,
           oneFile("model file example.mdl", "JSON file example.mdl")},
          {"script over the model", run + "--script-out example.mdl", 1,
           oneFile("model file example.mdl", "script file example.mdl")},
          {"JSON over an earlier list file", run + "--json " + list, 1,
           oneFile("list file " + list, "JSON file " + list)},
          {"JSON over the environment file", run + "--json " + environment, 1,
           oneFile("environment file " + environment, "JSON file " + environment)},
          {"JSON over the partition file of series 3", run + "--clusters 3 --json " + partition, 1,
           oneFile("partition file " + partition, "JSON file " + partition)},
          {"start partition that the run writes", run + "--start-partition " + startPartition, 1,
           oneFile("start partition file " + startPartition, "partition file " + startPartition)},
          {"JSON by a link to the network", run + "--json link.json", 1,
           oneFile("network file baker.net", "JSON file link.json")},
          {"script by a hard link to the model", run + "--script-out hard.txt", 1,
           oneFile("model file example.mdl", "script file hard.txt")},
          {"JSON and script in one new file", run + "--json new.json --script-out new.json", 1,
           oneFile("JSON file new.json", "script file new.json")},
          {"JSON over the list file of a new --out folder", run + "--out sub --json sub/" + list, 1,
           oneFile("list file sub/" + list, "JSON file sub/" + list)},
          {"JSON over the information file", run + "--json PELMA.INF", 1,
           oneFile("information file PELMA.INF", "JSON file PELMA.INF")},
      },
      [&](const test::TempDir& dir) {
        // The list, environment and start partition names exist beforehand. The partition file,
        // PELMA.INF, new.json and the "sub" folder do not, so those clashes have to be found from
        // the names alone, before there is any file to compare.
        WriteBytes(dir.File(list), "an earlier list file\r\n");
        WriteBytes(dir.File(environment), "an earlier environment\r\n");
        // Valid content for 20 units, so that the clash of names is the only reason to refuse it.
        WriteBytes(dir.File(startPartition), Partition("1"));
        // The link's target is relative and resolves inside the same folder. The message names
        // each file as it was given, so link.json appears and not its target.
        fs::create_symlink("baker.net", dir.File("link.json"));
        // A hard link has no target to resolve: the two paths differ and are one file only by
        // identity on disk. Comparing path text, even resolved, would miss it.
        fs::create_hard_link(dir.File("example.mdl"), dir.File("hard.txt"));
      });
}

TEST(RunInputs, WhatCanBeSeenAtOnceIsRefusedBeforeTheFirstRepetition) {
  const std::string run = "baker.net example.mdl ";
  // Cluster counts that the files rule out end with status 2, as bad option values do; trouble
  // with a file or folder ends with 1. In "3,5" the 3 fits the 4 clusters, so only the 5 is named.
  ExpectRefused(
      {
          {"a number of clusters beyond the model's", run + "--clusters 3,5", 2,
           "--clusters 5: the model file example.mdl has 4 clusters"},
          {"more clusters than units", "baker.net fifty.mdl --clusters 2,21", 2,
           "--clusters 21: the network file baker.net has 20 units"},
          {"JSON in a folder that does not exist", run + "--clusters 2-4 --json nodir/r.json", 1,
           "the JSON file nodir/r.json cannot be written: its folder nodir does not exist"},
          {"script in a folder that does not exist", run + "--script-out nodir/r.txt", 1,
           "the script file nodir/r.txt cannot be written: its folder nodir does not exist"},
          {"JSON that is a folder", run + "--json sub", 1, "the JSON file sub is a folder"},
          {"--out that is a file", run + "--out baker.net", 1,
           "the --out folder baker.net is no folder"},
          {"--out under a file", run + "--out baker.net/x", 1,
           "the --out folder baker.net/x cannot be created: baker.net is no folder"},
          {"start partition of other units", run + "--start-partition short.clu", 1,
           "the start partition file short.clu gives 5 units, the network 20"},
          {"not a partition file", run + "--start-partition example.mdl", 1,
           "the start partition file example.mdl: not a partition file (a \"*Vertices n\" line "
           "first, n from 1 to 250)"},
          {"partition with too few numbers", run + "--start-partition few.clu", 1,
           "the start partition file few.clu: 20 cluster numbers expected, 2 found"},
      },
      [](const test::TempDir& dir) {
        // The model allows 50 clusters, so 21 passes that limit and fails only against the 20
        // units of the network.
        WriteBytes(dir.File("fifty.mdl"), "fifty clusters\r\n50\r\n 0 3 1 0 1\r\n");
        // Well formed in itself: the header says 5 and five numbers follow. Only the comparison
        // with the network can refuse it.
        WriteBytes(dir.File("short.clu"), Partition("1", 5));
        // The header promises 20 numbers and two follow, so the count in the message comes from
        // the file's own header.
        WriteBytes(dir.File("few.clu"), "*Vertices 20\r\n 1\r\n 2\r\n");
        fs::create_directory(dir.File("sub"));
      });
}

TEST(RunInputs, StartPartitionClusterNumbersAreReadAsWritten) {
  std::vector<Refusal> cases;
  // These are whole numbers that must be reported as written, not after narrowing. 4294967297 is
  // 2^32 + 1 and would become an acceptable 1 in 32 bits; 1099511627776 is 2^40 and would become
  // 0, as would 256 in 8 bits. 0 and 51 lie just outside the range. The range is 1 to 50 although
  // this model has 4 clusters.
  for (const char* number : {"4294967297", "-1", "1099511627776", "0", "51", "256"}) {
    cases.push_back({number, "baker.net example.mdl --start-partition bad.clu", 1,
                     "the start partition file bad.clu: unit 20 has cluster " +
                         std::string(number) + ", outside 1 to 50"});
  }
  // These are not accepted as numbers at all. The first exceeds 64 bits. "2.5" and "0x3" begin
  // with a digit, so a reader that stopped at the first odd character would take them for 2 and 0;
  // the whole word has to be checked.
  for (const char* word : {"99999999999999999999", "2.5", "x", "0x3"}) {
    cases.push_back({word, "baker.net example.mdl --start-partition " + std::string(word) + ".clu",
                     1,
                     "the start partition file " + std::string(word) + ".clu: unit 20 has \"" +
                         word + "\", not a cluster number"});
  }
  for (const Refusal& c : cases) {
    // One call per case, because the file's content depends on the case: `what` serves both as its
    // label and as the text for unit 20.
    ExpectRefused({c}, [&](const test::TempDir& dir) {
      // Both files are written each time. The number cases read bad.clu, and the word cases read
      // the file named after the word, such as "2.5.clu".
      WriteBytes(dir.File("bad.clu"), Partition(c.what));
      WriteBytes(dir.File(std::string(c.what) + ".clu"), Partition(c.what));
    });
  }
}

TEST(RunInputs, ValidInputsAndANewOutFolderRun) {
  test::TempDir dir, streams;
  PutProblem(dir);
  // 4 is the highest cluster of the model, so this start partition is at the edge of what is
  // valid.
  WriteBytes(dir.File("start.clu"), Partition("4"));
  // The JSON and script go into the folder that the run creates.
  Ran r = Console(
      "run baker.net example.mdl --start-partition start.clu --seed 1 --out new/deep "
      "--json new/deep/r.json --script-out new/deep/r.txt",
      dir, streams);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.File("new/deep/r.json")));
  EXPECT_TRUE(Has(ReadBytes(dir.File("new/deep/r.txt")), "grid 20 4\n"));
  // Every number of the model's clusters is allowed.
  r = Console("run baker.net example.mdl --clusters 4 --repetitions 2 --seed 1", dir, streams);
  EXPECT_EQ(r.status, 0) << r.err;
  // A network from a named pipe is left to the Load: the checks do not read or open it.
  ASSERT_EQ(mkfifo(dir.File("pipe.net").c_str(), 0600), 0);
  // Opening a pipe for writing waits until someone reads it, so the writer runs in the background;
  // otherwise the test would hang before the program starts. It supplies the network once: a check
  // that opened the pipe and closed it again could use up the data before the Load.
  const std::string writer =
      "timeout 60 cat '" + dir.File("baker.net") + "' > '" + dir.File("pipe.net") + "' &";
  // The status tells only that the shell started the writer, not that the copy succeeded.
  ASSERT_EQ(std::system(writer.c_str()), 0);
  r = Console("run pipe.net example.mdl --repetitions 2 --seed 1 --json pipe.json", dir, streams);
  EXPECT_EQ(r.status, 0) << r.err;
  // The 20 units in the result show that the network really came through the pipe.
  EXPECT_TRUE(Has(ReadBytes(dir.File("pipe.json")), "\"units\": 20")) << r.err;
}

TEST(RunInputs, EmptyOptionValuesAreBadValues) {
  // Only parsing is exercised here, in this process, so the files named need not exist. The last
  // lines cover options given without a command and the merge command.
  const std::vector<std::vector<const char*>> lines = {
      {"run", "a.net", "b.mdl", "--clusters", ""},
      {"run", "a.net", "b.mdl", "--clusters="},
      {"run", "a.net", "b.mdl", "--repetitions", ""},
      {"run", "a.net", "b.mdl", "--error-type", ""},
      {"run", "a.net", "b.mdl", "--values", ""},
      {"run", "a.net", "b.mdl", "--minimal-size", ""},
      {"run", "a.net", "b.mdl", "--debug", ""},
      {"run", "a.net", "b.mdl", "--save", ""},
      {"run", "a.net", "b.mdl", "--weight", ""},
      {"run", "a.net", "b.mdl", "--priority", ""},
      {"run", "a.net", "b.mdl", "--dia-density", ""},
      {"run", "a.net", "b.mdl", "--out-density", ""},
      {"run", "a.net", "b.mdl", "--start-partition", ""},
      {"run", "a.net", "b.mdl", "--start-analysis", ""},
      {"run", "a.net", "b.mdl", "--tie-threshold", ""},
      {"run", "a.net", "b.mdl", "--out", ""},
      {"run", "a.net", "b.mdl", "--json", ""},
      {"run", "a.net", "b.mdl", "--script-out", ""},
      {"run", "a.net", "b.mdl", "--seed", ""},
      {"run", "a.net", "b.mdl", "--threads", ""},
      {"--seed", ""},
      {"--threads", ""},
      {"--tie-threshold", ""},
      {"merge", "a.json", "--json", ""},
  };
  for (const auto& words : lines) {
    // The parser expects the program's name first, as in main.
    std::vector<const char*> argv = {"karvelt-console"};
    argv.insert(argv.end(), words.begin(), words.end());
    // Finds the option the message must name. If the last word is empty, it is the word before:
    // "--clusters", "" gives "--clusters". Otherwise the last word holds it, and the next line
    // cuts "--clusters=" at the equals sign. Without an equals sign, find gives npos and the whole
    // word is kept.
    std::string option = argv[argv.size() - 1][0] ? argv.back() : argv[argv.size() - 2];
    option = option.substr(0, option.find('='));
    SCOPED_TRACE(option);
    CommandLine line;
    std::ostringstream out, err;
    const auto status =
        ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line, out, err);
    EXPECT_EQ(status, ExitUsage);
    if (Has(argv.back(), "=")) {
      // "--clusters=" is refused by the parser itself, in its words.
      EXPECT_TRUE(Has(err.str(), option + ": 1 required LIST missing\nRun karvelt-console --help"))
          << err.str();
      continue;
    }
    EXPECT_EQ(err.str(), "karvelt-console: " + option +
                             " needs a value, not \"\"\n"
                             "Run karvelt-console --help for every command and option.\n");
    EXPECT_EQ(out.str(), "");
  }
}

TEST(RunInputs, ABadOptionIsOneLineAndTheHelpHint) {
  test::TempDir dir, streams;
  PutProblem(dir);
  // One folder serves all four runs and is compared once after the loop, since none of them may
  // change it.
  const auto before = Snapshot(dir.Path());
  for (const char* args : {"run baker.net example.mdl --bogus",
                           "run baker.net example.mdl "
                           "--clusters ''",
                           "run baker.net example.mdl --debug 9", "run baker.net"}) {
    SCOPED_TRACE(args);
    const Ran r = Console(args, dir, streams);
    EXPECT_EQ(r.status, 2);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    ASSERT_TRUE(r.err.rfind("karvelt-console: ", 0) == 0) << r.err;
    const size_t first = r.err.find('\n');
    // Must stop here on failure: npos + 1 wraps to 0, and the next check would compare the whole
    // text instead of the part after the first line.
    ASSERT_NE(first, std::string::npos);
    // Everything after the first newline must be the hint and nothing else, which also proves that
    // the message itself is a single line.
    EXPECT_EQ(r.err.substr(first + 1),
              "Run karvelt-console --help for every command and option.\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

}  // namespace
}  // namespace karvelt
