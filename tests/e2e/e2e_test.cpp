// The console program end to end: each case runs a script in a fresh folder with a fixed clock
// and seed, then compares the files the program left with golden fixtures (tests/data/e2e_*),
// or, for a failure, checks the message, the exit status and that the files were left intact.
//
// KARVELT_UPDATE_GOLDEN=1 writes the files of the current program as the new golden files;
// they must then be checked by hand before they are committed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "test_files.h"

namespace karvelt {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

const std::string Problem = "p.lst\np.net\np.mdl\np.clu\np.ana\n";  // the five file answers

struct Result {
  int status = -1;
  std::string out;
};

class Folder {
 public:
  Folder() : dir_(false) {}
  std::string Path(const std::string& name) const { return dir_.File(name); }
  void Put(const std::string& name, const std::string& bytes) { WriteBytes(Path(name), bytes); }
  void PutData(const std::string& name, const std::string& fixture) {
    Put(name, test::ReadData(fixture));
  }
  std::string Get(const std::string& name) const { return ReadBytes(Path(name)); }
  bool Has(const std::string& name) const { return fs::exists(Path(name)); }

  // Runs the console in the folder on `script`; the absolute folder name in what it wrote is
  // replaced by @DIR@ when files are compared.
  Result Run(const std::string& script, const std::string& options = "--seed 1") {
    const std::string scriptPath = out_.File("session.script");
    const std::string outPath = out_.File("stdout.txt");
    WriteBytes(scriptPath, script);
    // A program that hangs fails its case after two minutes instead of stopping the suite.
    const std::string command = "cd '" + dir_.Path().string() +
                                "' && SOURCE_DATE_EPOCH=1700000000 timeout 120 '" KARVELT_CONSOLE
                                "' " +
                                options + " '" + scriptPath + "' > '" + outPath + "' 2>&1";
    const int raw = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadBytes(outPath);
    return r;
  }

  std::string Portable(const std::string& name) const {
    std::string bytes = Get(name);
    const std::string dir = dir_.Path().string();
    for (size_t at; (at = bytes.find(dir)) != std::string::npos;)
      bytes.replace(at, dir.size(), "@DIR@");
    return bytes;
  }

  // Compares the named files with tests/data/<golden>/<file>.
  void ExpectGolden(const std::string& golden, std::initializer_list<const char*> files) const {
    for (const char* file : files) {
      const std::string fixture = test::DataPath(golden + "/" + file);
      ASSERT_TRUE(Has(file)) << file << " was not written";
      if (std::getenv("KARVELT_UPDATE_GOLDEN")) {
        fs::create_directories(test::DataPath(golden));
        WriteBytes(fixture, Portable(file));
        continue;
      }
      EXPECT_EQ(Portable(file), ReadBytes(fixture)) << golden << "/" << file;
    }
  }

 private:
  test::TempDir dir_;
  test::TempDir out_;
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A folder with the small problem and an environment named by the information file.
void PutProblem(Folder& f) {
  f.PutData("p.net", "e2e_five.net");
  f.PutData("p.mdl", "e2e_two.mdl");
  f.Put("PELMA.INF", "p.env\r\n");
}

TEST(EndToEnd, FirstUseInAnEmptyFolder) {
  Folder f;
  f.PutData("p.net", "e2e_five.net");
  f.PutData("p.mdl", "e2e_two.mdl");
  // The proposed environment file (TEST.ENV in the folder) is kept with an empty answer.
  Result r = f.Run("load\n\n" + Problem + "close\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Contains(r.out, "Open file: Environment files (*.env)\n  [")) << r.out;
  f.ExpectGolden("e2e_first_use", {"PELMA.INF", "TEST.ENV", "p.lst"});
  EXPECT_EQ(f.Get("p.clu"), "");
  EXPECT_EQ(f.Get("p.ana"), "");
}

TEST(EndToEnd, RandomSeriesWithAFixedSeed) {
  Folder f;
  PutProblem(f);
  const std::string script =
      "load\n\n" + Problem + "repetitions\n4\nsave all\nrun\nshow result\nclose\n";
  Result r = f.Run(script);
  EXPECT_EQ(r.status, 0) << r.out;
  f.ExpectGolden("e2e_random", {"p.env", "p.lst", "p.clu", "p.ana"});
  // The same seed gives the same files.
  Folder again;
  PutProblem(again);
  again.Run(script);
  EXPECT_EQ(again.Get("p.lst"), f.Get("p.lst"));
  EXPECT_EQ(again.Get("p.ana"), f.Get("p.ana"));
  // One worker thread or several: the same files.
  for (const char* threads : {"1", "3"}) {
    Folder other;
    PutProblem(other);
    EXPECT_EQ(other.Run(script, std::string("--seed 1 --threads ") + threads).status, 0);
    for (const char* file : {"p.lst", "p.ana", "p.clu", "p.env"}) {
      EXPECT_EQ(other.Portable(file), f.Portable(file)) << file << " with " << threads;
    }
  }
}

TEST(EndToEnd, GridClusteringAtDebugLevelsOneTwoAndFour) {
  for (const char* level : {"1", "2", "4"}) {
    Folder f;
    PutProblem(f);
    const std::string script = "load\n\n" + Problem + "clusters\n0\ndebug\n" + level +
                               "\ngrid 1 2\ngrid 2 1\ngrid 3 1\ngrid 4 2\ngrid 5 2\n"
                               "trace on\nrun\ny\nshow analysis\nclose\n";
    Result r = f.Run(script);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "Save clustering? (y/n)")) << r.out;
    f.ExpectGolden(std::string("e2e_grid_debug") + level, {"p.lst", "p.clu", "p.ana"});
  }
}

TEST(EndToEnd, RunFromAnalysisRecordsAnsweredOneTwoThree) {
  Folder f;
  PutProblem(f);
  f.PutData("p.ana", "e2e_records.ana");
  Result r = f.Run("load\n\n" + Problem + "run\n1\n2\n3\nclose\n");
  EXPECT_EQ(r.status, 0) << r.out;
  size_t asked = 0;
  for (size_t at = 0;
       (at = r.out.find("1-optimize clustering, 2-skip, 3-stop", at)) != std::string::npos; ++at) {
    ++asked;
  }
  EXPECT_EQ(asked, 3u) << r.out;
  f.ExpectGolden("e2e_records", {"p.lst", "p.clu"});
  // No clustering was saved: the analysis file holds the three records it held.
  EXPECT_EQ(f.Get("p.ana"), test::ReadData("e2e_records.ana"));
}

TEST(EndToEnd, ASecondLoadReportsTheFirstProblem) {
  Folder f;
  PutProblem(f);
  f.PutData("q.net", "e2e_five.net");
  const std::string second = "q.lst\nq.net\np.mdl\nq.clu\nq.ana\n";
  Result r = f.Run("load\n\n" + Problem + "repetitions\n3\nrun\nload\n\n" + second + "close\n");
  EXPECT_EQ(r.status, 0) << r.out;
  f.ExpectGolden("e2e_second_load", {"p.lst", "p.clu", "q.lst", "p.env"});
  EXPECT_EQ(f.Get("q.clu"), "");
}

// Failure rows: the message, the exit status, and what the files hold afterwards.
TEST(EndToEnd, FailuresShowTheirMessageAndLeaveTheFilesIntact) {
  const std::string goodEnv = test::ReadData("env_full_written.env");
  struct Case {
    std::string name;
    std::map<std::string, std::string> files;  // put into the folder first
    std::string script;
    int status;
    std::string message;
    std::vector<std::string> unchanged;  // files that must keep their bytes
  };
  const std::string net = test::ReadData("e2e_five.net");
  const std::string mdl = test::ReadData("e2e_two.mdl");
  const std::string tooMany = "*Vertices 251\r\n";
  const std::string namesMissing = "*Vertices 3\r\n1 \"a\"\r\n";
  const std::string badToken = "*Vertices 2\r\n1 \"a\"\r\n2 \"b\"\r\n*Matrix\r\n0 1\r\n1 x\r\n";
  const std::string info = "p.env\r\n";
  const Case cases[] = {
      {"empty network",
       {{"PELMA.INF", info}, {"p.env", goodEnv}, {"p.mdl", mdl}},
       "load\n\n" + Problem + "about\n",
       1,
       "Empty NET file\n",
       {"p.env", "PELMA.INF"}},
      {"too many units",
       {{"PELMA.INF", info}, {"p.env", goodEnv}, {"p.net", tooMany}, {"p.mdl", mdl}},
       "load\n\n" + Problem,
       1,
       "Error VARNO  -  research: # of units <=  250\n",
       {"p.env", "p.net"}},
      {"names missing",
       {{"PELMA.INF", info}, {"p.env", goodEnv}, {"p.net", namesMissing}, {"p.mdl", mdl}},
       "load\n\n" + Problem,
       1,
       "Error in NAMES\n",
       {"p.env", "p.net"}},
      {"token that is no integer in the model file",
       {{"PELMA.INF", info},
        {"p.env", goodEnv},
        {"p.net", net},
        {"p.mdl", "model\r\n2\r\n 0 3 1 0 1.5\r\n"}},
       "load\n\n" + Problem + "run\nclose\n",
       0,
       "p.mdl, line 3, column 10: \"1.5\" is not an integer",
       {"p.env", "p.mdl", "PELMA.INF"}},
      {"token that is no integer",
       {{"PELMA.INF", info}, {"p.env", goodEnv}, {"p.net", badToken}, {"p.mdl", mdl}},
       "load\n\n" + Problem + "run\nclose\n",
       0,
       "\"x\" is not an integer",
       {"p.env", "p.net", "PELMA.INF"}},
      {"unit number outside the network in an arc list",
       {{"PELMA.INF", info},
        {"p.env", goodEnv},
        {"p.net", "*Vertices 2\r\n1 \"a\"\r\n2 \"b\"\r\n*Arcs\r\n1 2\r\n2 9 4\r\n"},
        {"p.mdl", mdl}},
       "load\n\n" + Problem + "run\nclose\n",
       0,
       "p.net, line 6, column 3: \"9\" is not a unit number (the network has 2 units)",
       {"p.env", "p.net", "PELMA.INF"}},
      {"empty information file",
       {{"PELMA.INF", ""}},
       "load\n",
       1,
       "Error bad PELMA.INF file\n",
       {"PELMA.INF"}},
      {"bad environment signature",
       {{"PELMA.INF", info}, {"p.env", "*Pelma/PC\r\nTitle\r\n"}},
       "load\n\n",
       1,
       "Error bad VARNO environment file\n",
       {"p.env", "PELMA.INF"}},
      {"data file that cannot be created",
       {{"PELMA.INF", info}, {"p.env", goodEnv}},
       "load\n\np.lst\nno/such/folder/p.net\n",
       1,
       "Error bad or unexistent file\n",
       {"p.env", "PELMA.INF"}},
      {"list file on a full disk",
       {{"PELMA.INF", info}, {"p.env", goodEnv}, {"p.net", net}, {"p.mdl", mdl}},
       "load\n\n/dev/full\np.net\np.mdl\np.clu\np.ana\nrun\nclose\n",
       0,
       "The list file /dev/full cannot be written: No space left on device",
       {"p.env", "p.net", "p.mdl"}},
      // The report cannot reach the partition file: closing says so and fails.
      {"partition file on a full disk",
       {{"PELMA.INF", info}, {"p.env", goodEnv}, {"p.net", net}, {"p.mdl", mdl}},
       "load\n\np.lst\np.net\np.mdl\n/dev/full\np.ana\nrun\nclose\n",
       1,
       "The partition file /dev/full cannot be written: No space left on device\n",
       {"p.net", "p.mdl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    for (const auto& [name, bytes] : c.files) f.Put(name, bytes);
    Result r = f.Run(c.script);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_TRUE(Contains(r.out, c.message)) << r.out;
    for (const std::string& name : c.unchanged) {
      EXPECT_EQ(f.Get(name), c.files.at(name)) << name;
    }
    if (c.status == 0) {
      EXPECT_TRUE(Contains(r.out, "No problem is loaded")) << r.out;
    }
    // A fatal error ends the program at once: nothing after it is shown.
    if (c.status == 1 && r.out.size() >= c.message.size()) {
      EXPECT_EQ(r.out.substr(r.out.size() - c.message.size()), c.message);
    }
  }
}

TEST(EndToEnd, ABadScriptLineIsNamedAndEndsWithStatusTwo) {
  Folder f;
  PutProblem(f);
  Result r = f.Run("load\n\n" + Problem + "frobnicate\nclose\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Contains(r.out, "Line 8: not a command: frobnicate")) << r.out;
  // The session went on and closed the problem.
  EXPECT_TRUE(Contains(f.Get("p.env"), "*EOD\r\n"));
}

// A network written as lists of arcs and edges runs exactly as its matrix: the same report,
// partition and analysis bytes for the same seed. Both files have one name, in two folders, as
// the report shows the network file's name.
TEST(EndToEnd, AListFileRunsAsItsMatrixTwin) {
  // The arcs of the example's valued network, each value split over two lines that add up.
  const std::string example = ReadBytes(KARVELT_EXAMPLES "/baker.net");
  const size_t star = example.find("*Matrix");
  ASSERT_NE(star, std::string::npos);
  std::string arcs = "*Network journals\r\n" + example.substr(0, star) + "*Arcs\r\n";
  std::istringstream matrix(example.substr(example.find('\n', star) + 1));
  for (int p = 0, v; matrix >> v; ++p) {
    const std::string pair = std::to_string(p / 20 + 1) + " " + std::to_string(p % 20 + 1) + " ";
    if (v != 0) arcs += pair + "1\r\n" + pair + std::to_string(v - 1) + " c Black\r\n";
  }
  const std::string fiveAsLists =
      "*Network five\n*Vertices 5\n1 \"a\" 0.1 0.1 0.5\n2 \"b\" 0.2 0.1 0.5\n"
      "3 \"c\" 0.3 0.1 0.5 ic Red\n4 \"d\" 0.4 0.1 0.5\n5 \"e\" 0.5 0.1 0.5\n"
      "*Edges\n1 2\n*Edgeslist\n3 1 2\n*Arcs\n2 5 1\n*edges\n5 4\n";
  struct Twin {
    std::string net, matrixForm, listForm, mdl, model, env, script;
    std::vector<std::string> files;  // the third is the analysis file
  };
  const Twin twins[] = {
      {"p.net",
       test::ReadData("e2e_five.net"),
       fiveAsLists,
       "p.mdl",
       test::ReadData("e2e_two.mdl"),
       "p.env",
       "load\n\n" + Problem + "repetitions\n4\nsave all\nrun\nclose\n",
       {"p.lst", "p.clu", "p.ana", "p.env"}},
      {"baker.net",
       example,
       arcs,
       "example.mdl",
       ReadBytes(KARVELT_EXAMPLES "/example.mdl"),
       "example.env",
       "load\nexample.env\nexample.lst\nbaker.net\nexample.mdl\nexample.clu\nexample.ana\n"
       "clusters\n3\nrepetitions\n5\nsave all\nrun\nclose\n",
       {"example.lst", "example.clu", "example.ana", "example.env"}},
  };
  for (const Twin& twin : twins) {
    SCOPED_TRACE(twin.net);
    Folder asMatrix, asLists;
    for (Folder* f : {&asMatrix, &asLists}) {
      f->Put(twin.net, f == &asMatrix ? twin.matrixForm : twin.listForm);
      f->Put(twin.mdl, twin.model);
      f->Put("PELMA.INF", twin.env + "\r\n");
      Result r = f->Run(twin.script);
      ASSERT_EQ(r.status, 0) << r.out;
    }
    for (const std::string& file : twin.files) {
      ASSERT_TRUE(asLists.Has(file)) << file;
      EXPECT_EQ(asLists.Portable(file), asMatrix.Portable(file)) << file;
    }
    // The runs found and saved clusterings: there was something to compare.
    EXPECT_TRUE(Contains(asLists.Get(twin.files[2]), "*CLUST")) << twin.files[2];
  }
}

}  // namespace
}  // namespace karvelt
