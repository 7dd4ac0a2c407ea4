// What may stand where a text file is read: folders, endless devices, files too large for their
// kind and text in other encodings are refused, so nothing reads a folder as an empty file,
// fills memory, or takes UTF-16 for bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "environment/environment_file.h"
#include "environment/messages.h"
#include "environment/text_file.h"
#include "scripted_ui.h"
#include "state/decl.h"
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

// Code points in UTF-16 or UTF-32, either byte order, with or without the byte-order mark.
std::string Encode(const std::vector<uint32_t>& text, int width, bool big, bool mark) {
  std::string out;
  auto unit = [&](uint32_t c) {
    for (int i = 0; i < width; ++i) {
      out += static_cast<char>((c >> (big ? 8 * (width - 1 - i) : 8 * i)) & 0xFF);
    }
  };
  if (mark) unit(0xFEFF);
  for (uint32_t c : text) unit(c);
  return out;
}

std::vector<uint32_t> CodePoints(const std::string& latin1) {
  return std::vector<uint32_t>(latin1.begin(), latin1.end());
}

// A network, a model or an environment file saved as UTF-16 or UTF-32 is refused by name and
// encoding, with or without its mark, also when it is cut in the middle of a character and when
// its names are no Latin letters; read as bytes its names would be NUL and blank characters.
TEST(FileKinds, TextInUtf16OrUtf32IsRefusedNamingTheEncoding) {
  test::TempDir dir;
  std::vector<uint32_t> net = CodePoints("*Vertices 2\r\n1 \"");
  for (uint32_t c : {0x416u, 0x443u, 0x43Au}) net.push_back(c);
  for (uint32_t c : CodePoints("\"\r\n2 \"b\"\r\n*Matrix\r\n0 1\r\n1 0\r\n")) net.push_back(c);
  struct Case {
    const char* encoding;
    int width;
    bool big;
    TextKind kind;
    std::vector<uint32_t> text;
  };
  const Case cases[] = {
      {"UTF-16 LE", 2, false, TextKind::Network, net},
      {"UTF-16 BE", 2, true, TextKind::Network, net},
      {"UTF-32 LE", 4, false, TextKind::Model, CodePoints("model\r\n2\r\n 0 3 1 0 1 4\r\n")},
      {"UTF-32 BE", 4, true, TextKind::Environment, CodePoints("*Pelma/PC \r\ntitle\r\n")},
  };
  for (const Case& c : cases) {
    for (bool mark : {true, false}) {
      for (bool cut : {false, true}) {
        std::string bytes = Encode(c.text, c.width, c.big, mark);
        if (cut) bytes.pop_back();
        const std::string path = dir.File(std::string("f") + (mark ? "m" : "") + (cut ? "c" : ""));
        test::WriteBytes(path, bytes);
        SCOPED_TRACE(std::string(c.encoding) + (mark ? " marked" : "") + (cut ? " cut" : ""));
        const std::string why =
            mark ? "it begins with the byte-order mark of " + std::string(c.encoding)
                 : "by the NUL bytes at its start, it is " + std::string(c.encoding);
        const std::string message = "The " + std::string(KindName(c.kind)) + " " + path +
                                    " is not read: " + why +
                                    " text. Save it as ASCII or UTF-8 text and choose it again.";
        for (bool fromMemory : {false, true}) {
          TextFile f;
          try {
            if (fromMemory) {
              f.OpenText(bytes, path, c.kind);
            } else {
              f.OpenRead(path, c.kind);
            }
            ADD_FAILURE() << "read as bytes";
          } catch (const FileError& e) {
            EXPECT_EQ(e.what(), message);
            EXPECT_EQ(e.File(), path);
          }
          EXPECT_FALSE(f.IsOpen());
        }
      }
    }
  }
}

// A UTF-8 byte-order mark is skipped in every file read: the information file still names the
// environment file, whose signature line still matches; 8-bit text, the first bytes of a mark
// alone and a few NUL bytes read exactly as they are.
TEST(FileKinds, AUtf8MarkIsSkippedAndOtherBytesReadAsTheyAre) {
  test::TempDir dir(true);
  const std::string mark = "\xEF\xBB\xBF";
  test::WriteBytes("PELMA.INF", mark + "u.env\r\n");
  test::WriteBytes("u.env",
                   mark +
                       "*Pelma/PC \r\nmarked title\r\nd\r\nt\r\n0 0 1 0 0 0 0 50 132 0 1 1 2\r\n"
                       "r\r\nu.net\r\n");
  test::ScriptedUi ui;
  AnalysisState s;
  s.SetUi(&ui);
  ReadEnvironment(s);
  EXPECT_EQ(s.EnvFileName, "u.env");
  EXPECT_EQ(s.Title, "marked title");
  EXPECT_EQ(s.PageWidth, 132);
  EXPECT_EQ(s.NetFileName, "u.net");
  s.EnvFile.CloseQuietly();
  // An analysis file's first record starts at its first byte once the mark is gone.
  TextFile ana;
  ASSERT_TRUE(ana.OpenRead("PELMA.INF", TextKind::Analysis));
  EXPECT_EQ(ana.ReadLine(), "u.env");

  std::string eightBit = "*Vertices 1\r\n";
  for (int c = 1; c < 256; ++c) eightBit += static_cast<char>(c);
  const std::string asIs[] = {eightBit,
                              "\xEF\xBBx\r\n",
                              "\xFFx",
                              "\xEF\xBB\xBF",
                              std::string("1\0 2\0 3\0 x", 10),
                              std::string("\0\0\0\0\0\0\0\0\0", 9)};
  for (const std::string& bytes : asIs) {
    test::WriteBytes("b.txt", bytes);
    TextFile f;
    ASSERT_TRUE(f.OpenRead("b.txt", TextKind::Network)) << bytes;
    std::string read;
    while (!f.Eof()) read += f.ReadChar();
    EXPECT_EQ(read, bytes == mark ? "" : bytes);
  }
}

// A regular file larger than its kind's bound is refused before it is read; one at the bound
// reads. A device never ends: it is read up to the bound of a device and refused.
TEST(FileKinds, EveryKindIsReadWithinItsBound) {
  test::TempDir dir;
  constexpr size_t KiB = 1024, MiB = KiB * KiB;
  struct Case {
    TextKind kind;
    size_t bound;
    const char* text;
  };
  const Case cases[] = {
      {TextKind::Information, 64 * KiB, "64 KiB"}, {TextKind::Environment, 1 * MiB, "1 MiB"},
      {TextKind::Network, 8 * MiB, "8 MiB"},       {TextKind::Model, 1 * MiB, "1 MiB"},
      {TextKind::Analysis, 256 * MiB, "256 MiB"},
  };
  const std::string path = dir.File("big");
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    test::WriteBytes(path, "");
    std::filesystem::resize_file(path, c.bound + 1);
    TextFile f;
    try {
      f.OpenRead(path, c.kind);
      ADD_FAILURE() << "read";
    } catch (const FileError& e) {
      EXPECT_EQ(e.what(), "The " + std::string(KindName(c.kind)) + " " + path + " is larger than " +
                              c.text + ", the most that a " + KindName(c.kind) +
                              " may hold; it is not read.");
    }
    EXPECT_FALSE(f.IsOpen());
    if (c.bound <= 8 * MiB) {
      std::filesystem::resize_file(path, c.bound);
      ASSERT_TRUE(f.OpenRead(path, c.kind));
      EXPECT_EQ(f.ReadLine().size(), c.bound);
    }
  }
  for (const char* device : {"/dev/zero", "/dev/urandom"}) {
    for (TextKind kind : {TextKind::Network, TextKind::Analysis}) {
      TextFile f;
      try {
        f.OpenRead(device, kind);
        ADD_FAILURE() << device << " read";
      } catch (const FileError& e) {
        const std::string most = kind == TextKind::Network
                                     ? "8 MiB, the most that a network file may hold"
                                     : "8 MiB, the most that is read from a device or a pipe";
        EXPECT_EQ(e.what(), "The " + std::string(KindName(kind)) + " " + device +
                                " is larger than " + most + "; it is not read.");
      }
    }
  }
}

}  // namespace
}  // namespace karvelt
