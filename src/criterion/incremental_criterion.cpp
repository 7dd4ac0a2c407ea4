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
  mutualCells_.assign(blocks, 0);
  mutual_.assign(static_cast<size_t>(n + 1) * K, 0);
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
  // The neighbours of every unit u, in three runs: ties both ways, to u only, from u only.
  neighbours_.clear();
  neighbourStart_.assign(static_cast<size_t>(n + 1) * 3 + 1, 0);
  for (int u = 1; u <= n; ++u) {
    for (int kind = 0; kind < 3; ++kind) {
      neighbourStart_[static_cast<size_t>(u) * 3 + kind] = static_cast<uint32_t>(neighbours_.size());
      for (int i = 1; i <= n; ++i) {
        if (i == u) continue;
        const bool toU = tie[static_cast<size_t>(i - 1) * n + u];
        const bool fromU = tie[static_cast<size_t>(u - 1) * n + i];
        if ((kind == 0 && toU && fromU) || (kind == 1 && toU && !fromU) ||
            (kind == 2 && !toU && fromU)) {
          neighbours_.push_back(static_cast<uint16_t>(i));
        }
      }
    }
  }
  neighbourStart_[static_cast<size_t>(n + 1) * 3] = static_cast<uint32_t>(neighbours_.size());
  for (int i = 1; i <= n; ++i) {
    const int ci = cluster_[i];
    const uint8_t* row = tie + static_cast<size_t>(i - 1) * n;
    for (int j = 1; j <= n; ++j) {
      const int cj = cluster_[j];
      rowTotal_[static_cast<size_t>(i) * K + cj] += row[j];
      colTotal_[static_cast<size_t>(j) * K + ci] += row[j];
      const int32_t both = i != j && row[j] && tie[static_cast<size_t>(j - 1) * n + i];
      mutualCells_[Block(ci, cj)] += both;
      mutual_[static_cast<size_t>(i) * K + cj] += both;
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
  const uint8_t* uRow = tie + static_cast<size_t>(u - 1) * n;
  const int32_t loop = uRow[u];
  const int32_t* mutualOfU = mutual_.data() + static_cast<size_t>(u) * K;
  for (int c = 1; c <= k; ++c) {
    ties_[Block(from, c)] -= rowOfU[c];
    RemoveTotal(RowCounts(from, c), maxRow_[Block(from, c)], rowOfU[c]);
    RemoveTotal(ColCounts(c, from), maxCol_[Block(c, from)], colOfU[c]);
    // The ties of the other units to u, and the mutual cells with u, change block with u.
    const int32_t in = colOfU[c] - (c == from ? loop : 0);
    ties_[Block(c, from)] -= in;
    ties_[Block(c, to)] += in;
    const int32_t m = mutualOfU[c];
    mutualCells_[Block(from, c)] -= m;
    mutualCells_[Block(c, from)] -= m;
    mutualCells_[Block(to, c)] += m;
    mutualCells_[Block(c, to)] += m;
  }
  const size_t stride = static_cast<size_t>(n) + 1;
  // Only the units with a tie to or from u change their totals; each kind of neighbour has its
  // own loop, so nothing branches on the ties.
  auto rowDown = [&](int ci, int32_t* rowOfI) {
    const size_t b = Block(ci, from);
    uint16_t* counts = rowCounts_.data() + b * stride;
    const int32_t v = rowOfI[from]--;
    --counts[v];
    ++counts[v - 1];
    if (v == maxRow_[b] && counts[v] == 0) maxRow_[b] = v - 1;
  };
  auto rowUp = [&](int ci, int32_t* rowOfI) {
    const size_t b = Block(ci, to);
    uint16_t* counts = rowCounts_.data() + b * stride;
    const int32_t v = rowOfI[to]++;
    --counts[v];
    ++counts[v + 1];
    if (v + 1 > maxRow_[b]) maxRow_[b] = v + 1;
  };
  auto colDown = [&](int ci, int32_t* colOfI) {
    const size_t b = Block(from, ci);
    uint16_t* counts = colCounts_.data() + b * stride;
    const int32_t v = colOfI[from]--;
    --counts[v];
    ++counts[v - 1];
    if (v == maxCol_[b] && counts[v] == 0) maxCol_[b] = v - 1;
  };
  auto colUp = [&](int ci, int32_t* colOfI) {
    const size_t b = Block(to, ci);
    uint16_t* counts = colCounts_.data() + b * stride;
    const int32_t v = colOfI[to]++;
    --counts[v];
    ++counts[v + 1];
    if (v + 1 > maxCol_[b]) maxCol_[b] = v + 1;
  };
  const uint16_t* list = neighbours_.data();
  const uint32_t* first = neighbourStart_.data() + static_cast<size_t>(u) * 3;
  for (uint32_t x = first[0]; x < first[1]; ++x) {  // ties both ways
    const int i = list[x];
    const int ci = cluster_[i];
    rowDown(ci, rowTotal_.data() + static_cast<size_t>(i) * K);
    rowUp(ci, rowTotal_.data() + static_cast<size_t>(i) * K);
    colDown(ci, colTotal_.data() + static_cast<size_t>(i) * K);
    colUp(ci, colTotal_.data() + static_cast<size_t>(i) * K);
    int32_t* mutualOfI = mutual_.data() + static_cast<size_t>(i) * K;
    --mutualOfI[from];
    ++mutualOfI[to];
  }
  for (uint32_t x = first[1]; x < first[2]; ++x) {  // a tie to u only
    const int i = list[x];
    const int ci = cluster_[i];
    rowDown(ci, rowTotal_.data() + static_cast<size_t>(i) * K);
    rowUp(ci, rowTotal_.data() + static_cast<size_t>(i) * K);
  }
  for (uint32_t x = first[2]; x < first[3]; ++x) {  // a tie from u only
    const int i = list[x];
    const int ci = cluster_[i];
    colDown(ci, colTotal_.data() + static_cast<size_t>(i) * K);
    colUp(ci, colTotal_.data() + static_cast<size_t>(i) * K);
  }
  if (loop) {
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
  // Asymmetric cells: the ties of both orientations less the mutual ones (and the loops).
  st.A = r == c ? ties_[b] - loops_[r] - mutualCells_[b]
                : ties_[b] + ties_[Block(c, r)] - 2 * mutualCells_[b];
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
