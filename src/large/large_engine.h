// The search of one problem of any size up to LargeUnitLimit units: the same criterion, moves,
// exchanges, starting clusterings and best ten as the search of the analysis state, on the
// problem sized at run time (its network read through the tie lists) and clusterings as vectors. A
// problem that the analysis state can hold gives, for the same seed, the same best ten through
// either.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "criterion/block_statistics.h"
#include "criterion/pair_plans.h"
#include "problem/problem.h"
#include "state/decl.h"

namespace karvelt::large {

// Units of a network this engine takes. The neighbour lists would hold more, but a caller's
// network comes as a dense matrix (12 bytes a cell in the library), which passes 1 GB near here.
constexpr int LargeUnitLimit = 5000;

// The message for a network above the limit.
std::string TooManyUnitsMessage(int units);

// The evaluation of a clustering: what the matrices of the state would hold.
struct LargeEvaluation {
  double error = 0.0;
  double constraintPenalty = 0.0;
  int clusters = 0;
  std::vector<int32_t> types, counts;  // [r * k + c], 0-based blocks
  std::vector<double> values;          // under the averaging rule only
};

// The criterion of the clustering it holds, kept up to date through moves of single units. A
// trial changes one or two units, evaluates, and is then kept or undone.
class LargeCriterion {
 public:
  LargeCriterion(const problem::Problem& problem, int clusters);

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
  LargeEvaluation Evaluate();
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

// One descent from `start` as the search defines it: moves until n visits accept nothing, then
// one scan of exchanges (first improvement), and again, until a scan accepts nothing.
struct DescentResult {
  std::vector<uint8_t> clustering;
  double error = 0.0;
  int64_t trials = 0, sweeps = 0;
};
DescentResult Descend(const problem::Problem& problem, int clusters,
                      const std::vector<uint8_t>& start);

// The starting clustering of repetition `repetition` of a random series, drawn as the search of
// the state draws it.
std::vector<uint8_t> RandomStart(int n, int k, int32_t repetition, RandomGenerator& random);

struct LargeEntry {
  int32_t repetition = 0;
  double error = 0.0;
  std::vector<int> partition;
};

struct SeriesOptions {
  int clusters = 2;
  int32_t repetitions = 1;
  std::vector<std::vector<int>> starts;  // one repetition each, in place of random starts
  int threads = 1;
  std::function<bool()> stop;                      // asked after every filed repetition
  std::function<void(int32_t, int32_t)> progress;  // done, planned
  std::function<void(const LargeEntry&)> filed;    // every repetition's result, in order
};

struct SeriesResult {
  int clusters = 0;
  int32_t repetitions = 0;  // run
  bool stopped = false;
  std::vector<LargeEntry> bestTen;
  LargeEvaluation best;  // of the first of the best ten
};

// Repetitions in order, searched on up to `threads` threads (capped as WorkerCount caps them, and
// fewer where the system gives fewer) and filed in repetition order into the best ten; the
// generator gives the same draws as on one thread.
SeriesResult RunSeries(const problem::Problem& problem, const SeriesOptions& options,
                       RandomGenerator& random);

}  // namespace karvelt::large
