// The blockmodel criterion of the clustering in Clustering/ClusterSize: every block's type chosen
// by least error and priority, the symmetric rule, the type, error and value matrices, and the
// constraint penalties. This direct evaluator recomputes everything on each call.
#pragma once

#include "criterion/block_error.h"

namespace karvelt {

struct AnalysisState;

namespace detail {
struct CriterionScratch;
CriterionScratch& ThreadScratch();  // the working arrays of this thread, reused by every call
}  // namespace detail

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
  detail::CriterionScratch& scratch_ = detail::ThreadScratch();
};

}  // namespace karvelt
