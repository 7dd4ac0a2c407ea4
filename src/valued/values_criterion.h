// The criterion of a problem sized at run time under the approaches on tie values (valued and
// homogeneity blockmodeling), kept through moves of single units, with the binary criterion's
// interface. A problem that the analysis state can hold gives the errors of the criterion of the
// state wherever the sums of its values are exact in extended precision (whole values, and
// reals of few binary digits); other reals agree to the rounding of the sums, which follow
// the order of the moves.
#pragma once

#include <cstdint>
#include <vector>

#include "criterion/binary_criterion.h"
#include "problem/problem.h"
#include "valued/values_core.h"

namespace karvelt::engine {


class ValuesCriterion {
 public:
  // Throws std::invalid_argument under the binary approach or for k outside 1..50.
  ValuesCriterion(const problem::Problem& problem, int clusters);

  // Takes a clustering ([1..n], clusters 1..k) and evaluates it from scratch.
  double Reset(const std::vector<uint8_t>& clustering);
  double Error() const { return error_; }
  int Cluster(int u) const;
  int Size(int c) const { return size_[c]; }
  const std::vector<uint8_t>& Clustering() const {
    Settle();
    return core_.Clustering();
  }

  // The criterion with unit u in cluster `to`, or with units i and j exchanged; the change
  // stays until Keep() or Undo().
  double TryMove(int u, int to);
  double TryExchange(int i, int j);
  void Keep();
  void Undo();

  // The full evaluation of the clustering held: types, rounded and real deviations, means
  // under the averaging rule.
  Evaluation Evaluate();
  // The criterion of the clustering held, from tables gathered afresh (what the kept ones must
  // always equal).
  double DirectError();

 private:
  ValuesSetup SetupOf(bool incremental) const;
  size_t Block(int r, int c) const { return static_cast<size_t>(r) * K_ + c; }
  double Total(const std::vector<ValuesBlock>& blocks, const uint8_t* cluster,
               const int32_t* size) const;
  double EvaluateTouched(int a, int b);
  // Moves the units an undone trial left in their trial clusters back, but those in `keep`.
  void Settle(int keep1 = 0, int keep2 = 0) const;
  // Unit u, where the core holds it, to cluster c.
  void Place(int u, int c) const;

  const problem::Problem& p_;
  int n_, k_, K_;
  // The tables. An undone trial's units stay where the trial put them until the next trial or
  // a look at the clustering: a unit the next trial moves again goes there in one move, as the
  // search's trials of one unit to every cluster in turn do.
  mutable ValuesCore core_;
  mutable int owed_ = 0, owedUnit_[2] = {0, 0}, owedCluster_[2] = {0, 0};
  std::vector<int32_t> size_;        // [cluster]
  std::vector<ValuesBlock> blocks_;  // [Block(r, c)]
  // The blocks a trial evaluated again, as they were before it: Undo puts them back.
  std::vector<ValuesBlock> saved_;
  std::vector<uint32_t> savedAt_;
  double error_ = 0.0, trialError_ = 0.0;
  // The trial in progress: units moved (up to two) and where they came from.
  int moved_ = 0, movedUnit_[2] = {0, 0}, movedFrom_[2] = {0, 0};
};

}  // namespace karvelt::engine
