#include <algorithm>
#include <bit>

#include "criterion/block_statistics.h"
#include "environment/format.h"
#include "state/decl.h"

namespace karvelt {

void EvaluateBlock(AnalysisState& s, int r, int c, const BlockStats& st, BlockCounts& counts,
                   BlockErrors& errors, double notAllowed) {
  const bool diagonal = r == c;
  s.TypeSet = static_cast<uint16_t>(s.AllowedTypes[r][c] & 0x7FFF);
  for (int t = 0; t < TypeSlots; ++t) s.TypeAllowed[t] = (s.TypeSet >> t) & 1u;
  s.TypeAllowed[TypeSlots] = false;
  s.Density = diagonal ? s.DiaDensity : s.OutDensity;

  const int32_t nr = st.nr, ns = st.ns, T = st.T, D = st.D;

  if (s.TraceCriterion) {
    s.LstFile.WriteLn(IntW(r, 3) + IntW(nr, 3) + IntW(st.minRow, 3) + IntW(st.mr, 3) +
                      IntW(st.pr, 3) + IntW(D, 5));
    s.LstFile.WriteLn(IntW(c, 3) + IntW(ns, 3) + IntW(st.minCol, 3) + IntW(st.mc, 3) +
                      IntW(st.pc, 3) + IntW(T, 5));
  }

  const int32_t cells = st.c;
  const int32_t penalty = s.BlockPenalty[r][c];
  const bool sizeError = s.ErrorType == 2;
  const int32_t minimal = s.MinimalSize;

  // Only the allowed types are worked out; every other one reads "not allowed".
  for (int t = TypeNull; t <= TypeSymmetric; ++t) errors[t] = notAllowed;
  for (unsigned set = s.TypeSet & DefinedTypes; set != 0; set &= set - 1) {
    const int t = std::countr_zero(set);
    if (!FitsMinimalSize(t, nr, ns, minimal)) continue;
    if (t == TypeDoNotCare) {
      counts[t] = 0;
      errors[t] = 0.0;
      continue;
    }
    const int32_t e = TypeCount(t, st, diagonal, s.Density);
    counts[t] = e;
    errors[t] = WeightedError(e, s.TypeWeight[t], penalty, cells, sizeError);
  }
}

int32_t ChooseType(const AnalysisState& s, const BlockErrors& errors, double& best, double noType) {
  best = noType;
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
