// karvelt-console merge on real runs: what it refuses (other problems, one document twice, broken
// or hostile documents), naming the file and the field, and what it writes for runs of one problem.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "pipeline/merge_command.h"
#include "results/results.h"
#include "test_files.h"

namespace karvelt {
namespace {

using nlohmann::json;
using test::ReadBytes;
using test::WriteBytes;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

using Ran = test::ProgramRun;

Ran Program(const std::string& args, const std::string& dir) {
  return test::RunProgram(KARVELT_CONSOLE, args, dir);
}

std::string Repeated(const std::string& part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// Runs of baker.net, two clusters, ten repetitions each: three seeds of one problem, and one run
// each of another model, another network under the same names, another error type and another
// tie threshold.
class MergeCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<test::TempDir>();
    const std::string examples = std::string(KARVELT_SOURCE_DIR) + "/examples/";
    for (const char* name : {"baker.net", "example.mdl", "core-periphery.mdl"}) {
      WriteBytes(File(name), ReadBytes(examples + name));
    }
    // One value of the matrix changed, every name and the size as before.
    std::string other = ReadBytes(examples + "baker.net");
    const size_t matrix = other.find("*Matrix");
    ASSERT_NE(matrix, std::string::npos);
    const size_t first = other.find("13 0", matrix);
    ASSERT_NE(first, std::string::npos);
    other.replace(first, 2, "14");
    ASSERT_EQ(::mkdir(File("other").c_str(), 0755), 0);
    WriteBytes(File("other/baker.net"), other);

    struct RunOf {
      const char* json;
      const char* args;
    };
    for (const RunOf& r : {RunOf{"a.json", "baker.net example.mdl --seed 1"},
                           RunOf{"b.json", "baker.net example.mdl --seed 2"},
                           RunOf{"c.json", "baker.net example.mdl --seed 3"},
                           RunOf{"core.json", "baker.net core-periphery.mdl --seed 1"},
                           RunOf{"net.json", "other/baker.net example.mdl --seed 1"},
                           RunOf{"size.json", "baker.net example.mdl --seed 1 --error-type size"},
                           RunOf{"tie.json", "baker.net example.mdl --seed 1 --tie-threshold 2"}}) {
      const std::string out = std::string("out-") + r.json;
      const Ran ran = Program(std::string("run ") + r.args + " --clusters 2 --repetitions 10" +
                                  " --out " + out + " --json " + r.json,
                              Dir());
      ASSERT_EQ(ran.status, 0) << r.json << ": " << ran.err;
    }
  }
  static void TearDownTestSuite() { dir_.reset(); }

  static std::string Dir() { return dir_->Path().string(); }
  static std::string File(const std::string& name) { return dir_->File(name); }
  static json Doc(const std::string& name) { return json::parse(ReadBytes(File(name))); }
  // b.json with one field replaced (or removed, for a null json), written as `name`.
  static void Altered(const std::string& name, const std::string& pointer, const json& value,
                      const std::string& from = "b.json") {
    json doc = Doc(from);
    const json::json_pointer p(pointer);
    if (value.is_discarded()) {
      doc.at(p.parent_pointer()).erase(p.back());
    } else {
      doc[p] = value;
    }
    WriteBytes(File(name), doc.dump(2));
  }

  static std::unique_ptr<test::TempDir> dir_;
};

std::unique_ptr<test::TempDir> MergeCommand::dir_;

TEST_F(MergeCommand, RefusedNamingTheFileAndTheFieldOrTheDifference) {
  const json removed = json::value_t::discarded;
  struct Case {
    std::string args;
    std::function<void()> setup;
    std::vector<std::string> named;  // all in the message
  };
  const std::vector<Case> cases = {
      // Documents of different problems.
      {"a.json core.json",
       {},
       {"the model differs: core.json ran core-periphery.mdl, a.json example.mdl (digests "
        "differ)"}},
      {"a.json net.json",
       {},
       {"the network differs: net.json ran other/baker.net, a.json baker.net (digests differ)"}},
      {"a.json b.json size.json",
       {},
       {"criterion setting /criterion/error_type differs: \"size\" in size.json, \"constant\" in "
        "a.json"}},
      {"a.json tie.json",
       {},
       {"criterion setting /criterion/tie_threshold differs: 2 in tie.json, 1 in a.json"}},
      {"a.json weight.json",
       [&] { Altered("weight.json", "/criterion/weights/complete", 2.5); },
       {"criterion setting /criterion/weights/complete differs: 2.5 in weight.json, 1.0 in "
        "a.json"}},
      {"a.json old.json",
       [&] { Altered("old.json", "/network/digest", removed); },
       {"old.json: /network/digest: missing", "run it again"}},
      {"a.json oldmodel.json",
       [&] { Altered("oldmodel.json", "/model/digest", removed); },
       {"oldmodel.json: /model/digest: missing", "run it again"}},
      // One document twice: by one name, a symbolic link, a hard link, a copy.
      {"a.json a.json", {}, {"a.json and a.json are one file"}},
      {"a.json symbolic.json",
       [&] { ASSERT_EQ(::symlink("a.json", File("symbolic.json").c_str()), 0); },
       {"a.json and symbolic.json are one file"}},
      {"b.json a.json hard.json",
       [&] { ASSERT_EQ(::link(File("a.json").c_str(), File("hard.json").c_str()), 0); },
       {"a.json and hard.json are one file"}},
      // A run already in a merged document.
      {"a.json ab.json",
       [&] { ASSERT_EQ(Program("merge a.json b.json --json ab.json", Dir()).status, 0); },
       {"ab.json: the run of seed 1 in a.json is merged from a.json already"}},
      {"a.json copy.json",
       [&] { WriteBytes(File("copy.json"), ReadBytes(File("a.json"))); },
       {"copy.json: the same document as a.json"}},
      // Hostile or broken documents.
      {"a.json deep.json",
       [&] { WriteBytes(File("deep.json"), Repeated("[", 100000) + Repeated("]", 100000)); },
       {"deep.json: " + Repeated("/0", 64) + ": nested deeper than 64 levels"}},
      {"a.json deepkeys.json",
       [&] {
         WriteBytes(File("deepkeys.json"), "{\"series\": [" + Repeated("{\"a/b\": ", 100) + "1" +
                                               Repeated("}", 100) + "]}");
       },
       {"deepkeys.json: /series/0" + Repeated("/a~1b", 62) + ": nested deeper than 64 levels"}},
      {"a.json cluster99.json",
       [&] { Altered("cluster99.json", "/series/0/best_ten/3/clustering/2", 99); },
       {"cluster99.json: /series/0/best_ten/3/clustering/2: cluster 99 is outside 1..2"}},
      {"a.json evaluation.json",
       [&] {
         Altered("evaluation.json", "/evaluation", {{"error", 49.0}});
       },
       {"evaluation.json: /evaluation: the document of an evaluation (run --evaluate), not of a "
        "search: nothing to merge"}},
      {"a.json cluster0.json",
       [&] { Altered("cluster0.json", "/series/0/best/clustering/0", 0); },
       {"cluster0.json: /series/0/best/clustering/0: cluster 0 is outside 1..2"}},
      {"a.json short.json",
       [&] {
         Altered("short.json", "/series/0/distinct/0/clustering", {1, 2, 1});
       },
       {"short.json: /series/0/distinct/0/clustering: 3 cluster numbers for a network of 20 "
        "units"}},
      {"a.json huge.json",
       [&] { Altered("huge.json", "/series/0/repetitions", uint64_t{9223372036854775000u}); },
       {"huge.json: /series/0/repetitions: 9223372036854775000 is not an integer within 0..2^53"}},
      {"a.json found.json",
       [&] {
         Altered("found.json", "/series/0/distinct/0/found", uint64_t{18446744073709551615u});
       },
       {"found.json: /series/0/distinct/0/found: 18446744073709551615 is not an integer within "
        "0..2^53"}},
      {"a.json negative.json",
       [&] { Altered("negative.json", "/series/0/equivalent_optima", -2); },
       {"negative.json: /series/0/equivalent_optima: -2 is not an integer within 0..2^53"}},
      {"a.json repetition.json",
       [&] { Altered("repetition.json", "/series/0/best_ten/1/repetition", 1.5); },
       {"repetition.json: /series/0/best_ten/1/repetition: 1.5 is not an integer within 0..2^53"}},
      // Each count is within range, their sum is not.
      {"limit.json b.json",
       [&] { Altered("limit.json", "/series/0/repetitions", int64_t{1} << 53, "a.json"); },
       {"b.json: /series/0/repetitions: the sum with the documents before is beyond 2^53"}},
      {"a.json clusters.json",
       [&] { Altered("clusters.json", "/series/0/clusters", 1e300); },
       {"clusters.json: /series/0/clusters: 1e+300 is not an integer within 1..50"}},
      {"a.json text.json",
       [&] { Altered("text.json", "/series/0/best_ten/0/error", "57"); },
       {"text.json: /series/0/best_ten/0/error: a number expected, not the string \"57\""}},
      {"a.json units.json",
       [&] { Altered("units.json", "/network/units", "20"); },
       {"units.json: /network/units: a number expected, not the string \"20\""}},
      {"a.json nobest.json",
       [&] { Altered("nobest.json", "/series/0/best", removed); },
       {"nobest.json: /series/0/best: missing"}},
      {"a.json run.json",
       [&] { Altered("run.json", "/series/0/best_ten/0/run", 1); },
       {"run.json: /series/0/best_ten/0/run: 1 is not an integer within 0..0"}},
      {"a.json folder",
       [&] { ASSERT_EQ(::mkdir(File("folder").c_str(), 0755), 0); },
       {"cannot read folder: a folder"}},
      {"a.json missing.json", {}, {"cannot open missing.json: No such file"}},
      {"a.json array.json",
       [&] { WriteBytes(File("array.json"), "[1, 2]"); },
       {"array.json: not a KARVELT results document"}},
      {"a.json overflow.json",
       [&] { WriteBytes(File("overflow.json"), "{\"series\": [1e999]}"); },
       {"overflow.json: not a JSON document (number overflow parsing '1e999')"}},
      {"a.json cut.json",
       [&] { WriteBytes(File("cut.json"), ReadBytes(File("b.json")).substr(0, 200)); },
       {"cut.json: not a JSON document (parse error"}},
      // The output is one of the inputs, by its name or a link.
      {"a.json b.json --json b.json", {}, {"the output b.json is the input b.json"}},
      {"a.json b.json --json outlink.json",
       [&] { ASSERT_EQ(::symlink("a.json", File("outlink.json").c_str()), 0); },
       {"the output outlink.json is the input a.json"}},
  };
  const std::string a = ReadBytes(File("a.json")), b = ReadBytes(File("b.json"));
  for (const Case& c : cases) {
    if (c.setup) c.setup();
    const bool own = Has(c.args, "--json");
    const Ran r = Program("merge " + c.args + (own ? "" : " --json merged.json"), Dir());
    EXPECT_EQ(r.status, 1) << c.args;
    for (const std::string& part : c.named)
      EXPECT_TRUE(Has(r.err, part)) << c.args << ": " << r.err;
    EXPECT_FALSE(Has(r.err, "json.exception")) << r.err;
    EXPECT_TRUE(r.out.empty()) << c.args << ": " << r.out;
    EXPECT_FALSE(std::filesystem::exists(File("merged.json"))) << c.args;
    // Nothing written over an input.
    EXPECT_EQ(ReadBytes(File("a.json")), a) << c.args;
    EXPECT_EQ(ReadBytes(File("b.json")), b) << c.args;
  }
}

// What merge reads of one input is bounded: a regular file by its size, before a byte is read;
// a device as it is read, in little memory (the shell's limit on memory below the bound).
TEST_F(MergeCommand, AnInputIsReadUpToABound) {
  const std::string big = File("big.json");
  WriteBytes(big, "{");
  std::filesystem::resize_file(big, MaxMergeInput + 1);  // sparse: no room taken on the disk
  struct Case {
    std::string input, limit;
  };
  // The memory is bounded where the address space may be (not under the sanitizer's shadow).
  const std::string memory = test::UnderAddressSanitizer ? "" : "ulimit -v 400000 &&";
  for (const Case& c : {Case{"big.json", ""}, Case{"/dev/zero", memory}}) {
    const Ran r = test::RunProgram(KARVELT_CONSOLE, "merge a.json " + c.input, Dir(), "", c.limit);
    EXPECT_EQ(r.status, 1) << c.input;
    EXPECT_EQ(r.err, "karvelt-console: the input " + c.input +
                         " holds more than 1 GiB: it is no run document\n");
    EXPECT_EQ(r.out, "");
  }
  std::filesystem::remove(big);
}

TEST_F(MergeCommand, MergedSettingsAndFilesListEveryRun) {
  Ran r = Program("merge a.json b.json --json ab.json", Dir());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "clusters 2: 20 repetitions, best error")) << r.out;
  // A merged document merged again is flattened: one entry per run, in the order of merged_from.
  r = Program("merge c.json ab.json --json cab.json", Dir());
  ASSERT_EQ(r.status, 0) << r.err;
  const json merged = Doc("cab.json");
  const std::vector<std::string> order = {"c.json", "a.json", "b.json"};
  ASSERT_EQ(merged.at("merged_from").size(), 3u);
  ASSERT_EQ(merged.at("settings").size(), 3u);
  ASSERT_EQ(merged.at("files").size(), 3u);
  int64_t repetitions = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const json run = Doc(order[i]);
    EXPECT_EQ(merged.at("merged_from")[i].at("file"), order[i]);
    EXPECT_EQ(merged.at("merged_from")[i].at("seed"), run.at("seed"));
    EXPECT_EQ(merged.at("settings")[i], run.at("settings")) << order[i];
    EXPECT_EQ(merged.at("files")[i], run.at("files")) << order[i];
    repetitions += run.at("series")[0].at("repetitions").get<int64_t>();
  }
  EXPECT_EQ(merged.at("settings")[1].at("out"), "out-a.json");
  EXPECT_EQ(merged.at("series")[0].at("repetitions"), repetitions);
  EXPECT_EQ(merged.at("network"), Doc("a.json").at("network"));
  EXPECT_EQ(merged.at("model"), Doc("c.json").at("model"));
  EXPECT_TRUE(merged.at("seed").is_null());
  EXPECT_FALSE(merged.contains("command_line"));
}

// The library's documents (program "karvelt") have no command line and no files, and no file
// for a network or model given in memory; a run's document must have them still.
TEST_F(MergeCommand, LibraryDocumentsWithoutCommandLineOrFiles) {
  auto library = [&](const std::string& name, const std::string& from, bool memoryModel) {
    json doc = Doc(from);
    doc["program"] = "karvelt";
    doc["command_line"] = nullptr;
    doc["files"] = nullptr;
    doc["network"]["file"] = nullptr;
    if (memoryModel) doc["model"]["file"] = doc["model"]["digest"] = nullptr;
    WriteBytes(File(name), doc.dump(2));
  };
  library("lib-b.json", "b.json", false);
  library("lib-c.json", "c.json", false);
  Ran r = Program("merge a.json lib-b.json lib-c.json --json lib-abc.json", Dir());
  ASSERT_EQ(r.status, 0) << r.err;
  const json merged = Doc("lib-abc.json");
  EXPECT_EQ(merged.at("files"), json({Doc("a.json").at("files"), nullptr, nullptr}));
  EXPECT_TRUE(merged.at("merged_from")[2].at("command_line").is_null());
  EXPECT_EQ(merged.at("series")[0].at("repetitions"), 30);
  // Merged again, its null files are taken as they are.
  r = Program("merge lib-abc.json --json again.json", Dir());
  EXPECT_EQ(r.status, 0) << r.err;

  library("memory.json", "b.json", true);
  r = Program("merge a.json memory.json", Dir());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "memory.json: /model/digest: null: the model was given in memory"))
      << r.err;
  // A run's document is read as before.
  Altered("nocommand.json", "/command_line", nullptr);
  r = Program("merge a.json nocommand.json", Dir());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "nocommand.json: /command_line: an array expected, not null")) << r.err;
}

TEST_F(MergeCommand, DigestsOfTheNetworkAsReadAndTheModelFile) {
  const json a = Doc("a.json"), b = Doc("b.json"), net = Doc("net.json"), core = Doc("core.json");
  EXPECT_EQ(a.at("network").at("digest"), b.at("network").at("digest"));
  EXPECT_NE(a.at("network").at("digest"), net.at("network").at("digest"));
  EXPECT_EQ(a.at("model").at("digest"), Sha256Hex(ReadBytes(File("example.mdl"))));
  EXPECT_EQ(core.at("model").at("digest"), Sha256Hex(ReadBytes(File("core-periphery.mdl"))));
  EXPECT_EQ(core.at("network").at("digest"), a.at("network").at("digest"));
  // The tie threshold changes the ties, not the network as read.
  EXPECT_EQ(Doc("tie.json").at("network").at("digest"), a.at("network").at("digest"));

  // Names alike in their first ten characters are told apart by the whole names.
  const std::string model = "Two\r\n2\r\n 0 3 1 0 1\r\n";
  WriteBytes(File("two.mdl"), model);
  auto network = [](const char* first, const char* second) {
    return std::string("*Vertices 3\r\n1 \"") + first + "\"\r\n2 \"" + second +
           "\"\r\n3 \"Dean\"\r\n*Matrix\r\n0 1 1\r\n1 0 0\r\n0 1 0\r\n";
  };
  WriteBytes(File("so.net"), network("Department of Sociology", "Department of Economics"));
  WriteBytes(File("ec.net"), network("Department of Economics", "Department of Sociology"));
  for (const char* stem : {"so", "ec"}) {
    const Ran r =
        Program(std::string("run ") + stem + ".net two.mdl --clusters 2 --repetitions 2 " +
                    "--seed 1 --out out-" + stem + " --json " + stem + ".json",
                Dir());
    ASSERT_EQ(r.status, 0) << r.err;
  }
  EXPECT_NE(Doc("so.json").at("network").at("digest"), Doc("ec.json").at("network").at("digest"));
  const Ran r = Program("merge so.json ec.json", Dir());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "the network differs: ec.json ran ec.net, so.json so.net")) << r.err;
}

TEST(MergeDigest, KnownAnswers) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  test::TempDir dir;
  WriteBytes(dir.File("abc"), "abc");
  EXPECT_EQ(FileDigest(dir.File("abc")), Sha256Hex("abc"));
  EXPECT_EQ(FileDigest(dir.File("missing")), "");
}

TEST(MergeParse, DepthBoundedAtSixtyFourLevels) {
  EXPECT_NO_THROW(ParseBoundedJson(Repeated("[", 64) + Repeated("]", 64), "x.json"));
  EXPECT_NO_THROW(ParseBoundedJson("{\"a\": " + Repeated("[", 63) + Repeated("]", 63) + "}", "x"));
  for (const std::string& text : {Repeated("[", 65) + Repeated("]", 65),
                                  "{\"a\": " + Repeated("[", 64) + Repeated("]", 64) + "}"}) {
    try {
      ParseBoundedJson(text, "x.json");
      ADD_FAILURE() << "accepted " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(Has(e.what(), "x.json: ") && Has(e.what(), "nested deeper than 64")) << e.what();
    }
  }
}

}  // namespace
}  // namespace karvelt
