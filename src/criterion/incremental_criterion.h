// The criterion of Clustering, kept up to date from one call to the next: the same contract and
// the same results, to the bit, as Criterion::TotalError, at a cost proportional to the units
// whose cluster changed since the last call (one or two in a trial of the search).
//
// It keeps, for the clustering it evaluated last, every unit's tie totals toward every cluster
// (and its ties both ways), each block's ties and mutual cells, and each block pair's result. A
// call compares Clustering with that clustering and moves the changed units one by one, which
// touches only the totals of the units tied to them (O(n) each). It then evaluates again the
// block pairs of the clusters that units left or joined since a base clustering (the one the
// trials are made from), taking the greatest totals and the numbers of positive totals from one
// pass over the units per such block (O(n)); the other pairs keep the base's results. All pair
// errors are then summed again in loop order. It starts afresh when many units changed or the
// number of units or clusters changed. The model and the parameters (types, weights, priorities,
// error type, minimal size, densities, allowed types and penalties of the blocks 1..k, cluster
// sizes) are compared on every call, so changing them needs nothing else. Under TraceCriterion or
// ComputeValues the call is made by the direct evaluator, so trace lines and values are its own.
//
// Invalidate() must be called by whoever changes NetworkMatrix or TieMatrix while the object
// lives. Only a matrix of another size or in other storage is noticed on its own: a Load of a
// network with as many units refills the same storage, so an object must not outlive a Load
// (the search makes one for every descent).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "criterion/block_statistics.h"
#include "criterion/criterion.h"
#include "state/decl.h"

namespace karvelt {

class IncrementalCriterion {
 public:
  explicit IncrementalCriterion(AnalysisState& state) : s_(state), direct_(state) {}

  double TotalError();
  // Forgets the kept statistics: the next call evaluates from scratch.
  void Invalidate() { valid_ = false; }

 private:
  struct Parameters {
    int32_t errorType = 0, minimalSize = 0, lastTypeIndex = 0;
    double diaDensity = 0.0, outDensity = 0.0;
    std::array<double, TypeSlots> weight{};
    std::array<int32_t, TypeSlots + 1> sequence{};
    std::vector<uint16_t> allowed;  // [r * K + s]
    std::vector<int32_t> penalty;   // [r * K + s]
    bool operator==(const Parameters&) const = default;
  };

  void Rebuild();
  void Move(int u, int from, int to);
  void GatherMaxima(bool all);
  int TouchedSinceBase();  // marks touched_; returns the number of units that differ
  void TakeParameters(Parameters& p) const;
  BlockStats StatsOf(int r, int c) const;

  size_t Block(int r, int c) const { return static_cast<size_t>(r) * K_ + c; }
  // Per-unit tables by cluster are stored cluster by cluster: [cluster * (n + 1) + unit].
  size_t At(int unit, int c) const { return static_cast<size_t>(c) * (n_ + 1) + unit; }

  AnalysisState& s_;
  Criterion direct_;
  bool valid_ = false;
  int n_ = 0, k_ = 0, K_ = 1;
  const uint8_t* tieData_ = nullptr;
  size_t tieSize_ = 0;

  std::vector<uint16_t> neighbours_;      // units with a tie to or from each unit, in runs
  std::vector<uint32_t> neighbourStart_;  // [u * 3 + run]: start of the run; the next one ends it
  std::vector<uint8_t> cluster_;      // [unit]: the clustering evaluated last
  std::vector<int32_t> size_;         // [cluster]: its units, counted
  std::vector<int32_t> loops_;        // [cluster]: its units with a loop
  // Totals fit a byte: there are at most 255 units.
  std::vector<uint8_t> rowTotal_;     // [At(unit, cluster)]: ties from the unit to the cluster
  std::vector<uint8_t> colTotal_;     // [At(unit, cluster)]: ties from the cluster to the unit
  std::vector<int32_t> ties_;         // [block]: T
  std::vector<int32_t> mutual_;       // [At(unit, cluster)]: other units tied both ways
  std::vector<int32_t> mutualCells_;  // [block]: cells (i, j), i != j, with ties both ways
  // Per block, gathered before the touched pairs are evaluated: mr, pr, mc, pc.
  std::vector<int32_t> maxRow_, positiveRows_, maxCol_, positiveCols_;
  std::vector<PairResult> pairs_;     // [block (r, s), r <= s]
  // The base: a clustering evaluated earlier with every pair's result, from which the current
  // one differs in few units; pairs of clusters untouched since are taken from it.
  bool baseValid_ = false;
  std::vector<uint8_t> baseCluster_;
  ByteArray baseSize_{};
  std::vector<PairResult> basePairs_;
  std::vector<uint8_t> previous_;     // the clustering of the last call
  ByteArray lastSize_{};              // ClusterSize at the last call
  std::vector<uint8_t> touched_;      // [cluster]: left or joined by a unit since the base
  std::vector<int> changed_;          // units whose cluster changed (reused)
  Parameters parameters_, current_;
};

}  // namespace karvelt
