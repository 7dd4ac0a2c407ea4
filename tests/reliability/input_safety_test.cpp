// Input that would lose data or be misread, met through the console: one file chosen for two
// roles, text that is no text of its kind, and an environment whose folder takes no new file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console_session.h"
#include "test_files.h"

namespace karvelt {
namespace {

using namespace test;

// A Load answered with `answers` (environment, list, network, model, partition, analysis, as far
// as it gets) that shows `message` and is abandoned.
struct RefusedLoad {
  std::vector<std::string> answers;
  std::string message;
};

std::string Answers(const std::vector<std::string>& answers) {
  std::string script = "load\n";
  for (const std::string& a : answers) script += a + "\n";
  return script;
}

class InputSafety : public ConsoleFaults {
 protected:
  // Each Load shows its message, nothing is loaded and every file keeps its bytes.
  template <size_t N>
  void ExpectRefused(const RefusedLoad (&cases)[N]) {
    for (const RefusedLoad& c : cases) {
      SCOPED_TRACE(c.message);
      const Session s = RunScript(dir, Answers(c.answers) + "run\nclose\n");
      EXPECT_EQ(s.status, 0) << s.out;
      const size_t at = s.out.find(c.message);
      ASSERT_NE(at, std::string::npos) << s.out;
      EXPECT_NE(s.out.find("No problem is loaded", at), std::string::npos) << s.out;
      ExpectKeptBut({});
    }
  }
};

std::string InTwoRoles(const std::string& first, const std::string& second) {
  return "The " + first + " and the " + second +
         " are one file: choose another file for one of them. The Load is abandoned.\n";
}

// The second role named is refused as soon as it is chosen, whatever path leads to the file,
// before anything is written or emptied: every file keeps its bytes and no file is left behind,
// also where the Load had created the first of the two.
TEST_F(InputSafety, OneFileInTwoRolesIsRefusedAsItIsChosen) {
  fs::create_hard_link(dir.Path() / "p.ana", dir.Path() / "hard.clu");
  fs::create_symlink("p.mdl", dir.Path() / "sym.lst");
  fs::create_symlink("new.clu", dir.Path() / "later.ana");
  before = Files(dir);
  const RefusedLoad cases[] = {
      {{"", "p.lst", "p.net", "p.mdl", "p.lst"},
       InTwoRoles("list file p.lst", "partition file p.lst")},
      {{"", dir.File("p.env")},
       InTwoRoles("environment file p.env", "list file " + dir.File("p.env"))},
      {{"", "p.lst", "p.net", "p.mdl", "p.clu", "sub/../p.net"},
       InTwoRoles("network file p.net", "analysis file sub/../p.net")},
      {{"", "p.lst", "p.net", "p.mdl", "hard.clu", "p.ana"},
       InTwoRoles("partition file hard.clu", "analysis file p.ana")},
      {{"", "sym.lst", "p.net", "p.mdl"}, InTwoRoles("list file sym.lst", "model file p.mdl")},
      {{"", "new.lst", "p.net", "p.mdl", "./new.lst"},
       InTwoRoles("list file new.lst", "partition file ./new.lst")},
      {{"", "p.lst", "p.net", "p.mdl", "new.clu", "later.ana"},
       InTwoRoles("partition file new.clu", "analysis file later.ana")},
      {{"", "p.lst", "p.net", "p.mdl", "PELMA.INF"},
       InTwoRoles("information file PELMA.INF", "partition file PELMA.INF")},
  };
  ExpectRefused(cases);
  EXPECT_FALSE(fs::exists(dir.Path() / "new.clu"));
  EXPECT_FALSE(fs::exists(dir.Path() / "new.lst"));
}

// Two roles that only read a file may share it, and a device holds nothing to lose.
TEST_F(InputSafety, ReadersMayShareAFileAndDevicesServeAnyRole) {
  const Session s =
      RunScript(dir, Answers({"", "/dev/null", "p.net", "p.net", "/dev/null", "/dev/null"}) +
                         "clusters\n2\nrun\nclose\n");
  EXPECT_EQ(s.status, 0) << s.out;
  EXPECT_EQ(s.out.find("one file"), std::string::npos) << s.out;
  EXPECT_EQ(s.out.find("No problem is loaded"), std::string::npos) << s.out;
  ExpectKeptBut({"p.env"});
  EXPECT_NE(Files(dir)["p.env"].find("/dev/null\r\n"), std::string::npos);
}

// An endless device, a file in another encoding: the Load is abandoned as that file is chosen,
// with the partition file not yet emptied, and a device is given up on after a few MB.
TEST_F(InputSafety, AFileThatIsNoTextOfItsKindAbandonsTheLoad) {
  fs::create_symlink("/dev/zero", dir.Path() / "z.net");
  std::string utf16le = "\xFF\xFE", utf16be;
  for (char c : std::string(kNet)) {
    utf16le += std::string(1, c) + '\0';
    utf16be += std::string(1, '\0') + c;
  }
  WriteBytes(dir.File("le.net"), utf16le);
  WriteBytes(dir.File("be.ana"), utf16be);
  before = Files(dir);
  const RefusedLoad cases[] = {
      {{"", "p.lst", "z.net"},
       "The network file z.net is larger than 8 MiB, the most that a network file may hold; it "
       "is not read.\n"},
      {{"", "p.lst", "p.net", "p.mdl", "p.clu", "/dev/urandom"},
       "The analysis file /dev/urandom is larger than 8 MiB, the most that is read from a device "
       "or a pipe; it is not read.\n"},
      {{"", "p.lst", "le.net"},
       "The network file le.net is not read: it begins with the byte-order mark of UTF-16 LE "
       "text. Save it as ASCII or UTF-8 text and choose it again.\n"},
      {{"", "p.lst", "p.net", "p.mdl", "p.clu", "be.ana"},
       "The analysis file be.ana is not read: by the NUL bytes at its start, it is UTF-16 BE "
       "text. Save it as ASCII or UTF-8 text and choose it again.\n"},
  };
  ExpectRefused(cases);
  // The largest resident size of every session so far, in KiB: reading a device to its end
  // took hundreds of MB.
  rusage usage{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 128 * 1024);
}

// The folder of the environment and information files takes no new file, the files themselves
// are writable: they are rewritten in place and the close succeeds. Where the file is not
// writable either, the close fails naming it and the file keeps its bytes. Skipped where the
// test cannot drop the right to write into the folder (as root without setpriv, or where the
// file system ignores permissions).
TEST_F(InputSafety, AnEnvironmentInAFolderThatTakesNoNewFileIsRewrittenInPlace) {
  const std::string asUser =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  TempDir out;
  fs::permissions(out.Path(), fs::perms::all);
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  for (const char* f : {"p.env", "PELMA.INF"}) {
    fs::permissions(
        dir.Path() / f,
        fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
  }
  struct Restore {
    fs::path path;
    ~Restore() { fs::permissions(path, fs::perms::owner_all); }
  } restore{dir.Path()};
  fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::remove);
  const std::string cd = "cd " + Quoted(dir.Path().string()) + " && ";
  if (std::system((cd + asUser + "test -x " + Quoted(ConsolePath()) + " 2>/dev/null").c_str()) !=
          0 ||
      std::system((cd + asUser + "sh -c 'touch probe' 2>/dev/null").c_str()) == 0) {
    fs::remove(dir.Path() / "probe");
    GTEST_SKIP() << "cannot take the right to write into a folder here";
  }
  auto run = [&] {
    const std::string o = out.Path().string();
    WriteBytes(out.File("session.script"),
               "load\n\n" + o + "/p.lst\np.net\np.mdl\n" + o + "/p.clu\n" + o + "/p.ana\nclose\n");
    const int w =
        std::system((cd + "SOURCE_DATE_EPOCH=1700000000 timeout 60 " + asUser +
                     Quoted(ConsolePath()) + " --seed 1 " + Quoted(o + "/session.script") + " > " +
                     Quoted(o + "/session.out") + " 2>&1")
                        .c_str());
    return Session{WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w),
                   ReadBytes(out.File("session.out"))};
  };
  struct stat old {};
  ASSERT_EQ(::stat(dir.File("p.env").c_str(), &old), 0);
  const Session s = run();
  EXPECT_EQ(s.status, 0) << s.out;
  // The same file, holding the new names; nothing else in the folder changed or was added.
  struct stat now {};
  ASSERT_EQ(::stat(dir.File("p.env").c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, old.st_ino);
  ExpectKeptBut({"p.env"});
  const std::string env = ReadBytes(dir.File("p.env"));
  EXPECT_NE(env.find("\r\n" + out.File("p.lst") + "\r\n"), std::string::npos) << env;
  EXPECT_EQ(std::count(env.begin(), env.end(), '\n'), 23);
  EXPECT_EQ(env.substr(env.size() - 6), "*EOD\r\n");

  before = Files(dir);
  fs::permissions(dir.Path() / "p.env",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Session refused = run();
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_NE(refused.out.find("The environment file p.env cannot be written: Permission denied\n"),
            std::string::npos)
      << refused.out;
  ExpectKeptBut({});
}

}  // namespace
}  // namespace karvelt
