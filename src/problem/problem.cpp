/*
 * Builds the block model and criterion settings a blockmodeling problem needs, and turns a
 * two-mode network into an ordinary one-mode problem. TwoModeProblem puts row units first and
 * column units after them in one square matrix, and does the same with the clusters, so that code
 * for one mode can work on both. SplitPartition and JoinPartitions rely on that same numbering to
 * move between the joint partition and the two separate ones. Invalid sizes and blocks are
 * reported by exceptions, while Covers only answers yes or no.
 */
#include "problem/problem.h"

#include <stdexcept>
#include <string>

namespace karvelt::problem {

std::string TooManyUnitsMessage(int units) {
  return "The network has " + std::to_string(units) + " units; at most " +
         std::to_string(UnitLimit) + " are possible.";
}

BlockModel::BlockModel(int k) : k_(k) {
  if (k < 1 || k > ClusterLimit) {
    throw std::invalid_argument("a model of " + std::to_string(k) + " clusters");
  }
  // Row 0 and column 0 are stored but unused, so r and s index directly: with k = 3 there are 16
  // entries and block (2, 3) is entry 2 * 4 + 3 = 11.
  const size_t blocks = static_cast<size_t>(k + 1) * static_cast<size_t>(k + 1);
  allowed_.assign(blocks, 0);
  penalty_.assign(blocks, 0);
}

void BlockModel::Set(int r, int s, uint16_t allowed, int32_t penalty) {
  if (!Inside(r, s)) {
    throw std::out_of_range("block (" + std::to_string(r) + ", " + std::to_string(s) +
                            ") of a model of " + std::to_string(k_) + " clusters");
  }
  allowed_[Block(r, s)] = allowed;
  penalty_[Block(r, s)] = penalty;
}

TypeSequence SequenceOf(const TypePriorities& priority) {
  TypeSequence sequence;
  sequence.fill(-1);
  for (int t = 0; t < TypeCount; ++t) {
    const int p = priority[t];
    if (p < 1 || p > TypeCount) continue;
    // A third type with the same priority finds 99, not -1, so the slot stays 99. If types 0 and 4
    // both have priority 1, sequence[1] is 99 and neither type appears.
    sequence[p] = sequence[p] == -1 ? t : 99;
  }
  return sequence;
}

bool Covers(const Clustering& c, int n, int k) {
  // The test for negative n must come before the cast to size_t. With n = 0, only a vector holding
  // a single 0 passes.
  if (n < 0 || k < 1 || k > ClusterLimit || c.size() != static_cast<size_t>(n) + 1 || c[0] != 0) {
    return false;
  }
  for (int u = 1; u <= n; ++u) {
    if (c[u] < 1 || c[u] > k) return false;
  }
  return true;
}

}  // namespace karvelt::problem

namespace karvelt::problem {
namespace {

// The types as numbered: null, "do not care", "symmetric".
constexpr int NullType = 0, DoNotCareType = 10, SymmetricType = 12;

}  // namespace

TwoModeModel::TwoModeModel(int k1, int k2) : rowClusters(k1), columnClusters(k2) {
  if (k1 < 1 || k2 < 1 || k1 + k2 > ClusterLimit) {
    throw std::invalid_argument("a two-mode model of " + std::to_string(k1) + " x " +
                                std::to_string(k2) + " clusters; at most " +
                                std::to_string(ClusterLimit) + " in all are possible");
  }
  const size_t blocks = static_cast<size_t>(k1) * static_cast<size_t>(k2);
  allowed.assign(blocks, 0);
  penalty.assign(blocks, 0);
}

void TwoModeModel::Set(int r, int s, uint16_t types, int32_t blockPenalty) {
  if (r < 1 || r > rowClusters || s < 1 || s > columnClusters) {
    throw std::out_of_range("block (" + std::to_string(r) + ", " + std::to_string(s) +
                            ") of a two-mode model of " + std::to_string(rowClusters) + " x " +
                            std::to_string(columnClusters) + " clusters");
  }
  // Unlike BlockModel there is no unused row or column here: with 3 column clusters, block (2, 1)
  // is entry 3.
  const size_t b = static_cast<size_t>(r - 1) * columnClusters + (s - 1);
  allowed[b] = types;
  penalty[b] = blockPenalty;
}

std::string TwoModeSymmetricMessage() {
  return "The type \"symmetric\" cannot be used in a two-mode network: a block of row units by "
         "column units has no mirror block.";
}

Problem TwoModeProblem(int rows, int columns, const std::vector<double>& values,
                       int32_t tieThreshold, const TwoModeModel& model,
                       CriterionSettings settings) {
  if (rows < 1 || columns < 1) {
    throw std::invalid_argument("a two-mode network needs row and column units");
  }
  if (values.size() != static_cast<size_t>(rows) * static_cast<size_t>(columns)) {
    throw std::invalid_argument("a two-mode network of " + std::to_string(rows) + " x " +
                                std::to_string(columns) + " units with " +
                                std::to_string(values.size()) + " values");
  }
  for (uint16_t set : model.allowed) {
    if (set & (1u << SymmetricType)) throw std::invalid_argument(TwoModeSymmetricMessage());
  }
  // The blocks outside the model take a type that is always tried and errs by nothing there.
  settings.sequence = SequenceOf(settings.priority);
  int filler = -1;
  for (int t : {NullType, DoNotCareType}) {
    const int p = settings.priority[t];
    // A priority shared with another type leaves 99 in the sequence, so this comparison also
    // rejects a type that is not alone at its priority.
    if (p >= 1 && p <= TypeCount && settings.sequence[p] == t) {
      filler = t;
      break;
    }
  }
  if (filler < 0) {
    throw std::invalid_argument(
        "a two-mode network needs the type null or \"do not care\" to have a priority of its "
        "own");
  }
  const int n = rows + columns;
  std::vector<double> all(static_cast<size_t>(n) * n + 1, 0.0);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= columns; ++j) {
      // Column unit j becomes unit rows + j, and entry 0 stays unused. With 2 rows and 3 columns,
      // n is 5 and cell (2, 1) moves from values[3] to all[8].
      all[static_cast<size_t>(i - 1) * n + rows + j] =
          values[static_cast<size_t>(i - 1) * columns + (j - 1)];
    }
  }
  const int k1 = model.rowClusters, k = model.rowClusters + model.columnClusters;
  BlockModel blocks(k);
  for (int r = 1; r <= k; ++r) {
    for (int s = 1; s <= k; ++s) {
      if (r <= k1 && s > k1) {
        const size_t b = static_cast<size_t>(r - 1) * model.columnClusters + (s - k1 - 1);
        blocks.Set(r, s, model.allowed[b], model.penalty[b]);
      } else {
        blocks.Set(r, s, static_cast<uint16_t>(1u << filler), 0);
      }
    }
  }
  Problem p{Tables(n, std::move(all), tieThreshold), std::move(blocks), {}, settings};
  p.rows = rows;
  p.rowClusters = k1;
  return p;
}

TwoPartitions SplitPartition(const Problem& problem, const std::vector<int>& partition) {
  TwoPartitions two;
  const size_t rows = static_cast<size_t>(problem.rows);
  for (size_t u = 0; u < partition.size(); ++u) {
    if (u < rows) {
      two.rows.push_back(partition[u]);
    } else {
      // Joint column clusters follow the row clusters: with 2 row clusters, joint cluster 4 is
      // column cluster 2. In a one-mode problem both offsets are 0, so everything lands here
      // unchanged.
      two.columns.push_back(partition[u] - problem.rowClusters);
    }
  }
  return two;
}

std::vector<int> JoinPartitions(const Problem& problem, const TwoPartitions& partitions) {
  std::vector<int> partition(partitions.rows);
  // Adds back the offset SplitPartition removes, so joining a split partition under the same
  // problem restores it.
  for (int c : partitions.columns) partition.push_back(c + problem.rowClusters);
  return partition;
}

}  // namespace karvelt::problem
