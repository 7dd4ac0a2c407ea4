// Problems for the picture's tests: a state as a Load and a Run leave it, built by hand.
#pragma once

#include <string>
#include <vector>

#include "criterion/block_error.h"
#include "criterion/model_defaults.h"
#include "state/decl.h"

namespace karvelt::test {

// n units named by `name`, no ties yet, k clusters with null and complete allowed in every block,
// the default block-type tables, and a series whose best clustering puts unit u into
// cluster[u - 1] (0: in no cluster).
inline void PictureProblem(AnalysisState& s, int n, int k, const std::vector<int>& cluster,
                           std::string (*name)(int)) {
  s.UnitCount = n;
  s.CellCount = n * n + 1;
  s.NetworkMatrix.assign(s.CellCount, 0);
  s.TieMatrix.assign(s.CellCount, 0);
  for (int u = 1; u <= n; ++u) s.UnitName[u] = Cut(name(u).append(10, ' '), 10);
  s.NetFileName = "tiny.net";
  s.MatrixTitle = "A tiny problem";
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      s.AllowedTypes[r][c] = 1u << TypeNull | 1u << TypeComplete;
      s.BlockPenalty[r][c] = 1;
    }
  }
  s.TypeSequence.fill(-1);
  ResetModelParameters(s);
  s.ProblemLoaded = true;
  s.ClusterCount = k;
  s.CurrentClusterCount = k;
  s.ReportDue = true;
  s.Repetition = 2;
  for (auto& entry : s.TopTen) entry.Error = EmptyError;
  s.TopTen[1].Count = 1;
  s.TopTen[1].Error = 1.0;
  for (int u = 1; u <= n; ++u) {
    if (cluster[u - 1] > 0) s.TopTen[1].Sets[cluster[u - 1]].set(u);
  }
}

inline void SetTie(AnalysisState& s, int i, int j, int32_t value) {
  const size_t cell = static_cast<size_t>(i - 1) * s.UnitCount + j;
  s.NetworkMatrix[cell] = value;
  s.TieMatrix[cell] = value > 0;
}

}  // namespace karvelt::test
