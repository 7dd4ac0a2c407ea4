// The console program run on a script in a folder of its own, and a folder after one whole
// session, for the tests of faults met through the console.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "test_files.h"

namespace karvelt::test {

namespace fs = std::filesystem;

inline std::string ConsolePath() { return std::string(KARVELT_BINARY_DIR) + "/karvelt-console"; }

struct Session {
  int status = -1;
  std::string out;
};

inline std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs the console on `script` in `dir`, the clock fixed so that the files are repeatable.
inline Session RunScript(const TempDir& dir, const std::string& script) {
  WriteBytes(dir.File("session.script"), script);
  const std::string command =
      "cd " + Quoted(dir.Path().string()) + " && SOURCE_DATE_EPOCH=1700000000 timeout 60 " +
      Quoted(ConsolePath()) + " --seed 1 --threads 1 session.script > session.out 2>&1";
  const int w = std::system(command.c_str());
  Session s;
  s.status = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
  s.out = ReadBytes(dir.File("session.out"));
  return s;
}

// Runs the console with `first` as its input; once the problem is loaded and the About text
// shown, `change` alters the folder, and `rest` is given.
template <typename Change>
Session Interactive(const TempDir& dir, const std::string& first, Change&& change,
                    const std::string& rest) {
  const std::string command = "cd " + Quoted(dir.Path().string()) +
                              " && SOURCE_DATE_EPOCH=1700000000 timeout 60 " +
                              Quoted(ConsolePath()) + " --seed 1 --threads 1 > session.out 2>&1";
  FILE* console = popen(command.c_str(), "w");
  EXPECT_NE(console, nullptr);
  if (!console) return {};
  fputs(first.c_str(), console);
  fflush(console);
  bool ready = false;
  for (int i = 0; i < 400 && !ready; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ready = ReadBytes(dir.File("session.out")).find("Version of") != std::string::npos;
  }
  EXPECT_TRUE(ready);
  change();
  fputs(rest.c_str(), console);
  const int w = pclose(console);
  Session s;
  s.status = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
  s.out = ReadBytes(dir.File("session.out"));
  return s;
}

// The files of the folder (the session's own left out), by name.
inline std::map<std::string, std::string> Files(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir.Path())) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && name.rfind("session.", 0) != 0) {
      files[name] = ReadBytes(e.path().string());
    }
  }
  return files;
}

inline const char* const kNet =
    "*Vertices 5\r\n1 \"a\"\r\n2 \"b\"\r\n3 \"c\"\r\n4 \"d\"\r\n5 \"e\"\r\n*Matrix\r\n"
    "0 1 1 0 0\r\n1 0 1 0 0\r\n1 1 0 0 1\r\n0 0 0 0 1\r\n0 0 1 1 0\r\n";
inline const char* const kModel = "model\r\n2\r\n 0 3 1 0 1 4\r\n";

// A folder after one whole session: environment, information, list, partition and analysis
// files written (two clusterings saved), and a subfolder.
class ConsoleFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(ConsolePath())) GTEST_SKIP() << "no console program at " << ConsolePath();
    WriteBytes(dir.File("p.net"), kNet);
    WriteBytes(dir.File("p.mdl"), kModel);
    fs::create_directory(dir.Path() / "sub");
    Session first = RunScript(dir,
                              "load\np.env\np.lst\np.net\np.mdl\np.clu\np.ana\nclusters\n2\n"
                              "repetitions\n2\nsave all\nrun\nclose\n");
    ASSERT_EQ(first.status, 0) << first.out;
    before = Files(dir);
    for (const char* f : {"p.env", "PELMA.INF", "p.lst", "p.clu", "p.ana"}) {
      ASSERT_FALSE(before[f].empty()) << f;
    }
  }

  // Every file but those named holds what it held before.
  void ExpectKeptBut(const std::set<std::string>& changed) {
    const auto after = Files(dir);
    for (const auto& [name, bytes] : before) {
      if (changed.count(name)) continue;
      ASSERT_TRUE(after.count(name)) << name << " is gone";
      EXPECT_EQ(after.at(name), bytes) << name << " changed";
    }
    for (const auto& [name, bytes] : after) {
      EXPECT_TRUE(before.count(name) || changed.count(name)) << name << " is new";
    }
  }

  TempDir dir;
  std::map<std::string, std::string> before;
};

// The answers of a Load: environment (the remembered one), list, network, model, partition,
// analysis.
inline std::string Load(const std::string& lst, const std::string& clu = "p.clu",
                        const std::string& ana = "p.ana") {
  return "load\n\n" + lst + "\np.net\np.mdl\n" + clu + "\n" + ana + "\n";
}

}  // namespace karvelt::test
