#include "environment/text_file.h"

#include <gtest/gtest.h>

#include "test_files.h"

namespace karvelt {
namespace {

TEST(TextFileRead, IntegersSkipBlanksTabsAndLineEndsAndReadZeroAtTheEnd) {
  TextFile f;
  f.OpenText(" 12\t-3\r\n\n  +7\r 0042");
  EXPECT_EQ(f.ReadInt(), 12);
  EXPECT_EQ(f.Peek(), '\t');  // the delimiter is left for the caller
  EXPECT_EQ(f.ReadInt(), -3);
  EXPECT_EQ(f.ReadInt(), 7);
  EXPECT_EQ(f.ReadInt(), 42);
  EXPECT_TRUE(f.Eof());
  EXPECT_EQ(f.ReadInt(), 0);
}

TEST(TextFileRead, BadTokensAreInputErrorsNamingFileLineAndToken) {
  struct Case {
    const char* text;
    const char* token;
  };
  const Case cases[] = {{"1 2\r\n 7x 3", "7x"},
                        {"2147483648", "2147483648"},
                        {"-2147483649", "-2147483649"},
                        {"-", "-"},
                        {"1.5", "1.5"}};
  for (const auto& c : cases) {
    TextFile f;
    f.OpenText(c.text, "net.net");
    try {
      while (!f.Eof()) f.ReadInt();
      FAIL() << c.text;
    } catch (const InputError& e) {
      EXPECT_EQ(e.Token(), c.token);
      EXPECT_EQ(e.File(), "net.net");
      EXPECT_NE(std::string(e.what()).find("net.net"), std::string::npos);
      EXPECT_NE(std::string(e.what()).find(c.token), std::string::npos);
    }
  }
  TextFile f;
  f.OpenText("1 2\r\n 7x 3", "m.mdl");
  f.ReadInt();
  f.ReadInt();
  try {
    f.ReadInt();
  } catch (const InputError& e) {
    EXPECT_NE(std::string(e.what()).find("line 2, column 2"), std::string::npos) << e.what();
  }
  TextFile limits;
  limits.OpenText("2147483647 -2147483648");
  EXPECT_EQ(limits.ReadInt(), 2147483647);
  EXPECT_EQ(limits.ReadInt(), INT32_MIN);
}

TEST(TextFileRead, EveryLineEndFormReadsAlike) {
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    std::string e = eol;
    TextFile f;
    f.OpenText("first" + e + "ab" + e + e + "x");
    EXPECT_EQ(f.ReadLine(), "first") << eol;
    EXPECT_EQ(f.ReadFixed(5), "ab   ");
    EXPECT_TRUE(f.AtLineEnd());
    f.SkipLine();
    EXPECT_TRUE(f.AtLineEnd());
    f.SkipLine();
    EXPECT_EQ(f.ReadChar(), 'x');
    EXPECT_TRUE(f.Eof());
    EXPECT_TRUE(f.AtLineEnd());
    EXPECT_EQ(f.ReadChar(), '\x1a');
  }
}

TEST(TextFileRead, ControlCharactersAndNulAreDelimiters) {
  TextFile f;
  f.OpenText(std::string("5\0" "6\x01" "7", 5));
  EXPECT_EQ(f.ReadInt(), 5);
  EXPECT_EQ(f.ReadInt(), 6);
  EXPECT_EQ(f.ReadInt(), 7);
}

TEST(TextFileWrite, LinesEndWithCrLfAndAppendKeepsWhatWasThere) {
  test::TempDir dir;
  std::string path = dir.File("out.lst");
  TextFile f;
  ASSERT_TRUE(f.OpenRewrite(path));
  f.WriteLn("one");
  f.Write("two");
  f.WriteLn();
  f.Close();
  ASSERT_TRUE(f.OpenAppend(path));
  f.WriteLn("three");
  f.Close();
  EXPECT_EQ(test::ReadBytes(path), "one\r\ntwo\r\nthree\r\n");
  TextFile r;
  EXPECT_FALSE(r.OpenRead(dir.File("missing")));
  EXPECT_FALSE(r.OpenRewrite(dir.File("no/such/folder/x")));
}

TEST(TextFileWrite, AFullDiskIsAnOutputErrorNamingTheFile) {
  TextFile f;
  ASSERT_TRUE(f.OpenAppend("/dev/full"));
  try {
    f.WriteLn("x");
    f.Flush();
    FAIL() << "no error from /dev/full";
  } catch (const OutputError& e) {
    EXPECT_EQ(e.File(), "/dev/full");
    EXPECT_NE(std::string(e.what()).find("No space"), std::string::npos) << e.what();
  }
  f.CloseQuietly();
  TextFile closed;
  EXPECT_THROW(closed.WriteLn("x"), OutputError);
}

}  // namespace
}  // namespace karvelt
