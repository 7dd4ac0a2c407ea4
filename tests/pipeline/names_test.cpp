// Unit names as the network file writes them: run's JSON carries each whole and as valid UTF-8
// (U+FFFD where the bytes are ill-formed), the list and partition files keep the 10-byte names,
// the picture never draws half a character. And seeds every JSON reader keeps exact.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "environment/utf8.h"
#include "test_files.h"

namespace karvelt {
namespace {

using nlohmann::json;
using test::ReadBytes;
using test::WriteBytes;

#define R "\xEF\xBF\xBD"  // U+FFFD

struct Unit {
  std::string bytes;  // the name as the network file writes it
  std::string whole;  // what the JSON must hold
  std::string shown;  // what the picture must draw: the 10-byte name in whole characters
};

struct Network {
  std::string what;
  std::vector<Unit> units;
};

std::string Times(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// Names of p ASCII letters, four characters of `length` bytes and a "z": the 10-byte cut falls
// at every position in and around the characters as p runs from 0 to 10.
Network CutAtEveryPosition(const std::string& character) {
  const int length = static_cast<int>(character.size());
  Network net{std::to_string(length) + "-byte characters", {}};
  for (int p = 0; p <= 10; ++p) {
    const std::string name = std::string(p, 'a') + Times(character, 4) + "z";
    const int fit = std::min(4, (10 - p) / length);
    std::string shown = std::string(p, 'a') + Times(character, fit);
    if (fit == 4 && p + 4 * length < 10) shown += "z";
    net.units.push_back({name, name, shown});
  }
  return net;
}

std::vector<Network> Networks() {
  const std::string u = "\xC3\xBC", euro = "\xE2\x82\xAC", clef = "\xF0\x9D\x84\x9E";
  std::vector<Network> nets = {
      {"a first name cut in a character",
       {{"M" + u + "ller-L" + u + "denscheidt", "M" + u + "ller-L" + u + "denscheidt",
         "M" + u + "ller-L"},
        {"Department of Sociology", "Department of Sociology", "Department"},
        {"Department of Economics", "Department of Economics", "Department"},
        {"plain", "plain", "plain"}}},
      {"ill-formed bytes",
       {{"ab\x80"
         "cd",
         "ab" R "cd", "ab" R "cd"},
        {"\xC0\xAFslash", R R "slash", R R "slash"},
        {"x\xE0\x80\xAFy", "x" R R R "y", "x" R R R "y"},
        {"s\xED\xA0\x80t", "s" R R R "t", "s" R R R "t"},
        {"tr\xE2\x82unc", "tr" R "unc", "tr" R "unc"},
        {"\xF4\x90\x80\x80"
         "big",
         R R R R "big", R R R R "big"},
        {"\xFF\xFE"
         "bytes",
         R R "bytes", R R "bytes"},
        {"end\xF0\x9F\x98", "end" R, "end" R},
        {"abcdefghi\xE2\x82Z", "abcdefghi" R "Z", "abcdefghi" R},
        {"abcdefghi\x80" + u, "abcdefghi" R + u, "abcdefghi" R},
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" R R R "b" R "c" R R "d",
         "a" R R R "b" R "c"}}},
      {"names of 70 characters",
       {{std::string(70, 'n'), std::string(70, 'n'), std::string(10, 'n')},
        {Times(u, 70), Times(u, 70), Times(u, 5)},
        {Times(euro, 70), Times(euro, 70), Times(euro, 3)},
        {Times(clef, 70), Times(clef, 70), Times(clef, 2)},
        {"Department of Sociology", "Department of Sociology", "Department"}}},
  };
  for (const std::string& c : {std::string("x"), u, euro, clef})
    nets.push_back(CutAtEveryPosition(c));
  return nets;
}

// A network file with the given names and a few ties, so the run has something to cluster.
std::string NetworkFile(const std::vector<std::string>& names) {
  const size_t n = names.size();
  std::string text = "*Vertices " + std::to_string(n) + "\r\n";
  for (size_t i = 0; i < n; ++i) text += std::to_string(i + 1) + " \"" + names[i] + "\"\r\n";
  text += "*Matrix\r\n";
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      const bool tie = i != j && (j == (i + 1) % n || (i < n / 2) == (j < n / 2));
      text += (j ? " " : "") + std::string(tie ? "1" : "0");
    }
    text += "\r\n";
  }
  return text;
}

const char* const ThreeClusters = "Up to three clusters\r\n3\r\n 0 3 1 0 1\r\n";

using Ran = test::ProgramRun;

Ran Console(const std::string& args, const std::string& dir) {
  return test::RunProgram(KARVELT_CONSOLE, args, dir, "",
                          "SOURCE_DATE_EPOCH=1700000000 QT_QPA_PLATFORM=offscreen");
}

bool IsUtf8(const std::string& bytes) { return ValidUtf8(bytes) == bytes; }

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const char* const RunArgs =
    "run x.net m.mdl --clusters 2 --repetitions 4 --seed 7 --threads 1 "
    "--json x.json --out res";

TEST(UnitNames, WholeInTheJsonTenBytesInTheFilesWholeCharactersInThePicture) {
  for (const Network& net : Networks()) {
    SCOPED_TRACE(net.what);
    test::TempDir dir;
    std::vector<std::string> names, cut;
    for (const Unit& unit : net.units) {
      names.push_back(unit.bytes);
      cut.push_back(unit.bytes.substr(0, 10));
    }
    for (const char* sub : {"whole", "cut"}) {
      std::filesystem::create_directory(dir.Path() / sub);
      WriteBytes(dir.File(std::string(sub) + "/x.net"),
                 NetworkFile(std::string(sub) == "whole" ? names : cut));
      WriteBytes(dir.File(std::string(sub) + "/m.mdl"), ThreeClusters);
    }
    const std::string whole = dir.File("whole"), cutDir = dir.File("cut");

    const Ran r = Console(RunArgs, whole);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadBytes(whole + "/x.json");
    EXPECT_TRUE(IsUtf8(text));
    const json doc = json::parse(text);  // refuses ill-formed UTF-8 itself
    const json& got = doc.at("network").at("names");
    ASSERT_EQ(got.size(), net.units.size());
    for (size_t i = 0; i < net.units.size(); ++i)
      EXPECT_EQ(got[i].get<std::string>(), net.units[i].whole) << "unit " << i + 1;

    // The list and partition files show the 10-byte names only: the same bytes as a run of the
    // network whose names are cut to 10 bytes in the file.
    ASSERT_EQ(Console(RunArgs, cutDir).status, 0);
    const json cutDoc = json::parse(ReadBytes(cutDir + "/x.json"));
    std::vector<std::string> files = {doc.at("files").at("list").get<std::string>()};
    for (const json& p : doc.at("files").at("partitions")) files.push_back(p.get<std::string>());
    EXPECT_EQ(cutDoc.at("files").at("list"), files[0]);
    for (const std::string& file : files) {
      const std::string bytes = ReadBytes(whole + "/" + file);
      EXPECT_FALSE(bytes.empty()) << file;
      EXPECT_EQ(bytes, ReadBytes(cutDir + "/" + file)) << file;
    }
    EXPECT_TRUE(Has(ReadBytes(whole + "/" + files[0]), net.units[0].bytes.substr(0, 10)));

    // The picture of the loaded network and of the best clustering.
    WriteBytes(whole + "/picture.txt",
               "load\np.env\np.lst\nx.net\nm.mdl\np.clu\np.ana\npicture loaded.svg\nclusters\n"
               "2\nrepetitions\n3\nrun\npicture best.svg\nclose\n");
    const Ran p = Console("--seed 1 picture.txt", whole);
    EXPECT_EQ(p.status, 0) << p.out << p.err;
    if (Has(p.out, "built without Qt 6")) continue;
    for (const char* svg : {"loaded.svg", "best.svg"}) {
      SCOPED_TRACE(svg);
      EXPECT_TRUE(Has(p.out, std::string("Picture written to ") + svg)) << p.out;
      const std::string picture = ReadBytes(whole + "/" + svg);
      EXPECT_TRUE(IsUtf8(picture));
      for (const Unit& unit : net.units) {
        EXPECT_TRUE(Has(picture, ">" + unit.shown + "</text>")) << unit.shown;
      }
    }
  }
}

TEST(Seeds, DrawnSeedsAreExactInEveryReaderAndALargeGivenOneIsAlsoText) {
  test::TempDir dir;
  const std::string d = dir.Path().string();
  WriteBytes(dir.File("x.net"), NetworkFile({"a", "b", "c", "d", "e", "f"}));
  WriteBytes(dir.File("m.mdl"), ThreeClusters);
  constexpr uint64_t Exact = (uint64_t{1} << 53) - 1;
  for (int i = 0; i < 8; ++i) {
    const Ran r = Console("run x.net m.mdl --repetitions 1 --json - --out res", d);
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    ASSERT_TRUE(doc.at("seed").is_number_unsigned());
    EXPECT_LE(doc.at("seed").get<uint64_t>(), Exact);
    EXPECT_FALSE(doc.contains("seed_text"));
  }
  struct Case {
    std::string seed;
    bool text;
  };
  for (const Case& c : {Case{"9007199254740991", false}, Case{"9007199254740992", true},
                        Case{"18446744073709551615", true}, Case{"0", false}}) {
    const Ran r =
        Console("run x.net m.mdl --repetitions 1 --json s.json --out res --seed " + c.seed, d);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadBytes(dir.File("s.json"));
    const json doc = json::parse(text);
    EXPECT_EQ(std::to_string(doc.at("seed").get<uint64_t>()), c.seed);
    EXPECT_TRUE(Has(text, "\"seed\": " + c.seed + ",")) << "the number written as it was given";
    if (c.text) {
      EXPECT_EQ(doc.at("seed_text"), c.seed);
    } else {
      EXPECT_FALSE(doc.contains("seed_text")) << c.seed;
    }
  }
  // A merge keeps each run's seed text and drops it where the merged seed is null.
  ASSERT_EQ(Console("run x.net m.mdl --repetitions 1 --json big.json --out res --seed "
                    "18446744073709551615",
                    d)
                .status,
            0);
  ASSERT_EQ(
      Console("run x.net m.mdl --repetitions 1 --json small.json --out res --seed 3", d).status, 0);
  const Ran m = Console("merge big.json small.json --json merged.json", d);
  ASSERT_EQ(m.status, 0) << m.err;
  const json merged = json::parse(ReadBytes(dir.File("merged.json")));
  EXPECT_TRUE(merged.at("seed").is_null());
  EXPECT_FALSE(merged.contains("seed_text"));
  EXPECT_EQ(merged.at("merged_from")[0].at("seed_text"), "18446744073709551615");
  EXPECT_FALSE(merged.at("merged_from")[1].contains("seed_text"));
}

// Bytes that are not UTF-8 in every text the JSON takes from the command line and the files:
// the network and model file names, the output folder and the command line words.
TEST(UnitNames, IllFormedFileNamesAndWordsDoNotStopTheJson) {
  test::TempDir dir;
  const std::string d = dir.Path().string();
  const std::string net = "n\xFF.net", model = "m\xC3.mdl", out = "out\xE2\x82";
  WriteBytes(dir.File(net), NetworkFile({"a", "b", "c", "d"}));
  WriteBytes(dir.File(model), ThreeClusters);
  const Ran r = Console("run '" + net + "' '" + model + "' --repetitions 2 --seed 1 --out '" + out +
                            "' --json r.json",
                        d);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = ReadBytes(dir.File("r.json"));
  EXPECT_TRUE(IsUtf8(text));
  const json doc = json::parse(text);
  EXPECT_EQ(doc.at("network").at("file"), "n" R ".net");
  EXPECT_EQ(doc.at("model").at("file"), "m" R ".mdl");
  EXPECT_EQ(doc.at("settings").at("out"), "out" R);
  EXPECT_EQ(doc.at("command_line")[2], "n" R ".net");
  ASSERT_EQ(Console("run '" + net + "' '" + model + "' --repetitions 2 --seed 2 --out '" + out +
                        "' --json '\xFFr2.json'",
                    d)
                .status,
            0);
  const Ran m = Console("merge r.json '\xFFr2.json' --json merged.json", d);
  ASSERT_EQ(m.status, 0) << m.err;
  const std::string merged = ReadBytes(dir.File("merged.json"));
  EXPECT_TRUE(IsUtf8(merged));
  const json mergedDoc = json::parse(merged);
  EXPECT_EQ(mergedDoc.at("merged_from")[1].at("file"), R "r2.json");
  EXPECT_EQ(mergedDoc.at("merged_from")[1].at("command_line")[2], "n" R ".net");
}

#undef R

}  // namespace
}  // namespace karvelt
