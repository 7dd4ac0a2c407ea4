// The incremental binary criterion, once for every width of its tie totals: bytes while the
// units allow it (at most 255: a total never passes the number of units), 32 bits beyond. A
// trial moves one or a few units, evaluates the block pairs of the clusters it touched, and is
// then kept or undone. A problem that the analysis state can hold gives the same errors, to the
// bit, as the criterion of the state.
//
// Per unit and cluster it keeps the ties from the unit to the cluster (row), from the cluster to
// the unit (column) and the other units of the cluster tied both ways (mutual); per block its
// ties, mutual cells, the numbers of positive row and column totals (kept by the moves only where
// many blocks read them, else counted where read) and the greatest totals (gathered only for the
// blocks that read them and are evaluated again); per block pair its result.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "criterion/block_statistics.h"
#include "criterion/pair_plans.h"
#include "problem/problem.h"
#include "state/decl.h"

namespace karvelt::engine {

// The constraint penalty of clustering `cluster` ([1..n]) with cluster sizes `size` ([1..k]);
// an operand names the unit or cluster of that number, nothing where there is none.
double ConstraintPenalty(const std::vector<problem::Constraint>& constraints, int units,
                         int clusters, const uint8_t* cluster, const int32_t* size);

// The evaluation of a clustering: what the matrices of the state would hold.
struct Evaluation {
  double error = 0.0;
  double constraintPenalty = 0.0;
  int clusters = 0;
  std::vector<int32_t> types, counts;  // [r * k + c], 0-based blocks
  std::vector<double> values;          // under the averaging rule only
  // The approaches on tie values: each block's deviation, -1 without a type (counts holds it
  // rounded). Empty under the binary approach.
  std::vector<double> realErrors;
};

// What a criterion reads of the network: the tie lists of its tables and, for a network of at
// most 255 units, every unit's ties as byte rows, so that a unit with many ties is moved by
// word-wide passes ([u * stride + i]: the tie from i to u, from u to i, both ways, i != u).
struct TieNetwork {
  explicit TieNetwork(const problem::Tables& tables);

  int n = 0;
  size_t stride = 16;                        // n + 1 rounded up to a multiple of 16
  const problem::TieLists* lists = nullptr;  // of the tables, which must outlive this
  std::vector<uint8_t> dense;                // [u]: moved by the passes (byte rows only)
  std::vector<uint8_t> tieTo, tieFrom, tieBoth;
};

// The criterion over totals of type Total (uint8_t up to 255 units, int32_t for any number).
template <class Total>
class BinaryCriterionOf {
 public:
  // The criterion of a problem, which must outlive it.
  BinaryCriterionOf(const problem::Problem& problem, int clusters);
  // Of a network alone, with the allowed sets of the blocks ([r * (k + 1) + c]) and the plans
  // their types are chosen by, and no constraints: PairSum() is for the caller to add its own.
  BinaryCriterionOf(std::shared_ptr<const TieNetwork> network, int clusters,
                    const std::vector<uint16_t>& allowed, const PairPlans& plans);

  // Takes a clustering ([1..n], clusters 1..k) and evaluates it from scratch.
  double Reset(const uint8_t* clustering);
  double Error() const { return trial_ ? trialError_ : error_; }
  // The sum of the pair errors, without the constraint penalty.
  double PairSum() const { return trial_ ? trialSum_ : sum_; }
  int Cluster(int u) const { return pending_ ? base_[u] : cluster_[u]; }
  int Size(int c) const {
    if (!pending_) return size_[c];
    int size = size_[c];
    for (int u : movedUnit_) size += (base_[u] == c) - (cluster_[u] == c);
    return size;
  }
  int Units() const { return n_; }
  // [unit], zeros past n up to a multiple of 16 entries; not after an Undo() (whose unit may
  // not be back yet) until the next trial, Keep() or Reset().
  const uint8_t* ClusterData() const { return cluster_.data(); }
  std::vector<uint8_t> Clustering() const {
    const std::vector<uint8_t>& held = pending_ ? base_ : cluster_;
    return {held.begin(), held.begin() + n_ + 1};
  }
  // The result of pair (r, s), r <= s, for the clustering held (with the trial in progress).
  const PairResult& Pair(int r, int c) const {
    const size_t b = Block(r, c);
    return trial_ && (Touched(r) || Touched(c)) ? trialPairs_[b] : pairs_[b];
  }

  // Every pair result formed from now on is also written to these block matrices, as the
  // analysis state holds them ([r][s] and [s][r]); MirrorAll writes those of the clustering
  // held.
  void Mirror(BlockMatrix<int32_t>* types, BlockMatrix<int32_t>* counts) {
    Settle();
    types_ = types;
    counts_ = counts;
  }
  void MirrorAll() const;

  // The criterion with unit u in cluster `to`, or with units i and j exchanged, from the
  // clustering held (a trial in progress is kept first); the change stays until Keep() or
  // Undo().
  double TryMove(int u, int to);
  double TryExchange(int i, int j);
  // The criterion with units[x] in to[x] as well: the trial in progress is extended.
  double TryMoves(const int* units, const uint8_t* to, int count);
  void Keep();
  void Undo();
  bool TrialPending() const { return trial_; }
  // The units whose cluster differs from the clustering the trial was made from.
  int BaseDistance() const { return baseDistance_; }

  // The full evaluation of the clustering held, with the block matrices and values (values
  // only for a criterion of a problem).
  Evaluation Evaluate();
  // The criterion of the clustering held, from statistics gathered afresh (what the kept ones
  // must always equal).
  double DirectError() const;

 private:
  struct Counters {
    int32_t ties = 0, mutual = 0, positiveRows = 0, positiveCols = 0, maxRow = 0, maxCol = 0;
  };
  static constexpr bool Narrow = sizeof(Total) == 1;

  void Init(const std::vector<uint16_t>& allowed);
  template <bool TrackPositive>
  void Move(int u, int from, int to);
  template <bool TrackPositive>
  void PassDense(int u, int from, int to);
  void MoveAny(int u, int to);
  void CountTotals();
  void GatherTotals(bool all);
  BlockStats StatsOf(int r, int c, bool asymmetric) const;
  void EvaluatePair(int r, int c, PairResult& p) const;
  double Penalty() const;
  void Shift(int u, int to);
  void Settle();
  void TakeBack(int keep1, int keep2);
  bool Touched(int c) const { return touchCount_[c] != 0; }
  double EvaluateTrial();
  void Write(int r, int c, const PairResult& p) const;
  size_t At(int u, int c) const { return static_cast<size_t>(c) * stride_ + u; }
  size_t Block(int r, int c) const { return static_cast<size_t>(r) * K_ + c; }

  const problem::Problem* problem_ = nullptr;  // with its constraints and values, if any
  std::shared_ptr<const TieNetwork> net_;
  PairPlans plans_;
  int n_, k_, K_;
  size_t stride_;  // of the totals: n + 1 rounded up to whole sixteen-byte words
  bool trackPositive_ = false;
  std::vector<uint8_t> scanRow_, scanCol_;  // [block]: 1 the greatest total, 2 the positive ones
  bool anyScan_ = false;
  std::vector<uint8_t> cluster_;  // [unit], padded as ClusterData
  std::vector<int32_t> size_, loops_;
  std::vector<Total> rowTotal_, colTotal_, mutual_;  // [At(unit, cluster)]
  std::vector<Counters> block_;
  std::vector<PairResult> pairs_, trialPairs_;  // [Block(r, c)], r <= c
  double sum_ = 0.0, error_ = 0.0, trialSum_ = 0.0, trialError_ = 0.0;
  // The trial in progress: the clustering it was made from (whose pair results pairs_ holds),
  // the units moved since, the units among them that are not back, and for every cluster the
  // moves of those units from or to it. The pairs of untouched clusters are the base's.
  bool trial_ = false;
  std::vector<uint8_t> base_;  // [unit]
  std::vector<int32_t> movedUnit_;
  std::vector<uint8_t> inTrial_;  // [unit]
  int baseDistance_ = 0;
  std::vector<int32_t> touchCount_;  // [cluster]
  // The units of an undone trial are put back only as the next trial needs: a descent tries a
  // unit in every cluster in turn, and a unit with every later one, so a trial moves what
  // differs from the last one, not everything twice.
  bool pending_ = false;
  BlockMatrix<int32_t>* types_ = nullptr;
  BlockMatrix<int32_t>* counts_ = nullptr;
};

extern template class BinaryCriterionOf<uint8_t>;
extern template class BinaryCriterionOf<int32_t>;

// The criterion of a problem at the width its units allow, chosen when made; callers need not
// know it.
class BinaryCriterion {
 public:
  BinaryCriterion(const problem::Problem& problem, int clusters);

  double Reset(const std::vector<uint8_t>& clustering);
  double Error() const { return narrow_ ? narrow_->Error() : wide_->Error(); }
  int Cluster(int u) const { return narrow_ ? narrow_->Cluster(u) : wide_->Cluster(u); }
  int Size(int c) const { return narrow_ ? narrow_->Size(c) : wide_->Size(c); }
  std::vector<uint8_t> Clustering() const {
    return narrow_ ? narrow_->Clustering() : wide_->Clustering();
  }
  double TryMove(int u, int to) {
    return narrow_ ? narrow_->TryMove(u, to) : wide_->TryMove(u, to);
  }
  double TryExchange(int i, int j) {
    return narrow_ ? narrow_->TryExchange(i, j) : wide_->TryExchange(i, j);
  }
  void Keep() { narrow_ ? narrow_->Keep() : wide_->Keep(); }
  void Undo() { narrow_ ? narrow_->Undo() : wide_->Undo(); }
  Evaluation Evaluate() { return narrow_ ? narrow_->Evaluate() : wide_->Evaluate(); }
  double DirectError() { return narrow_ ? narrow_->DirectError() : wide_->DirectError(); }
  // Whether the totals are bytes.
  bool Narrow() const { return narrow_ != nullptr; }

 private:
  std::unique_ptr<BinaryCriterionOf<uint8_t>> narrow_;
  std::unique_ptr<BinaryCriterionOf<int32_t>> wide_;
};

}  // namespace karvelt::engine
