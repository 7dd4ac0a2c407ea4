#include "criterion/binary_criterion.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "criterion/criterion.h"
#include "criterion/unit_moves.h"

namespace karvelt::engine {

namespace {

constexpr unsigned PositiveRowTypes =
    1u << TypeRegular | 1u << TypeRowRegular | 1u << TypeRowFunction;
constexpr unsigned PositiveColTypes =
    1u << TypeRegular | 1u << TypeColRegular | 1u << TypeColFunction;

// Two's-complement product of two 32-bit integers, as the constraint penalties are formed.
int32_t WrappingProduct(int32_t x, int32_t y) {
  return static_cast<int32_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(y));
}

// Sixteen bytes at a time (the compiler's vector extension: SSE2 or its like where there is
// one, plain code elsewhere).
using Bytes16 = uint8_t __attribute__((vector_size(16)));

inline Bytes16 Load16(const uint8_t* p) {
  Bytes16 x;
  std::memcpy(&x, p, 16);
  return x;
}

inline void Store16(uint8_t* p, Bytes16 x) { std::memcpy(p, &x, 16); }

inline bool Any(Bytes16 x) {
  uint64_t half[2];
  std::memcpy(half, &x, 16);
  return (half[0] | half[1]) != 0;
}

size_t StrideOf(int n) { return (static_cast<size_t>(n) + 16) & ~size_t{15}; }

}  // namespace

TieNetwork::TieNetwork(const problem::Tables& tables)
    : n(tables.Units()), stride(StrideOf(tables.Units())), lists(&tables.Lists()) {
  if (n > UnitSlots) return;  // no byte rows: the totals are wider than a byte
  const std::vector<uint8_t>& tie = tables.Ties();
  for (auto* v : {&tieTo, &tieFrom, &tieBoth}) v->assign((n + 1) * stride, 0);
  for (int i = 1; i <= n; ++i) {
    const uint8_t* row = tie.data() + static_cast<size_t>(i - 1) * n;
    for (int j = 1; j <= n; ++j) {
      tieFrom[i * stride + j] = row[j];
      tieTo[j * stride + i] = row[j];
    }
  }
  for (int u = 1; u <= n; ++u) {
    const uint8_t* to = tieTo.data() + u * stride;
    const uint8_t* from = tieFrom.data() + u * stride;
    uint8_t* both = tieBoth.data() + u * stride;
    for (int i = 1; i <= n; ++i) both[i] = to[i] & from[i];
    both[u] = 0;
  }
  // Word-wide passes cost about n / 16 steps against a step per neighbour.
  dense.assign(n + 1, 0);
  for (int u = 1; u <= n; ++u) {
    const uint32_t ties =
        lists->start[static_cast<size_t>(u + 1) * 3] - lists->start[static_cast<size_t>(u) * 3];
    dense[u] = ties * 6 > static_cast<uint32_t>(n);
  }
}

namespace {

std::vector<uint16_t> AllowedOf(const problem::BlockModel& model, int k) {
  std::vector<uint16_t> allowed(static_cast<size_t>(k + 1) * (k + 1), 0);
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c)
      allowed[static_cast<size_t>(r) * (k + 1) + c] = model.Allowed(r, c);
  }
  return allowed;
}

}  // namespace

double ConstraintPenalty(const std::vector<problem::Constraint>& constraints, int units,
                         int clusters, const uint8_t* cluster, const int32_t* size) {
  double total = 0.0;
  const int kc = std::min(clusters, MaxClusters);
  auto isUnit = [&](int x) { return x >= 1 && x <= units; };
  auto isCluster = [&](int x) { return x >= 1 && x <= kc; };
  const uint8_t* C = cluster;
  const int32_t* Z = size;
  for (const problem::Constraint& q : constraints) {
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

template <class Total>
BinaryCriterionOf<Total>::BinaryCriterionOf(const problem::Problem& problem, int clusters)
    : problem_(&problem),
      net_(std::make_shared<const TieNetwork>(problem.tables)),
      n_(problem.tables.Units()),
      k_(clusters),
      K_(clusters + 1),
      stride_(StrideOf(problem.tables.Units())) {
  if (k_ < 1 || k_ > MaxClusters) throw std::invalid_argument("clusters outside 1..50");
  plans_.Build(problem.model, problem.settings, k_, SentinelsFor(n_));
  Init(AllowedOf(problem.model, k_));
}

template <class Total>
BinaryCriterionOf<Total>::BinaryCriterionOf(std::shared_ptr<const TieNetwork> network, int clusters,
                                            const std::vector<uint16_t>& allowed,
                                            const PairPlans& plans)
    : net_(std::move(network)),
      plans_(plans),
      n_(net_->n),
      k_(clusters),
      K_(clusters + 1),
      stride_(net_->stride) {
  if (k_ < 1 || k_ > MaxClusters) throw std::invalid_argument("clusters outside 1..50");
  Init(allowed);
}

template <class Total>
void BinaryCriterionOf<Total>::Init(const std::vector<uint16_t>& allowed) {
  if (Narrow && n_ > UnitSlots) throw std::invalid_argument("too many units for byte totals");
  const int k = k_;
  const size_t blocks = static_cast<size_t>(K_) * K_;
  scanRow_.assign(blocks, 0);
  scanCol_.assign(blocks, 0);
  // The positive totals are kept by every move, whatever the blocks that read them, or counted
  // by a pass over the units for each block that reads them and is evaluated again. Over bytes
  // the passes cost less where few blocks read them; over wide totals of many units they never
  // do.
  int reading = 0;
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      reading += (allowed[Block(r, c)] & (PositiveRowTypes | PositiveColTypes)) != 0;
    }
  }
  trackPositive_ = Narrow ? reading > 0 && reading * (k - 1) >= 2 * k * k : reading > 0;
  anyScan_ = false;
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      const size_t b = Block(r, c);
      const unsigned a = allowed[b];
      scanRow_[b] = static_cast<uint8_t>(((a >> TypeRowDominant) & 1u) |
                                         (!trackPositive_ && (a & PositiveRowTypes) != 0) << 1);
      scanCol_[b] = static_cast<uint8_t>(((a >> TypeColDominant) & 1u) |
                                         (!trackPositive_ && (a & PositiveColTypes) != 0) << 1);
      anyScan_ |= scanRow_[b] || scanCol_[b];
    }
  }
  pairs_.assign(blocks, PairResult{});
  trialPairs_.assign(blocks, PairResult{});
  touchCount_.assign(K_, 0);
  cluster_.assign(StrideOf(n_), 0);
  base_.assign(StrideOf(n_), 0);
  inTrial_.assign(StrideOf(n_), 0);
  size_.assign(K_, 0);
  loops_.assign(K_, 0);
  movedUnit_.reserve(16);
}

// Unit by unit from its tie lists (a total never passes the units, so bytes do not wrap up to
// 255 of them).
template <class Total>
void BinaryCriterionOf<Total>::CountTotals() {
  const problem::TieLists& t = *net_->lists;
  const int n = n_, k = k_;
  block_.assign(static_cast<size_t>(K_) * K_, Counters{});
  loops_.assign(K_, 0);
  rowTotal_.assign(stride_ * K_, 0);
  colTotal_.assign(stride_ * K_, 0);
  mutual_.assign(stride_ * K_, 0);
  if constexpr (Narrow) {
    // Over bytes unit by unit, its ties added to the totals toward its cluster sixteen units at
    // a time: those to it to the row totals, those from it to the column totals, those both
    // ways to the mutual ones.
    const size_t stride = stride_;
    for (int j = 1; j <= n; ++j) {
      const int cj = cluster_[j];
      uint8_t* row = rowTotal_.data() + At(0, cj);
      uint8_t* column = colTotal_.data() + At(0, cj);
      uint8_t* mutual = mutual_.data() + At(0, cj);
      const uint8_t* to = net_->tieTo.data() + j * stride;
      const uint8_t* from = net_->tieFrom.data() + j * stride;
      const uint8_t* both = net_->tieBoth.data() + j * stride;
      for (size_t w = 0; w < stride; w += 16) {
        Store16(row + w, Load16(row + w) + Load16(to + w));
        Store16(column + w, Load16(column + w) + Load16(from + w));
        Store16(mutual + w, Load16(mutual + w) + Load16(both + w));
      }
      loops_[cj] += from[j];
    }
  }
  for (int u = 1; u <= n && !Narrow; ++u) {
    const uint32_t* run = t.start.data() + static_cast<size_t>(u) * 3;
    for (uint32_t x = run[0]; x < run[1]; ++x) {
      const int c = cluster_[t.units[x]];
      ++rowTotal_[At(u, c)];
      ++colTotal_[At(u, c)];
      ++mutual_[At(u, c)];
    }
    for (uint32_t x = run[1]; x < run[2]; ++x) ++colTotal_[At(u, cluster_[t.units[x]])];
    for (uint32_t x = run[2]; x < run[3]; ++x) ++rowTotal_[At(u, cluster_[t.units[x]])];
    if (t.loop[u]) {
      ++rowTotal_[At(u, cluster_[u])];
      ++colTotal_[At(u, cluster_[u])];
      ++loops_[cluster_[u]];
    }
  }
  for (int u = 1; u <= n; ++u) {
    const int r = cluster_[u];
    for (int c = 1; c <= k; ++c) {
      Counters& asRow = block_[Block(r, c)];
      asRow.ties += rowTotal_[At(u, c)];
      asRow.mutual += mutual_[At(u, c)];
      if (trackPositive_) {
        asRow.positiveRows += rowTotal_[At(u, c)] > 0;
        block_[Block(c, r)].positiveCols += colTotal_[At(u, c)] > 0;
      }
    }
  }
}

template <class Total>
double BinaryCriterionOf<Total>::Reset(const uint8_t* clustering) {
  pending_ = false;
  std::fill(cluster_.begin(), cluster_.end(), 0);
  size_.assign(K_, 0);
  for (int u = 1; u <= n_; ++u) {
    const int c = clustering[u];
    if (c < 1 || c > k_) throw std::invalid_argument("a unit outside the clusters 1..k");
    cluster_[u] = static_cast<uint8_t>(c);
    ++size_[c];
  }
  CountTotals();
  trial_ = false;
  base_ = cluster_;
  for (int u : movedUnit_) inTrial_[u] = 0;
  movedUnit_.clear();
  baseDistance_ = 0;
  std::fill(touchCount_.begin(), touchCount_.end(), 0);
  if (anyScan_) GatherTotals(true);
  double sum = 0.0;
  for (int r = 1; r <= k_; ++r) {
    for (int c = r; c <= k_; ++c) {
      PairResult& p = pairs_[Block(r, c)];
      EvaluatePair(r, c, p);
      sum = AddErrors(sum, p.error);
      if (types_) Write(r, c, p);
    }
  }
  sum_ = sum;
  error_ = AddErrors(sum, Penalty());
  return error_;
}

// The totals of a move of u sixteen units at a time: every total stays in 0..255 and a tie is 0
// or 1. The positive counts change only at the rare bytes where a total fell to 0 or rose to 1;
// u's own bytes are left to the caller.
template <class Total>
template <bool TrackPositive>
[[gnu::always_inline]] inline void BinaryCriterionOf<Total>::PassDense(int u, int from, int to) {
  if constexpr (Narrow) {
    const size_t K = K_, stride = stride_;
    uint8_t* rowFrom = rowTotal_.data() + At(0, from);
    uint8_t* rowTo = rowTotal_.data() + At(0, to);
    uint8_t* colFrom = colTotal_.data() + At(0, from);
    uint8_t* colTo = colTotal_.data() + At(0, to);
    uint8_t* mutualFrom = mutual_.data() + At(0, from);
    uint8_t* mutualTo = mutual_.data() + At(0, to);
    const uint8_t* tieTo = net_->tieTo.data() + u * stride;
    const uint8_t* tieFrom = net_->tieFrom.data() + u * stride;
    const uint8_t* tieBoth = net_->tieBoth.data() + u * stride;
    for (size_t w = 0; w < stride; w += 16) {
      const Bytes16 in = Load16(tieTo + w), out = Load16(tieFrom + w), both = Load16(tieBoth + w);
      const Bytes16 rf = Load16(rowFrom + w) - in, rt = Load16(rowTo + w) + in;
      const Bytes16 cf = Load16(colFrom + w) - out, ct = Load16(colTo + w) + out;
      Store16(rowFrom + w, rf);
      Store16(rowTo + w, rt);
      Store16(colFrom + w, cf);
      Store16(colTo + w, ct);
      Store16(mutualFrom + w, Load16(mutualFrom + w) - both);
      Store16(mutualTo + w, Load16(mutualTo + w) + both);
      if constexpr (TrackPositive) {
        // A byte of a comparison is all ones where it holds; a tie's byte is 1.
        const Bytes16 rowFell = reinterpret_cast<Bytes16>(rf == 0) & in;
        const Bytes16 rowRose = reinterpret_cast<Bytes16>(rt == 1) & in;
        const Bytes16 colFell = reinterpret_cast<Bytes16>(cf == 0) & out;
        const Bytes16 colRose = reinterpret_cast<Bytes16>(ct == 1) & out;
        if (!Any(rowFell | rowRose | colFell | colRose)) continue;
        const size_t end = std::min(stride, w + 16);
        for (size_t i = w; i < end; ++i) {
          const size_t x = i - w;
          if (i == static_cast<size_t>(u)) continue;
          const size_t ci = cluster_[i];
          block_[ci * K + from].positiveRows -= rowFell[x];
          block_[ci * K + to].positiveRows += rowRose[x];
          block_[from * K + ci].positiveCols -= colFell[x];
          block_[to * K + ci].positiveCols += colRose[x];
        }
      }
    }
  }
}

// Unit u leaves cluster `from` for cluster `to`. Over bytes a unit with many ties is moved by
// the word-wide passes, the others through their lists.
template <class Total>
template <bool TrackPositive>
void BinaryCriterionOf<Total>::Move(int u, int from, int to) {
  const problem::TieLists& t = *net_->lists;
  const int32_t loop = t.loop[u];
  const TieTotals<Total, Counters> totals{rowTotal_.data(), colTotal_.data(), mutual_.data(),
                                          stride_,          block_.data(),    k_,
                                          cluster_.data(),  size_.data(),     loops_.data()};
  MoveUnit<TrackPositive>(totals, u, from, to, loop, [&] {
    if constexpr (Narrow) {
      if (net_->dense[u]) {
        PassDense<TrackPositive>(u, from, to);
        return;
      }
    }
    MoveNeighbours<TrackPositive>(totals, u, from, to, loop, t.units.data(),
                                  t.start.data() + static_cast<size_t>(u) * 3);
  });
}

template <class Total>
inline void BinaryCriterionOf<Total>::MoveAny(int u, int to) {
  const int from = cluster_[u];
  if (from == to) return;
  if (trackPositive_) {
    Move<true>(u, from, to);
  } else {
    Move<false>(u, from, to);
  }
}

// The greatest row and column totals, and the numbers of positive ones where the moves do not
// keep them, of every block that is to be evaluated again and reads them: a pass over all units
// reading the totals toward the block's column (or row) cluster in unit order and leaving out
// the units of other clusters, with no unit list to follow. Over bytes sixteen units at a time:
// the padding of a run and unit 0 hold no total, and the clustering is 0 there, so whole words
// are read.
template <class Total>
void BinaryCriterionOf<Total>::GatherTotals(bool all) {
  const int k = k_;
  const size_t stride = stride_;
  const uint8_t* cluster = cluster_.data();
  // The greatest of the totals of the members, and with `Positive` how many of them are
  // positive.
  auto scan = [&]<bool Positive>(const Total* totals, int members, int32_t& greatest,
                                 int32_t& positive) {
    if constexpr (Narrow) {
      const Bytes16 r = Bytes16{} + static_cast<uint8_t>(members);
      Bytes16 m{}, count{};
      for (size_t w = 0; w < stride; w += 16) {
        const Bytes16 in = reinterpret_cast<Bytes16>(Load16(cluster + w) == r);
        const Bytes16 t = Load16(totals + w) & in;
        m = m > t ? m : t;
        // A lane counts at most stride / 16 <= 16 words, so it never wraps.
        if constexpr (Positive) count -= reinterpret_cast<Bytes16>(t != 0) & in;
      }
      // The greatest lane: the upper half folded onto the lower, then eight bytes in turn.
      const Bytes16 upper =
          __builtin_shufflevector(m, m, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
      m = m > upper ? m : upper;
      uint8_t top = 0;
      for (int x = 0; x < 8; ++x) top = m[x] > top ? m[x] : top;
      greatest = top;
      if constexpr (Positive) {
        uint64_t half[2];
        std::memcpy(half, &count, 16);
        // The lanes' sum: bytes added in pairs, then the four sixteen-bit sums by a multiply.
        constexpr uint64_t low = 0x00FF00FF00FF00FFull;
        const uint64_t pairs =
            (half[0] & low) + ((half[0] >> 8) & low) + (half[1] & low) + ((half[1] >> 8) & low);
        positive = static_cast<int32_t>((pairs * 0x0001000100010001ull) >> 48);
      }
    } else {
      int32_t m = 0, count = 0;
      for (int u = 1; u <= n_; ++u) {
        const int32_t t = cluster[u] == members ? totals[u] : 0;
        m = std::max(m, t);
        if constexpr (Positive) count += t != 0;
      }
      greatest = m;
      if constexpr (Positive) positive = count;
    }
  };
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      const size_t b = Block(r, c);
      if (!all && !Touched(r) && !Touched(c)) continue;
      Counters& block = block_[b];
      if (scanRow_[b] & 2) {
        scan.template operator()<true>(rowTotal_.data() + At(0, c), r, block.maxRow,
                                       block.positiveRows);
      } else if (scanRow_[b]) {
        scan.template operator()<false>(rowTotal_.data() + At(0, c), r, block.maxRow,
                                        block.positiveRows);
      }
      if (scanCol_[b] & 2) {
        scan.template operator()<true>(colTotal_.data() + At(0, r), c, block.maxCol,
                                       block.positiveCols);
      } else if (scanCol_[b]) {
        scan.template operator()<false>(colTotal_.data() + At(0, r), c, block.maxCol,
                                        block.positiveCols);
      }
    }
  }
}

template <class Total>
inline BlockStats BinaryCriterionOf<Total>::StatsOf(int r, int c, bool asymmetric) const {
  const size_t b = Block(r, c);
  const Counters& block = block_[b];
  BlockStats st;
  st.nr = size_[r];
  st.ns = size_[c];
  st.c = size_[r] * size_[c];
  st.T = block.ties;
  st.mr = block.maxRow;
  st.pr = block.positiveRows;
  st.mc = block.maxCol;
  st.pc = block.positiveCols;
  st.D = r == c ? loops_[r] : 0;
  // Asymmetric cells: the ties of both orientations less the mutual ones (and the loops); only
  // "symmetric" reads them.
  if (asymmetric) {
    st.A = r == c ? block.ties - loops_[r] - block.mutual
                  : block.ties + block_[Block(c, r)].ties - 2 * block.mutual;
  }
  return st;
}

template <class Total>
inline void BinaryCriterionOf<Total>::EvaluatePair(int r, int c, PairResult& p) const {
  const BlockStats rs = StatsOf(r, c, plans_.Symmetric(Block(r, c)));
  const BlockStats sr = r == c ? rs : StatsOf(c, r, plans_.Symmetric(Block(c, r)));
  // The density count laid out as the rare case measured faster over wide totals only.
  plans_.Pair<!Narrow>(r, c, rs, sr, p);
}

template <class Total>
double BinaryCriterionOf<Total>::Penalty() const {
  if (problem_ == nullptr) return 0.0;
  return ConstraintPenalty(problem_->constraints, n_, k_, cluster_.data(), size_.data());
}

// A move within the trial: how far it takes the clustering from the base, and which clusters
// that touches.
template <class Total>
inline void BinaryCriterionOf<Total>::Shift(int u, int to) {
  const int from = cluster_[u];
  if (from == to) return;
  const int base = base_[u];
  if (!inTrial_[u]) {
    inTrial_[u] = 1;
    movedUnit_.push_back(u);
  }
  if (from != base) {
    --baseDistance_;
    --touchCount_[from];
    --touchCount_[base];
  }
  if (to != base) {
    ++baseDistance_;
    ++touchCount_[to];
    ++touchCount_[base];
  }
  MoveAny(u, to);
}

template <class Total>
double BinaryCriterionOf<Total>::EvaluateTrial() {
  if (anyScan_) GatherTotals(false);
  const int k = k_;
  double sum = 0.0;
  for (int r = 1; r <= k; ++r) {
    const bool rowTouched = Touched(r);
    for (int c = r; c <= k; ++c) {
      const size_t b = Block(r, c);
      const PairResult* p = &pairs_[b];
      if (rowTouched || Touched(c)) {
        EvaluatePair(r, c, trialPairs_[b]);
        p = &trialPairs_[b];
      }
      sum = AddErrors(sum, p->error);
      if (types_) Write(r, c, *p);
    }
  }
  trial_ = true;
  trialSum_ = sum;
  trialError_ = AddErrors(sum, Penalty());
  return trialError_;
}

template <class Total>
inline void BinaryCriterionOf<Total>::Write(int r, int c, const PairResult& p) const {
  (*types_)[r][c] = p.type1;
  (*counts_)[r][c] = p.count1;
  if (r != c) {
    (*types_)[c][r] = p.type2;
    (*counts_)[c][r] = p.count2;
  }
}

template <class Total>
void BinaryCriterionOf<Total>::MirrorAll() const {
  if (!types_) return;
  for (int r = 1; r <= k_; ++r) {
    for (int c = r; c <= k_; ++c) Write(r, c, Pair(r, c));
  }
}

template <class Total>
void BinaryCriterionOf<Total>::Settle() {
  if (!pending_) return;
  TakeBack(0, 0);
}

// After an undone trial: its units but keep1 and keep2 go back to the base; those left out of it
// are no longer in the trial.
template <class Total>
void BinaryCriterionOf<Total>::TakeBack(int keep1, int keep2) {
  pending_ = false;
  size_t w = 0;
  for (const int v : movedUnit_) {
    if (v != keep1 && v != keep2) Shift(v, base_[v]);
    if (cluster_[v] != base_[v] || v == keep1 || v == keep2) {
      movedUnit_[w++] = v;
    } else {
      inTrial_[v] = 0;
    }
  }
  movedUnit_.resize(w);
}

template <class Total>
double BinaryCriterionOf<Total>::TryMove(int u, int to) {
  if (trial_) Keep();
  if (pending_) TakeBack(u, 0);
  Shift(u, to);
  return EvaluateTrial();
}

template <class Total>
double BinaryCriterionOf<Total>::TryExchange(int i, int j) {
  if (trial_) Keep();
  // The base is the clustering held, also while an undone trial's units are away from it.
  const int ci = base_[i], cj = base_[j];
  if (pending_) TakeBack(i, j);
  Shift(i, cj);
  Shift(j, ci);
  return EvaluateTrial();
}

template <class Total>
double BinaryCriterionOf<Total>::TryMoves(const int* units, const uint8_t* to, int count) {
  Settle();
  for (int x = 0; x < count; ++x) Shift(units[x], to[x]);
  return EvaluateTrial();
}

template <class Total>
void BinaryCriterionOf<Total>::Keep() {
  Settle();
  if (!trial_) return;
  const int k = k_;
  for (int r = 1; r <= k; ++r) {
    for (int c = r; c <= k; ++c) {
      if (Touched(r) || Touched(c)) pairs_[Block(r, c)] = trialPairs_[Block(r, c)];
    }
  }
  sum_ = trialSum_;
  error_ = trialError_;
  trial_ = false;
  for (int u : movedUnit_) {
    base_[u] = cluster_[u];
    inTrial_[u] = 0;
  }
  movedUnit_.clear();
  baseDistance_ = 0;
  std::fill(touchCount_.begin(), touchCount_.end(), 0);
}

template <class Total>
void BinaryCriterionOf<Total>::Undo() {
  if (trial_ && !types_) {
    pending_ = true;
    trial_ = false;
    return;
  }
  Settle();
  for (size_t x = movedUnit_.size(); x-- > 0;) {
    const int u = movedUnit_[x];
    MoveAny(u, base_[u]);
    inTrial_[u] = 0;
  }
  trial_ = false;
  movedUnit_.clear();
  baseDistance_ = 0;
  std::fill(touchCount_.begin(), touchCount_.end(), 0);
}

template <class Total>
double BinaryCriterionOf<Total>::DirectError() const {
  BinaryCriterionOf fresh(*this);
  fresh.Settle();
  fresh.Mirror(nullptr, nullptr);
  const std::vector<uint8_t> held = fresh.cluster_;
  return fresh.Reset(held.data());
}

template <class Total>
Evaluation BinaryCriterionOf<Total>::Evaluate() {
  Settle();
  const int k = k_;
  if (anyScan_) GatherTotals(true);
  Evaluation e;
  e.clusters = k;
  e.types.assign(static_cast<size_t>(k) * k, -1);
  e.counts.assign(static_cast<size_t>(k) * k, -1);
  auto at = [k](int r, int c) { return static_cast<size_t>(r - 1) * k + (c - 1); };
  double sum = 0.0;
  for (int r = 1; r <= k; ++r) {
    for (int c = r; c <= k; ++c) {
      PairResult p;
      EvaluatePair(r, c, p);
      e.types[at(r, c)] = p.type1;
      e.counts[at(r, c)] = p.count1;
      if (r != c) {
        e.types[at(c, r)] = p.type2;
        e.counts[at(c, r)] = p.count2;
      }
      sum = AddErrors(sum, p.error);
    }
  }
  if (problem_ != nullptr && problem_->settings.averages) {
    const problem::Tables& t = problem_->tables;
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
        e.values[at(r, c)] =
            BlockValueOf(problem_->settings.diaDensity, problem_->settings.outDensity, r, c,
                         e.types[at(r, c)], b);
      }
    }
  }
  e.constraintPenalty = Penalty();
  e.error = AddErrors(sum, e.constraintPenalty);
  return e;
}

template class BinaryCriterionOf<uint8_t>;
template class BinaryCriterionOf<int32_t>;

BinaryCriterion::BinaryCriterion(const problem::Problem& problem, int clusters) {
  if (problem.tables.Units() <= UnitSlots) {
    narrow_ = std::make_unique<BinaryCriterionOf<uint8_t>>(problem, clusters);
  } else {
    wide_ = std::make_unique<BinaryCriterionOf<int32_t>>(problem, clusters);
  }
}

double BinaryCriterion::Reset(const std::vector<uint8_t>& clustering) {
  const int n = narrow_ ? narrow_->Units() : wide_->Units();
  if (clustering.size() < static_cast<size_t>(n) + 1) {
    throw std::invalid_argument("the clustering does not cover the units");
  }
  return narrow_ ? narrow_->Reset(clustering.data()) : wide_->Reset(clustering.data());
}

}  // namespace karvelt::engine
