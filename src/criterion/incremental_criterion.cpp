#include "criterion/incremental_criterion.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "criterion/unit_moves.h"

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

inline void Store16(uint8_t* p, Bytes16 x) { std::memcpy(p, &x, 16); }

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

// The tables of the network last made on this thread, handed on from one evaluator to the
// next: the descents of a Run all read one network, and each makes its evaluator anew.
thread_local IncrementalNetworkTables lastNetwork;

}  // namespace

IncrementalCriterion::~IncrementalCriterion() {
  if (!net_.ties.empty()) std::swap(lastNetwork, net_);
}

bool IncrementalCriterion::TakeParameters() {
  Parameters& p = parameters_;
  const int k = k_;
  const size_t blocks = static_cast<size_t>(K_) * K_;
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
  const bool unchanged =
      p.clusters == k && p.errorType == s_.ErrorType && p.minimalSize == s_.MinimalSize &&
      p.lastTypeIndex == s_.LastTypeIndex && same(p.diaDensity, s_.DiaDensity) &&
      same(p.outDensity, s_.OutDensity) && SameFixed<sizeof p.weight>(&p.weight, &s_.TypeWeight) &&
      SameFixed<sizeof p.sequence>(&p.sequence, &s_.TypeSequence) &&
      sameBlocks(p.allowed, s_.AllowedTypes) && sameBlocks(p.penalty, s_.BlockPenalty);
  if (unchanged) return false;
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
  needMaxRow_.assign(blocks, 0);
  needMaxCol_.assign(blocks, 0);
  scanRow_.assign(blocks, 0);
  scanCol_.assign(blocks, 0);
  constexpr unsigned positiveRows =
      1u << TypeRegular | 1u << TypeRowRegular | 1u << TypeRowFunction;
  constexpr unsigned positiveCols =
      1u << TypeRegular | 1u << TypeColRegular | 1u << TypeColFunction;
  // The positive totals are kept by every move, whatever the blocks that read them, or counted
  // by a pass over the units for each block that reads them and is evaluated again; the passes
  // cost less where few blocks read them.
  int reading = 0;
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c)
      reading += (s_.AllowedTypes[r][c] & (positiveRows | positiveCols)) != 0;
  }
  trackPositive_ = reading > 0 && reading * (k - 1) >= 2 * k * k;
  anyScan_ = false;
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      const size_t b = Block(r, c);
      const unsigned allowed = s_.AllowedTypes[r][c];
      needMaxRow_[b] = (allowed >> TypeRowDominant) & 1u;
      needMaxCol_[b] = (allowed >> TypeColDominant) & 1u;
      scanRow_[b] = static_cast<uint8_t>(needMaxRow_[b] |
                                         (!trackPositive_ && (allowed & positiveRows) != 0) << 1);
      scanCol_[b] = static_cast<uint8_t>(needMaxCol_[b] |
                                         (!trackPositive_ && (allowed & positiveCols) != 0) << 1);
      anyScan_ |= scanRow_[b] || scanCol_[b];
    }
  }
  plans_.Build(s_, k);
  return true;
}

void IncrementalCriterion::Rebuild() {
  const int n = n_, K = K_;
  const size_t blocks = static_cast<size_t>(K) * K;
  cluster_.fill(0);
  size_.assign(K, 0);
  loops_.assign(K, 0);
  stride_ = (static_cast<size_t>(n) + 16) & ~size_t{15};
  rowTotal_.assign(stride_ * K, 0);
  colTotal_.assign(stride_ * K, 0);
  mutual_.assign(stride_ * K, 0);
  block_.assign(blocks, Counters{});
  pairs_.assign(blocks, PairResult{});
  touched_.assign(K, 1);
  touchCount_.assign(K, 0);
  baseValid_ = false;
  for (int u = 1; u <= n; ++u) {
    const int c = s_.Clustering[u];
    cluster_[u] = static_cast<uint8_t>(c);
    ++size_[c];
  }
  baseCluster_ = cluster_;
  baseDistance_ = 0;
  const uint8_t* tie = s_.TieMatrix.data();
  const size_t cells = static_cast<size_t>(n) * n + 1;
  const auto same = [&](const IncrementalNetworkTables& tables) {
    return tables.stride == stride_ && tables.ties.size() == cells &&
           std::memcmp(tables.ties.data(), tie, cells) == 0;
  };
  if (!same(net_)) {
    if (same(lastNetwork)) {
      std::swap(net_, lastNetwork);
    } else {
      MakeNetworkTables();
      net_.ties.assign(tie, tie + cells);
      net_.stride = stride_;
    }
  }
  CountTotals();
}

void IncrementalCriterion::MakeNetworkTables() {
  const int n = n_;
  const uint8_t* tie = s_.TieMatrix.data();
  // Every unit's ties by rows of its own: to it, from it, and both ways with another unit.
  for (auto* v : {&net_.tieTo, &net_.tieFrom, &net_.tieBoth}) v->assign((n + 1) * stride_, 0);
  for (int i = 1; i <= n; ++i) {
    const uint8_t* row = tie + static_cast<size_t>(i - 1) * n;
    for (int j = 1; j <= n; ++j) {
      net_.tieFrom[i * stride_ + j] = row[j];
      net_.tieTo[j * stride_ + i] = row[j];
    }
  }
  for (int u = 1; u <= n; ++u) {
    const uint8_t* to = net_.tieTo.data() + u * stride_;
    const uint8_t* from = net_.tieFrom.data() + u * stride_;
    uint8_t* both = net_.tieBoth.data() + u * stride_;
    for (int i = 1; i <= n; ++i) both[i] = to[i] & from[i];
    both[u] = 0;
  }
  // The neighbours of every unit u, in three runs: ties both ways, to u only, from u only. Each
  // unit is written to all three and kept by the one whose count it advances.
  net_.neighbours.clear();
  net_.neighbourStart.assign(static_cast<size_t>(n + 1) * 3 + 1, 0);
  std::array<std::array<uint16_t, UnitSlots + 1>, 3> runs;
  for (int u = 1; u <= n; ++u) {
    const uint8_t* to = net_.tieTo.data() + u * stride_;
    const uint8_t* from = net_.tieFrom.data() + u * stride_;
    int length[3] = {0, 0, 0};
    for (int i = 1; i <= n; ++i) {
      const int other = i != u;
      for (int run = 0; run < 3; ++run) runs[run][length[run]] = static_cast<uint16_t>(i);
      length[0] += other & to[i] & from[i];
      length[1] += other & to[i] & (from[i] ^ 1);
      length[2] += other & (to[i] ^ 1) & from[i];
    }
    for (int run = 0; run < 3; ++run) {
      net_.neighbourStart[static_cast<size_t>(u) * 3 + run] =
          static_cast<uint32_t>(net_.neighbours.size());
      net_.neighbours.insert(net_.neighbours.end(), runs[run].begin(),
                             runs[run].begin() + length[run]);
    }
  }
  net_.neighbourStart[static_cast<size_t>(n + 1) * 3] =
      static_cast<uint32_t>(net_.neighbours.size());
  // Word-wide passes cost about n / 16 steps against a step per neighbour.
  net_.dense.assign(n + 1, 0);
  for (int u = 1; u <= n; ++u) {
    const uint32_t ties = net_.neighbourStart[static_cast<size_t>(u + 1) * 3] -
                          net_.neighbourStart[static_cast<size_t>(u) * 3];
    net_.dense[u] = ties * 6 > static_cast<uint32_t>(n);
  }
}

void IncrementalCriterion::CountTotals() {
  const int n = n_, k = k_;
  const size_t stride = stride_;
  // Unit by unit, its ties added to the totals toward its cluster sixteen units at a time: those
  // to it to the row totals, those from it to the column totals, those both ways to the mutual
  // ones (no total passes 255, as there are at most 255 units).
  for (int j = 1; j <= n; ++j) {
    const int cj = cluster_[j];
    uint8_t* row = rowTotal_.data() + At(0, cj);
    uint8_t* column = colTotal_.data() + At(0, cj);
    uint8_t* mutual = mutual_.data() + At(0, cj);
    const uint8_t* to = net_.tieTo.data() + j * stride;
    const uint8_t* from = net_.tieFrom.data() + j * stride;
    const uint8_t* both = net_.tieBoth.data() + j * stride;
    for (size_t w = 0; w < stride; w += 16) {
      Store16(row + w, Load16(row + w) + Load16(to + w));
      Store16(column + w, Load16(column + w) + Load16(from + w));
      Store16(mutual + w, Load16(mutual + w) + Load16(both + w));
    }
    loops_[cj] += from[j];
  }
  for (int i = 1; i <= n; ++i) {
    const int ci = cluster_[i];
    for (int c = 1; c <= k; ++c) {
      block_[Block(ci, c)].ties += rowTotal_[At(i, c)];
      block_[Block(ci, c)].mutual += mutual_[At(i, c)];
    }
  }
  if (trackPositive_) CountPositive();
  valid_ = true;
}

void IncrementalCriterion::CountPositive() {
  const int n = n_, k = k_;
  for (Counters& b : block_) b.positiveRows = b.positiveCols = 0;
  for (int i = 1; i <= n; ++i) {
    const int ci = cluster_[i];
    for (int c = 1; c <= k; ++c) {
      block_[Block(ci, c)].positiveRows += rowTotal_[At(i, c)] > 0;
      block_[Block(c, ci)].positiveCols += colTotal_[At(i, c)] > 0;
    }
  }
}

// The totals of a move of u sixteen units at a time: every total stays in 0..255 and a tie is 0
// or 1. The positive counts change only at the rare bytes where a total fell to 0 or rose to 1;
// u's own bytes are left to the caller.
template <bool TrackPositive>
[[gnu::always_inline]] inline void IncrementalCriterion::PassDense(int u, int from, int to) {
  const size_t K = K_;
  uint8_t* rowFrom = rowTotal_.data() + At(0, from);
  uint8_t* rowTo = rowTotal_.data() + At(0, to);
  uint8_t* colFrom = colTotal_.data() + At(0, from);
  uint8_t* colTo = colTotal_.data() + At(0, to);
  uint8_t* mutualFrom = mutual_.data() + At(0, from);
  uint8_t* mutualTo = mutual_.data() + At(0, to);
  const uint8_t* tieTo = net_.tieTo.data() + u * stride_;
  const uint8_t* tieFrom = net_.tieFrom.data() + u * stride_;
  const uint8_t* tieBoth = net_.tieBoth.data() + u * stride_;
  for (size_t w = 0; w < stride_; w += 16) {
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
      const size_t end = std::min(stride_, w + 16);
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

// Unit u leaves cluster `from` for cluster `to`. A unit with many ties is moved by the word-wide
// passes, the others through their lists.
template <bool TrackPositive>
void IncrementalCriterion::Move(int u, int from, int to) {
  const int32_t loop = s_.TieMatrix[static_cast<size_t>(u - 1) * n_ + u];
  const TieTotals<uint8_t, Counters> totals{rowTotal_.data(), colTotal_.data(), mutual_.data(),
                                            stride_,          block_.data(),    k_,
                                            cluster_.data(),  size_.data(),     loops_.data()};
  MoveUnit<TrackPositive>(totals, u, from, to, loop, [&] {
    if (net_.dense[u]) {
      PassDense<TrackPositive>(u, from, to);
    } else {
      MoveNeighbours<TrackPositive>(totals, u, from, to, loop, net_.neighbours.data(),
                                    net_.neighbourStart.data() + static_cast<size_t>(u) * 3);
    }
  });
  // How far the kept clustering is from the base, and which clusters that touches.
  const int base = baseCluster_[u];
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
}

// The greatest row and column totals, and the numbers of positive ones where the moves do not
// keep them, of every block that is to be evaluated again and reads them. Each is one pass over
// all units sixteen at a time, reading the totals toward the block's column (or row) cluster in
// unit order and leaving out the units of other clusters: no unit list to follow. The padding
// of a run and unit 0 hold no total, and the kept clustering is 0 there, so whole words are
// read.
void IncrementalCriterion::GatherTotals(bool all) {
  const int k = k_;
  const size_t stride = stride_;
  const uint8_t* cluster = cluster_.data();
  // The greatest of the totals of the members, and with `Positive` how many of them are
  // positive.
  auto scan = [&]<bool Positive>(const uint8_t* totals, int members, int32_t& greatest,
                                 int32_t& positive) {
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
  };
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      const size_t b = Block(r, c);
      if (!all && !touched_[r] && !touched_[c]) continue;
      Counters& block = block_[b];
      if (scanRow_[b] & 2) {
        scan.operator()<true>(rowTotal_.data() + At(0, c), r, block.maxRow, block.positiveRows);
      } else if (scanRow_[b]) {
        scan.operator()<false>(rowTotal_.data() + At(0, c), r, block.maxRow, block.positiveRows);
      }
      if (scanCol_[b] & 2) {
        scan.operator()<true>(colTotal_.data() + At(0, r), c, block.maxCol, block.positiveCols);
      } else if (scanCol_[b]) {
        scan.operator()<false>(colTotal_.data() + At(0, r), c, block.maxCol, block.positiveCols);
      }
    }
  }
}

inline BlockStats IncrementalCriterion::StatsOf(int r, int c, bool asymmetric) const {
  const size_t b = Block(r, c);
  BlockStats st;
  st.nr = size_[r];
  st.ns = size_[c];
  st.c = static_cast<int32_t>(s_.ClusterSize[r]) * s_.ClusterSize[c];
  st.T = block_[b].ties;
  st.mr = block_[b].maxRow;
  st.pr = block_[b].positiveRows;
  st.mc = block_[b].maxCol;
  st.pc = block_[b].positiveCols;
  st.D = r == c ? loops_[r] : 0;
  // Asymmetric cells: the ties of both orientations less the mutual ones (and the loops); only
  // "symmetric" reads them.
  if (asymmetric) {
    st.A = r == c ? block_[b].ties - loops_[r] - block_[b].mutual
                  : block_[b].ties + block_[Block(c, r)].ties - 2 * block_[b].mutual;
  }
  return st;
}

void IncrementalCriterion::EvaluatePairFast(int r, int c, PairResult& p) const {
  const BlockStats rs = StatsOf(r, c, plans_.Symmetric(Block(r, c)));
  const BlockStats sr = r == c ? rs : StatsOf(c, r, plans_.Symmetric(Block(c, r)));
  plans_.Pair(r, c, rs, sr, p);
}

void IncrementalCriterion::ResetBase() {
  baseCluster_ = cluster_;
  basePairs_ = pairs_;
  baseSize_ = s_.ClusterSize;
  baseDistance_ = 0;
  std::fill(touchCount_.begin(), touchCount_.end(), 0);
  baseValid_ = true;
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
  const uint8_t* clustering = s_.Clustering.data();
  // A unit outside the clusters 1..k belongs to no block: rare, left to the direct evaluator.
  auto outside = [k](unsigned c) { return c - 1 >= static_cast<unsigned>(k); };
  const bool fresh = !valid_ || n != n_ || k != k_ || s_.TieMatrix.data() != tieData_ ||
                     s_.TieMatrix.size() != tieSize_;
  int changed = 0;
  bool refused = false;
  if (fresh) {
    for (int u = 1; u <= n; ++u) refused |= outside(clustering[u]);
  } else {
    // The units whose cluster differs from the kept clustering, eight at a time (the kept one
    // holds 0 past n, and unit 0 is no unit).
    const uint8_t* kept = cluster_.data();
    for (int w = 0; w * 8 <= n; ++w) {
      uint64_t now, then;
      std::memcpy(&now, clustering + w * 8, 8);
      std::memcpy(&then, kept + w * 8, 8);
      for (uint64_t diff = now ^ then; diff != 0;) {
        const int byte = std::countr_zero(diff) / 8;
        diff &= ~(uint64_t{0xFF} << (byte * 8));
        const int u = w * 8 + byte;
        if (u < 1 || u > n) continue;
        changed_[changed] = static_cast<uint8_t>(u);
        changedFrom_[changed++] = kept[u];
        refused |= outside(clustering[u]);
      }
    }
  }
  if (refused) {
    valid_ = false;
    return direct_.TotalError();
  }

  // Bring the statistics to Clustering.
  const bool rebuild = fresh || changed > std::max(8, n / 16);
  if (rebuild) {
    n_ = n;
    k_ = k;
    K_ = k + 1;
    tieData_ = s_.TieMatrix.data();
    tieSize_ = s_.TieMatrix.size();
  }
  const bool wasTracking = trackPositive_ && !rebuild;
  if (TakeParameters()) baseValid_ = false;
  if (rebuild) {
    Rebuild();
  } else {
    if (wasTracking && trackPositive_) {
      for (int x = 0; x < changed; ++x) {
        const int u = changed_[x];
        Move<true>(u, cluster_[u], clustering[u]);
      }
    } else {
      for (int x = 0; x < changed; ++x) {
        const int u = changed_[x];
        Move<false>(u, cluster_[u], clustering[u]);
      }
      if (trackPositive_) CountPositive();
    }
  }

  // The pairs of clusters that no unit left or joined since the base clustering are the base's.
  // A trial differs from the clustering it was made from in one or two units; when the last
  // evaluated clustering is nearer, as after an accepted trial, it becomes the base.
  if (baseValid_ && !rebuild && baseDistance_ > 2 && changed <= 2) {
    baseCluster_ = cluster_;
    std::fill(touchCount_.begin(), touchCount_.end(), 0);
    for (int x = 0; x < changed; ++x) {
      const int u = changed_[x], was = changedFrom_[x];
      baseCluster_[u] = static_cast<uint8_t>(was);
      ++touchCount_[was];
      ++touchCount_[cluster_[u]];
    }
    baseDistance_ = changed;
    basePairs_ = pairs_;
    baseSize_ = lastSize_;
  }
  const bool all = !baseValid_ || baseDistance_ > 2;
  for (int c = 1; c <= k; ++c) touched_[c] = all || Touched(c);
  if (anyScan_) GatherTotals(all);
  double sum = 0.0;
  for (int r = 1; r <= k; ++r) {
    for (int c = r; c <= k; ++c) {
      PairResult& p = pairs_[Block(r, c)];
      if (touched_[r] || touched_[c]) {
        EvaluatePairFast(r, c, p);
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
  if (all) ResetBase();
  std::memcpy(lastSize_.data(), s_.ClusterSize.data(), static_cast<size_t>(k) + 1);
  s_.ConstraintPenalty = ConstraintPenaltyFor(s_);
  return AddErrors(sum, s_.ConstraintPenalty);
}

}  // namespace karvelt
