/*
 * Checks how Criterion turns block errors into a clustering's total: it picks a type per block,
 * lets the symmetric rule revise a pair of opposite blocks, adds the pairs and then the constraint
 * penalties. Chosen types, raw counts, block values and the penalty are left in the matrices and
 * fields of the shared state p.s, where the tests read them after the call. Priorities must go
 * through SetPriorities, because the search follows a sequence rebuilt from them. The last test
 * compares TotalError, bit for bit, with the same sum built from BlockPairError and
 * ConstraintPenaltyOf.
 */
#include "criterion/criterion.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <random>

#include "criterion/block_statistics.h"
#include "criterion/incremental_criterion.h"
#include "criterion_fixture.h"
#include "scripted_ui.h"

namespace karvelt {
namespace {

using test::CriterionProblem;

// Packs type numbers into the bit set that AllowedTypes holds, bit t for type t: Types({0, 9}) is
// 0x0201. An empty list gives 0, which allows nothing.
uint16_t Types(std::initializer_list<int> types) {
  uint16_t set = 0;
  for (int t : types) set = static_cast<uint16_t>(set | (1u << t));
  return set;
}

// Type t gets priority t + 1, because 0 takes a type out of the search. All thirteen are returned,
// so SetPriorities leaves no priority over from the model defaults.
std::vector<int> DefaultPriorities() {
  std::vector<int> p;
  for (int t = 0; t <= 12; ++t) p.push_back(t + 1);
  return p;
}

TEST(TypeChoice, LeastErrorThenPriority) {
  // One unit with a loop: every type's count is 0, so under the size error type each type's
  // error is its weight.
  struct Case {
    const char* name;
    uint16_t allowed;
    std::vector<std::pair<int, int>> priorities;  // (type, priority) over the defaults
    int errorType;
    int32_t type;
    double error;
  };
  // In the rows with error type 2 the types 0, 1 and 9 cost 3, 2 and 2. Type 1 then beats type 9
  // by its priority 2 against 10, until the two priorities are exchanged.
  const Case cases[] = {
      {"equal errors: the smaller priority number", Types({0, 9}), {}, 1, 0, 0.0},
      {"priorities exchanged", Types({0, 9}), {{0, 10}, {9, 1}}, 1, 9, 0.0},
      {"priority 0 is never tried", Types({0, 9}), {{0, 0}}, 1, 9, 0.0},
      {"nothing left to try", Types({0}), {{0, 0}}, 1, -1, NoTypeError},
      {"empty allowed set", 0, {}, 1, -1, NoTypeError},
      {"least weight wins", Types({0, 1, 9}), {}, 2, 1, 2.0},
      {"least weight, priorities exchanged", Types({0, 1, 9}), {{1, 10}, {9, 2}}, 2, 9, 2.0},
      {"symmetric on the diagonal goes by priority only", Types({12}), {{12, 0}}, 1, -1,
       NoTypeError},
  };
  for (const auto& c : cases) {
    CriterionProblem p({"1"}, {1});
    std::vector<int> priorities = DefaultPriorities();
    for (auto [t, prio] : c.priorities) priorities[t] = prio;
    p.SetPriorities(priorities);
    p.s.ErrorType = c.errorType;
    p.s.TypeWeight[0] = 3.0;
    p.s.TypeWeight[1] = 2.0;
    p.s.TypeWeight[9] = 2.0;
    p.s.AllowedTypes[1][1] = c.allowed;
    EXPECT_EQ(Criterion(p.s).TotalError(), c.error) << c.name;
    EXPECT_EQ(p.s.BlockTypeMatrix[1][1], c.type) << c.name;
    // This matrix holds the unweighted count, which is 0 here even where the error is 2.0; -1
    // marks a block without a type.
    EXPECT_EQ(p.s.BlockErrorMatrix[1][1], c.type >= 0 ? 0 : -1) << c.name;
  }
}

TEST(TypeChoice, ConflictingPrioritiesAreSkippedAndReportedOnce) {
  struct Case {
    std::vector<std::pair<int, int>> priorities;
    std::vector<int32_t> sequence;  // slots 1..13
    size_t messages;
  };
  // A slot holds the type with that priority, -1 if no type has it and 99 if several do. In the
  // last row types 0, 1 and 2 claim slot 3 and types 4 and 12 claim slot 13, and these two
  // conflicts still give a single message.
  const Case cases[] = {
      {{}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0},
      {{{0, 0}}, {-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0},
      {{{0, 2}}, {-1, 99, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 1},
      {{{0, 3}, {1, 3}, {4, 13}}, {-1, -1, 99, 3, -1, 5, 6, 7, 8, 9, 10, 11, 99}, 1},
  };
  for (const auto& c : cases) {
    CriterionProblem p({"1"}, {1});
    test::ScriptedUi ui;
    // The UI has to be attached before SetPriorities, since the conflicts are reported while the
    // sequence is rebuilt there.
    p.s.SetUi(&ui);
    std::vector<int> priorities = DefaultPriorities();
    for (auto [t, prio] : c.priorities) priorities[t] = prio;
    p.SetPriorities(priorities);
    for (int slot = 1; slot <= 13; ++slot) {
      EXPECT_EQ(p.s.TypeSequence[slot], c.sequence[slot - 1]) << "slot " << slot;
    }
    ASSERT_EQ(ui.messages.size(), c.messages);
    if (c.messages) {
      EXPECT_EQ(ui.messages[0], "Priorities are not OK!");
    }
  }
  // Two types sharing priority 1: neither is tried there.
  CriterionProblem p({"1"}, {1});
  std::vector<int> priorities = DefaultPriorities();
  priorities[1] = 1;  // complete shares slot 1 with null; slot 2 is free
  p.SetPriorities(priorities);
  // All three types cost 0 for one unit with a loop, so the first usable slot decides: slot 1 is
  // in conflict, slot 2 is empty and slot 3 holds type 2.
  p.s.AllowedTypes[1][1] = Types({0, 1, 2});
  Criterion(p.s).TotalError();
  EXPECT_EQ(p.s.BlockTypeMatrix[1][1], 2);
}

TEST(SymmetricRule, SwitchesBothOrientationsOnlyWhenStrictlyBetter) {
  // Unit 1 -> unit 2 only. (1, 2): null count 1, symmetric count 1; (2, 1): complete count 1.
  struct Case {
    const char* name;
    double completeWeight;
    uint16_t allowedBack;  // allowed types of (2, 1)
    uint16_t allowedThere;
    int32_t t1, t2, e1, e2;
    double pair;
  };
  // The rule compares twice the symmetric error of (1, 2) with the sum of the two chosen errors: 2
  // * 2.0 = 4.0 is below 4.5 and switches, but does not switch against an equal 4.0. The symmetric
  // error of (2, 1) plays no part in the comparison, only in the result, which is why the third
  // row switches and then returns 2.0 + 999999.0.
  const Case cases[] = {
      {"2 * 2.0 < 1.5 + 3.0", 3.0, Types({1, 12}), Types({0, 12}), 12, 12, 1, 1, 4.0},
      {"2 * 2.0 = 1.5 + 2.5", 2.5, Types({1, 12}), Types({0, 12}), 0, 1, 1, 1, 4.0},
      // (2, 1) does not allow "symmetric": its count reads 0 and its error is 999999.0
      {"switched where not allowed", 3.0, Types({1}), Types({0, 12}), 12, 12, 1, 0,
       2.0 + NotAllowed},
      {"no type in (2, 1)", 3.0, 0, Types({0, 12}), 12, 12, 1, 0, 2.0 + NotAllowed},
      {"symmetric not allowed in (1, 2)", 3.0, Types({1, 12}), Types({0}), 0, 1, 1, 1, 4.5},
  };
  for (const auto& c : cases) {
    CriterionProblem p({"01", "00"}, {1, 2});
    std::vector<int> priorities = DefaultPriorities();
    priorities[12] = 0;  // the rule applies whatever the priority of "symmetric"
    p.SetPriorities(priorities);
    p.s.TypeWeight[0] = 1.5;
    p.s.TypeWeight[12] = 2.0;
    p.s.TypeWeight[1] = c.completeWeight;
    p.s.AllowedTypes[1][2] = c.allowedThere;
    p.s.AllowedTypes[2][1] = c.allowedBack;
    // "Do not care" costs 0, so the diagonal blocks add nothing and TotalError must equal the
    // pair's error alone.
    p.s.AllowedTypes[1][1] = p.s.AllowedTypes[2][2] = Types({10});
    EXPECT_EQ(Criterion(p.s).BlockPairError(1, 2), c.pair) << c.name;
    EXPECT_EQ(p.s.BlockTypeMatrix[1][2], c.t1) << c.name;
    EXPECT_EQ(p.s.BlockTypeMatrix[2][1], c.t2) << c.name;
    EXPECT_EQ(p.s.BlockErrorMatrix[1][2], c.e1) << c.name;
    EXPECT_EQ(p.s.BlockErrorMatrix[2][1], c.e2) << c.name;
    EXPECT_EQ(Criterion(p.s).TotalError(), c.pair) << c.name;
  }
}

TEST(TotalError, TraceLinesOfEveryBlockInLoopOrder) {
  CriterionProblem p({"01", "00"}, {1, 2});
  std::vector<int> priorities = DefaultPriorities();
  priorities[12] = 0;
  p.SetPriorities(priorities);
  p.s.TypeWeight[0] = 1.5;
  p.s.TypeWeight[12] = 2.0;
  p.s.TypeWeight[1] = 3.0;
  p.s.AllowedTypes[1][2] = Types({0, 12});
  p.s.AllowedTypes[2][1] = Types({1, 12});
  p.s.AllowedTypes[1][1] = p.s.AllowedTypes[2][2] = Types({10});
  p.s.TraceCriterion = true;
  p.s.PageLine = 3;
  // The line of (1, 2) is written before the symmetric rule can apply, so it still shows type 0.
  // The line of (2, 1) shows the new type 12 beside 3.000, the error of the complete type it
  // replaces. The printed errors therefore add up to 4.5, while the total is 2 * 2.0 = 4.0.
  EXPECT_EQ(Criterion(p.s).TotalError(), 4.0);
  EXPECT_EQ(p.Listing(), test::CrLf({"  1  1  0  0  0    0", "  1  1  0  0  0    0",
                                     " error[  1,  1 ] =      0.000   10",
                                     "  1  1  1  1  1    0", "  2  1  1  1  1    1",
                                     " error[  1,  2 ] =      1.500    0",
                                     "  2  1  0  0  0    0", "  1  1  0  0  0    0",
                                     " error[  2,  1 ] =      3.000   12",
                                     "  2  1  0  0  0    0", "  2  1  0  0  0    0",
                                     " error[  2,  2 ] =      0.000   10"}));
  EXPECT_EQ(p.s.PageLine, 3);

  // One cluster: block (1, 1) only.
  CriterionProblem one({"01", "00"}, {1, 1});
  one.s.TraceCriterion = true;
  // Null and complete each cost 1 in this block: one tie, and one missing tie off the diagonal.
  // Row-dominant costs 0, because unit 1 reaches the only other unit, so type 2 is chosen.
  EXPECT_EQ(Criterion(one.s).TotalError(), 0.0);
  EXPECT_EQ(one.Listing(), test::CrLf({"  1  2  0  1  1    0", "  1  2  0  1  1    1",
                                       " error[  1,  1 ] =      0.000    2"}));
}

TEST(TotalError, ConstraintPenalties) {
  struct Case {
    int kind, a, b;
    int32_t w;
    double penalty;
  };
  // Six units; cluster 1 holds unit 1, cluster 2 the other five.
  const Case cases[] = {
      {0, 1, 1, 10, 0},        {7, 1, 2, 10, 0},        {255, 1, 1, 10, 0},
      {1, 1, 2, 10, 10},       {1, 1, 1, 10, 0},        {2, 1, 1, 10, 10},
      {2, 1, 2, 10, 0},        {3, 1, 2, 10, 10},       {3, 2, 3, 10, 0},
      {4, 2, 3, 10, 10},       {4, 1, 2, 10, 0},        {5, 3, 1, 10, 20},
      {5, 3, 2, 10, 0},        {6, 3, 2, 10, 20},       {6, 3, 1, 10, 0},
      {1, 1, 2, -4, -4},
      // the products wrap as 32-bit integers
      {5, 200, 1, 1 << 30, -1073741824.0},
      {6, 0, 2, INT32_MIN, -2147483648.0},
      // units and clusters outside the problem add nothing
      {1, 7, 1, 10, 0},        {1, 0, 1, 10, 0},        {1, 1, 3, 10, 0},
      {2, 1, 0, 10, 0},        {3, 1, 9, 10, 0},        {4, 0, 0, 10, 0},
      {5, 3, 0, 10, 0},        {5, 3, 3, 10, 0},        {6, 0, 3, 10, 0},
  };
  double all = 0.0;
  CriterionProblem p({"000000", "000000", "000000", "000000", "000000", "000000"},
                     {1, 2, 2, 2, 2, 2});
  // Null costs 0 in a network without ties, so the total is the penalty alone.
  for (auto& row : p.s.AllowedTypes) row.fill(Types({0}));
  int i = 0;
  for (const auto& c : cases) {
    p.s.ConstraintCount = 1;
    p.s.ConstraintKind[1] = static_cast<uint8_t>(c.kind);
    p.s.ConstraintFirst[1] = static_cast<uint8_t>(c.a);
    p.s.ConstraintSecond[1] = static_cast<uint8_t>(c.b);
    p.s.ConstraintWeight[1] = c.w;
    EXPECT_EQ(Criterion(p.s).TotalError(), c.penalty) << "case " << i;
    EXPECT_EQ(p.s.ConstraintPenalty, c.penalty) << "case " << i;
    ++i;
  }
  // All of them at once, added in order.
  p.s.ConstraintCount = 0;
  // Each product wraps on its own but the sum does not: the two large penalties add up to
  // -3221225472, below the 32-bit range, so the running penalty has to be a double.
  for (const auto& c : cases) {
    const int k = ++p.s.ConstraintCount;
    p.s.ConstraintKind[k] = static_cast<uint8_t>(c.kind);
    p.s.ConstraintFirst[k] = static_cast<uint8_t>(c.a);
    p.s.ConstraintSecond[k] = static_cast<uint8_t>(c.b);
    p.s.ConstraintWeight[k] = c.w;
    all += c.penalty;
  }
  EXPECT_EQ(Criterion(p.s).TotalError(), all);
  // The penalty can also be computed alone, without scoring the blocks, and must match the total
  // here, where the blocks cost 0.
  EXPECT_EQ(Criterion(p.s).ConstraintPenaltyOf(), all);
}

// Each sum of errors is formed in extended precision and then stored as a double: the pair's
// two orientations and every addition to the running total. The weights are chosen so that a
// sum formed in double precision ends in another last bit.
TEST(TotalError, SumsAreFormedInExtendedPrecisionAndStoredAsDoubles) {
  struct Case {
    const char* name;
    uint16_t diagonal, rowsToColumns, columnsToRows;
    double weight;  // of "null", the only type off the diagonal
    double total;
    double inDouble;  // what double-precision additions would give
  };
  // One double addition rounds once, while an extended sum that is then stored rounds twice, and
  // near a halfway point the second rounding can land on the neighbouring double. Each row adds a
  // small weight to 999998.0 to reach such a point, so the two results differ in the last bit.
  const Case cases[] = {
      // 999998.0 (no type in either diagonal block) + 2w + 999998.0
      {"running total", 0, 1u << TypeNull, 1u << TypeNull, 0.002794, 1999996.0055879999,
       1999996.0055880002},
      // "do not care" on the diagonal; (1, 2) allows nothing: 999998.0 + w
      {"pair of orientations", 1u << TypeDoNotCare, 0, 1u << TypeNull, 0.002622,
       999998.00262199994, 999998.00262200006},
  };
  for (const auto& c : cases) {
    CriterionProblem p({"00", "00"}, {1, 2});
    p.s.ErrorType = 2;  // a block of one cell without ties costs w
    p.s.TypeWeight[TypeNull] = c.weight;
    p.s.AllowedTypes[1][1] = p.s.AllowedTypes[2][2] = c.diagonal;
    p.s.AllowedTypes[1][2] = c.rowsToColumns;
    p.s.AllowedTypes[2][1] = c.columnsToRows;
    // Guards the case itself: if both constants were the same double, the row could not tell the
    // two ways of adding apart.
    ASSERT_NE(c.total, c.inDouble) << c.name;
    EXPECT_EQ(Criterion(p.s).TotalError(), c.total) << c.name;
    // The incremental version has to reproduce the same rounding, not just a value close to it.
    EXPECT_EQ(IncrementalCriterion(p.s).TotalError(), c.total) << c.name;
  }
}

TEST(TotalError, EmptyClusterBlocksUnderBothErrorTypes) {
  // Three clusters asked for, the third empty.
  CriterionProblem p({"011", "101", "110"}, {1, 1, 2});
  // Raised after the constructor, which saw clusters 1 and 2 only; cluster 3 has size 0 but its
  // blocks are still scored.
  p.s.ClusterCount = 3;
  p.s.AllowedTypes[3][3] = Types({1});
  p.s.AllowedTypes[1][3] = p.s.AllowedTypes[3][1] = Types({0});
  p.s.ErrorType = 2;
  p.s.ComputeValues = true;
  p.s.AveragingRule = 1;
  // A value no block here can have, so a 0.0 found later must have been written by TotalError,
  // which fills this matrix because ComputeValues is set.
  for (auto& row : p.s.BlockValueMatrix) row.fill(-9.0);
  Criterion(p.s).TotalError();
  // c = 0 divides by 1: the complete block of no units costs (0 + 1) * 1 * 1.
  EXPECT_EQ(p.s.BlockTypeMatrix[3][3], 1);
  // The block costs 1 in the total, but the matrix keeps the raw count, 0.
  EXPECT_EQ(p.s.BlockErrorMatrix[3][3], 0);
  EXPECT_EQ(p.s.BlockValueMatrix[3][3], 0.0);
  EXPECT_EQ(p.s.BlockValueMatrix[1][3], 0.0);
  EXPECT_EQ(p.s.BlockValueMatrix[3][1], 0.0);
  EXPECT_EQ(p.s.BlockValueMatrix[4][4], -9.0);  // outside 1..k: untouched
}

TEST(BlockValue, FormulasOfEveryType) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<int> clustering;
    int r, s, t;
    double value;
  };
  const std::vector<std::string> twoByThree = {"00111", "00111", "00000", "00000", "00000"};
  const std::vector<int> split23 = {1, 1, 2, 2, 2};
  const std::vector<std::string> threeNoLoop = {"022", "202", "220"};
  const std::vector<std::string> threeLoop = {"222", "202", "220"};
  // The block of ones sums to 6, and the type decides the divisor: complete takes the 6 cells,
  // row-regular the 2 rows, col-regular the 3 columns, and non-null keeps the sum. Density divides
  // the average by the density setting, 1 / 0.5 = 2. Symmetric divides the sum by the number of
  // positive values, (3 - 1) / 1 = 2, and gives 0 when there are none. A diagonal block without a
  // loop leaves out its diagonal cells, so a single unit has no cells and gives 0.
  const Case cases[] = {
      {"complete", twoByThree, split23, 1, 2, TypeComplete, 1.0},
      {"null", twoByThree, split23, 1, 2, TypeNull, 1.0},
      {"row-dominant divides by ns", twoByThree, split23, 1, 2, TypeRowDominant, 2.0},
      {"col-dominant divides by nr", twoByThree, split23, 1, 2, TypeColDominant, 3.0},
      {"regular", twoByThree, split23, 1, 2, TypeRegular, 2.0},
      {"row-regular", twoByThree, split23, 1, 2, TypeRowRegular, 3.0},
      {"col-regular", twoByThree, split23, 1, 2, TypeColRegular, 2.0},
      {"row-function", twoByThree, split23, 1, 2, TypeRowFunction, 3.0},
      {"col-function", twoByThree, split23, 1, 2, TypeColFunction, 2.0},
      {"do not care", twoByThree, split23, 1, 2, TypeDoNotCare, 1.0},
      {"non-null", twoByThree, split23, 1, 2, TypeNonNull, 6.0},
      {"density off the diagonal", twoByThree, split23, 1, 2, TypeDensity, 2.0},
      {"no type", twoByThree, split23, 1, 2, -1, 0.0},
      {"diagonal complete without a loop", threeNoLoop, {1, 1, 1}, 1, 1, TypeComplete, 2.0},
      {"diagonal complete with a loop", threeLoop, {1, 1, 1}, 1, 1, TypeComplete,
       static_cast<double>(14.0L / 9.0L)},
      {"diagonal density without a loop", threeNoLoop, {1, 1, 1}, 1, 1, TypeDensity,
       static_cast<double>(12.0L / 6.0L / 0.75L)},
      {"diagonal density with a loop", threeLoop, {1, 1, 1}, 1, 1, TypeDensity,
       static_cast<double>(14.0L / 9.0L / static_cast<long double>(0.75))},
      {"one unit without a loop, complete", {"0"}, {1}, 1, 1, TypeComplete, 0.0},
      {"one unit without a loop, density", {"0"}, {1}, 1, 1, TypeDensity, 0.0},
      {"average 0.25 as density", {"0010", "0000", "0000", "0000"}, {1, 1, 2, 2}, 1, 2,
       TypeDensity, 0.5},
      {"symmetric without positive values", {"0m0", "000", "000"}, {1, 2, 2}, 1, 2,
       TypeSymmetric, 0.0},
      {"symmetric: 3, -1, 0", {"03m0", "0000", "0000", "0000"}, {1, 2, 2, 2}, 1, 2,
       TypeSymmetric, 2.0},
      {"negative values", {"0mm", "000", "000"}, {1, 2, 2}, 1, 2, TypeNull, -1.0},
      {"a block of an empty cluster", {"01", "10"}, {1, 1}, 1, 2, TypeNull, 0.0},
  };
  for (const auto& c : cases) {
    CriterionProblem p(c.rows, c.clustering);
    // The one-cluster rows leave this at 1; the last row needs cluster 2 to exist, though empty.
    p.s.ClusterCount = 2;
    p.s.AveragingRule = 1;
    Criterion(p.s).BlockValue(c.r, c.s, c.t);
    EXPECT_EQ(p.s.BlockValueMatrix[c.r][c.s], c.value) << c.name;
  }
  // Any other rule computes nothing.
  CriterionProblem p(twoByThree, split23);
  p.s.BlockValueMatrix[1][2] = -3.0;
  // Both ways to a block value are tried, the direct call and TotalError with ComputeValues set,
  // and neither may overwrite the -3.0.
  for (int rule : {0, 2}) {
    p.s.AveragingRule = rule;
    Criterion(p.s).BlockValue(1, 2, TypeComplete);
    p.s.ComputeValues = true;
    Criterion(p.s).TotalError();
    EXPECT_EQ(p.s.BlockValueMatrix[1][2], -3.0);
  }
}

// The one-pass TotalError against the block-by-block scans of BlockPairError and BlockValue,
// on random problems: the same double, the same matrices.
TEST(TotalError, OnePassAgreesWithBlockByBlockScans) {
  // The fixed seed repeats the same problems on each run with one standard library. The
  // distribution's mapping is not fixed by the standard, so another library may draw different
  // problems for the same round number.
  std::mt19937 random(20261222);
  auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 300; ++round) {
    const int n = draw(1, 12);
    const int k = draw(1, 5);
    std::vector<std::string> rows(n, std::string(n, '0'));
    for (auto& row : rows) {
      // Three of the seven characters are 0 and 'm' stands for -1, which is no tie, so blocks
      // range from empty to dense and values differ from tie counts.
      for (auto& ch : row) ch = "00012m9"[draw(0, 6)];
    }
    std::vector<int> clustering(n);
    for (auto& c : clustering) c = draw(1, k);
    CriterionProblem p(rows, clustering);
    p.s.ClusterCount = k;  // clusters may be empty
    p.s.ErrorType = draw(1, 2);
    p.s.MinimalSize = draw(1, 3);
    p.s.AveragingRule = draw(0, 1);
    p.s.DiaDensity = draw(1, 100) / 100.0;
    p.s.OutDensity = draw(1, 100) / 100.0;
    // The added 0.1 has no exact binary form, so the sums really do round and the bitwise
    // comparison below has something to detect.
    for (int t = 0; t <= 12; ++t) p.s.TypeWeight[t] = draw(0, 40) / 8.0 + 0.1;
    for (int r = 1; r <= k; ++r) {
      for (int c = 1; c <= k; ++c) {
        // The sets may be empty or have bits 13 to 15 set, and the penalties may be zero or
        // negative, so blocks without a type and negative errors occur too.
        p.s.AllowedTypes[r][c] = static_cast<uint16_t>(draw(0, 0xFFFF));
        p.s.BlockPenalty[r][c] = draw(-2, 5);
      }
    }
    p.s.ConstraintCount = draw(0, 4);
    for (int i = 1; i <= p.s.ConstraintCount; ++i) {
      // The ranges go past the valid ones on purpose: kinds 0, 7 and 8, and units and clusters
      // just outside the problem, must be ignored alike on both sides.
      p.s.ConstraintKind[i] = static_cast<uint8_t>(draw(0, 8));
      p.s.ConstraintFirst[i] = static_cast<uint8_t>(draw(0, n + 1));
      p.s.ConstraintSecond[i] = static_cast<uint8_t>(draw(0, k + 1));
      p.s.ConstraintWeight[i] = draw(-50, 50);
    }
    p.s.ComputeValues = true;
    Criterion criterion(p.s);
    const double total = criterion.TotalError();
    // Copies, because BlockPairError below writes its results into the same matrices.
    const auto types = p.s.BlockTypeMatrix;
    const auto errors = p.s.BlockErrorMatrix;
    const auto values = p.s.BlockValueMatrix;
    const double penalty = p.s.ConstraintPenalty;
    // Wipes the chosen types so that a block the pair scans failed to visit could not pass on a
    // leftover from TotalError.
    for (auto& row : p.s.BlockTypeMatrix) row.fill(-7);
    // The order is part of the check: floating-point addition is not associative, so the pairs
    // must be added row by row from the diagonal on, and the constraints last, to give the same
    // bits as TotalError.
    double sum = 0.0;
    for (int r = 1; r <= k; ++r) {
      for (int c = r; c <= k; ++c) sum += criterion.BlockPairError(r, c);
    }
    sum += criterion.ConstraintPenaltyOf();
    // Comparing bit patterns is stricter than ==, which treats 0.0 and -0.0 as equal.
    EXPECT_EQ(std::bit_cast<uint64_t>(sum), std::bit_cast<uint64_t>(total)) << round;
    EXPECT_EQ(penalty, criterion.ConstraintPenaltyOf());
    for (int r = 1; r <= k; ++r) {
      for (int c = 1; c <= k; ++c) {
        EXPECT_EQ(p.s.BlockTypeMatrix[r][c], types[r][c]) << round << " " << r << "," << c;
        EXPECT_EQ(p.s.BlockErrorMatrix[r][c], errors[r][c]) << round << " " << r << "," << c;
        EXPECT_EQ(std::bit_cast<uint64_t>(p.s.BlockValueMatrix[r][c]),
                  std::bit_cast<uint64_t>(values[r][c]))
            << round << " " << r << "," << c;
      }
    }
  }
}

}  // namespace
}  // namespace karvelt
