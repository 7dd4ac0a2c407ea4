// Texts made valid UTF-8: each maximal ill-formed subpart becomes one U+FFFD (the Unicode
// standard's recommended practice), well-formed text is kept byte for byte, and a cut at a byte
// limit never leaves half a character.
#include "environment/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace karvelt {
namespace {

#define R "\xEF\xBF\xBD"  // U+FFFD

struct Case {
  const char* what;
  std::string text, want;
};

TEST(ValidUtf8, IllFormedPiecesBecomeOneReplacementEach) {
  const Case cases[] = {
      {"empty", "", ""},
      {"ASCII", "Department of Sociology", "Department of Sociology"},
      {"two-byte", "M\xC3\xBCller", "M\xC3\xBCller"},
      {"three-byte", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},
      {"four-byte", "\xF0\x9D\x84\x9E", "\xF0\x9D\x84\x9E"},
      {"the bounds of each form",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"lone continuation",
       "ab\x80"
       "cd",
       "ab" R "cd"},
      {"two continuations", "\x80\xBF", R R},
      {"overlong two-byte", "\xC0\xAF", R R},
      {"C1 lead", "\xC1\xBF", R R},
      {"overlong three-byte", "\xE0\x80\xAF", R R R},
      {"overlong four-byte", "\xF0\x80\x80\xAF", R R R R},
      {"surrogate", "\xED\xA0\x80", R R R},
      {"low surrogate", "\xED\xBF\xBF", R R R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R R R R},
      {"F5 lead", "\xF5\x80\x80\x80", R R R R},
      {"FE and FF", "\xFE\xFF", R R},
      {"truncated three-byte before ASCII", "tr\xE2\x82unc", "tr" R "unc"},
      {"truncated four-byte at the end", "end\xF0\x9F\x98", "end" R},
      {"truncated lead before a lead", "\xC3\xC3\xBC", R "\xC3\xBC"},
      {"truncated before a valid character", "\xE2\x82\xE2\x82\xAC", R "\xE2\x82\xAC"},
      // The standard's own example of maximal subparts.
      {"the standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" R R R "b" R "c" R R "d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValidUtf8(c.text), c.want) << c.what;
    EXPECT_EQ(ValidUtf8(c.want), c.want) << c.what << ": the result is valid";
  }
}

TEST(ValidUtf8, PrefixCutsAtTheLastWholeCharacter) {
  struct PrefixCase {
    std::string text;
    size_t limit;
    std::string want;
  };
  const PrefixCase cases[] = {
      {"M\xC3\xBCller-L\xC3\xBC"
       "denscheidt",
       10, "M\xC3\xBCller-L"},
      {"M\xC3\xBCller-L\xC3\xBC"
       "denscheidt",
       11, "M\xC3\xBCller-L\xC3\xBC"},
      {"abcdefghi\xE2\x82\xAC", 10, "abcdefghi"},
      {"abcdefghi\xE2\x82\xAC", 11, "abcdefghi"},
      {"abcdefghi\xE2\x82\xAC", 12, "abcdefghi\xE2\x82\xAC"},
      {"abcdefg\xF0\x9D\x84\x9E", 10, "abcdefg"},
      {"abcdefg\xF0\x9D\x84\x9E", 11, "abcdefg\xF0\x9D\x84\x9E"},
      {"short", 10, "short"},
      {"abc", 0, ""},
      // Bytes ill-formed whatever the cut stay visible as U+FFFD.
      {"abcdefghi\xE2\x82Z", 10, "abcdefghi" R},
      {"abcdefghi\x80\xC3\xBC", 10, "abcdefghi" R},
      {"ab\xFF"
       "cdefghijkl",
       10, "ab" R "cdefghi"},
  };
  for (const PrefixCase& c : cases)
    EXPECT_EQ(ValidUtf8Prefix(c.text, c.limit), c.want) << c.text << " at " << c.limit;
}

TEST(ValidUtf8, PieceLengthsAndValidity) {
  struct PieceCase {
    std::string text;
    size_t at, length;
    bool valid;
  };
  const PieceCase cases[] = {
      {"a", 0, 1, true},
      {"\xC3\xBC", 0, 2, true},
      {"\xE2\x82\xAC", 0, 3, true},
      {"\xF0\x9D\x84\x9E", 0, 4, true},
      {"\xF0\x9D\x84", 0, 3, false},
      {"\xF0\x9D\x84", 1, 1, false},
      {"\xE0\x9F\x80", 0, 1, false},
      {"\xED\xA0\x80", 0, 1, false},
      {"\xF4\x8F\xBF", 0, 3, false},
  };
  for (const PieceCase& c : cases) {
    const Utf8Piece piece = NextUtf8Piece(c.text, c.at);
    EXPECT_EQ(piece.length, c.length) << c.text << " at " << c.at;
    EXPECT_EQ(piece.valid, c.valid) << c.text << " at " << c.at;
  }
}

#undef R

}  // namespace
}  // namespace karvelt
