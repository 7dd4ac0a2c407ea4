#include "environment/format.h"

#include <gtest/gtest.h>

namespace karvelt {
namespace {

struct TextCase {
  std::string got, want;
};

TEST(NumberTexts, MatchTheirExamples) {
  const TextCase cases[] = {
      {RealText(1.5), "    1.500"},
      {RealText(-12.25), "  -12.250"},
      {RealText(0.00001), "    0.000"},
      {RealText(999999), "999999.000"},
      {RealText(1234567.891), "1234567.891"},
      {IntText(7), "7"},
      {IntText(-3), "-3"},
      {IntTextWidth(12, 7), "     12"},
      {WideIntText(7, 5), "        7"},
      {WideIntText(12, 5), "      12"},
      {WideIntText(0, 5), "        0"},
      {WideIntText(12345, 5), "12345"},
      {WideIntText(123456, 5), "123456"},
      {WideIntText(-3, 5), "      -3"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FieldNotation, RightAlignsAndNeverCuts) {
  EXPECT_EQ(IntW(5, 3), "  5");
  EXPECT_EQ(IntW(1234, 3), "1234");
  EXPECT_EQ(IntW(-7, 2), "-7");
  EXPECT_EQ(RealW(0.75, 8, 5), " 0.75000");
  EXPECT_EQ(RealW(0.5, 9, 5), "  0.50000");
  EXPECT_EQ(RealW(0.5, 8, 3), "   0.500");
  EXPECT_EQ(RealW(2.0, 15, 7), "      2.0000000");
  EXPECT_EQ(RealW(0.75, 10, 5), "   0.75000");
  EXPECT_EQ(PadLeft("abc", 2), "abc");
  EXPECT_EQ(PadRight("ab", 4), "ab  ");
}

}  // namespace
}  // namespace karvelt
