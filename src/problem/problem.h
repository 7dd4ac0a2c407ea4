// A blockmodeling problem sized at run time: the network's tables, the block model, the
// constraints and the settings of the criterion, with what a criterion and a search read of
// each. Units, clusters, priorities and block types keep the numbers the program shows: units
// 1..n, clusters 1..k, priorities 1..13, types 0..12; a vector by unit or cluster leaves its
// entry 0 unused.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "problem/tables.h"

namespace karvelt::problem {

// Units of a network a problem holds. The neighbour lists would hold more, but a caller's
// network comes as a dense matrix (12 bytes a cell in the library), which passes 1 GB near here.
constexpr int UnitLimit = 5000;

// The message for a network above the limit.
std::string TooManyUnitsMessage(int units);

constexpr int ClusterLimit = 50;  // clusters of a model and of a clustering
constexpr int TypeCount = 13;     // block types 0..12

// The allowed types and the penalty of every block (r, s) of k clusters. A block beyond the
// model's clusters allows no type and has penalty 0, as a block the model file does not reach.
class BlockModel {
 public:
  // Every block allows no type, penalty 0; throws std::invalid_argument for k outside
  // 1..ClusterLimit.
  explicit BlockModel(int k);

  int Clusters() const { return k_; }
  // Bit t for type t, as the model file sets them (bits 13..15 are no type).
  uint16_t Allowed(int r, int s) const { return Inside(r, s) ? allowed_[Block(r, s)] : 0; }
  int32_t Penalty(int r, int s) const { return Inside(r, s) ? penalty_[Block(r, s)] : 0; }
  // Throws std::out_of_range for a block beyond the model's clusters.
  void Set(int r, int s, uint16_t allowed, int32_t penalty);

  bool operator==(const BlockModel&) const = default;

 private:
  bool Inside(int r, int s) const { return r >= 1 && r <= k_ && s >= 1 && s <= k_; }
  size_t Block(int r, int s) const { return static_cast<size_t>(r) * (k_ + 1) + s; }
  int k_;
  std::vector<uint16_t> allowed_;  // [r (k + 1) + s]
  std::vector<int32_t> penalty_;
};

// A constraint as the model file gives it, its operands whole numbers: kind 1 puts unit `first`
// in cluster `second`, 2 keeps it out, 3 puts units `first` and `second` together, 4 apart; 5
// gives cluster `second` at least `first` units, 6 at most. Breaking it costs `weight` (5 and 6:
// for each unit too few or too many). Another kind is no constraint, and an operand that is no
// unit 1..n or no cluster of the clustering names nothing.
struct Constraint {
  int32_t kind = 0;
  int32_t weight = 0;
  int32_t first = 0;
  int32_t second = 0;
  bool operator==(const Constraint&) const = default;
};

enum class ErrorType : int32_t { Constant = 1, Size = 2 };
enum class Approach : int32_t { Binary = 0, Valued = 1, Homogeneity = 2 };
enum class Homogeneity : int32_t { SumsOfSquares = 0, AbsoluteDeviations = 1 };

using TypePriorities = std::array<int32_t, TypeCount>;  // [type]: 1..13, 0 for a type left out
using TypeSequence = std::array<int32_t, TypeCount + 1>;

// The order in which the types of a block are tried, from their priorities: [p] is the type of
// priority p, -1 where no type has it and 99 where several have it; [0] is -1.
TypeSequence SequenceOf(const TypePriorities& priority);

namespace detail {
constexpr TypePriorities FirstPriorities() {
  TypePriorities p{};
  for (int t = 0; t < TypeCount; ++t) p[t] = t + 1;
  return p;
}
constexpr TypeSequence FirstSequence() {
  TypeSequence s{};
  s[0] = -1;
  for (int t = 0; t < TypeCount; ++t) s[t + 1] = t;
  return s;
}
constexpr std::array<double, TypeCount> EqualWeights() {
  std::array<double, TypeCount> w{};
  for (double& x : w) x = 1.0;
  return w;
}
}  // namespace detail

// What, with the tables and the model, decides the criterion of a clustering. The defaults are
// those a Load sets.
struct CriterionSettings {
  ErrorType errorType = ErrorType::Constant;
  // The least number of rows (columns) of a block for the types that need it: the dominant,
  // regular and functional ones of a side.
  int32_t minimalSize = 1;
  bool averages = false;  // block values are the averages of their values
  double diaDensity = 0.75, outDensity = 0.5;  // the density type's, in and off the diagonal
  std::array<double, TypeCount> weight = detail::EqualWeights();
  TypePriorities priority = detail::FirstPriorities();
  TypeSequence sequence = detail::FirstSequence();  // SequenceOf(priority) once built
  Approach approach = Approach::Binary;
  double m = 1.0;  // valued: the value from which a tie counts fully
  Homogeneity homogeneity = Homogeneity::SumsOfSquares;

  bool operator==(const CriterionSettings&) const = default;
};

struct Problem {
  Tables tables;
  BlockModel model;
  std::vector<Constraint> constraints;
  CriterionSettings settings;
  // A two-mode network is held as one of its row and column units together: units 1..rows are
  // the row units, clusters 1..rowClusters theirs, the others the column units' (0: one mode).
  int rows = 0;
  int rowClusters = 0;

  bool TwoMode() const { return rows > 0; }
  bool operator==(const Problem&) const = default;
};

// The model of a two-mode network: the allowed types and the penalty of every block (r, s) of
// row cluster r 1..rowClusters and column cluster s 1..columnClusters.
struct TwoModeModel {
  // Throws std::invalid_argument for no cluster of a mode or more than ClusterLimit in all.
  TwoModeModel(int rowClusters, int columnClusters);
  int rowClusters, columnClusters;
  std::vector<uint16_t> allowed;  // [(r - 1) * columnClusters + s - 1]
  std::vector<int32_t> penalty;
  void Set(int r, int s, uint16_t types, int32_t blockPenalty);
};

// The message for a two-mode model that allows "symmetric" in some block: that type compares a
// block with its mirror, and a block of row by column units has none.
std::string TwoModeSymmetricMessage();

// The problem of a rows x columns network (values row by row, 0-based), held as one-mode: ties
// only from row units to column units, its blocks those of `model`, every other block allowing
// only a type of error 0 whatever it holds (null, or "do not care" where the priorities leave
// null out) with penalty 0. Throws std::invalid_argument for a model that allows "symmetric"
// (TwoModeSymmetricMessage), a type other than null or "do not care" would have to stand
// for the blocks outside it, or a mode without units.
Problem TwoModeProblem(int rows, int columns, const std::vector<double>& values,
                       int32_t tieThreshold, const TwoModeModel& model,
                       CriterionSettings settings);

// The two partitions of a partition of a two-mode problem (every unit's cluster in unit order, as
// a series files it): the row units' clusters 1..rowClusters and the column units'
// 1..columnClusters.
struct TwoPartitions {
  std::vector<int> rows, columns;
  bool operator==(const TwoPartitions&) const = default;
};
TwoPartitions SplitPartition(const Problem& problem, const std::vector<int>& partition);
// The partition of the problem's units that a pair of partitions makes.
std::vector<int> JoinPartitions(const Problem& problem, const TwoPartitions& partitions);

// The cluster 1..k of every unit 1..n; entry 0 is unused (0).
using Clustering = std::vector<uint8_t>;
static_assert(ClusterLimit <= UINT8_MAX);
// Whether `c` gives each of n units a cluster 1..k, and nothing more.
bool Covers(const Clustering& c, int n, int k);

}  // namespace karvelt::problem
