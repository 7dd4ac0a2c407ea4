// Files written whole: through a link the link's target is replaced and the link stays; a device
// or a pipe is written in place and stays what it is; a new file gets the mode the umask gives,
// a replaced one keeps its own; nothing is left beside the file.
#include "environment/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "environment/text_file.h"
#include "test_files.h"

namespace karvelt {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

struct stat Lstat(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Every name in the folder and below it, links not followed.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  // Not into a folder through a link, nor through a loop of links.
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    names.insert(e.path().lexically_relative(dir).string());
  }
  return names;
}

class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
  ~UmaskScope() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(ReplaceFile, LinksAreFollowedAndStay) {
  struct Case {
    const char* name;
    std::function<void(const test::TempDir&)> prepare;
    std::string written;          // the path given
    std::string lands;            // the regular file that holds the bytes afterwards
    std::set<std::string> links;  // the links, left as they were
  };
  const Case cases[] = {
      {"a new file", [](const test::TempDir&) {}, "new.txt", "new.txt", {}},
      {"a link to a file",
       [](const test::TempDir& d) {
         WriteBytes(d.File("res/target.json"), "old");
         fs::create_symlink("res/target.json", d.File("link.json"));
       },
       "link.json",
       "res/target.json",
       {"link.json"}},
      {"a link that leads nowhere yet",
       [](const test::TempDir& d) { fs::create_symlink("res/later.json", d.File("link.json")); },
       "link.json",
       "res/later.json",
       {"link.json"}},
      {"a chain of links, each relative to its own folder",
       [](const test::TempDir& d) {
         fs::create_directory(d.File("sub"));
         WriteBytes(d.File("res/t.json"), "old");
         fs::create_symlink("../res/t.json", d.File("sub/second.json"));
         fs::create_symlink("sub/second.json", d.File("first.json"));
       },
       "first.json",
       "res/t.json",
       {"first.json", "sub/second.json"}},
      {"an absolute link",
       [](const test::TempDir& d) {
         WriteBytes(d.File("res/abs.json"), "old");
         fs::create_symlink(d.File("res/abs.json"), d.File("abs.json"));
       },
       "abs.json",
       "res/abs.json",
       {"abs.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    fs::create_directory(dir.File("res"));
    c.prepare(dir);
    std::map<std::string, fs::path> before;
    for (const std::string& link : c.links) before[link] = fs::read_symlink(dir.File(link));
    const std::set<std::string> names = Names(dir.Path());
    ReplaceFile(dir.File(c.written), "new bytes\n");
    EXPECT_EQ(ReadBytes(dir.File(c.lands)), "new bytes\n");
    EXPECT_TRUE(S_ISREG(Lstat(dir.File(c.lands)).st_mode));
    for (const auto& [link, target] : before) {
      ASSERT_TRUE(fs::is_symlink(dir.File(link))) << link;
      EXPECT_EQ(fs::read_symlink(dir.File(link)), target) << link;
    }
    // No temporary file left: only the file that was created, if any.
    std::set<std::string> expected = names;
    expected.insert(c.lands);
    EXPECT_EQ(Names(dir.Path()), expected);
  }
}

TEST(ReplaceFile, ARegularFileIsReplacedWholeAndKeepsItsMode) {
  test::TempDir dir;
  const std::string path = dir.File("r.json");
  WriteBytes(path, "an older and longer content\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const ino_t before = Lstat(path).st_ino;
  {
    const UmaskScope mask(077);
    ReplaceFile(path, "new\n");
  }
  EXPECT_EQ(ReadBytes(path), "new\n");
  EXPECT_EQ(Lstat(path).st_mode & 07777, 0640u);
  // A new file renamed over the old one: a reader of the old one never met half of the new.
  EXPECT_NE(Lstat(path).st_ino, before);
}

TEST(ReplaceFile, ANewFileGetsTheModeTheUmaskGives) {
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    test::TempDir dir;
    fs::create_directory(dir.File("res"));
    fs::create_symlink("res/t.json", dir.File("link.json"));
    const UmaskScope scope(mask);
    ReplaceFile(dir.File("plain.json"), "x");
    ReplaceFile(dir.File("link.json"), "x");
    EXPECT_EQ(Lstat(dir.File("plain.json")).st_mode & 07777, 0666u & ~mask) << mask;
    EXPECT_EQ(Lstat(dir.File("res/t.json")).st_mode & 07777, 0666u & ~mask) << mask;
  }
}

TEST(ReplaceFile, APipeIsWrittenInPlace) {
  test::TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("pipe", dir.File("link"));
  for (const std::string& path : {fifo, dir.File("link")}) {
    // The reading end open first, so that the writer finds a reader at once.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ReplaceFile(path, "through the pipe\n");
    char buffer[64] = {};
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0), "through the pipe\n")
        << path;
    EXPECT_TRUE(S_ISFIFO(Lstat(fifo).st_mode));
  }
  EXPECT_TRUE(fs::is_symlink(dir.File("link")));
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"pipe", "link"}));
}

TEST(ReplaceFile, AFullDeviceIsAnErrorNamingTheFileAndStaysADevice) {
  test::TempDir dir;
  std::string why;
  const std::string full = test::FullDevice(dir, why);
  if (full.empty()) GTEST_SKIP() << why;
  fs::create_symlink(full, dir.File("link"));
  const std::set<std::string> names = Names(dir.Path());
  for (const std::string& path : {full, dir.File("link")}) {
    try {
      ReplaceFile(path, "no room\n");
      ADD_FAILURE() << "no error from " << path;
    } catch (const OutputError& e) {
      EXPECT_EQ(e.File(), path);
      EXPECT_EQ(e.Reason(), "No space left on device");
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_TRUE(S_ISCHR(Lstat(full).st_mode));
  }
  EXPECT_TRUE(fs::is_symlink(dir.File("link")));
  EXPECT_EQ(Names(dir.Path()), names);
}

TEST(ReplaceFile, WhatCannotBeWrittenIsAnErrorAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(const test::TempDir&)> prepare;
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {"a folder", [](const test::TempDir& d) { fs::create_directory(d.File("sub")); }, "sub",
       "Is a directory"},
      {"a folder through a link",
       [](const test::TempDir& d) {
         fs::create_directory(d.File("sub"));
         fs::create_symlink("sub", d.File("link"));
       },
       "link", "Is a directory"},
      {"a link into a missing folder",
       [](const test::TempDir& d) { fs::create_symlink("nodir/x.json", d.File("link")); }, "link",
       "No such file or directory"},
      {"a loop of links",
       [](const test::TempDir& d) {
         fs::create_symlink("b", d.File("a"));
         fs::create_symlink("a", d.File("b"));
       },
       "a", "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    c.prepare(dir);
    const std::set<std::string> names = Names(dir.Path());
    const std::string path = dir.File(c.path);
    try {
      ReplaceFile(path, "x");
      ADD_FAILURE() << "no error";
    } catch (const OutputError& e) {
      EXPECT_EQ(e.File(), path);
      EXPECT_EQ(e.Reason(), c.reason);
    }
    EXPECT_EQ(Names(dir.Path()), names);
  }
}

TEST(ReplaceFile, LinkTargetIsTheFileReplaced) {
  test::TempDir dir;
  fs::create_directory(dir.File("sub"));
  fs::create_symlink("../t.json", dir.File("sub/l"));
  fs::create_symlink("sub/l", dir.File("first"));
  EXPECT_EQ(LinkTarget(dir.File("first")), dir.File("sub/../t.json"));
  EXPECT_EQ(LinkTarget(dir.File("plain")), dir.File("plain"));
  EXPECT_EQ(LinkTarget("plain"), "plain");
}

}  // namespace
}  // namespace karvelt
