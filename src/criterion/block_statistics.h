// The pieces shared by the direct and the incremental evaluator: the statistics of one block,
// the error of a block under each type from its statistics, the choice of a type, the pair of
// blocks (r, s) and (s, r) with the symmetric rule, the block values and the constraints.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "criterion/block_error.h"
#include "state/decl.h"

namespace karvelt {

struct AnalysisState;

// What the error counts of block (r, s) are made of.
struct BlockStats {
  int32_t nr = 0, ns = 0;              // units in the row and column cluster, counted
  int32_t c = 0;                       // cells: ClusterSize[r] * ClusterSize[s]
  int32_t T = 0;                       // ties
  int32_t pr = 0, pc = 0;              // rows and columns with a positive total
  int32_t mr = 0, mc = 0;              // greatest row and column total
  int32_t minRow = 999, minCol = 999;  // least totals, shown by the trace only
  int32_t D = 0;                       // loops inside the block (0 off the diagonal)
  int32_t A = 0;                       // asymmetric cells, already halved on the diagonal
};

// What the value of block (r, s) is made of.
struct ValueStats {
  int32_t nr = 0, ns = 0;
  int64_t V = 0;      // sum of the network values (kept exact, no 32-bit wrap)
  int32_t P = 0;      // cells with a positive value
  bool loop = false;  // a positive value on the diagonal of a diagonal block
};

// The recorded outcome of the pair (r, s), r <= s: its error and, per orientation, the type
// finally chosen (-1: none) and its count (-1 when no type).
struct PairResult {
  double error = 0.0;
  int32_t type1 = -1, count1 = -1;  // block (r, s)
  int32_t type2 = -1, count2 = -1;  // block (s, r), unused when r = s
};

// The errors that stand for a type that cannot be taken (not allowed, or failing its minimal-size
// test) and for a block orientation in which no type can be chosen (where the search for a type
// starts). Up to MaxUnits units the files depend on 999999 and 999998; beyond, a block of
// thousands of cells easily has a larger error, so there no finite number may stand for them.
struct TypeSentinels {
  double notAllowed = NotAllowed;
  double noType = NoTypeError;
};
inline TypeSentinels SentinelsFor(int units) {
  if (units <= MaxUnits) return {};
  constexpr double none = std::numeric_limits<double>::infinity();
  return {none, none};
}

// A sum of two errors: formed in extended precision, as every error is, and stored as a double.
inline double AddErrors(double a, double b) {
  return static_cast<double>(static_cast<long double>(a) + static_cast<long double>(b));
}

// The bits of the defined types 0..12 in an allowed set.
constexpr unsigned DefinedTypes = (1u << (TypeSymmetric + 1)) - 1;

// Whether type t passes its minimal-size test in a block of nr rows and ns columns.
inline bool FitsMinimalSize(int t, int32_t nr, int32_t ns, int32_t minimal) {
  switch (t) {
    case TypeRowDominant:
    case TypeColRegular:
    case TypeColFunction:
      return ns >= minimal;
    case TypeColDominant:
    case TypeRowRegular:
    case TypeRowFunction:
      return nr >= minimal;
    default:
      return true;
  }
}

// The density count's threshold q; the product and the half are formed in extended precision
// and rounded to the nearest integer, exact halves to the even neighbour.
// Kept out of line: it is rare, and the library call it makes costs registers wherever it is.
[[gnu::noinline]] inline int32_t DensityQuota(int32_t cells, double density) {
  return static_cast<int32_t>(
      std::nearbyint(static_cast<long double>(cells) * static_cast<long double>(density) + 0.5L));
}

// The error count of type t (any defined type but "do not care") of block (r, s), r = s when
// `diagonal`, with the block's density threshold.
[[gnu::always_inline]] inline int32_t TypeCount(int t, const BlockStats& st, bool diagonal,
                                                double density) {
  const int32_t nr = st.nr, ns = st.ns, T = st.T, D = st.D, cells = st.c;
  const int32_t zr = nr - st.pr, zc = ns - st.pc;
  const int32_t d = diagonal ? (2 * D <= nr ? D : nr - D) : 0;
  int32_t e = 0;
  switch (t) {
    case TypeNull:
      e = diagonal ? T - D + d : T;
      break;
    case TypeComplete:
      e = diagonal ? cells - T + D + d - nr : cells - T;
      break;
    case TypeRowDominant:
      e = (ns - st.mr) * nr;
      if (diagonal && D == 0) e -= nr;
      break;
    case TypeColDominant:
      e = (nr - st.mc) * ns;
      if (diagonal && D == 0) e -= ns;
      break;
    case TypeRegular:
      e = zc * nr + zr * st.pc;
      break;
    case TypeRowRegular:
      e = zr * ns;
      break;
    case TypeColRegular:
      e = zc * nr;
      break;
    case TypeRowFunction:
      e = T - st.pr + zr * ns;
      break;
    case TypeColFunction:
      e = T - st.pc + zc * nr;
      break;
    case TypeDensity: {
      const int32_t base = diagonal && D == 0 ? cells - nr : cells;
      e = DensityQuota(base, density) - T;
      if (e < 0) e = 0;
      break;
    }
    case TypeNonNull:
      e = T == 0 ? 1 : 0;
      break;
    case TypeSymmetric:
      e = st.A;
      break;
    default:
      break;
  }
  return e;
}

// The weighted error of count e, formed in extended precision and stored as a double. Under
// the size error type a block without cells is divided by 1, so its error stays finite.
inline double WeightedError(int32_t e, double weight, int32_t penalty, int32_t cells,
                            bool sizeError) {
  const long double w = weight;
  const long double p = penalty;
  long double weighted;
  if (sizeError) {
    const long double divisor = cells != 0 ? static_cast<long double>(cells) : 1.0L;
    weighted = static_cast<long double>(e) + 1.0L;
    weighted = weighted * w * p / divisor;
  } else {
    weighted = static_cast<long double>(e) * w * p;
  }
  return static_cast<double>(weighted);
}

// The counts and weighted errors of every type of block (r, s) from its statistics, `notAllowed`
// for a type that cannot be taken; writes the two trace lines under TraceCriterion. Counts of
// types not evaluated keep what they held.
void EvaluateBlock(AnalysisState& s, int r, int c, const BlockStats& st, BlockCounts& counts,
                   BlockErrors& errors, double notAllowed = NotAllowed);

// The type of least error along TypeSequence (ties to the earlier slot), of an error below
// `noType`; -1 and `noType` when no type qualifies.
int32_t ChooseType(const AnalysisState& s, const BlockErrors& errors, double& best,
                   double noType = NoTypeError);

// Pair (r, s), r <= s, with the symmetric rule and the " error[ " trace lines; `rs` and `sr` are
// the statistics of (r, s) and (s, r) (`sr` is not read when r = s). Writes no matrix.
PairResult EvaluatePair(AnalysisState& s, int r, int c, const BlockStats& rs, const BlockStats& sr,
                        const TypeSentinels& sentinels = {});

// The value of block (r, s) under chosen type t with the averaging rule's formulas.
double BlockValueOf(const AnalysisState& s, int r, int c, int t, const ValueStats& v);
// The same with the density type's densities, in and off the diagonal, given.
double BlockValueOf(double diaDensity, double outDensity, int r, int c, int t, const ValueStats& v);

// The sum of the constraint penalties for Clustering and ClusterSize.
double ConstraintPenaltyFor(const AnalysisState& s);

}  // namespace karvelt
