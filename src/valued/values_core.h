// The block rules of the approaches on tie values, over a network of any size: valued
// blockmodeling (ties count fully from the value m up) and homogeneity blockmodeling (a block's
// inconsistency is the variability of its values, as sums of squares or absolute deviations).
// Each block's type is chosen by least weighted error along the type sequence, under the allowed
// types, penalties, minimal size and error type; the diagonal of a diagonal block is treated on
// its own for the null and complete types. The criterion on the analysis state and the engine's
// criterion both stand on this one object.
//
// It keeps, for the clustering it holds, every unit's sums, sums of squares, absolute and
// clipped sums and greatest values toward every cluster (rows, and the clipped sums and greatest
// values of columns). A move of one unit touches the tables of the clusters it left and joined,
// O(n); a block is then evaluated from the tables, O(size of its clusters).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "criterion/block_statistics.h"
#include "state/decl.h"

namespace karvelt {

// What, with the values, decides the block errors. Blocks are [r * (k + 1) + c], clusters 1..k.
struct ValuesSetup {
  int units = 0;
  // Cell (i, j) at (i - 1) * units + j, entry 0 unused; `valueCount` entries. Not copied: they
  // must outlive the core and stay unchanged while it holds them.
  const double* values = nullptr;
  size_t valueCount = 0;
  int clusters = 0;
  bool valued = true;    // valued, or homogeneity
  bool squares = true;   // homogeneity: sums of squares, or absolute deviations
  double m = 1.0;        // valued: the value from which a tie counts fully
  bool sizeError = false;
  int32_t minimalSize = 1;
  std::array<double, TypeSlots> weight{};
  std::array<int32_t, TypeSlots + 1> sequence{};  // [p]: the type of priority p
  int32_t lastType = TypeSymmetric;               // the sequence is read up to slot lastType + 1
  std::vector<uint16_t> allowed;                  // [block]
  std::vector<int32_t> penalty;                   // [block]
  TypeSentinels sentinels{};
  // The medians of large blocks from buckets of sorted cells (absolute deviations only).
  bool incremental = true;
  // Keep the cells sorted by value for the next core of this thread on the same values (a copy
  // of the values tells them apart); without it a core sorts once for as long as it lives.
  bool shareSorted = false;
};

// The off-diagonal cells of a network in order of their values, cut into buckets.
struct ValuesOrder {
  std::vector<int32_t> cells;        // (i - 1) * n + (j - 1), i != j, by value, ties by cell
  std::vector<int32_t> bucketStart;  // [bucket]: its first place in cells; one more
  std::vector<uint16_t> bucketOf;    // [cell]
};

// One block's outcome.
struct ValuesBlock {
  double error = NoTypeError;  // weighted error of the chosen type
  double deviation = -1.0;     // its deviation, -1 when no type
  int32_t type = -1;
  double mean = 0.0;  // of all its values
};

class ValuesCore {
 public:
  ValuesCore() = default;
  ~ValuesCore();
  ValuesCore(const ValuesCore&) = delete;
  ValuesCore& operator=(const ValuesCore&) = delete;

  // Takes the setup and a clustering ([1..units]; a cluster outside 1..k is left out of every
  // block) and gathers the tables from scratch.
  void Build(ValuesSetup setup, const uint8_t* clustering);
  const ValuesSetup& Setup() const { return p_; }
  // Unit v, now in `from`, joins `to`.
  void Move(int v, int from, int to);
  int Cluster(int u) const { return cluster_[u]; }
  const std::vector<uint8_t>& Clustering() const { return cluster_; }
  int Members(int c) const { return static_cast<int>(members_[c].size()); }
  // Block (r, c) from the tables, its cells counted as `cells` by the size error type.
  void EvaluateBlock(int r, int c, int64_t cells, ValuesBlock& out);
  // A rounded deviation, as the block error matrix shows it.
  static int32_t Rounded(const ValuesBlock& b);

 private:
  struct BlockSums {
    long double S = 0, Q = 0, A = 0, C = 0, dS = 0, dQ = 0, dA = 0, dC = 0;
    bool rowsDone = false, colsDone = false, spreadDone = false;
    long double rowPart = 0, colPart = 0, rowG = 0, colG = 0;  // spreads of the greatest values
    long double spread = 0;                                    // complete and density, homogeneity
  };

  void RefreshRowMax(int u, int c);
  void RefreshColMax(int u, int c);
  void GatherSums(int r, int c);
  bool AllWhole() const;
  double Deviation(int t, int r, int c);
  int32_t Choose(const BlockErrors& errors) const;
  double Clip(double x) const { return x < m_ ? x : m_; }
  size_t At(int u, int c) const { return static_cast<size_t>(u) * K_ + c; }
  size_t Block(int r, int c) const { return static_cast<size_t>(r) * K_ + c; }
  double Value(int i, int j) const { return values_[static_cast<size_t>(i - 1) * n_ + j]; }

  ValuesSetup p_;
  int n_ = 0, k_ = 0, K_ = 1;
  double m_ = 1.0;
  bool valued_ = true, squares_ = true;
  const double* values_ = nullptr;

  std::vector<uint8_t> cluster_;           // [unit]: 0 outside 1..k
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
  // Shared on the thread: the values sortedCells_ was sorted by, and the cut of this core.
  std::vector<double> sortedFor_;
  std::vector<int32_t> sortedCells_, bucketStart_;
  std::vector<uint16_t> bucketOf_;
  // Not shared on the thread: the order every core on the same values holds (values told apart
  // by a hash of their bits).
  std::shared_ptr<const ValuesOrder> order_;
  const double* hashed_ = nullptr;
  uint64_t hash_ = 0, orderHash_ = 0;
  // The order in use, from either.
  const int32_t* cellsBy_ = nullptr;
  const int32_t* bucketStartOf_ = nullptr;
  const uint16_t* bucketOfCell_ = nullptr;
  std::vector<int32_t> bucketCount_;  // [(r * K + c) * buckets_ + bucket]
  std::vector<long double> bucketSum_;
  std::vector<double> scratch_, scratch2_;
};

}  // namespace karvelt
