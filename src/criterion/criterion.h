// The blockmodel criterion of the clustering in Clustering/ClusterSize: every block's type chosen
// by least error and priority, the symmetric rule, the type, error and value matrices, and the
// constraint penalties. This direct evaluator recomputes everything on each call.
#pragma once

#include <cstdint>
#include <vector>

#include "criterion/block_error.h"
#include "criterion/block_statistics.h"

namespace karvelt {

struct AnalysisState;

class Criterion {
 public:
  explicit Criterion(AnalysisState& state) : s_(state) {}

  // The criterion of Clustering; fills the type and error matrices, ConstraintPenalty, the trace
  // lines under TraceCriterion and, under ComputeValues, the block values.
  double TotalError();
  double BlockPairError(int r, int s);
  // Zeroes counts first, so a count that a type does not write reads 0.
  void BlockError(int r, int s, BlockCounts& counts, BlockErrors& errors);
  void BlockValue(int r, int s, int t);
  // Derives TypeSequence from TypePriority; shows "Priorities are not OK!" on a conflict.
  void RebuildSequence();
  double ConstraintPenaltyOf();  // the penalty of the constraints for Clustering/ClusterSize

 private:
  AnalysisState& s_;
  // Working arrays of the one-pass evaluation, kept so that repeated calls on one object
  // allocate nothing. Cluster 0 collects units whose cluster number lies outside 1..k.
  std::vector<uint8_t> cluster_;    // [unit]: cluster 1..k, or 0
  std::vector<int32_t> size_;       // [cluster]: counted units
  std::vector<int32_t> loops_;      // [cluster]: units with a loop
  std::vector<int32_t> rowTotal_;   // [unit * K + cluster]: ties from the unit to the cluster
  std::vector<int32_t> colTotal_;   // [unit * K + cluster]: ties from the cluster to the unit
  std::vector<int32_t> asymmetric_; // [r * K + s]: cells (i, j) with b(i, j) != b(j, i)
  std::vector<int32_t> rowPairs_;   // [cluster]: asymmetric pairs of one row
  std::vector<BlockStats> blocks_;  // [r * K + s]
};

}  // namespace karvelt
