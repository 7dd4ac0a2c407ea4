// `run` and `convert` of networks of other tools' formats: a DL full matrix with values runs as
// its matrix twin, and convert takes the networks run takes and writes the formats it names,
// whatever the case of their extension.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "test_files.h"

namespace karvelt {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

test::ProgramRun Console(const std::string& args, const test::TempDir& dir) {
  test::TempDir streams;
  return test::RunProgram(KARVELT_CONSOLE, args, dir.Path().string(), streams.Path().string(),
                          "SOURCE_DATE_EPOCH=1700000000");
}

// The list and partition files of a valued run of `network` in `dir`, its file name in them
// (padded to its place) replaced, for they are all that may differ between twins.
std::map<std::string, std::string> RunFiles(const test::TempDir& dir, const std::string& network) {
  WriteBytes(dir.File("m.mdl"), test::CrLf({"2", "1 1 com", "1 2 -", "2 1 -", "2 2 com"}));
  const test::ProgramRun r =
      Console("run " + network +
                  " m.mdl --seed 11 --repetitions 20 --clusters 2-3 --approach valued --m 3 "
                  "--out o",
              dir);
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> files;
  // The network's name and the blanks after it, which pad it to its field, as one word.
  const auto named = [&network](const std::string& text) {
    std::string out;
    for (size_t at = 0;;) {
      const size_t found = text.find(network, at);
      if (found == std::string::npos) return out + text.substr(at);
      size_t end = found + network.size();
      while (end < text.size() && text[end] == ' ') ++end;
      out += text.substr(at, found - at) + "NETWORK ";
      at = end;
    }
  };
  for (const auto& e : fs::directory_iterator(dir.Path() / "o")) {
    const std::string file = e.path().filename().string();
    if (e.path().extension() == ".lst" || e.path().extension() == ".clu") {
      files[file] = named(ReadBytes(e.path().string()));
    }
  }
  return files;
}

// The karate club's weighted network: Zachary's (1977) interaction counts 1 to 7 between the 34
// members, as networkx 3.6 gives them in karate_club_graph(), written as UCINET writes a valued
// matrix (DL N=34, FORMAT = FULLMATRIX, DATA: and the rows).
TEST(OtherFormats, AValuedDlMatrixRunsAsItsMatrixTwin) {
  const std::string dl = test::ReadData("karate_weighted.dl");
  std::istringstream lines(dl);
  std::string line;
  std::string net = "*Vertices 34\r\n";
  for (int i = 1; i <= 34; ++i) net += std::to_string(i) + " \"" + std::to_string(i) + "\"\r\n";
  net += "*Matrix\r\n";
  int rows = 0;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.find_first_not_of("0123456789 ") != std::string::npos) continue;
    net += line + "\r\n";
    ++rows;
  }
  ASSERT_EQ(rows, 34);
  // Values beyond 1: a matrix read as 0 and 1 would not be the twin.
  ASSERT_NE(dl.find(" 7 "), std::string::npos);
  test::TempDir a, b;
  WriteBytes(a.File("karate.dl"), dl);
  WriteBytes(b.File("karate.net"), net);
  const auto twin = RunFiles(b, "karate.net");
  ASSERT_EQ(twin.size(), 3u);
  EXPECT_EQ(RunFiles(a, "karate.dl"), twin);
}

TEST(OtherFormats, ConvertTakesTheNetworksRunTakes) {
  test::TempDir dir;
  std::string csv = "from,to,weight\n";
  for (int i = 0; i < 2000; ++i) {
    csv += "u" + std::to_string(i) + ",u" + std::to_string((i + 1) % 2000) + ",2\n";
  }
  WriteBytes(dir.File("ring.csv"), csv);
  test::ProgramRun r = Console("convert ring.csv ring.net", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ring.csv: 2000 units, 2000 nonzero values; written to ring.net\n");
  const std::string net = ReadBytes(dir.File("ring.net"));
  EXPECT_EQ(net.rfind("*Vertices 2000\r\n1 \"u0\"\r\n", 0), 0u);
  // The network file of 2,000 units reads back, as run reads it.
  r = Console("convert ring.net -", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, net);
  // Beyond the library's limit, its message.
  std::string huge = "from,to\n";
  for (int i = 0; i < 5001; ++i) huge += "u" + std::to_string(i) + ",hub\n";
  WriteBytes(dir.File("huge.csv"), huge);
  r = Console("convert huge.csv huge.net", dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "karvelt-console: Network file huge.csv: the network has 5002 nodes; at most 5000 "
            "can be analysed: keep a part of it in a file of its own.\n");
}

TEST(OtherFormats, ConvertNamesItsOutputFormatInAnyCase) {
  test::TempDir dir;
  WriteBytes(dir.File("in.dl"), "DL N=2\nLABELS:\na b\nDATA:\n0 2.5\n1 0\n");
  const std::string expected = "*Vertices 2\r\n1 \"a\"\r\n2 \"b\"\r\n*Matrix\r\n0 2.5\r\n1 0\r\n";
  for (const char* out : {"out.GraphML", "out.CSV", "out.Net", "out.Gml", "out.DL"}) {
    SCOPED_TRACE(out);
    test::ProgramRun r = Console(std::string("convert in.dl ") + out, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    r = Console(std::string("convert ") + out + " -", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
  }
  const test::ProgramRun r = Console("convert in.dl out.Ncol", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "karvelt-console: convert writes a network file (.net), .graphml, .gml, .csv or .dl, "
            "not out.Ncol\n");
}

// Davis's southern women as networkx writes them, and a network file with missing cells,
// through every format convert writes and back: the same network file each time.
TEST(OtherFormats, ConvertCarriesTwoModesAndMissingCellsThroughEveryFormat) {
  test::TempDir dir;
  fs::copy_file(test::DataPath("two_mode/davis.graphml"), dir.File("davis.graphml"));
  WriteBytes(dir.File("gaps.net"),
             test::CrLf({"*Vertices 3", "1 p", "2 q", "3 r", "*Arcs", "1 2 NA", "2 3 2", "3 3 ?"}));
  struct Case {
    const char* in;
    const char* summary;
    std::vector<const char*> formats;
  };
  const Case cases[] = {
      {"davis.graphml",
       "davis.graphml: 32 units (18 x 14), 89 nonzero values; written to davis.net\n",
       {"graphml", "gml", "dl"}},
      {"gaps.net",
       "gaps.net: 3 units, 1 nonzero values, 2 missing; written to gaps.csv\n",
       {"csv", "graphml", "gml"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string stem = fs::path(c.in).stem().string();
    const std::string first = std::string(c.in).ends_with(".net") ? stem + ".csv" : stem + ".net";
    test::ProgramRun r = Console(std::string("convert ") + c.in + " " + first, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.summary);
    const test::ProgramRun direct = Console(std::string("convert ") + c.in + " -", dir);
    ASSERT_EQ(direct.status, 0) << direct.err;
    for (const char* format : c.formats) {
      SCOPED_TRACE(format);
      const std::string out = "back." + std::string(format);
      r = Console(std::string("convert ") + c.in + " " + out, dir);
      ASSERT_EQ(r.status, 0) << r.err;
      r = Console("convert " + out + " -", dir);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, direct.out);
    }
  }
  // DL has no missing cells here.
  const test::ProgramRun r = Console("convert gaps.net gaps.dl", dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot be written as DL"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace karvelt
