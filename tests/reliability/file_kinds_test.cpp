// What may stand where a text file is read: folders and endless devices are refused, so nothing
// reads a folder as an empty file or hangs filling memory.
#include <gtest/gtest.h>

#include <cerrno>

#include "environment/text_file.h"
#include "test_files.h"

namespace karvelt {
namespace {

TEST(FileKinds, FoldersAndEndlessDevicesAreNoTextFiles) {
  test::TempDir dir;
  struct Case {
    std::string path;
    bool opens;
    int error;
  };
  const Case cases[] = {
      {dir.Path().string(), false, EISDIR},
      {"/dev/zero", false, EFBIG},
      {"/dev/null", true, 0},
      {dir.File("missing.txt"), false, ENOENT},
  };
  for (const Case& c : cases) {
    TextFile f;
    errno = 0;
    EXPECT_EQ(f.OpenRead(c.path), c.opens) << c.path;
    if (c.opens) {
      EXPECT_TRUE(f.Eof()) << c.path;
    } else {
      EXPECT_EQ(errno, c.error) << c.path;
      EXPECT_FALSE(f.IsOpen()) << c.path;
    }
  }
  // A regular file still reads whole, NUL bytes included.
  const std::string bytes("a\0b\r\nc", 6);
  test::WriteBytes(dir.File("t.txt"), bytes);
  TextFile f;
  ASSERT_TRUE(f.OpenRead(dir.File("t.txt")));
  EXPECT_EQ(f.ReadLine(), std::string("a\0b", 3));
  EXPECT_EQ(f.ReadLine(), "c");
  EXPECT_TRUE(f.Eof());
}

// Every bad token of a long file names its own line and column, under any line end, also when
// the same reader object is given a new text.
TEST(FileKinds, BadTokensNameTheirLineAndColumnAllTheWayDown) {
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    std::string text;
    for (int i = 1; i <= 3000; ++i) text += "7 " + std::string(i % 3, ' ') + "x" + eol;
    TextFile f;
    for (int pass = 0; pass < 2; ++pass) {
      f.OpenText(text, "long.ana");
      for (int i = 1; i <= 3000; ++i) {
        ASSERT_EQ(f.ReadInt(), 7);
        try {
          f.ReadInt();
          FAIL() << "no error at line " << i;
        } catch (const InputError& e) {
          const std::string where =
              "line " + std::to_string(i) + ", column " + std::to_string(3 + i % 3) + ":";
          ASSERT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        }
      }
    }
  }
}

}  // namespace
}  // namespace karvelt
