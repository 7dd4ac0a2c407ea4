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
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/decl.h"

namespace karvelt {

class ValuedCriterion {
 public:
  // `incremental` false: every call evaluates from scratch (the whole evaluation).
  explicit ValuedCriterion(AnalysisState& state, bool incremental = true)
      : s_(state), incremental_(incremental) {}
  ~ValuedCriterion();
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
  // What the types of one block share, gathered once for the block: its sums (those the approach
  // reads), and the parts of the regular types, each when a type first asks for it.
  struct BlockSums {
    long double S = 0, Q = 0, A = 0, C = 0, dS = 0, dQ = 0, dA = 0, dC = 0;
    bool rowsDone = false, colsDone = false, spreadDone = false;
    long double rowPart = 0, colPart = 0, rowG = 0, colG = 0;  // spreads of the greatest values
    long double spread = 0;                                    // complete and density, homogeneity
  };
  struct BlockResult {
    double error = NoTypeError;  // weighted error of the chosen type
    double deviation = -1.0;     // its deviation, -1 when no type
    int32_t type = -1;
    double mean = 0.0;
  };

  Parameters Current() const;
  bool SameParameters() const;
  void Rebuild();
  void Move(int v, int from, int to);
  void RefreshRowMax(int u, int c);
  void RefreshColMax(int u, int c);
  void GatherSums(int r, int c);
  bool AllWhole() const;
  void EvaluateBlock(int r, int c, BlockResult& out);
  double Deviation(int t, int r, int c);
  double Clip(double x) const { return x < m_ ? x : m_; }
  size_t At(int u, int c) const { return static_cast<size_t>(u) * K_ + c; }
  double Value(int i, int j) const { return values_[static_cast<size_t>(i - 1) * n_ + j]; }

  AnalysisState& s_;
  bool incremental_;
  bool valid_ = false;
  Parameters parameters_;
  int n_ = 0, k_ = 0, K_ = 1;
  double m_ = 1.0;
  bool squares_ = true;
  const double* values_ = nullptr;
  size_t valueSize_ = 0;

  ByteArray cluster_{};                    // [unit]: the clustering evaluated last, 0 outside 1..k
  std::vector<std::vector<int>> members_;  // [cluster]: its units
  std::vector<int> position_;              // [unit]: its place in members_
  // [At(unit, cluster)]: the sums over the cells from the unit to the cluster's units (row*) and
  // from the cluster's units to the unit (col*).
  template <class T>
  struct SumTables {
    std::vector<T> rowSum, rowSquares, rowAbsolute, rowClipped, colClipped;
    void Assign(size_t size);
  };
  template <class T>
  void FillSums(SumTables<T>& t);
  template <class T>
  void MoveSums(SumTables<T>& t, int v, int from, int to);
  template <class T>
  void GatherSums(const SumTables<T>& t, int r, int c);
  long double RowClipped(size_t a) const {
    return counts_ ? static_cast<long double>(whole_.rowClipped[a]) : real_.rowClipped[a];
  }
  long double ColClipped(size_t a) const {
    return counts_ ? static_cast<long double>(whole_.colClipped[a]) : real_.colClipped[a];
  }
  // Where every value (and m) is whole and small, the sums are kept in integers: exact, as the
  // wide reals are then too, and far cheaper to move.
  bool counts_ = false;
  SumTables<long double> real_;
  SumTables<int64_t> whole_;
  // Counts: each block's sums and each cluster's sums on the diagonal, of the values and of the
  // one other part the approach reads (Parts), kept by the moves: a block's sums cost nothing.
  std::array<std::vector<int64_t>, 2> blockSums_, diagonalSums_;
  int64_t Parts(double x) const;
  void FillBlockSums();
  void MoveBlockSums(int v, int from, int to);
  // Whether a block allows a type that reads the greatest values; if none does, they are not kept.
  bool needMax_ = true;
  std::vector<double> rowMax_, colMax_;
  // How many cells hold the greatest value: a moved cell that held it rescans only when it was
  // the last one (a row of zeros would otherwise rescan on every move).
  std::vector<int32_t> rowMaxCount_, colMaxCount_;
  BlockSums sums_;
  // Homogeneity with absolute deviations: the off-diagonal cells in order of their values, cut
  // into buckets of about equal numbers of cells, and each block's count and sum of values per
  // bucket; a block's median is then found in one bucket instead of among all its cells.
  void BuildBuckets();
  void Shift(int cell, int fromBlock, int toBlock, double x);
  long double OffDiagonalDeviations(int r, int c);
  // The cells of a block above which its median is sought in the buckets.
  double BucketsWorthIt(int cells) const;
  bool bucketed_ = false;
  int buckets_ = 0;
  std::vector<double> sortedFor_;     // the values sortedCells_ was sorted by
  std::vector<int32_t> sortedCells_;  // (i - 1) * n + (j - 1), i != j, by value
  std::vector<int32_t> bucketStart_;  // [bucket]: its first place in sortedCells_; one more
  std::vector<uint16_t> bucketOf_;    // [cell]
  std::vector<int32_t> bucketCount_;  // [(r * K + c) * buckets_ + bucket]
  std::vector<long double> bucketSum_;
  std::vector<BlockResult> blocks_;  // [r * K + c]
  std::vector<uint8_t> dirty_;       // [cluster]: its blocks are evaluated again
  std::vector<double> scratch_, scratch2_;
};

// The criterion of Clustering under the state's approach: the binary criterion's direct
// evaluator, or a whole evaluation of the approach on tie values.
double ApproachTotalError(AnalysisState& s);

// "valued, m = 2" and the like; empty under the binary approach.
std::string ApproachText(const AnalysisState& s);

// Whether the state's approach reads the tie values rather than the ties.
inline bool ReadsTieValues(const AnalysisState& s) { return s.Approach != ApproachBinary; }

}  // namespace karvelt
