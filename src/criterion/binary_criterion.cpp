#include "criterion/binary_criterion.h"

#include <algorithm>
#include <stdexcept>

#include "criterion/criterion.h"
#include "criterion/unit_moves.h"

namespace karvelt::engine {

namespace {

constexpr unsigned PositiveTypes = 1u << TypeRegular | 1u << TypeRowRegular | 1u << TypeColRegular |
                                   1u << TypeRowFunction | 1u << TypeColFunction;

// Two's-complement product of two 32-bit integers, as the constraint penalties are formed.
int32_t WrappingProduct(int32_t x, int32_t y) {
  return static_cast<int32_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(y));
}

}  // namespace

BinaryCriterion::BinaryCriterion(const problem::Problem& problem, int clusters)
    : p_(problem),
      n_(problem.tables.Units()),
      k_(clusters),
      K_(clusters + 1),
      stride_(static_cast<size_t>(problem.tables.Units()) + 1),
      sentinels_(SentinelsFor(problem.tables.Units())) {
  if (k_ < 1 || k_ > MaxClusters) throw std::invalid_argument("clusters outside 1..50");
  const size_t blocks = static_cast<size_t>(K_) * K_;
  needMaxRow_.assign(blocks, 0);
  needMaxCol_.assign(blocks, 0);
  for (int r = 1; r <= k_; ++r) {
    for (int c = 1; c <= k_; ++c) {
      const unsigned allowed = problem.model.Allowed(r, c);
      trackPositive_ |= (allowed & PositiveTypes) != 0;
      needMaxRow_[Block(r, c)] = (allowed >> TypeRowDominant) & 1u;
      needMaxCol_[Block(r, c)] = (allowed >> TypeColDominant) & 1u;
      anyMaxima_ |= needMaxRow_[Block(r, c)] || needMaxCol_[Block(r, c)];
    }
  }
  plans_.Build(problem.model, problem.settings, k_, sentinels_);
  pairs_.assign(blocks, 0.0);
  trial_.assign(blocks, 0.0);
}

void BinaryCriterion::Gather(std::vector<Counters>& blocks, std::vector<int32_t>& loops,
                            std::vector<int32_t>& rowTotal, std::vector<int32_t>& colTotal,
                            std::vector<int32_t>& mutual) const {
  const problem::TieLists& t = p_.tables.Lists();
  const int n = n_;
  blocks.assign(static_cast<size_t>(K_) * K_, Counters{});
  loops.assign(K_, 0);
  rowTotal.assign(stride_ * K_, 0);
  colTotal.assign(stride_ * K_, 0);
  mutual.assign(stride_ * K_, 0);
  for (int u = 1; u <= n; ++u) {
    const uint32_t* run = t.start.data() + static_cast<size_t>(u) * 3;
    for (uint32_t x = run[0]; x < run[1]; ++x) {
      const int c = cluster_[t.units[x]];
      ++rowTotal[At(u, c)];
      ++colTotal[At(u, c)];
      ++mutual[At(u, c)];
    }
    for (uint32_t x = run[1]; x < run[2]; ++x) ++colTotal[At(u, cluster_[t.units[x]])];
    for (uint32_t x = run[2]; x < run[3]; ++x) ++rowTotal[At(u, cluster_[t.units[x]])];
    if (t.loop[u]) {
      ++rowTotal[At(u, cluster_[u])];
      ++colTotal[At(u, cluster_[u])];
      ++loops[cluster_[u]];
    }
  }
  for (int u = 1; u <= n; ++u) {
    const int r = cluster_[u];
    for (int c = 1; c <= k_; ++c) {
      Counters& asRow = blocks[Block(r, c)];
      asRow.ties += rowTotal[At(u, c)];
      asRow.mutual += mutual[At(u, c)];
      asRow.positiveRows += rowTotal[At(u, c)] > 0;
      blocks[Block(c, r)].positiveCols += colTotal[At(u, c)] > 0;
    }
  }
}

double BinaryCriterion::Reset(const std::vector<uint8_t>& clustering) {
  if (clustering.size() < static_cast<size_t>(n_) + 1) {
    throw std::invalid_argument("the clustering does not cover the units");
  }
  cluster_.assign(clustering.begin(), clustering.begin() + n_ + 1);
  cluster_[0] = 0;
  size_.assign(K_, 0);
  for (int u = 1; u <= n_; ++u) {
    if (cluster_[u] < 1 || cluster_[u] > k_) {
      throw std::invalid_argument("a unit outside the clusters 1..k");
    }
    ++size_[cluster_[u]];
  }
  Gather(block_, loops_, rowTotal_, colTotal_, mutual_);
  if (anyMaxima_) {
    members_.assign(K_, {});
    place_.assign(static_cast<size_t>(n_) + 1, 0);
    for (int u = 1; u <= n_; ++u) {
      place_[u] = static_cast<int32_t>(members_[cluster_[u]].size());
      members_[cluster_[u]].push_back(u);
    }
  }
  for (int r = 1; r <= k_; ++r) {
    for (int c = r; c <= k_; ++c) pairs_[Block(r, c)] = PairError(r, c);
  }
  moved_ = 0;
  error_ = AddErrors(Sum(pairs_.data()), Penalty());
  return error_;
}

BlockStats BinaryCriterion::StatsOf(int r, int c, const std::vector<Counters>& blocks,
                                   const std::vector<int32_t>& loops,
                                   const std::vector<int32_t>& rowTotal,
                                   const std::vector<int32_t>& colTotal) const {
  const size_t b = Block(r, c);
  BlockStats st;
  st.nr = size_[r];
  st.ns = size_[c];
  st.c = size_[r] * size_[c];
  st.T = blocks[b].ties;
  st.pr = blocks[b].positiveRows;
  st.pc = blocks[b].positiveCols;
  st.D = r == c ? loops[r] : 0;
  st.A = r == c ? blocks[b].ties - loops[r] - blocks[b].mutual
                : blocks[b].ties + blocks[Block(c, r)].ties - 2 * blocks[b].mutual;
  if (needMaxRow_[b] || needMaxCol_[b]) {
    // The greatest totals, from the members kept, or from all units where none are kept.
    auto each = [&](int q, auto&& f) {
      if (&rowTotal == &rowTotal_ && !members_.empty()) {
        for (int u : members_[q]) f(u);
      } else {
        for (int u = 1; u <= n_; ++u) {
          if (cluster_[u] == q) f(u);
        }
      }
    };
    if (needMaxRow_[b]) each(r, [&](int u) { st.mr = std::max(st.mr, rowTotal[At(u, c)]); });
    if (needMaxCol_[b]) each(c, [&](int u) { st.mc = std::max(st.mc, colTotal[At(u, r)]); });
  }
  return st;
}

double BinaryCriterion::PairError(int r, int c) {
  const BlockStats rs = StatsOf(r, c, block_, loops_, rowTotal_, colTotal_);
  const BlockStats sr = r == c ? rs : StatsOf(c, r, block_, loops_, rowTotal_, colTotal_);
  PairResult p;
  plans_.Pair<true>(r, c, rs, sr, p);
  return p.error;
}

double BinaryCriterion::Sum(const double* pairs) const {
  double sum = 0.0;
  for (int r = 1; r <= k_; ++r) {
    for (int c = r; c <= k_; ++c) sum = AddErrors(sum, pairs[Block(r, c)]);
  }
  return sum;
}

double BinaryCriterion::Penalty() const {
  double total = 0.0;
  const int kc = std::min(k_, MaxClusters);
  auto isUnit = [&](int x) { return x >= 1 && x <= n_; };
  auto isCluster = [&](int x) { return x >= 1 && x <= kc; };
  const auto& C = cluster_;
  const auto& Z = size_;
  for (const problem::Constraint& q : p_.constraints) {
    const int a = q.first, b = q.second;
    const int32_t w = q.weight;
    switch (q.kind) {
      case 1:
        if (isUnit(a) && isCluster(b) && C[a] != b) total += w;
        break;
      case 2:
        if (isUnit(a) && isCluster(b) && C[a] == b) total += w;
        break;
      case 3:
        if (isUnit(a) && isUnit(b) && C[a] != C[b]) total += w;
        break;
      case 4:
        if (isUnit(a) && isUnit(b) && C[a] == C[b]) total += w;
        break;
      case 5:
        if (isCluster(b) && Z[b] < a) total += WrappingProduct(a - Z[b], w);
        break;
      case 6:
        if (isCluster(b) && Z[b] > a) total += WrappingProduct(Z[b] - a, w);
        break;
      default:
        break;
    }
  }
  return total;
}

// Unit u leaves cluster `from` for cluster `to`, and its place in the members where kept.
template <bool TrackPositive>
void BinaryCriterion::Move(int u, int from, int to) {
  const problem::TieLists& t = p_.tables.Lists();
  const int32_t loop = t.loop[u];
  const TieTotals<int32_t, Counters> totals{rowTotal_.data(), colTotal_.data(), mutual_.data(),
                                            stride_,          block_.data(),    k_,
                                            cluster_.data(),  size_.data(),     loops_.data()};
  MoveUnit<TrackPositive>(totals, u, from, to, loop, [&] {
    MoveNeighbours<TrackPositive>(totals, u, from, to, loop, t.units.data(),
                                  t.start.data() + static_cast<size_t>(u) * 3);
  });
  if (!members_.empty()) {
    std::vector<int32_t>& left = members_[from];
    const int32_t last = left.back();
    left[place_[u]] = last;
    place_[last] = place_[u];
    left.pop_back();
    place_[u] = static_cast<int32_t>(members_[to].size());
    members_[to].push_back(u);
  }
}

double BinaryCriterion::EvaluateTouched(int a, int b) {
  double sum = 0.0;
  for (int r = 1; r <= k_; ++r) {
    const bool rowTouched = r == a || r == b;
    for (int c = r; c <= k_; ++c) {
      const size_t x = Block(r, c);
      if (rowTouched || c == a || c == b) {
        trial_[x] = PairError(r, c);
        sum = AddErrors(sum, trial_[x]);
      } else {
        sum = AddErrors(sum, pairs_[x]);
      }
    }
  }
  trialError_ = AddErrors(sum, Penalty());
  return trialError_;
}

double BinaryCriterion::TryMove(int u, int to) {
  const int from = cluster_[u];
  movedUnit_[0] = u;
  movedFrom_[0] = from;
  moved_ = 1;
  if (trackPositive_) {
    Move<true>(u, from, to);
  } else {
    Move<false>(u, from, to);
  }
  return EvaluateTouched(from, to);
}

double BinaryCriterion::TryExchange(int i, int j) {
  const int ci = cluster_[i], cj = cluster_[j];
  movedUnit_[0] = i;
  movedFrom_[0] = ci;
  movedUnit_[1] = j;
  movedFrom_[1] = cj;
  moved_ = 2;
  if (trackPositive_) {
    Move<true>(i, ci, cj);
    Move<true>(j, cj, ci);
  } else {
    Move<false>(i, ci, cj);
    Move<false>(j, cj, ci);
  }
  return EvaluateTouched(ci, cj);
}

void BinaryCriterion::Keep() {
  if (moved_ == 0) return;
  const int a = movedFrom_[0], b = cluster_[movedUnit_[0]];
  for (int r = 1; r <= k_; ++r) {
    for (int c = r; c <= k_; ++c) {
      if (r == a || r == b || c == a || c == b) pairs_[Block(r, c)] = trial_[Block(r, c)];
    }
  }
  error_ = trialError_;
  moved_ = 0;
}

void BinaryCriterion::Undo() {
  for (int x = moved_ - 1; x >= 0; --x) {
    const int u = movedUnit_[x];
    if (trackPositive_) {
      Move<true>(u, cluster_[u], movedFrom_[x]);
    } else {
      Move<false>(u, cluster_[u], movedFrom_[x]);
    }
  }
  moved_ = 0;
}

double BinaryCriterion::DirectError() {
  std::vector<Counters> blocks;
  std::vector<int32_t> loops, rowTotal, colTotal, mutual;
  Gather(blocks, loops, rowTotal, colTotal, mutual);
  std::vector<double> pairs(static_cast<size_t>(K_) * K_, 0.0);
  for (int r = 1; r <= k_; ++r) {
    for (int c = r; c <= k_; ++c) {
      const BlockStats rs = StatsOf(r, c, blocks, loops, rowTotal, colTotal);
      const BlockStats sr = r == c ? rs : StatsOf(c, r, blocks, loops, rowTotal, colTotal);
      PairResult p;
      plans_.Pair(r, c, rs, sr, p);
      pairs[Block(r, c)] = p.error;
    }
  }
  return AddErrors(Sum(pairs.data()), Penalty());
}

Evaluation BinaryCriterion::Evaluate() {
  const int k = k_;
  Evaluation e;
  e.clusters = k;
  e.types.assign(static_cast<size_t>(k) * k, -1);
  e.counts.assign(static_cast<size_t>(k) * k, -1);
  auto at = [k](int r, int c) { return static_cast<size_t>(r - 1) * k + (c - 1); };
  double sum = 0.0;
  for (int r = 1; r <= k; ++r) {
    for (int c = r; c <= k; ++c) {
      const BlockStats rs = StatsOf(r, c, block_, loops_, rowTotal_, colTotal_);
      const BlockStats sr = r == c ? rs : StatsOf(c, r, block_, loops_, rowTotal_, colTotal_);
      PairResult p;
      plans_.Pair(r, c, rs, sr, p);
      e.types[at(r, c)] = p.type1;
      e.counts[at(r, c)] = p.count1;
      if (r != c) {
        e.types[at(c, r)] = p.type2;
        e.counts[at(c, r)] = p.count2;
      }
      sum = AddErrors(sum, p.error);
    }
  }
  if (p_.settings.averages) {
    const problem::Tables& t = p_.tables;
    std::vector<ValueStats> v(static_cast<size_t>(K_) * K_);
    for (int i = 1; i <= n_; ++i) {
      for (int j = 1; j <= n_; ++j) {
        const int32_t value = t.Whole(i, j);
        if (value == 0) continue;
        ValueStats& b = v[Block(cluster_[i], cluster_[j])];
        b.V += value;
        b.P += value > 0;
        if (i == j && value > 0) b.loop = true;
      }
    }
    e.values.assign(static_cast<size_t>(k) * k, 0.0);
    for (int r = 1; r <= k; ++r) {
      for (int c = 1; c <= k; ++c) {
        ValueStats& b = v[Block(r, c)];
        b.nr = size_[r];
        b.ns = size_[c];
        if (r != c) b.loop = false;
        e.values[at(r, c)] = BlockValueOf(p_.settings.diaDensity, p_.settings.outDensity, r, c,
                                          e.types[at(r, c)], b);
      }
    }
  }
  e.constraintPenalty = Penalty();
  e.error = AddErrors(sum, e.constraintPenalty);
  return e;
}

}  // namespace karvelt::engine
