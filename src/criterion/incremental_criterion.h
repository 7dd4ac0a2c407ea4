// The criterion of Clustering, kept up to date from one call to the next: the same contract and
// the same results, to the bit, as Criterion::TotalError, at a cost proportional to what changed
// since the last call (one or two units in a trial of the search).
//
// It keeps, for the clustering it evaluated last, every unit's tie totals toward every cluster
// (and its ties both ways), each block's ties and mutual cells, the numbers of positive row and
// column totals of each block (only while many blocks allow a type that reads them), and each
// block pair's result. A call finds the units whose cluster differs from that clustering and
// moves them one by one, which touches only the totals of the units tied to them. It then
// evaluates again the block pairs of the clusters that units left or joined since a base
// clustering (the one the trials are made from), and only the types each block allows; the
// greatest totals (and the positive ones, when they are not kept) are gathered by a pass over the
// units only for the blocks that read them. The other pairs keep the base's results, and all pair
// errors are summed again in loop order. It starts afresh when many units changed or the number of
// units or clusters changed. The model and the parameters (types, weights, priorities, error type,
// minimal size, densities, allowed types and penalties of the blocks 1..k, cluster sizes) are
// compared on every call with a few block copies, so changing them needs nothing else. Under
// TraceCriterion or ComputeValues the call is made by the direct evaluator, so trace lines and
// values are its own.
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
#include "criterion/pair_plans.h"
#include "state/decl.h"

namespace karvelt {

// What an evaluator makes of the network alone, with the tie matrix it was made from; handed on
// to the next evaluator of the thread when one ends.
struct IncrementalNetworkTables {
  std::vector<uint8_t> ties;
  size_t stride = 0;
  std::vector<uint16_t> neighbours;      // units with a tie to or from each unit, in runs
  std::vector<uint32_t> neighbourStart;  // [u * 3 + run]: start of the run; the next one ends it
  // A unit with many ties is moved by word-wide passes over its rows instead: [u * stride + i]
  // the tie from i to u, from u to i, and both ways (i != u).
  std::vector<uint8_t> dense;  // [u]: moved by the passes
  std::vector<uint8_t> tieTo, tieFrom, tieBoth;
};

class IncrementalCriterion {
 public:
  explicit IncrementalCriterion(AnalysisState& state) : s_(state), direct_(state) {}
  ~IncrementalCriterion();

  double TotalError();
  // Forgets the kept statistics: the next call evaluates from scratch.
  void Invalidate() { valid_ = false; }

 private:
  // The parameters the pair results were formed with.
  struct Parameters {
    int32_t errorType = 0, minimalSize = 0, lastTypeIndex = 0;
    double diaDensity = 0.0, outDensity = 0.0;
    std::array<double, TypeSlots> weight{};
    std::array<int32_t, TypeSlots + 1> sequence{};
    int clusters = -1;  // k when they were taken
    BlockMatrix<uint16_t> allowed{};
    BlockMatrix<int32_t> penalty{};
  };

  void Rebuild();
  void MakeNetworkTables();  // the ties and neighbours of every unit
  void CountTotals();        // the totals and counters of the clustering
  template <bool TrackPositive>
  void Move(int u, int from, int to);
  template <bool TrackPositive>
  void PassDense(int u, int from, int to);
  void CountPositive();
  void GatherTotals(bool all);
  // The pair (r, s), r <= s, as EvaluatePair forms it, working out only the types of each
  // block's plan (and "symmetric" where the symmetric rule may need it).
  void EvaluatePairFast(int r, int c, PairResult& p) const;
  bool TakeParameters();  // true when they differ from the kept ones (which it then replaces)
  void ResetBase();       // the clustering evaluated last becomes the base
  BlockStats StatsOf(int r, int c, bool asymmetric) const;

  size_t Block(int r, int c) const { return static_cast<size_t>(r) * K_ + c; }
  // Per-unit tables by cluster are stored cluster by cluster, [cluster * stride + unit], each
  // cluster's run padded with zeros to whole sixteen-byte words.
  size_t At(int unit, int c) const { return static_cast<size_t>(c) * stride_ + unit; }
  bool Touched(int c) const { return touchCount_[c] != 0 || s_.ClusterSize[c] != baseSize_[c]; }

  AnalysisState& s_;
  Criterion direct_;
  bool valid_ = false;
  int n_ = 0, k_ = 0, K_ = 1;
  size_t stride_ = 16;  // n + 1 rounded up to a multiple of 16
  const uint8_t* tieData_ = nullptr;
  size_t tieSize_ = 0;

  IncrementalNetworkTables net_;
  ByteArray cluster_{};         // [unit]: the clustering evaluated last
  std::vector<int32_t> size_;   // [cluster]: its units, counted
  std::vector<int32_t> loops_;  // [cluster]: its units with a loop
  // Totals fit a byte: there are at most 255 units.
  std::vector<uint8_t> rowTotal_;  // [At(unit, cluster)]: ties from the unit to the cluster
  std::vector<uint8_t> colTotal_;  // [At(unit, cluster)]: ties from the cluster to the unit
  std::vector<uint8_t> mutual_;    // [At(unit, cluster)]: other units tied both ways
  // Per block: its ties, its cells (i, j), i != j, with ties both ways, the rows and columns
  // with a positive total (kept by the moves while trackPositive_, else counted by the passes
  // where read), and the greatest totals
  // (gathered before the touched pairs are evaluated, where needed).
  struct Counters {
    int32_t ties = 0, mutual = 0, positiveRows = 0, positiveCols = 0, maxRow = 0, maxCol = 0;
  };
  std::vector<Counters> block_;
  bool trackPositive_ = false;  // the moves keep the positive totals (else the passes count them)
  std::vector<uint8_t> needMaxRow_, needMaxCol_;  // [block]: allows row- / col-dominant
  std::vector<uint8_t> scanRow_, scanCol_;  // [block]: the passes over its rows / columns: 1 for
                                            // the greatest total, 2 for the positive ones
  bool anyScan_ = false;
  PairPlans plans_;                // the choice of each block's type along its allowed ones
  std::vector<PairResult> pairs_;  // [block (r, s), r <= s]
  // The base: a clustering evaluated earlier with every pair's result, from which the current
  // one differs in few units; pairs of clusters untouched since are taken from it.
  bool baseValid_ = false;
  ByteArray baseCluster_{};
  ByteArray baseSize_{};
  std::vector<PairResult> basePairs_;
  int baseDistance_ = 0;             // units whose cluster differs from the base
  std::vector<int32_t> touchCount_;  // [cluster]: such units that left or joined it
  std::vector<uint8_t> touched_;     // [cluster]: its pairs are evaluated in this call
  ByteArray lastSize_{};             // ClusterSize at the last call
  ByteArray changed_{};              // units whose cluster changed in this call (reused)
  ByteArray changedFrom_{};          // and the clusters they left
  Parameters parameters_;
};

}  // namespace karvelt
