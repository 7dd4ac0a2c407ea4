#include <algorithm>
#include <cmath>

#include "criterion/block_statistics.h"
#include "environment/format.h"
#include "state/decl.h"

namespace karvelt {

namespace {

// Round to the nearest integer, exact halves to the even neighbour.
int32_t RoundEven(long double x) { return static_cast<int32_t>(std::nearbyint(x)); }

// The density count's threshold q; the product and the half are formed in extended precision.
int32_t DensityQuota(int32_t cells, double density) {
  return RoundEven(static_cast<long double>(cells) * static_cast<long double>(density) + 0.5L);
}

}  // namespace

void EvaluateBlock(AnalysisState& s, int r, int c, const BlockStats& st, BlockCounts& counts,
                   BlockErrors& errors) {
  const bool diagonal = r == c;
  s.TypeSet = static_cast<uint16_t>(s.AllowedTypes[r][c] & 0x7FFF);
  for (int t = 0; t < TypeSlots; ++t) s.TypeAllowed[t] = (s.TypeSet >> t) & 1u;
  s.TypeAllowed[TypeSlots] = false;
  s.Density = diagonal ? s.DiaDensity : s.OutDensity;

  const int32_t nr = st.nr, ns = st.ns, T = st.T, D = st.D;
  const int32_t zr = nr - st.pr, zc = ns - st.pc;
  const int32_t d = diagonal ? (2 * D <= nr ? D : nr - D) : 0;

  if (s.TraceCriterion) {
    s.LstFile.WriteLn(IntW(r, 3) + IntW(nr, 3) + IntW(st.minRow, 3) + IntW(st.mr, 3) +
                      IntW(st.pr, 3) + IntW(D, 5));
    s.LstFile.WriteLn(IntW(c, 3) + IntW(ns, 3) + IntW(st.minCol, 3) + IntW(st.mc, 3) +
                      IntW(st.pc, 3) + IntW(T, 5));
  }

  const int32_t cells = st.c;
  const long double penalty = s.BlockPenalty[r][c];
  const bool sizeError = s.ErrorType == 2;
  const int32_t minimal = s.MinimalSize;

  for (int t = TypeNull; t <= TypeSymmetric; ++t) {
    bool usable = s.TypeAllowed[t];
    switch (t) {
      case TypeRowDominant:
      case TypeColRegular:
      case TypeColFunction:
        usable = usable && ns >= minimal;
        break;
      case TypeColDominant:
      case TypeRowRegular:
      case TypeRowFunction:
        usable = usable && nr >= minimal;
        break;
      default:
        break;
    }
    if (!usable) {
      errors[t] = NotAllowed;
      continue;
    }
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
        e = DensityQuota(base, s.Density) - T;
        if (e < 0) e = 0;
        break;
      }
      case TypeDoNotCare:
        counts[t] = 0;
        errors[t] = 0.0;
        continue;
      case TypeNonNull:
        e = T == 0 ? 1 : 0;
        break;
      case TypeSymmetric:
        e = st.A;
        break;
    }
    counts[t] = e;
    const long double w = s.TypeWeight[t];
    long double weighted;
    if (sizeError) {
      // A block without cells is divided by 1, so its error stays finite.
      const long double divisor = cells != 0 ? static_cast<long double>(cells) : 1.0L;
      weighted = static_cast<long double>(e) + 1.0L;
      weighted = weighted * w * penalty / divisor;
    } else {
      weighted = static_cast<long double>(e) * w * penalty;
    }
    errors[t] = static_cast<double>(weighted);
  }
}

int32_t ChooseType(const AnalysisState& s, const BlockErrors& errors, double& best) {
  best = NoTypeError;
  int32_t chosen = -1;
  const int last = std::min(s.LastTypeIndex, static_cast<int32_t>(TypeSymmetric));
  for (int p = 1; p <= last + 1; ++p) {
    const int32_t u = s.TypeSequence[p];
    if (u < 0 || u > TypeSymmetric) continue;  // -1 (free) and 99 (conflict) are passed over
    if (errors[u] < best) {
      best = errors[u];
      chosen = u;
    }
  }
  return chosen;
}

}  // namespace karvelt
