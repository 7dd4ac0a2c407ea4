#include <algorithm>

#include "criterion/block_statistics.h"
#include "state/decl.h"

namespace karvelt {

namespace {

// A quotient in extended precision; a divisor of 0 (a block of an empty cluster) gives 0.
long double Quotient(long double x, long double divisor) { return divisor != 0 ? x / divisor : 0; }

}  // namespace

double BlockValueOf(const AnalysisState& s, int r, int c, int t, const ValueStats& v) {
  return BlockValueOf(s.DiaDensity, s.OutDensity, r, c, t, v);
}

double BlockValueOf(double diaDensity, double outDensity, int r, int c, int t,
                    const ValueStats& v) {
  const bool diagonal = r == c;
  const long double V = static_cast<long double>(v.V);
  const int64_t cells = static_cast<int64_t>(v.nr) * v.ns;
  // A diagonal block without a loop leaves its diagonal cells out of the divisor.
  const bool withoutLoop = diagonal && !v.loop;
  const int64_t inner = withoutLoop ? cells - v.nr : cells;
  long double value = 0;
  switch (t) {
    case TypeNull:
    case TypeDoNotCare:
      value = Quotient(V, cells);
      break;
    case TypeComplete:
      value = Quotient(V, inner);
      break;
    case TypeRowDominant:
    case TypeColRegular:
    case TypeColFunction:
      value = Quotient(V, v.ns);
      break;
    case TypeColDominant:
    case TypeRowRegular:
    case TypeRowFunction:
      value = Quotient(V, v.nr);
      break;
    case TypeRegular:
      value = Quotient(V, std::max(v.nr, v.ns));
      break;
    case TypeDensity:
      value = Quotient(Quotient(V, inner), diagonal ? diaDensity : outDensity);
      break;
    case TypeNonNull:
      value = V;
      break;
    case TypeSymmetric:
      value = Quotient(V, v.P);
      break;
    default:  // no type chosen
      value = 0;
      break;
  }
  return static_cast<double>(value);
}

}  // namespace karvelt
