// Deterministic test networks with a planted block structure, and the problem around them: the
// model ({null, complete} or {null, regular} in every block, or a mixed one), the default
// parameters and a clustering. The same seed gives the same network on every platform.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "criterion/block_error.h"
#include "criterion/model_defaults.h"
#include "state/decl.h"

namespace karvelt::bench {

// Mixed: {complete, row-dominant} on the diagonal, {regular, row-function} in the planted
// complete blocks off it, and {null, density} or {null, col-dominant} in the others.
enum class PlantedModel { Structural, Regular, Mixed };

struct PlantedNetwork {
  int units = 250;
  int clusters = 3;
  // Planted cluster of unit u: (u - 1) % clusters + 1. Block (r, s) is planted complete when
  // r = s or s follows r cyclically, null otherwise.
  double inside = 0.85;   // tie probability in a planted complete block
  double outside = 0.05;  // tie probability in a planted null block
  double noise = 0.02;    // further probability that a cell is flipped
  int maxValue = 3;       // ties take values 1..maxValue
  uint64_t seed = 1;
  PlantedModel model = PlantedModel::Structural;
};

// Uniform reals in [0, 1) from 53 bits: the same on every standard library.
class BenchRandom {
 public:
  explicit BenchRandom(uint64_t seed) : engine_(seed) {}
  double Next() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  int Below(int m) { return static_cast<int>(Next() * m); }  // 0..m-1

 private:
  std::mt19937_64 engine_;
};

inline int PlantedCluster(const PlantedNetwork& p, int u) { return (u - 1) % p.clusters + 1; }

// A clustering into k clusters, none empty (k <= n), drawn from the seed.
inline void RandomClustering(AnalysisState& s, int k, uint64_t seed) {
  BenchRandom random(seed);
  const int n = s.UnitCount;
  s.Clustering.fill(0);
  s.ClusterSize.fill(0);
  for (int u = 1; u <= n; ++u) s.Clustering[u] = static_cast<uint8_t>((u - 1) % k + 1);
  for (int u = n; u >= 2; --u) std::swap(s.Clustering[u], s.Clustering[random.Below(u) + 1]);
  for (int u = 1; u <= n; ++u) ++s.ClusterSize[s.Clustering[u]];
  s.ClusterCount = k;
  s.CurrentClusterCount = k;
  s.CurrentClustering = s.Clustering;
  s.CurrentClusterSize = s.ClusterSize;
}

// Fills the network, the names, the model and the parameters of `s`, and a random clustering
// with the planted number of clusters. The list file is opened on /dev/null when it is closed,
// so code that lists can run.
inline void GeneratePlanted(AnalysisState& s, const PlantedNetwork& p) {
  BenchRandom random(p.seed);
  const int n = std::clamp(p.units, 1, MaxUnits);
  const int k = std::clamp(p.clusters, 1, std::min(n, MaxClusters));
  s.UnitCount = n;
  s.CellCount = n * n + 1;
  s.NetworkMatrix.assign(s.CellCount, 0);
  s.TieMatrix.assign(s.CellCount, 0);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const int r = PlantedCluster(p, i), c = PlantedCluster(p, j);
      const bool complete = r == c || c == r % k + 1;
      bool tie = random.Next() < (complete ? p.inside : p.outside);
      if (random.Next() < p.noise) tie = !tie;
      const int value = tie ? 1 + random.Below(std::max(1, p.maxValue)) : 0;
      s.NetworkMatrix[(i - 1) * n + j] = value;
      s.TieMatrix[(i - 1) * n + j] = value > 0;
    }
  }
  for (int u = 1; u <= n; ++u) {
    std::string name = "u" + std::to_string(u);
    name.resize(NameLength, ' ');
    s.UnitName[u] = name;
    s.Order[u] = static_cast<uint8_t>(u);
  }
  s.ModelClusterCount = k;
  for (auto& row : s.AllowedTypes) row.fill(0);
  for (auto& row : s.BlockPenalty) row.fill(0);
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      unsigned types = 1u << TypeNull | 1u << TypeComplete;
      if (p.model == PlantedModel::Regular) types = 1u << TypeNull | 1u << TypeRegular;
      if (p.model == PlantedModel::Mixed) {
        if (r == c) {
          types = 1u << TypeComplete | 1u << TypeRowDominant;
        } else if (c == r % k + 1) {
          types = 1u << TypeRegular | 1u << TypeRowFunction;
        } else {
          types = 1u << TypeNull | 1u << ((r + c) % 2 ? TypeColDominant : TypeDensity);
        }
      }
      s.AllowedTypes[r][c] = static_cast<uint16_t>(types);
      s.BlockPenalty[r][c] = 1;
    }
  }
  s.ConstraintCount = 0;
  ResetModelParameters(s);
  s.TraceCriterion = s.TraceMoves = s.ComputeValues = false;
  if (!s.LstFile.IsOpen()) s.LstFile.OpenRewrite("/dev/null");
  RandomClustering(s, k, p.seed ^ 0x9E3779B97F4A7C15ull);
}

}  // namespace karvelt::bench
