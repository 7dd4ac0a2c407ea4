// run --csv: the clusterings a spreadsheet or R's read.csv reads, one row per unit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "test_files.h"

namespace karvelt {
namespace {

using nlohmann::json;
using test::ReadBytes;
using test::WriteBytes;

using Ran = test::ProgramRun;

Ran Console(const std::string& args, const test::TempDir& dir) {
  return test::RunProgram(KARVELT_CONSOLE, args, dir.Path().string());
}

class RunCsv : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names with a comma, blanks, several-byte characters and no quotes at all.
    WriteBytes(dir_.File("q.net"),
               "*Vertices 4\r\n1 \"Smith, J\"\r\n2 Bob\r\n3 \"M\xc3\xbcller-L\xc3\xbc"
               "denscheidt\"\r\n4 \"d\"\r\n*Matrix\r\n0 1 0 0\r\n1 0 0 0\r\n0 0 0 1\r\n"
               "0 0 1 0\r\n");
    WriteBytes(dir_.File("q.mdl"), "three clusters\r\n3\r\n 0 3 1 0 1\r\n");
  }
  // The cluster column of each series from the JSON, as the CSV must carry it.
  static std::string Expected(const json& doc, const std::string& evaluated = "") {
    std::string text = "unit,name";
    if (!evaluated.empty()) text += ",evaluated";
    for (const json& s : doc.at("series")) {
      text += ",clusters_" + std::to_string(s.at("clusters").get<int>());
    }
    text += "\r\n";
    const json& names = doc.at("network").at("names");
    for (size_t u = 0; u < names.size(); ++u) {
      text += std::to_string(u + 1) + ",\"" + names[u].get<std::string>() + "\"";
      if (!evaluated.empty()) {
        text += "," + std::to_string(doc.at("evaluation").at("clustering")[u].get<int>());
      }
      for (const json& s : doc.at("series")) {
        text += "," + std::to_string(s.at("best").at("clustering")[u].get<int>());
      }
      text += "\r\n";
    }
    return text;
  }
  test::TempDir dir_;
};

TEST_F(RunCsv, AColumnPerSeriesOfEachUnitsClusterInTheBest) {
  const Ran ran = Console(
      "run q.net q.mdl --clusters 2-3 --seed 4 --repetitions 6 --csv q.csv --json q.json", dir_);
  ASSERT_EQ(ran.status, 0) << ran.err;
  const json doc = json::parse(ReadBytes(dir_.File("q.json")));
  ASSERT_EQ(doc.at("series").size(), 2u);
  const std::string csv = ReadBytes(dir_.File("q.csv"));
  EXPECT_EQ(csv, Expected(doc));
  EXPECT_NE(csv.find("1,\"Smith, J\","), std::string::npos) << csv;
  EXPECT_NE(csv.find("2,\"Bob\","), std::string::npos) << csv;

  // To standard output in place of the summary.
  const Ran out =
      Console("run q.net q.mdl --clusters 2-3 --seed 4 --repetitions 6 --csv - --out o", dir_);
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, csv);
}

TEST_F(RunCsv, AnEvaluationHasItsOwnColumn) {
  WriteBytes(dir_.File("p.clu"), "*Vertices 4\r\n 1\r\n 1\r\n 2\r\n 3\r\n");
  const Ran ran = Console("run q.net q.mdl --evaluate p.clu --csv e.csv --json e.json", dir_);
  ASSERT_EQ(ran.status, 0) << ran.err;
  const json doc = json::parse(ReadBytes(dir_.File("e.json")));
  EXPECT_EQ(ReadBytes(dir_.File("e.csv")), Expected(doc, "evaluated"));
  EXPECT_NE(ReadBytes(dir_.File("e.csv")).find("4,\"d\",3\r\n"), std::string::npos);
}

TEST_F(RunCsv, RefusedBeforeTheRunWhereItCannotGo) {
  const std::string before = ReadBytes(dir_.File("q.net"));
  struct Case {
    std::string args, message;
    int status;
  };
  for (const Case& c : {
           Case{"--csv q.net", "The network file q.net and the CSV file q.net are one file", 1},
           Case{"--csv nodir/q.csv",
                "the CSV file nodir/q.csv cannot be written: its folder nodir does not exist", 1},
           Case{"--csv - --json -", "only one of them can go to standard output", 2},
       }) {
    const Ran ran = Console("run q.net q.mdl --repetitions 2 --seed 1 " + c.args, dir_);
    EXPECT_EQ(ran.status, c.status) << c.args;
    EXPECT_NE(ran.err.find(c.message), std::string::npos) << c.args << ": " << ran.err;
    EXPECT_EQ(ReadBytes(dir_.File("q.net")), before);
  }
}

}  // namespace
}  // namespace karvelt
