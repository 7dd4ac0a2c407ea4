// The network reader against damaged, foreign and extreme files.
#include <gtest/gtest.h>

#include <vector>

#include "files/network_file.h"
#include "network_text.h"
#include "reader_outcome.h"
#include "scripted_ui.h"
#include "state/decl.h"
#include "test_files.h"

namespace karvelt {
namespace {

using test::Outcome;

class NetworkInput : public ::testing::Test {
 protected:
  void SetUp() override {
    s.SetUi(&ui);
    SetErrorTexts(s);
    ASSERT_TRUE(s.LstFile.OpenAppend("/dev/null"));
  }
  // Header, names, allocation for the units there are, matrix: the order Load uses.
  Outcome Read(const std::string& text) {
    s = AnalysisState();
    s.SetUi(&ui);
    SetErrorTexts(s);
    EXPECT_TRUE(s.LstFile.OpenAppend("/dev/null"));
    return test::RunReader([&] { test::ReadNetworkText(s, "n.net", text); });
  }
  std::vector<int32_t> Matrix() const { return test::NetworkCells(s); }

  test::ScriptedUi ui;
  AnalysisState s;
};

const std::string kNet =
    "*Vertices 3\n1 \"alpha\"\n2 \"beta gamma delta\"\n3 \"c\"\n*Matrix\n1 0 -7\n0 2147483647 0\n"
    "-2147483648 1 1\n";

TEST_F(NetworkInput, LineEndsOfEverySystemReadAlike) {
  ASSERT_EQ(Read(kNet).kind, Outcome::Kind::Done);
  const std::vector<int32_t> matrix = Matrix();
  EXPECT_EQ(matrix, (std::vector<int32_t>{1, 0, -7, 0, 2147483647, 0, -2147483648, 1, 1}));
  for (const char* eol : {"\r\n", "\r", "\n\r"}) {
    ASSERT_EQ(Read(test::WithLineEnds(kNet, eol)).kind, Outcome::Kind::Done) << eol;
    EXPECT_EQ(s.UnitCount, 3);
    EXPECT_EQ(s.UnitName[1], "alpha     ");
    EXPECT_EQ(s.UnitName[2], "beta gamma");
    EXPECT_EQ(s.UnitName[3], "c         ");
    EXPECT_EQ(Matrix(), matrix);
  }
}

// A token outside the signed 32-bit range, or not a number at all, is an input error wherever
// an integer is read; the extremes of the range are values like any other.
TEST_F(NetworkInput, TokensOutsideThe32BitRangeAreInputErrors) {
  const std::string head = "*Vertices 1\n1 \"a\"\n*Matrix\n";
  struct Case {
    std::string token;
    bool good;
    int32_t value;
  };
  const Case cases[] = {
      {"2147483647", true, 2147483647},  {"-2147483648", true, INT32_MIN},
      {"+12", true, 12},                 {"-0", true, 0},
      {"007", true, 7},                  {"2147483648", false, 0},
      {"-2147483649", false, 0},         {"4294967296", false, 0},
      {"99999999999999999999999", false, 0}, {"-", false, 0},
      {"+", false, 0},                   {"1e3", true, 1000},
      {"1e10", false, 0},                {"inf", false, 0},
      {"0x10", false, 0},                {"12,5", false, 0},
      {"5\x7f", false, 0},               {"\xc3\xa9", false, 0},
  };
  for (const Case& c : cases) {
    Outcome o = Read(head + c.token + "\n");
    if (c.good) {
      ASSERT_EQ(o.kind, Outcome::Kind::Done) << c.token << ": " << o;
      EXPECT_EQ(s.NetworkMatrix[1], c.value) << c.token;
    } else {
      EXPECT_EQ(o.kind, Outcome::Kind::BadInput) << c.token << ": " << o;
      EXPECT_NE(o.message.find("n.net"), std::string::npos) << o.message;
      EXPECT_NE(o.message.find("line 4"), std::string::npos) << o.message;
    }
  }
  // The same rule in the header and in a name line.
  EXPECT_EQ(Read("*Vertices 2147483648\n").kind, Outcome::Kind::BadInput);
  EXPECT_EQ(Read("*Vertices 1\n99999999999 \"a\"\n").kind, Outcome::Kind::BadInput);
}

// Control characters up to the blank separate numbers as blanks do; inside a name they are kept.
TEST_F(NetworkInput, ControlCharactersNeverCrashTheReader) {
  for (char c : std::string("\0\x01\t\x0b\x0c\x1a\x1b\x1f", 8)) {
    const std::string sep(1, c);
    std::string text = "*Vertices 2\n1 \"a" + sep + "b\"\n2 \"x\"\n*Matrix\n1" + sep + "2" + sep +
                       sep + "3\n4" + sep;
    ASSERT_EQ(Read(text).kind, Outcome::Kind::Done) << int(c);
    EXPECT_EQ(s.UnitName[1], "a" + sep + "b       ") << int(c);
    EXPECT_EQ(Matrix(), (std::vector<int32_t>{1, 2, 3, 4})) << int(c);
  }
  // A NUL before the first blank is part of the keyword.
  EXPECT_EQ(Read(std::string("\0\0 1\n1 \"a\"\n*\n5\n", 15)).kind, Outcome::Kind::Done);
  EXPECT_EQ(s.NetworkMatrix[1], 5);
}

// A file cut anywhere ends as the section it was cut in says: never a crash, and matrix entries
// that were not reached read 0.
TEST_F(NetworkInput, AFileCutAnywhereBehavesAsItsSectionSays) {
  const std::string full = test::WithLineEnds(kNet, "\r\n");
  ASSERT_EQ(Read(full).kind, Outcome::Kind::Done);
  const std::vector<int32_t> matrix = Matrix();
  const size_t headerEnd = full.find(' ');
  const size_t namesStart = full.find('\n') + 1;
  const size_t starAt = full.find("*Matrix");
  const size_t matrixStart = full.find('\n', starAt) + 1;
  const size_t lastQuote = full.rfind('"', starAt);
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    const std::string part = full.substr(0, cut);
    Outcome o = Read(part);
    SCOPED_TRACE("cut at " + std::to_string(cut));
    if (cut == 0) {
      EXPECT_EQ(o.kind, Outcome::Kind::Exit);
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(ui.messages.back(), "Empty NET file");
    } else if (cut <= headerEnd) {
      EXPECT_EQ(o.kind, Outcome::Kind::Refused) << o;
    } else if (cut < namesStart) {
      // "*Vertices " or "*Vertices 3" or the line end: a count read, then no name lines.
      EXPECT_TRUE(o.kind == Outcome::Kind::Done || o.kind == Outcome::Kind::Exit) << o;
      if (o.kind == Outcome::Kind::Exit) {
        EXPECT_EQ(ui.messages.back(), "Error in NAMES");
      }
    } else if (cut <= lastQuote) {
      // In the names: at a line start, "Error in NAMES"; inside a name, no closing quote.
      EXPECT_TRUE(o.kind == Outcome::Kind::Exit || o.kind == Outcome::Kind::Refused) << o;
      if (o.kind == Outcome::Kind::Exit) {
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(ui.messages.back(), "Error in NAMES");
      }
    } else if (part.back() == '-') {
      // A sign cut off from its digits is no number.
      EXPECT_EQ(o.kind, Outcome::Kind::BadInput) << o;
    } else {
      ASSERT_EQ(o.kind, Outcome::Kind::Done) << o;
      EXPECT_EQ(s.UnitName[3], "c         ");
      if (cut < matrixStart) {
        EXPECT_EQ(Matrix(), std::vector<int32_t>(9, 0));
      } else if (cut == full.size() || part.back() == ' ' || part.back() == '\n') {
        // Cut between tokens: every entry before the cut is whole, the rest are 0.
        std::vector<int32_t> expected(9, 0);
        TextFile counter;
        counter.OpenText(full.substr(matrixStart, cut - matrixStart));
        for (int i = 0; i < 9 && !counter.Eof(); ++i) {
          counter.ReadInt();
          expected[i] = matrix[i];
          while (!counter.Eof() && static_cast<unsigned char>(counter.Peek()) <= ' ') {
            counter.ReadChar();
          }
        }
        EXPECT_EQ(Matrix(), expected);
      }
    }
  }
}

TEST_F(NetworkInput, UnitCountsAtAndBeyondTheLimits) {
  struct Case {
    std::string count;
    Outcome::Kind kind;
    int units;
  };
  const Case cases[] = {
      {"250", Outcome::Kind::Done, 250},    {"251", Outcome::Kind::Exit, 0},
      {"2147483647", Outcome::Kind::Exit, 0}, {"0", Outcome::Kind::Done, 0},
      {"-1", Outcome::Kind::Done, 0},       {"-2147483648", Outcome::Kind::Done, 0},
  };
  for (const Case& c : cases) {
    std::string text = "*Vertices " + c.count + "\n";
    for (int i = 1; i <= 250; ++i) text += std::to_string(i) + " \"unit number " + std::to_string(i) + "\"\n";
    text += "*Matrix\n";
    for (int i = 0; i < 250 * 250; ++i) text += "-1 ";
    Outcome o = Read(text);
    ASSERT_EQ(o.kind, c.kind) << c.count << ": " << o;
    if (c.kind == Outcome::Kind::Exit) {
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(ui.messages.back(), "Error VARNO  -  research: # of units <=  250");
      continue;
    }
    // Units below 1: no units at all, nothing read into or beyond the one-cell matrices.
    const int n = c.units;
    ASSERT_EQ(s.NetworkMatrix.size(), size_t(n * n + 1));
    for (int p = 1; p <= n * n; ++p) ASSERT_EQ(s.TieMatrix[p], 0);
    if (n > 0) {
      EXPECT_EQ(s.UnitName[n], "unit numbe");
    }
  }
}

}  // namespace
}  // namespace karvelt
