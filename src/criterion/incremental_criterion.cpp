#include "criterion/incremental_criterion.h"

#include <algorithm>
#include <stdexcept>

namespace karvelt {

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
  const int n = n_, K = K_;
  const size_t blocks = static_cast<size_t>(K) * K;
  cluster_.assign(n + 1, 0);
  size_.assign(K, 0);
  loops_.assign(K, 0);
  rowTotal_.assign(static_cast<size_t>(n + 1) * K, 0);
  colTotal_.assign(static_cast<size_t>(n + 1) * K, 0);
  mutual_.assign(static_cast<size_t>(n + 1) * K, 0);
  ties_.assign(blocks, 0);
  mutualCells_.assign(blocks, 0);
  pairs_.assign(blocks, PairResult{});
  for (auto* v : {&maxRow_, &positiveRows_, &maxCol_, &positiveCols_}) {
    v->assign(blocks, 0);
  }
  touched_.assign(K, 1);
  baseValid_ = false;
  for (int u = 1; u <= n; ++u) {
    const int c = s_.Clustering[u];
    cluster_[u] = static_cast<uint8_t>(c);
    ++size_[c];
  }
  const uint8_t* tie = s_.TieMatrix.data();
  // The neighbours of every unit u, in three runs: ties both ways, to u only, from u only.
  neighbours_.clear();
  neighbourStart_.assign(static_cast<size_t>(n + 1) * 3 + 1, 0);
  for (int u = 1; u <= n; ++u) {
    for (int run = 0; run < 3; ++run) {
      neighbourStart_[static_cast<size_t>(u) * 3 + run] =
          static_cast<uint32_t>(neighbours_.size());
      for (int i = 1; i <= n; ++i) {
        if (i == u) continue;
        const bool toU = tie[static_cast<size_t>(i - 1) * n + u];
        const bool fromU = tie[static_cast<size_t>(u - 1) * n + i];
        if ((run == 0 && toU && fromU) || (run == 1 && toU && !fromU) ||
            (run == 2 && !toU && fromU)) {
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
      rowTotal_[At(i, cj)] += row[j];
      colTotal_[At(j, ci)] += row[j];
      ties_[Block(ci, cj)] += row[j];
      const int32_t both = i != j && row[j] && tie[static_cast<size_t>(j - 1) * n + i];
      mutualCells_[Block(ci, cj)] += both;
      mutual_[At(i, cj)] += both;
    }
    loops_[ci] += row[i];
  }
  valid_ = true;
}

// Unit u leaves cluster `from` for cluster `to`. Only the units tied to or from u change their
// totals; each kind of neighbour has its own loop, so nothing branches on the ties.
void IncrementalCriterion::Move(int u, int from, int to) {
  const int n = n_, k = k_;
  const uint8_t* tie = s_.TieMatrix.data();
  const int32_t loop = tie[static_cast<size_t>(u - 1) * n + u];
  for (int c = 1; c <= k; ++c) {
    // u's row leaves the blocks of `from` and joins those of `to`, with the loop moved along.
    const int32_t row = rowTotal_[At(u, c)];
    ties_[Block(from, c)] -= row;
    ties_[Block(to, c)] += row - (c == from ? loop : 0) + (c == to ? loop : 0);
    // The ties of the other units to u, and the mutual cells with u, change block with u.
    const int32_t in = colTotal_[At(u, c)] - (c == from ? loop : 0);
    ties_[Block(c, from)] -= in;
    ties_[Block(c, to)] += in;
    const int32_t m = mutual_[At(u, c)];
    mutualCells_[Block(from, c)] -= m;
    mutualCells_[Block(c, from)] -= m;
    mutualCells_[Block(to, c)] += m;
    mutualCells_[Block(c, to)] += m;
  }
  uint8_t* rowFrom = rowTotal_.data() + At(0, from);
  uint8_t* rowTo = rowTotal_.data() + At(0, to);
  uint8_t* colFrom = colTotal_.data() + At(0, from);
  uint8_t* colTo = colTotal_.data() + At(0, to);
  int32_t* mutualFrom = mutual_.data() + At(0, from);
  int32_t* mutualTo = mutual_.data() + At(0, to);
  const uint16_t* list = neighbours_.data();
  const uint32_t* run = neighbourStart_.data() + static_cast<size_t>(u) * 3;
  for (uint32_t x = run[0]; x < run[1]; ++x) {  // ties both ways
    const size_t i = list[x];
    --rowFrom[i];
    ++rowTo[i];
    --colFrom[i];
    ++colTo[i];
    --mutualFrom[i];
    ++mutualTo[i];
  }
  for (uint32_t x = run[1]; x < run[2]; ++x) {  // a tie to u only
    const size_t i = list[x];
    --rowFrom[i];
    ++rowTo[i];
  }
  for (uint32_t x = run[2]; x < run[3]; ++x) {  // a tie from u only
    const size_t i = list[x];
    --colFrom[i];
    ++colTo[i];
  }
  if (loop) {
    --rowFrom[u];
    ++rowTo[u];
    --colFrom[u];
    ++colTo[u];
    --loops_[from];
    ++loops_[to];
  }
  --size_[from];
  ++size_[to];
  cluster_[u] = static_cast<uint8_t>(to);
}

// The greatest row and column totals and the numbers of positive ones of every block that is
// to be evaluated again. Each is one pass over all units, reading the totals toward the block's
// column (or row) cluster in unit order and leaving out the units of other clusters: no unit
// list to follow, and the compiler can vectorise it.
void IncrementalCriterion::GatherMaxima(bool all) {
  const int n = n_, k = k_;
  const uint8_t* cluster = cluster_.data();
  auto scan = [&](const uint8_t* totals, int members, int32_t& max, int32_t& positive) {
    const uint8_t r = static_cast<uint8_t>(members);
    uint8_t m = 0;
    int32_t p = 0;
    for (int i = 1; i <= n; ++i) {
      const uint8_t t = totals[i] & static_cast<uint8_t>(-(cluster[i] == r));
      m = t > m ? t : m;
      p += t != 0;
    }
    max = m;
    positive = p;
  };
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      if (!all && !touched_[r] && !touched_[c]) continue;
      const size_t b = Block(r, c);
      scan(rowTotal_.data() + At(0, c), r, maxRow_[b], positiveRows_[b]);
      scan(colTotal_.data() + At(0, r), c, maxCol_[b], positiveCols_[b]);
    }
  }
}

BlockStats IncrementalCriterion::StatsOf(int r, int c) const {
  const size_t b = Block(r, c);
  BlockStats st;
  st.nr = size_[r];
  st.ns = size_[c];
  st.c = static_cast<int32_t>(s_.ClusterSize[r]) * s_.ClusterSize[c];
  st.T = ties_[b];
  st.mr = maxRow_[b];
  st.pr = positiveRows_[b];
  st.mc = maxCol_[b];
  st.pc = positiveCols_[b];
  st.D = r == c ? loops_[r] : 0;
  // Asymmetric cells: the ties of both orientations less the mutual ones (and the loops).
  st.A = r == c ? ties_[b] - loops_[r] - mutualCells_[b]
                : ties_[b] + ties_[Block(c, r)] - 2 * mutualCells_[b];
  return st;
}

int IncrementalCriterion::TouchedSinceBase() {
  std::fill(touched_.begin(), touched_.end(), 0);
  int units = 0;
  for (int u = 1; u <= n_; ++u) {
    if (s_.Clustering[u] != baseCluster_[u]) {
      touched_[baseCluster_[u]] = touched_[s_.Clustering[u]] = 1;
      ++units;
    }
  }
  for (int c = 1; c <= k_; ++c) {
    if (s_.ClusterSize[c] != baseSize_[c]) touched_[c] = 1;
  }
  return units;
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
  const uint8_t* clustering = s_.Clustering.data();
  bool outside = false;
  for (int u = 1; u <= n; ++u) outside |= static_cast<unsigned>(clustering[u] - 1) >= static_cast<unsigned>(k);
  if (outside) {
    valid_ = false;
    return direct_.TotalError();
  }
  changed_.clear();
  if (valid_ && n == n_) {
    const uint8_t* kept = cluster_.data();
    for (int u = 1; u <= n; ++u) {
      if (kept[u] != clustering[u]) changed_.push_back(u);
    }
  }

  // Bring the statistics to Clustering.
  const bool rebuild = !valid_ || n != n_ || k != k_ || s_.TieMatrix.data() != tieData_ ||
                       s_.TieMatrix.size() != tieSize_ ||
                       changed_.size() > static_cast<size_t>(std::max(8, n / 16));
  previous_.assign(cluster_.begin(), cluster_.end());
  if (rebuild) {
    n_ = n;
    k_ = k;
    K_ = k + 1;
    tieData_ = s_.TieMatrix.data();
    tieSize_ = s_.TieMatrix.size();
    Rebuild();
  } else {
    for (int u : changed_) Move(u, cluster_[u], s_.Clustering[u]);
  }
  TakeParameters(current_);
  if (!(current_ == parameters_)) {
    std::swap(current_, parameters_);
    baseValid_ = false;
  }

  // The pairs of clusters that no unit left or joined since the base clustering are the base's.
  // A trial differs from the clustering it was made from in one or two units; when the last
  // evaluated clustering is nearer, as after an accepted trial, it becomes the base.
  int distance = baseValid_ ? TouchedSinceBase() : n + 1;
  if (distance > 2 && baseValid_ && !rebuild && changed_.size() <= 2) {
    baseCluster_.swap(previous_);
    basePairs_ = pairs_;
    baseSize_ = lastSize_;
    distance = TouchedSinceBase();
  }
  const bool all = distance > 2;
  GatherMaxima(all);
  double sum = 0.0;
  for (int r = 1; r <= k; ++r) {
    for (int c = r; c <= k; ++c) {
      PairResult& p = pairs_[Block(r, c)];
      if (all || touched_[r] || touched_[c]) {
        p = EvaluatePair(s_, r, c, StatsOf(r, c), StatsOf(c, r));
      } else {
        p = basePairs_[Block(r, c)];
      }
      s_.BlockTypeMatrix[r][c] = p.type1;
      s_.BlockErrorMatrix[r][c] = p.count1;
      if (r != c) {
        s_.BlockTypeMatrix[c][r] = p.type2;
        s_.BlockErrorMatrix[c][r] = p.count2;
      }
      sum = AddErrors(sum, p.error);
    }
  }
  if (all) {
    baseCluster_.assign(cluster_.begin(), cluster_.end());
    basePairs_ = pairs_;
    baseSize_ = s_.ClusterSize;
    baseValid_ = true;
  }
  lastSize_ = s_.ClusterSize;
  s_.ConstraintPenalty = ConstraintPenaltyFor(s_);
  return AddErrors(sum, s_.ConstraintPenalty);
}

}  // namespace karvelt
