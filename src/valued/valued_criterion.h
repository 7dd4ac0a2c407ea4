// The criterion of a clustering under the approaches on tie values: valued blockmodeling (ties
// count fully from the value m up) and homogeneity blockmodeling (a block's inconsistency is the
// variability of its values, as sums of squares or absolute deviations). They read ValueMatrix,
// choose each block's type by least weighted error along TypeSequence, honour the allowed types,
// penalties, minimal size, error type and constraints as the binary criterion does, and treat
// the diagonal of a diagonal block on its own for the null and complete types.
//
// One object keeps, for the clustering it evaluated last, every unit's sums, sums of squares,
// absolute and clipped sums and greatest values toward every cluster (rows, and the clipped sums
// and greatest values of columns), and each block's result. A call moves the units whose cluster
// changed, which touches the tables of the clusters they left and joined, and evaluates again
// the blocks of those clusters from the tables: a trial of the search costs O(n + k * n) instead
// of O(n * n). The model and the parameters are compared on every call; the object starts afresh
// when they, the number of units or clusters, or many units changed.
// The criterion of the analysis state's clustering under the approaches on tie values (valued
// and homogeneity blockmodeling), read from ValueMatrix and the state's model, parameters and
// constraints; the block rules are those of ValuesCore.
//
// One object keeps the core's tables for the clustering it evaluated last. A call moves the
// units whose cluster changed and evaluates again the blocks of the clusters they left and
// joined: a trial of the search costs O(n + k * n) instead of O(n * n). The model and the
// parameters are compared on every call; the object starts afresh when they, the number of
// units or clusters, or many units changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/decl.h"
#include "valued/values_core.h"

namespace karvelt {

class ValuedCriterion {
 public:
  // `incremental` false: every call evaluates from scratch (the whole evaluation).
  explicit ValuedCriterion(AnalysisState& state, bool incremental = true)
      : s_(state), incremental_(incremental) {}
  ValuedCriterion(const ValuedCriterion&) = delete;
  ValuedCriterion& operator=(const ValuedCriterion&) = delete;

  // The criterion of Clustering; fills BlockTypeMatrix, BlockErrorMatrix (the deviations
  // rounded), BlockRealErrorMatrix, ConstraintPenalty and, under ComputeValues with averages,
  // BlockValueMatrix (the mean of each block's values).
  double TotalError();
  void Invalidate() { valid_ = false; }

 private:
  struct Parameters {
    int32_t approach = 0, homogeneity = 0, errorType = 0, minimalSize = 0, lastTypeIndex = 0;
    double m = 0.0;
    std::array<double, TypeSlots> weight{};
    std::array<int32_t, TypeSlots + 1> sequence{};
    int clusters = -1;
    BlockMatrix<uint16_t> allowed{};
    BlockMatrix<int32_t> penalty{};
    bool operator==(const Parameters&) const = default;
  };

  Parameters Current() const;
  bool SameParameters() const;
  void Rebuild();

  AnalysisState& s_;
  bool incremental_;
  bool valid_ = false;
  Parameters parameters_;
  int n_ = 0, k_ = 0, K_ = 1;
  const double* values_ = nullptr;
  size_t valueSize_ = 0;
  ValuesCore core_;
  std::vector<ValuesBlock> blocks_;  // [r * K + c]
  std::vector<uint8_t> dirty_;       // [cluster]: its blocks are evaluated again
};

// The criterion of Clustering under the state's approach: the binary criterion's direct
// evaluator, or a whole evaluation of the approach on tie values.
double ApproachTotalError(AnalysisState& s);

// "valued, m = 2" and the like; empty under the binary approach.
std::string ApproachText(const AnalysisState& s);

// Whether the state's approach reads the tie values rather than the ties.
inline bool ReadsTieValues(const AnalysisState& s) { return s.Approach != ApproachBinary; }

}  // namespace karvelt
