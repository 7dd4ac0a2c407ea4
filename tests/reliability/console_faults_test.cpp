// Files that cannot be written, and other faults, met by the console program: the command is
// abandoned with a message naming the file and the reason, the program goes on, and every other
// file keeps what it held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "console_session.h"
#include "reader_outcome.h"
#include "test_files.h"

namespace karvelt {
namespace {

using namespace test;
namespace fs = std::filesystem;

TEST_F(ConsoleFaults, AFileThatCannotBeOpenedForWritingAbandonsTheLoad) {
  struct Case {
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {Load("/dev/full") + "about\n",
       "The list file /dev/full cannot be written: No space left on device"},
      {"load\n\np.lst\np.net\np.mdl\nsub\nabout\n",
       "The partition file sub cannot be written: Is a directory"},
      {"load\n\np.lst\np.net\np.mdl\np.net/x.clu\nabout\n",
       "The partition file p.net/x.clu cannot be written: Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Session s = RunScript(dir, c.script + "close\n");
    EXPECT_EQ(s.status, 0) << s.out;
    const size_t at = s.out.find(c.message + "\n");
    ASSERT_NE(at, std::string::npos) << s.out;
    // The program went on: the next command was carried out.
    EXPECT_NE(s.out.find("Generalized blockmodeling", at), std::string::npos) << s.out;
    // Load opens the partition file empty before the list file is first written.
    ExpectKeptBut(c.message.find("/dev/full") != std::string::npos ? std::set<std::string>{"p.clu"}
                                                                 : std::set<std::string>{});
    // The next session finds everything as the first one left it.
    test::WriteBytes(dir.File("p.clu"), before["p.clu"]);
  }
}

// A data file that cannot be opened or created ends the program with error 1, before anything
// is written.
TEST_F(ConsoleFaults, AListFileThatCannotBeCreatedEndsTheProgram) {
  for (const std::string lst : {"sub", "p.net/x.lst"}) {
    const Session s = RunScript(dir, Load(lst) + "close\n");
    EXPECT_EQ(s.status, 1) << s.out;
    EXPECT_NE(s.out.find("Error bad or unexistent file\n"), std::string::npos) << s.out;
    ExpectKeptBut({});
  }
}

// A full disk under the partition file when the series is reported at the close: the close is
// abandoned and reported as a failure; the environment and the analysis file keep their bytes.
TEST_F(ConsoleFaults, AFullDiskAtTheReportKeepsTheEnvironment) {
  const Session s = RunScript(dir, Load("p.lst", "/dev/full") +
                                       "save no\nrun\n3\nclose\n");
  EXPECT_EQ(s.status, 1) << s.out;
  EXPECT_NE(s.out.find("The partition file /dev/full cannot be written: No space left on device\n"),
            std::string::npos)
      << s.out;
  ExpectKeptBut({"p.lst"});
  EXPECT_GT(Files(dir)["p.lst"].size(), before["p.lst"].size());
}

// A network without units loads; a Run from the grid is refused instead of dividing by zero.
TEST_F(ConsoleFaults, ARunWithoutUnitsIsRefused) {
  test::WriteBytes(dir.File("empty.net"), "*Vertices 0\r\n");
  for (const std::string clusters : {"0", "2"}) {
    const Session s = RunScript(
        dir, "load\n\np.lst\nempty.net\np.mdl\np.clu\nnew.ana\nclusters\n" + clusters +
                 "\nrun\nabout\nclose\n");
    EXPECT_EQ(s.status, 0) << s.out;
    EXPECT_NE(s.out.find("The problem has no units: there is nothing to run.\nKARVELT"),
              std::string::npos)
        << s.out;
  }
}

// The environment file's folder is gone (a file stands in its place) when the problem is
// closed: the close is reported as a failure naming the file, and the environment and
// information files keep what they held (the environment is replaced whole or not at all).
TEST_F(ConsoleFaults, AnEnvironmentThatCannotBeReplacedKeepsItsOldBytes) {
  fs::create_directory(dir.Path() / "e");
  const std::string env = (dir.Path() / "e" / "p.env").string();
  Session first = RunScript(dir, "load\n" + env + "\np.lst\np.net\np.mdl\np.clu\nq.ana\nclose\n");
  ASSERT_EQ(first.status, 0) << first.out;
  const std::string envBytes = test::ReadBytes(env);
  const std::string infoBytes = test::ReadBytes(dir.File("PELMA.INF"));
  ASSERT_FALSE(envBytes.empty());

  const Session s = Interactive(dir, "load\n\np.lst\np.net\np.mdl\np.clu\nq.ana\nabout\n", [&] {
    fs::rename(dir.Path() / "e", dir.Path() / "e.moved");
    test::WriteBytes(dir.File("e"), "not a folder");
  }, "close\n");
  const std::string& out = s.out;
  EXPECT_EQ(s.status, 1) << out;
  EXPECT_NE(out.find("The environment file " + env + " cannot be written: Not a directory\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(test::ReadBytes((dir.Path() / "e.moved" / "p.env").string()), envBytes);
  EXPECT_EQ(test::ReadBytes(dir.File("PELMA.INF")), infoBytes);
  // Nothing half-written was left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "e.moved"), fs::directory_iterator()), 1);
}

// The analysis file's folder is gone when the records have been read and the file is to be
// appended to: the Run is abandoned naming the file, the program goes on, the records stay.
TEST_F(ConsoleFaults, AnAnalysisFileThatCannotBeReopenedAbandonsTheRun) {
  fs::create_directory(dir.Path() / "a");
  const std::string ana = (dir.Path() / "a" / "q.ana").string();
  test::WriteBytes(ana, before["p.ana"]);
  const Session s = Interactive(dir, "load\n\np.lst\np.net\np.mdl\np.clu\n" + ana + "\nabout\n", [&] {
    fs::rename(dir.Path() / "a", dir.Path() / "a.moved");
    test::WriteBytes(dir.File("a"), "not a folder");
  }, "run\n2\n2\nabout\nclose\n");
  EXPECT_EQ(s.status, 0) << s.out;
  const size_t at =
      s.out.find("The analysis file " + ana + " cannot be written: Not a directory\n");
  ASSERT_NE(at, std::string::npos) << s.out;
  EXPECT_NE(s.out.find("Generalized blockmodeling", at), std::string::npos) << s.out;
  EXPECT_EQ(test::ReadBytes((dir.Path() / "a.moved" / "q.ana").string()), before["p.ana"]);
}

// A script saved with CR LF or with lone CR line ends, or with a UTF-8 byte-order mark, runs as
// the same script with LF ones.
TEST_F(ConsoleFaults, ScriptsWithAnyLineEndRunAlike) {
  const std::string script = "load\n\np.lst\np.net\np.mdl\np.clu\np.ana\nclusters\n2\n"
                             "repetitions\n2\nrun\n3\nshow result\nclose\n";
  const Session lf = RunScript(dir, script);
  ASSERT_EQ(lf.status, 0) << lf.out;
  ASSERT_NE(lf.out.find("Result:"), std::string::npos) << lf.out;
  const auto files = Files(dir);
  for (const char* eol : {"\r\n", "\r", "\xEF\xBB\xBF"}) {
    for (const auto& [name, bytes] : before) test::WriteBytes(dir.File(name), bytes);
    const bool mark = eol[0] == '\xEF';
    const Session s = RunScript(dir, mark ? eol + script : test::WithLineEnds(script, eol));
    EXPECT_EQ(s.status, 0) << s.out;
    EXPECT_EQ(s.out, lf.out) << int(eol[1]);
    EXPECT_TRUE(Files(dir) == files) << "line end " << int(eol[1]);
  }
}

// A file with a token that is no integer stops the Load with the message naming the file; the
// half-read problem is not taken as loaded, and the environment and analysis files are kept.
TEST_F(ConsoleFaults, ABadTokenLeavesNoProblemLoaded) {
  struct Case {
    std::string file, bytes, named;
    int status;  // 2: the Load stopped before its file dialogs, their answers are no commands
  };
  const Case cases[] = {
      {"p.net", "*Vertices 2\r\n1 \"a\"\r\n2 \"b\"\r\n*Matrix\r\n1 2\r\n3 99999999999\r\n",
       "p.net, line 6, column 3: \"99999999999\"", 0},
      {"p.mdl", "m\r\n2\r\n 1 1 x 0\r\n", "p.mdl, line 3, column 6: \"x\"", 0},
      {"p.env", "*Pelma/PC \r\nt\r\nd\r\nt\r\n1 2 3 -\r\n", "p.env, line 5, column 7: \"-\"", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    for (const auto& [name, bytes] : before) test::WriteBytes(dir.File(name), bytes);
    test::WriteBytes(dir.File(c.file), c.bytes);
    const Session s = RunScript(dir, Load("p.lst") + "run\nclose\n");
    EXPECT_EQ(s.status, c.status) << s.out;
    const size_t at = s.out.find("Input error in file " + c.named + " is not an integer\n");
    ASSERT_NE(at, std::string::npos) << s.out;
    EXPECT_NE(s.out.find("No problem is loaded", at), std::string::npos) << s.out;
    const auto after = Files(dir);
    for (const char* kept : {"p.env", "PELMA.INF", "p.ana"}) {
      if (c.file != kept) {
        EXPECT_EQ(after.at(kept), before[kept]) << kept;
      }
    }
  }
}

// The list file fills the disk in the middle of a Run (a small memory file system; skipped where
// it cannot be mounted): the Run is abandoned with the message, the program goes on, the close
// fails when the list file is closed and says so, and the other files are whole.
TEST_F(ConsoleFaults, AListFileThatFillsTheDiskDuringARun) {
  const fs::path small = dir.Path() / "small";
  fs::create_directory(small);
  const std::string mount = "mount -t tmpfs -o size=64k karvelt-test " + Quoted(small.string()) +
                            " 2>/dev/null";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "cannot mount a small file system here";
  struct Unmount {
    std::string path;
    ~Unmount() { std::system(("umount " + Quoted(path) + " 2>/dev/null").c_str()); }
  } unmount{small.string()};
  const std::string lst = (small / "p.lst").string();
  const Session s = RunScript(dir, Load(lst) + "debug\n4\nclusters\n2\nrepetitions\n500\nrun\n3\n"
                                               "about\nclose\n");
  EXPECT_EQ(s.status, 1) << s.out;
  const std::string full = "The list file " + lst + " cannot be written: No space left on device\n";
  const size_t at = s.out.find(full);
  ASSERT_NE(at, std::string::npos) << s.out;
  EXPECT_NE(s.out.find("Generalized blockmodeling", at), std::string::npos) << s.out;
  EXPECT_NE(s.out.find(full, at + full.size()), std::string::npos) << s.out;
  // The report stood buffered when the environment was written: that one is whole and new.
  const auto after = Files(dir);
  for (const char* kept : {"PELMA.INF", "p.ana"}) EXPECT_EQ(after.at(kept), before[kept]) << kept;
  const std::string& env = after.at("p.env");
  EXPECT_EQ(std::count(env.begin(), env.end(), '\n'), 23);
  EXPECT_NE(env.find(lst + "\r\n"), std::string::npos) << env;
  EXPECT_EQ(env.substr(env.size() - 6), "*EOD\r\n");
}

}  // namespace
}  // namespace karvelt
