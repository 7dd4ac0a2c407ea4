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
    sequence[p] = sequence[p] == -1 ? t : 99;
  }
  return sequence;
}

bool Covers(const Clustering& c, int n, int k) {
  if (n < 0 || k < 1 || k > ClusterLimit || c.size() != static_cast<size_t>(n) + 1 || c[0] != 0) {
    return false;
  }
  for (int u = 1; u <= n; ++u) {
    if (c[u] < 1 || c[u] > k) return false;
  }
  return true;
}

}  // namespace karvelt::problem
