/*
 * Checks Criterion::BlockError, which scores one block of a clustered network against thirteen
 * ideal block types at once. Each test builds a CriterionProblem, changes settings in its state
 * p.s and runs a temporary Criterion over that state, so the settings must be in place before the
 * call. Counts and weighted errors come back through two output arrays, while trace lines go to
 * the list file. Doubles are compared exactly, so a change in rounding or in the order of
 * operations can fail a test.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "criterion_fixture.h"

namespace karvelt {
namespace {

using test::CriterionProblem;

// Five units: cluster 1 = {1, 2, 3}, cluster 2 = {4, 5}. Unit 1 has a loop when `loop`.
CriterionProblem FiveUnits(bool loop) {
  // Row i holds the ties sent by unit i: unit 2 sends to 3 and 4, unit 4 only to 1, unit 5 to
  // nobody. Block (1, 2) therefore has 3 ties in 6 cells and block (2, 1) has 1.
  return CriterionProblem({std::string(loop ? "1" : "0") + "1011", "00110", "11000", "10000",
                           "00000"},
                          {1, 1, 1, 2, 2});
}

TEST(BlockError, CountsOfEveryTypeFollowTheirDefinitions) {
  struct Case {
    bool loop;
    int r, s;
    std::array<int32_t, 13> counts;
  };
  // Entries run in type order, 0 to 12. In block (1, 2) the row totals are 2, 1, 0 and the column
  // totals 2, 1: null costs the 3 ties, col-dominant (3 - 2) * 2 = 2 because the fullest column
  // lacks one row, and regular 6 - 2 * 2 = 2 because two rows and two columns are positive.
  // Row-function costs 3 - 2 = 1 surplus tie plus 2 cells for the empty row, 3 in all.
  const Case cases[] = {
      // diagonal, one loop: T 5, D 1, d 1, every row and column positive, A 2
      {true, 1, 1, {5, 3, 3, 3, 0, 0, 0, 2, 2, 2, 0, 0, 2}},
      // diagonal without loops: the dominant types take off nr, density leaves out the diagonal
      {false, 1, 1, {4, 2, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 2}},
      {true, 1, 2, {3, 3, 0, 2, 2, 2, 0, 3, 1, 1, 0, 0, 2}},
      {true, 2, 1, {1, 5, 4, 3, 5, 3, 4, 3, 4, 3, 0, 0, 2}},
      // an empty diagonal block of two units
      {true, 2, 2, {0, 2, 2, 2, 4, 4, 4, 4, 4, 2, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    CriterionProblem p = FiveUnits(c.loop);
    BlockCounts counts;
    counts.fill(-5);
    BlockErrors errors;
    errors.fill(-5.0);
    Criterion(p.s).BlockError(c.r, c.s, counts, errors);
    for (int t = 0; t <= 12; ++t) {
      EXPECT_EQ(counts[t], c.counts[t]) << "block " << c.r << "," << c.s << " type " << t;
      // Error and count agree because weights and penalties are 1 here and the error is not
      // divided by the block size.
      EXPECT_EQ(errors[t], static_cast<double>(c.counts[t])) << "type " << t;
    }
    EXPECT_EQ(counts[13], 0);      // zeroed first
    EXPECT_EQ(errors[13], -5.0);   // never written
    EXPECT_EQ(errors[14], -5.0);
  }
}

TEST(BlockError, EdgeCasesOfSizesDensitiesAndErrorTypes) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<int> clustering;
    int r, s, type;
    int minimal = 1;
    double dia = 0.75, out = 0.5;
    int errorType = 1;
    int32_t count;
    double error;
  };
  const std::vector<std::string> twoBySeven7 = {"0011111", "0011000", "0000000", "0000000",
                                                "0000000", "0000000", "0000000"};
  const std::vector<std::string> twoBySeven6 = {"0011111", "0010000", "0000000", "0000000",
                                                "0000000", "0000000", "0000000"};
  const std::vector<std::string> empty7(7, "0000000");
  const std::vector<int> twoAndFive = {1, 1, 2, 2, 2, 2, 2};
  const std::vector<std::string> five = {"01011", "00110", "11000", "10000", "00000"};
  const std::vector<int> threeAndTwo = {1, 1, 1, 2, 2};
  // The density target is Round(c * delta + 0.5) with halves going to even: 4 * 0.5 + 0.5 = 2.5
  // gives 2, but 6 * 0.5 + 0.5 = 3.5 gives 4. On the diagonal, c leaves out the diagonal cells
  // unless the block has a loop, so two units give 2 * 0.75 + 0.5 = 2 without one. A type that
  // misses the minimal size gets count 0 and error NotAllowed.
  const Case cases[] = {
      {"single unit with a loop, null", {"1"}, {1}, 1, 1, TypeNull, 1, .75, .5, 1, 0, 0.0},
      {"single unit with a loop, complete", {"1"}, {1}, 1, 1, TypeComplete, 1, .75, .5, 1, 0,
       0.0},
      {"four units, two loops: d = D", {"1000", "0100", "0000", "0000"}, {1, 1, 1, 1}, 1, 1,
       TypeNull, 1, .75, .5, 1, 2, 2.0},
      {"four units, two loops, complete", {"1000", "0100", "0000", "0000"}, {1, 1, 1, 1}, 1, 1,
       TypeComplete, 1, .75, .5, 1, 14, 14.0},
      {"density without a loop: Round(2.0)", {"00", "00"}, {1, 1}, 1, 1, TypeDensity, 1, .75, .5,
       1, 2, 2.0},
      {"density with a loop: Round(3.5)", {"10", "00"}, {1, 1}, 1, 1, TypeDensity, 1, .75, .5, 1,
       3, 3.0},
      // 10 * 0.7 in extended precision lies just below 7: q = 7, not 8
      {"c 10, delta 0.7, seven ties", twoBySeven7, twoAndFive, 1, 2, TypeDensity, 1, .75, .7, 1,
       0, 0.0},
      {"c 10, delta 0.7, six ties", twoBySeven6, twoAndFive, 1, 2, TypeDensity, 1, .75, .7, 1, 1,
       1.0},
      {"Round(2.0 + 0.5) is 2", {"0000", "0000", "0000", "0000"}, {1, 1, 2, 2}, 1, 2, TypeDensity,
       1, .75, .5, 1, 2, 2.0},
      {"Round(3.0 + 0.5) is 4", {"00000", "00000", "00000", "00000", "00000"}, {1, 1, 2, 2, 2}, 1,
       2, TypeDensity, 1, .75, .5, 1, 4, 4.0},
      {"Round(2.3 + 0.5) is 3", empty7, twoAndFive, 1, 2, TypeDensity, 1, .75, .23, 1, 3, 3.0},
      {"Round(2.5 + 0.5) is 3", empty7, twoAndFive, 1, 2, TypeDensity, 1, .75, .25, 1, 3, 3.0},
      {"minimal size 3: row-dominant tests the 2 columns", five, threeAndTwo, 1, 2,
       TypeRowDominant, 3, .75, .5, 1, 0, NotAllowed},
      {"minimal size 3: col-regular", five, threeAndTwo, 1, 2, TypeColRegular, 3, .75, .5, 1, 0,
       NotAllowed},
      {"minimal size 3: col-function", five, threeAndTwo, 1, 2, TypeColFunction, 3, .75, .5, 1, 0,
       NotAllowed},
      {"minimal size 3: col-dominant tests the 3 rows", five, threeAndTwo, 1, 2, TypeColDominant,
       3, .75, .5, 1, 2, 2.0},
      {"minimal size 3: row-regular", five, threeAndTwo, 1, 2, TypeRowRegular, 3, .75, .5, 1, 2,
       2.0},
      {"minimal size 3: row-function on 2 rows", five, threeAndTwo, 2, 1, TypeRowFunction, 3, .75,
       .5, 1, 0, NotAllowed},
      {"size error: a perfect complete 2 by 3 block", {"00111", "00111", "00000", "00000",
                                                      "00000"},
       {1, 1, 2, 2, 2}, 1, 2, TypeComplete, 1, .75, .5, 2, 0,
       static_cast<double>(1.0L / 6.0L)},
      {"size error: (e + 1) / c", five, threeAndTwo, 1, 2, TypeNull, 1, .75, .5, 2, 3,
       static_cast<double>(4.0L / 6.0L)},
      {"ties both ways: no asymmetry", {"01", "10"}, {1, 2}, 1, 2, TypeSymmetric, 1, .75, .5, 1, 0,
       0.0},
      {"ties one way: every cell asymmetric", {"011", "000", "000"}, {1, 2, 2}, 1, 2,
       TypeSymmetric, 1, .75, .5, 1, 2, 2.0},
      {"non-null of an empty block", {"00", "00"}, {1, 2}, 1, 2, TypeNonNull, 1, .75, .5, 1, 1,
       1.0},
  };
  for (const auto& c : cases) {
    CriterionProblem p(c.rows, c.clustering);
    p.s.MinimalSize = c.minimal;
    p.s.DiaDensity = c.dia;
    p.s.OutDensity = c.out;
    p.s.ErrorType = c.errorType;
    BlockCounts counts;
    BlockErrors errors;
    Criterion(p.s).BlockError(c.r, c.s, counts, errors);
    EXPECT_EQ(counts[c.type], c.count) << c.name;
    EXPECT_EQ(errors[c.type], c.error) << c.name;
    // The call leaves the density it used in the state; the choice depends only on whether the
    // block lies on the diagonal.
    EXPECT_EQ(p.s.Density, c.r == c.s ? c.dia : c.out) << c.name;
  }
}

// The plain error is count * weight * penalty, 3 * 2.5 * 3 = 22.5; the size error is (count + 1) *
// weight * penalty / c, 4 * 2.5 * 3 / 6 = 5. "Do not care" is exempt from the + 1 and stays 0,
// where the formula would give 1 * 9 * 4 / 6 = 6.
TEST(BlockError, WeightsPenaltiesAndDoNotCare) {
  struct Case {
    int errorType;
    double weight;
    int32_t penalty;
    int type;
    double error;
  };
  // Block (1, 2) of the five units: null count 3, c = 6; "do not care" count 0.
  const Case cases[] = {
      {1, 2.5, 3, TypeNull, 22.5},
      {2, 2.5, 3, TypeNull, 5.0},
      {1, 0.1, 7, TypeNull, static_cast<double>(3.0L * 0.1 * 7)},
      {2, 0.1, 7, TypeNull, static_cast<double>(4.0L * 0.1 * 7 / 6)},
      {1, 1.0, -2, TypeComplete, -6.0},
      {1, 0.0, 1, TypeNull, 0.0},
      {1, 9.0, 4, TypeDoNotCare, 0.0},
      {2, 9.0, 4, TypeDoNotCare, 0.0},
  };
  for (const auto& c : cases) {
    CriterionProblem p = FiveUnits(true);
    p.s.ErrorType = c.errorType;
    p.s.TypeWeight[c.type] = c.weight;
    p.s.BlockPenalty[1][2] = c.penalty;
    BlockCounts counts;
    BlockErrors errors;
    Criterion(p.s).BlockError(1, 2, counts, errors);
    EXPECT_EQ(errors[c.type], c.error) << c.errorType << " " << c.weight << " " << c.type;
  }
}

TEST(BlockError, AllowedSetsAndEmptyClusters) {
  CriterionProblem p = FiveUnits(true);
  struct Case {
    uint16_t allowed;
    uint16_t evaluated;  // types expected below 999999.0
  };
  const Case cases[] = {
      {0x0000, 0x0000},
      {0x6000, 0x0000},  // bits 13 and 14 carry no type
      {0x6005, 0x0005},
      {0x1FFF, 0x1FFF},
      {0xFFFF, 0x1FFF},
  };
  for (const auto& c : cases) {
    p.s.AllowedTypes[1][1] = c.allowed;
    BlockCounts counts;
    BlockErrors errors;
    errors.fill(-1.0);
    Criterion(p.s).BlockError(1, 1, counts, errors);
    for (int t = 0; t <= 12; ++t) {
      EXPECT_EQ(errors[t] == NotAllowed, ((c.evaluated >> t) & 1) == 0)
          << std::hex << c.allowed << " type " << t;
    }
    EXPECT_EQ(errors[13], -1.0);
    EXPECT_EQ(errors[14], -1.0);
  }

  // A block of an empty cluster under the size error type is divided by 1.
  CriterionProblem e({"01", "10"}, {1, 1});
  // Set after the constructor, which takes the highest cluster number in use; cluster 2 now exists
  // with size 0. Non-null counts 1 for a block without ties, hence (1 + 1) / 1 = 2 below.
  e.s.ClusterCount = 2;
  e.s.ErrorType = 2;
  BlockCounts counts;
  BlockErrors errors;
  Criterion(e.s).BlockError(1, 2, counts, errors);
  EXPECT_EQ(counts[TypeNull], 0);
  EXPECT_EQ(errors[TypeNull], 1.0);
  EXPECT_EQ(errors[TypeComplete], 1.0);
  EXPECT_EQ(errors[TypeNonNull], 2.0);
}

TEST(BlockError, TraceLinesShowTheStatistics) {
  CriterionProblem p = FiveUnits(true);
  p.s.TraceCriterion = true;
  p.s.PageLine = 7;
  BlockCounts counts;
  BlockErrors errors;
  Criterion(p.s).BlockError(1, 2, counts, errors);
  Criterion(p.s).BlockError(2, 2, counts, errors);
  // Each call writes a line for the rows and one for the columns: cluster, size, least total,
  // greatest total and number of positive totals. The second line ends in the tie count, 3 for
  // block (1, 2).
  EXPECT_EQ(p.Listing(), test::CrLf({"  1  3  0  2  2    0", "  2  2  1  2  2    3",
                                     "  2  2  0  0  0    0", "  2  2  0  0  0    0"}));
  EXPECT_EQ(p.s.PageLine, 7);  // not counted by the paging

  // A block without rows or columns shows 999 as the least totals.
  CriterionProblem e({"01", "10"}, {1, 1});
  e.s.ClusterCount = 2;
  e.s.TraceCriterion = true;
  Criterion(e.s).BlockError(2, 1, counts, errors);
  // The fields are three wide, so 999 touches the size 0 before it. The two columns do have
  // totals, both 0, so only the row line shows 999.
  EXPECT_EQ(e.Listing(), test::CrLf({"  2  0999  0  0    0", "  1  2  0  0  0    0"}));
}

}  // namespace
}  // namespace karvelt
