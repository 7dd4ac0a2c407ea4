#include "criterion/incremental_criterion.h"

#include <algorithm>
#include <stdexcept>

namespace karvelt {

namespace {

// A count of totals: one more block row (or column) with total v.
inline void AddTotal(uint16_t* counts, int32_t& max, int32_t v) {
  ++counts[v];
  if (v > max) max = v;
}

// One block row (or column) less with total v; the greatest total falls to the next one held.
inline void RemoveTotal(uint16_t* counts, int32_t& max, int32_t v) {
  --counts[v];
  if (v == max) {
    while (max > 0 && counts[max] == 0) --max;
  }
}

// A total goes up (delta 1) or down (delta -1) by one.
inline void ShiftTotal(uint16_t* counts, int32_t& max, int32_t v, int delta) {
  --counts[v];
  ++counts[v + delta];
  if (delta > 0) {
    if (v + 1 > max) max = v + 1;
  } else if (v == max && counts[v] == 0) {
    max = v - 1;
  }
}

}  // namespace

void IncrementalCriterion::TakeParameters(Parameters& p) const {
  p.errorType = s_.ErrorType;
  p.minimalSize = s_.MinimalSize;
  p.lastTypeIndex = s_.LastTypeIndex;
  p.diaDensity = s_.DiaDensity;
  p.outDensity = s_.OutDensity;
  p.weight = s_.TypeWeight;
  p.sequence = s_.TypeSequence;
  p.allowed.assign(static_cast<size_t>(K_) * K_, 0);
  p.penalty.assign(static_cast<size_t>(K_) * K_, 0);
  for (int r = 1; r <= k_; ++r) {
    for (int c = 1; c <= k_; ++c) {
      p.allowed[Block(r, c)] = s_.AllowedTypes[r][c];
      p.penalty[Block(r, c)] = s_.BlockPenalty[r][c];
    }
  }
}

void IncrementalCriterion::Rebuild() {
  const int n = n_, k = k_, K = K_;
  const size_t blocks = static_cast<size_t>(K) * K;
  cluster_.assign(n + 1, 0);
  size_.assign(K, 0);
  loops_.assign(K, 0);
  rowTotal_.assign(static_cast<size_t>(n + 1) * K, 0);
  colTotal_.assign(static_cast<size_t>(n + 1) * K, 0);
  ties_.assign(blocks, 0);
  asymmetric_.assign(blocks, 0);
  maxRow_.assign(blocks, 0);
  maxCol_.assign(blocks, 0);
  rowCounts_.assign(blocks * (n + 1), 0);
  colCounts_.assign(blocks * (n + 1), 0);
  pairs_.assign(blocks, PairResult{});
  dirty_.assign(K, 1);
  for (int u = 1; u <= n; ++u) {
    cluster_[u] = s_.Clustering[u];
    ++size_[cluster_[u]];
  }
  const uint8_t* tie = s_.TieMatrix.data();
  for (int i = 1; i <= n; ++i) {
    const int ci = cluster_[i];
    const uint8_t* row = tie + static_cast<size_t>(i - 1) * n;
    for (int j = 1; j <= n; ++j) {
      const int cj = cluster_[j];
      rowTotal_[static_cast<size_t>(i) * K + cj] += row[j];
      colTotal_[static_cast<size_t>(j) * K + ci] += row[j];
      asymmetric_[Block(ci, cj)] += row[j] != tie[static_cast<size_t>(j - 1) * n + i];
    }
    loops_[ci] += row[i];
  }
  for (int u = 1; u <= n; ++u) {
    const int cu = cluster_[u];
    for (int c = 1; c <= k; ++c) {
      const int32_t t = rowTotal_[static_cast<size_t>(u) * K + c];
      ties_[Block(cu, c)] += t;
      AddTotal(RowCounts(cu, c), maxRow_[Block(cu, c)], t);
      AddTotal(ColCounts(c, cu), maxCol_[Block(c, cu)], colTotal_[static_cast<size_t>(u) * K + c]);
    }
  }
  valid_ = true;
}

// Unit u leaves cluster `from` for cluster `to`: its row and column leave their blocks, the
// totals of the other units toward the two clusters shift, and u joins the blocks of `to`.
void IncrementalCriterion::Move(int u, int from, int to) {
  const int n = n_, k = k_, K = K_;
  const uint8_t* tie = s_.TieMatrix.data();
  int32_t* rowOfU = rowTotal_.data() + static_cast<size_t>(u) * K;
  int32_t* colOfU = colTotal_.data() + static_cast<size_t>(u) * K;
  for (int c = 1; c <= k; ++c) {
    ties_[Block(from, c)] -= rowOfU[c];
    RemoveTotal(RowCounts(from, c), maxRow_[Block(from, c)], rowOfU[c]);
    RemoveTotal(ColCounts(c, from), maxCol_[Block(c, from)], colOfU[c]);
  }
  const uint8_t* uRow = tie + static_cast<size_t>(u - 1) * n;
  for (int i = 1; i <= n; ++i) {
    if (i == u) continue;
    const int ci = cluster_[i];
    const uint8_t toU = tie[static_cast<size_t>(i - 1) * n + u];  // b(i, u)
    const uint8_t fromU = uRow[i];                                // b(u, i)
    if (toU) {
      int32_t* rowOfI = rowTotal_.data() + static_cast<size_t>(i) * K;
      ShiftTotal(RowCounts(ci, from), maxRow_[Block(ci, from)], rowOfI[from], -1);
      --rowOfI[from];
      --ties_[Block(ci, from)];
      ShiftTotal(RowCounts(ci, to), maxRow_[Block(ci, to)], rowOfI[to], 1);
      ++rowOfI[to];
      ++ties_[Block(ci, to)];
    }
    if (fromU) {
      int32_t* colOfI = colTotal_.data() + static_cast<size_t>(i) * K;
      ShiftTotal(ColCounts(from, ci), maxCol_[Block(from, ci)], colOfI[from], -1);
      --colOfI[from];
      ShiftTotal(ColCounts(to, ci), maxCol_[Block(to, ci)], colOfI[to], 1);
      ++colOfI[to];
    }
    if (toU != fromU) {
      --asymmetric_[Block(from, ci)];
      --asymmetric_[Block(ci, from)];
      ++asymmetric_[Block(to, ci)];
      ++asymmetric_[Block(ci, to)];
    }
  }
  if (uRow[u]) {
    --rowOfU[from];
    ++rowOfU[to];
    --colOfU[from];
    ++colOfU[to];
    --loops_[from];
    ++loops_[to];
  }
  cluster_[u] = static_cast<uint8_t>(to);
  --size_[from];
  ++size_[to];
  for (int c = 1; c <= k; ++c) {
    ties_[Block(to, c)] += rowOfU[c];
    AddTotal(RowCounts(to, c), maxRow_[Block(to, c)], rowOfU[c]);
    AddTotal(ColCounts(c, to), maxCol_[Block(c, to)], colOfU[c]);
  }
  dirty_[from] = dirty_[to] = 1;
}

BlockStats IncrementalCriterion::StatsOf(int r, int c) const {
  const size_t b = Block(r, c);
  const size_t counts = b * (n_ + 1);
  BlockStats st;
  st.nr = size_[r];
  st.ns = size_[c];
  st.c = static_cast<int32_t>(s_.ClusterSize[r]) * s_.ClusterSize[c];
  st.T = ties_[b];
  st.pr = st.nr - rowCounts_[counts];
  st.pc = st.ns - colCounts_[counts];
  st.mr = maxRow_[b];
  st.mc = maxCol_[b];
  st.D = r == c ? loops_[r] : 0;
  st.A = r == c ? asymmetric_[b] / 2 : asymmetric_[b];
  return st;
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
  // A unit outside the clusters 1..k belongs to no block: rare, left to the direct evaluator.
  changed_.clear();
  for (int u = 1; u <= n; ++u) {
    const int c = s_.Clustering[u];
    if (c < 1 || c > k) {
      valid_ = false;
      return direct_.TotalError();
    }
    if (valid_ && u < static_cast<int>(cluster_.size()) && cluster_[u] != c) changed_.push_back(u);
  }

  bool all = false;
  if (!valid_ || n != n_ || k != k_ || s_.TieMatrix.data() != tieData_ ||
      s_.TieMatrix.size() != tieSize_ ||
      changed_.size() > static_cast<size_t>(std::max(8, n / 16))) {
    n_ = n;
    k_ = k;
    K_ = k + 1;
    tieData_ = s_.TieMatrix.data();
    tieSize_ = s_.TieMatrix.size();
    Rebuild();
    all = true;
  } else {
    for (int u : changed_) Move(u, cluster_[u], s_.Clustering[u]);
  }

  TakeParameters(current_);
  if (all || !(current_ == parameters_)) {
    std::swap(current_, parameters_);
    all = true;
  }
  for (int c = 1; c <= k; ++c) {
    if (s_.ClusterSize[c] != clusterSize_[c]) {
      clusterSize_[c] = s_.ClusterSize[c];
      dirty_[c] = 1;
    }
  }

  double sum = 0.0;
  for (int r = 1; r <= k; ++r) {
    for (int c = r; c <= k; ++c) {
      PairResult& p = pairs_[Block(r, c)];
      if (all || dirty_[r] || dirty_[c]) p = EvaluatePair(s_, r, c, StatsOf(r, c), StatsOf(c, r));
      s_.BlockTypeMatrix[r][c] = p.type1;
      s_.BlockErrorMatrix[r][c] = p.count1;
      if (r != c) {
        s_.BlockTypeMatrix[c][r] = p.type2;
        s_.BlockErrorMatrix[c][r] = p.count2;
      }
      sum += p.error;
    }
  }
  std::fill(dirty_.begin(), dirty_.end(), 0);
  s_.ConstraintPenalty = ConstraintPenaltyFor(s_);
  return sum + s_.ConstraintPenalty;
}

}  // namespace karvelt
