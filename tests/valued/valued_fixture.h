// A problem for the criteria on tie values, set up without files: a matrix of real values, a
// clustering, every block allowing the given types with penalty 1, priorities in a given order.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "criterion/block_error.h"
#include "criterion/criterion.h"
#include "criterion/model_defaults.h"
#include "state/decl.h"

namespace karvelt::test {

// The peer's codes of the block types, by our type numbers 0..10.
inline const std::vector<std::string>& PeerCodes() {
  static const std::vector<std::string> codes = {"nul", "com", "rdo", "cdo", "reg", "rre",
                                                 "cre", "rfn", "cfn", "avg", "dnc"};
  return codes;
}

inline int TypeOfCode(const std::string& code) {
  const auto& codes = PeerCodes();
  return static_cast<int>(std::find(codes.begin(), codes.end(), code) - codes.begin());
}

struct ValuedProblem {
  // values[i][j]: the tie from unit i + 1 to unit j + 1; types in the order of their priority.
  ValuedProblem(const std::vector<std::vector<double>>& values, const std::vector<int>& clustering,
                const std::vector<int>& types) {
    const int n = static_cast<int>(values.size());
    s.UnitCount = n;
    s.CellCount = n * n + 1;
    s.NetworkMatrix.assign(s.CellCount, 0);
    s.TieMatrix.assign(s.CellCount, 0);
    s.ValueMatrix.assign(s.CellCount, 0.0);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const double x = values[i][j];
        s.ValueMatrix[i * n + j + 1] = x;
        s.NetworkMatrix[i * n + j + 1] = static_cast<int32_t>(std::lround(x));
        s.TieMatrix[i * n + j + 1] = x >= 1;
      }
    }
    ResetModelParameters(s);
    SetTypes(types);
    for (auto& row : s.BlockPenalty) row.fill(1);
    SetClustering(clustering);
  }

  void SetTypes(const std::vector<int>& types) {
    uint16_t set = 0;
    for (int t : types) set = static_cast<uint16_t>(set | (1u << t));
    for (auto& row : s.AllowedTypes) row.fill(set);
    // The listed types first, in their order; the others after them.
    int next = 1;
    for (int t : types) s.TypePriority[t] = static_cast<uint8_t>(next++);
    for (int t = 0; t <= TypeSymmetric; ++t) {
      if (std::find(types.begin(), types.end(), t) == types.end()) {
        s.TypePriority[t] = static_cast<uint8_t>(next++);
      }
    }
    Criterion(s).RebuildSequence();
  }

  void SetClustering(const std::vector<int>& clustering) {
    s.Clustering.fill(0);
    s.ClusterSize.fill(0);
    int k = 0;
    for (size_t u = 0; u < clustering.size(); ++u) {
      s.Clustering[u + 1] = static_cast<uint8_t>(clustering[u]);
      ++s.ClusterSize[clustering[u]];
      k = std::max(k, clustering[u]);
    }
    s.ClusterCount = k;
  }

  AnalysisState s;
};

// Equal within 1e-9 relative (absolute near zero).
inline bool Close(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

}  // namespace karvelt::test
