// The pieces shared by the direct and the incremental evaluator: the statistics of one block,
// the error of a block under each type from its statistics, the choice of a type, the pair of
// blocks (r, s) and (s, r) with the symmetric rule, the block values and the constraints.
#pragma once

#include <cstdint>

#include "criterion/block_error.h"

namespace karvelt {

struct AnalysisState;

// What the error counts of block (r, s) are made of.
struct BlockStats {
  int32_t nr = 0, ns = 0;          // units in the row and column cluster, counted
  int32_t c = 0;                   // cells: ClusterSize[r] * ClusterSize[s]
  int32_t T = 0;                   // ties
  int32_t pr = 0, pc = 0;          // rows and columns with a positive total
  int32_t mr = 0, mc = 0;          // greatest row and column total
  int32_t minRow = 999, minCol = 999;  // least totals, shown by the trace only
  int32_t D = 0;                   // loops inside the block (0 off the diagonal)
  int32_t A = 0;                   // asymmetric cells, already halved on the diagonal
};

// What the value of block (r, s) is made of.
struct ValueStats {
  int32_t nr = 0, ns = 0;
  int64_t V = 0;     // sum of the network values (kept exact, no 32-bit wrap)
  int32_t P = 0;     // cells with a positive value
  bool loop = false; // a positive value on the diagonal of a diagonal block
};

// The recorded outcome of the pair (r, s), r <= s: its error and, per orientation, the type
// finally chosen (-1: none) and its count (-1 when no type).
struct PairResult {
  double error = 0.0;
  int32_t type1 = -1, count1 = -1;  // block (r, s)
  int32_t type2 = -1, count2 = -1;  // block (s, r), unused when r = s
};

// A sum of two errors: formed in extended precision, as every error is, and stored as a double.
inline double AddErrors(double a, double b) {
  return static_cast<double>(static_cast<long double>(a) + static_cast<long double>(b));
}

// The counts and weighted errors of every type of block (r, s) from its statistics; writes the
// two trace lines under TraceCriterion. Counts of types not evaluated keep what they held.
void EvaluateBlock(AnalysisState& s, int r, int c, const BlockStats& st, BlockCounts& counts,
                   BlockErrors& errors);

// The type of least error along TypeSequence (ties to the earlier slot); -1 and 999998.0 when
// no type qualifies.
int32_t ChooseType(const AnalysisState& s, const BlockErrors& errors, double& best);

// Pair (r, s), r <= s, with the symmetric rule and the " error[ " trace lines; `rs` and `sr` are
// the statistics of (r, s) and (s, r) (`sr` is not read when r = s). Writes no matrix.
PairResult EvaluatePair(AnalysisState& s, int r, int c, const BlockStats& rs,
                        const BlockStats& sr);

// The value of block (r, s) under chosen type t with the averaging rule's formulas.
double BlockValueOf(const AnalysisState& s, int r, int c, int t, const ValueStats& v);

// The sum of the constraint penalties for Clustering and ClusterSize.
double ConstraintPenaltyFor(const AnalysisState& s);

}  // namespace karvelt
