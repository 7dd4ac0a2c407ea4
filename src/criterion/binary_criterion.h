// The binary criterion of a problem sized at run time (its network read through the tie lists),
// kept through moves of single units. A problem that the analysis state can hold gives the same
// errors, to the bit, as the criterion of the state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "criterion/block_statistics.h"
#include "criterion/pair_plans.h"
#include "problem/problem.h"
#include "state/decl.h"

namespace karvelt::engine {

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

// The criterion of the clustering it holds, kept up to date through moves of single units. A
// trial changes one or two units, evaluates, and is then kept or undone.
class BinaryCriterion {
 public:
  BinaryCriterion(const problem::Problem& problem, int clusters);

  // Takes a clustering ([1..n], clusters 1..k) and evaluates it from scratch.
  double Reset(const std::vector<uint8_t>& clustering);
  double Error() const { return error_; }
  int Cluster(int u) const { return cluster_[u]; }
  int Size(int c) const { return size_[c]; }
  const std::vector<uint8_t>& Clustering() const { return cluster_; }

  // The criterion with unit u in cluster `to`, or with units i and j exchanged; the change
  // stays until Keep() or Undo().
  double TryMove(int u, int to);
  double TryExchange(int i, int j);
  void Keep();
  void Undo();

  // The full evaluation of the clustering held, with the block matrices and values.
  Evaluation Evaluate();
  // The criterion of the clustering held, from statistics gathered afresh (what the kept ones
  // must always equal).
  double DirectError();

 private:
  struct Counters {
    int32_t ties = 0, mutual = 0, positiveRows = 0, positiveCols = 0;
  };
  template <bool TrackPositive>
  void Move(int u, int from, int to);
  void Gather(std::vector<Counters>& blocks, std::vector<int32_t>& loops,
              std::vector<int32_t>& rowTotal, std::vector<int32_t>& colTotal,
              std::vector<int32_t>& mutual) const;
  BlockStats StatsOf(int r, int c, const std::vector<Counters>& blocks,
                     const std::vector<int32_t>& loops, const std::vector<int32_t>& rowTotal,
                     const std::vector<int32_t>& colTotal) const;
  double PairError(int r, int c);
  double Sum(const double* pairs) const;
  double Penalty() const;
  double EvaluateTouched(int a, int b);
  size_t At(int u, int c) const { return static_cast<size_t>(c) * stride_ + u; }
  size_t Block(int r, int c) const { return static_cast<size_t>(r) * K_ + c; }

  const problem::Problem& p_;
  PairPlans plans_;      // the trials' choice of types, along the allowed ones only
  int n_, k_, K_;
  size_t stride_;
  // Beyond the analysis state's units no finite error stands for a block without a type.
  TypeSentinels sentinels_;
  bool trackPositive_ = false;
  std::vector<uint8_t> needMaxRow_, needMaxCol_;  // [block]
  bool anyMaxima_ = false;
  std::vector<uint8_t> cluster_;  // [unit]
  std::vector<int32_t> size_, loops_;
  std::vector<int32_t> rowTotal_, colTotal_, mutual_;  // [At(unit, cluster)]
  std::vector<Counters> block_;
  std::vector<double> pairs_, trial_;          // [Block(r, c)], r <= c
  std::vector<std::vector<int32_t>> members_;  // only while some block allows a dominant type
  std::vector<int32_t> place_;                 // [unit]: its place in its cluster's members
  double error_ = 0.0, trialError_ = 0.0;
  // The trial in progress: units moved (up to two) and where they came from.
  int moved_ = 0, movedUnit_[2] = {0, 0}, movedFrom_[2] = {0, 0};
};

}  // namespace karvelt::engine
