#include "criterion/incremental_criterion.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "problem/tables.h"

namespace karvelt {

namespace {

// Whether `length` bytes at a and b are the same: a short run is read as two words that may
// overlap, a long one by memcmp.
inline bool SameBytes(const void* a, const void* b, size_t length) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  auto same = [&](auto word, size_t at) {
    decltype(word) u, v;
    std::memcpy(&u, x + at, sizeof u);
    std::memcpy(&v, y + at, sizeof v);
    return u == v;
  };
  if (length > 16) return std::memcmp(x, y, length) == 0;
  if (length >= 8) return same(uint64_t{}, 0) && same(uint64_t{}, length - 8);
  if (length >= 4) return same(uint32_t{}, 0) && same(uint32_t{}, length - 4);
  if (length >= 2) return same(uint16_t{}, 0) && same(uint16_t{}, length - 2);
  return length == 0 || x[0] == y[0];
}

// Sixteen bytes at a time (the compiler's vector extension: SSE2 or its like where there is
// one, plain code elsewhere).
using Bytes16 = uint8_t __attribute__((vector_size(16)));

inline Bytes16 Load16(const uint8_t* p) {
  Bytes16 x;
  std::memcpy(&x, p, 16);
  return x;
}

inline bool Any(Bytes16 x) {
  uint64_t half[2];
  std::memcpy(half, &x, 16);
  return (half[0] | half[1]) != 0;
}

// Whether N bytes at a and b are the same, N known here: whole words and a last one that may
// overlap, with no library call.
template <size_t N>
inline bool SameFixed(const void* a, const void* b) {
  static_assert(N >= 16);
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  Bytes16 diff = Load16(x + N - 16) ^ Load16(y + N - 16);
  for (size_t at = 0; at + 16 <= N; at += 16) diff |= Load16(x + at) ^ Load16(y + at);
  return !Any(diff);
}

}  // namespace

struct IncrementalCriterion::Network {
  Network(int units, const uint8_t* tie)
      : n(units),
        ties(tie, tie + Cells(units)),
        tables(units, std::vector<double>(tie, tie + Cells(units)), 1),
        net(tables) {}
  static size_t Cells(int n) { return static_cast<size_t>(n) * n + 1; }
  bool Same(int units, const uint8_t* tie) const {
    return n == units && std::memcmp(ties.data(), tie, Cells(units)) == 0;
  }

  int n;
  std::vector<uint8_t> ties;
  problem::Tables tables;  // a tie is a value of at least 1
  engine::TieNetwork net;
};

namespace {

// The network last made on this thread, handed on from one evaluator to the next: the descents
// of a Run all read one network, and each makes its evaluator anew.
thread_local std::shared_ptr<const IncrementalCriterion::Network> lastNetwork;

}  // namespace

bool IncrementalCriterion::ParametersChanged(int k) const {
  const Parameters& p = parameters_;
  auto same = [](const auto& kept, const auto& now) {
    return std::memcmp(&kept, &now, sizeof kept) == 0;
  };
  // The blocks (r, s), r, s = 1..k, row by row.
  auto sameBlocks = [k](const auto& kept, const auto& now) {
    bool equal = true;
    for (int r = 1; equal && r <= k; ++r) {
      equal = SameBytes(&kept[r][1], &now[r][1], k * sizeof(kept[r][1]));
    }
    return equal;
  };
  return !(p.clusters == k && p.errorType == s_.ErrorType && p.minimalSize == s_.MinimalSize &&
           p.lastTypeIndex == s_.LastTypeIndex && same(p.diaDensity, s_.DiaDensity) &&
           same(p.outDensity, s_.OutDensity) &&
           SameFixed<sizeof p.weight>(&p.weight, &s_.TypeWeight) &&
           SameFixed<sizeof p.sequence>(&p.sequence, &s_.TypeSequence) &&
           sameBlocks(p.allowed, s_.AllowedTypes) && sameBlocks(p.penalty, s_.BlockPenalty));
}

void IncrementalCriterion::TakeParameters(int k) {
  Parameters& p = parameters_;
  p.clusters = k;
  p.allowed = s_.AllowedTypes;
  p.penalty = s_.BlockPenalty;
  p.errorType = s_.ErrorType;
  p.minimalSize = s_.MinimalSize;
  p.lastTypeIndex = s_.LastTypeIndex;
  p.diaDensity = s_.DiaDensity;
  p.outDensity = s_.OutDensity;
  p.weight = s_.TypeWeight;
  p.sequence = s_.TypeSequence;
}

double IncrementalCriterion::Fresh(int n, int k) {
  valid_ = false;
  criterion_.reset();
  // A unit outside the clusters 1..k belongs to no block: rare, left to the direct evaluator.
  bool refused = n < 1 || k < 1;
  for (int u = 1; u <= n; ++u) refused |= s_.Clustering[u] - 1u >= static_cast<unsigned>(k);
  if (refused) return direct_.TotalError();
  const uint8_t* tie = s_.TieMatrix.data();
  if (!network_ || !network_->Same(n, tie)) {
    if (lastNetwork && lastNetwork->Same(n, tie)) {
      network_ = lastNetwork;
    } else {
      network_ = std::make_shared<const Network>(n, tie);
    }
  }
  lastNetwork = network_;
  TakeParameters(k);
  const size_t K = static_cast<size_t>(k) + 1;
  std::vector<uint16_t> allowed(K * K, 0);
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) allowed[r * K + c] = s_.AllowedTypes[r][c];
  }
  PairPlans plans;
  plans.Build(s_, k);
  criterion_ = std::make_unique<engine::BinaryCriterionOf<uint8_t>>(
      std::shared_ptr<const engine::TieNetwork>(network_, &network_->net), k, allowed, plans);
  criterion_->Mirror(&s_.BlockTypeMatrix, &s_.BlockErrorMatrix);
  criterion_->Reset(s_.Clustering.data());
  n_ = n;
  k_ = k;
  tieData_ = s_.TieMatrix.data();
  tieSize_ = s_.TieMatrix.size();
  valid_ = true;
  return Total();
}

// The block matrices were written by the evaluation of the pairs.
double IncrementalCriterion::Total() {
  const engine::BinaryCriterionOf<uint8_t>& c = *criterion_;
  const int k = k_;
  // The cells of a block are counted from ClusterSize: where it is not Clustering's, the direct
  // evaluator counts them.
  for (int r = 1; r <= k; ++r) {
    if (s_.ClusterSize[r] != c.Size(r)) return direct_.TotalError();
  }
  s_.ConstraintPenalty = ConstraintPenaltyFor(s_);
  return AddErrors(c.PairSum(), s_.ConstraintPenalty);
}

double IncrementalCriterion::TotalError() {
  // Trace lines and values are the direct evaluator's own.
  if (s_.TraceCriterion || s_.ComputeValues) return direct_.TotalError();
  const int n = s_.UnitCount;
  const int k = std::clamp(s_.ClusterCount, 0, MaxClusters);
  const size_t cells = static_cast<size_t>(std::max(n, 0)) * std::max(n, 0) + 1;
  if (n < 0 || n > UnitSlots || s_.TieMatrix.size() < cells || s_.NetworkMatrix.size() < cells) {
    throw std::logic_error("the network matrices do not match the number of units");
  }
  if (!valid_ || n != n_ || k != k_ || s_.TieMatrix.data() != tieData_ ||
      s_.TieMatrix.size() != tieSize_ || ParametersChanged(k)) {
    return Fresh(n, k);
  }
  engine::BinaryCriterionOf<uint8_t>& c = *criterion_;
  // The units whose cluster differs from the one held, eight at a time (the one held is 0 past
  // n, and unit 0 is no unit).
  const uint8_t* clustering = s_.Clustering.data();
  const uint8_t* held = c.ClusterData();
  int changed = 0;
  bool refused = false;
  for (int w = 0; w * 8 <= n; ++w) {
    uint64_t now, then;
    std::memcpy(&now, clustering + w * 8, 8);
    std::memcpy(&then, held + w * 8, 8);
    for (uint64_t diff = now ^ then; diff != 0;) {
      const int byte = std::countr_zero(diff) / 8;
      diff &= ~(uint64_t{0xFF} << (byte * 8));
      const int u = w * 8 + byte;
      if (u < 1 || u > n) continue;
      changed_[changed] = u;
      changedTo_[changed++] = clustering[u];
      refused |= clustering[u] - 1u >= static_cast<unsigned>(k);
    }
  }
  if (refused) {
    valid_ = false;
    return direct_.TotalError();
  }
  // The trials are evaluated from a base, the clustering they are made from, whose pair
  // results are kept: the moves since are the trial in progress, extended by each call. A trial
  // differs from the clustering it was made from in one or two units; when the last evaluated
  // clustering is nearer, as after an accepted trial, it becomes the base.
  if (c.TrialPending() && c.BaseDistance() > 2 && (changed <= 2 || c.BaseDistance() > 16)) {
    c.Keep();
  }
  if (changed > std::max(8, n / 16)) {
    c.Reset(clustering);
  } else if (changed > 0) {
    c.TryMoves(changed_.data(), changedTo_.data(), changed);
  } else {
    c.MirrorAll();  // a direct evaluation may have written them since
  }
  return Total();
}

}  // namespace karvelt
