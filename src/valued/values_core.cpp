#include "valued/values_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

namespace karvelt {

namespace {

constexpr double NoValue = -std::numeric_limits<double>::infinity();

long double Positive(long double x) { return x > 0 ? x : 0; }

// A cell of value x joins those whose greatest value is `max`, held by `count` of them.
inline void Raise(double& max, int32_t& count, double x) {
  if (x > max) {
    max = x;
    count = 1;
  } else if (x == max) {
    ++count;
  }
}

// Sum of squared deviations from the mean, from the sum and the sum of squares of n values.
long double Squares(long double sum, long double squares, long double n) {
  if (n <= 0) return 0;
  return Positive(squares - sum * sum / n);
}

// Sum of absolute deviations from the median; reorders the values.
long double Deviations(std::vector<double>& x) {
  if (x.empty()) return 0;
  // Any point between the two middle values gives the same sum; the lower one is exact.
  auto middle = x.begin() + static_cast<std::ptrdiff_t>((x.size() - 1) / 2);
  std::nth_element(x.begin(), middle, x.end());
  const long double median = *middle;
  long double total = 0;
  for (double v : x) total += std::fabs(static_cast<long double>(v) - median);
  return total;
}

// The weighted error of deviation d, formed as the binary criterion forms its counts' errors.
double Weighted(long double d, double weight, int32_t penalty, int64_t cells, bool sizeError) {
  const long double w = weight, p = penalty;
  if (sizeError) {
    const long double divisor = cells != 0 ? static_cast<long double>(cells) : 1.0L;
    return static_cast<double>((d + 1.0L) * w * p / divisor);
  }
  return static_cast<double>(d * w * p);
}

// The cells in order of their values last sorted on this thread, with the values they were sorted
// by: the repetitions of a run each make their evaluator anew on one network.
struct SortedCells {
  std::vector<double> values;
  std::vector<int32_t> cells;
};
thread_local SortedCells lastSorted;

}  // namespace

ValuesCore::~ValuesCore() {
  if (p_.shareSorted && !sortedCells_.empty()) {
    std::swap(lastSorted.values, sortedFor_);
    std::swap(lastSorted.cells, sortedCells_);
  }
}

template <class T>
void ValuesCore::SumTables<T>::Assign(size_t size) {
  for (std::vector<T>* t : {&rowSum, &rowSquares, &rowAbsolute, &rowClipped, &colClipped}) {
    t->assign(size, 0);
  }
}

bool ValuesCore::AllWhole() const {
  // The greatest magnitude whose squares, over all cells, stay below 2^62.
  const double cells = std::max(1.0, static_cast<double>(n_) * n_);
  const double limit = std::sqrt(0x1p62 / cells);
  auto whole = [limit](double x) { return std::trunc(x) == x && std::fabs(x) <= limit; };
  if (valued_ && !whole(m_)) return false;
  for (int i = 1; i <= n_; ++i) {
    for (int j = 1; j <= n_; ++j) {
      if (!whole(Value(i, j))) return false;
    }
  }
  return true;
}

namespace {

// One cell's part of each sum, in the type of the sums.
template <class T>
T Part(double x) {
  return static_cast<T>(x);
}
template <class T>
T Square(double x) {
  return static_cast<T>(x) * static_cast<T>(x);
}
template <class T>
T Magnitude(double x) {
  return static_cast<T>(std::fabs(x));
}

}  // namespace

template <class T>
void ValuesCore::FillSums(SumTables<T>& t) {
  const bool valued = valued_;
  for (int i = 1; i <= n_; ++i) {
    const int ci = cluster_[i];
    for (int j = 1; j <= n_; ++j) {
      const double x = Value(i, j);
      const size_t a = At(i, cluster_[j]);
      t.rowSum[a] += Part<T>(x);
      if (valued) {
        t.rowClipped[a] += Part<T>(Clip(x));
        t.colClipped[At(j, ci)] += Part<T>(Clip(x));
      } else if (squares_) {
        t.rowSquares[a] += Square<T>(x);
      } else {
        t.rowAbsolute[a] += Magnitude<T>(x);
      }
    }
  }
}

template <class T>
void ValuesCore::MoveSums(SumTables<T>& t, int v, int from, int to) {
  const bool valued = valued_;
  for (int u = 1; u <= n_; ++u) {
    const double x = Value(u, v);  // from u to v: u's row toward v's cluster
    const size_t a = At(u, from), b = At(u, to);
    t.rowSum[a] -= Part<T>(x);
    t.rowSum[b] += Part<T>(x);
    // Only the sums the approach reads: the others stay 0.
    if (valued) {
      const double y = Value(v, u);  // from v to u: u's column toward v's cluster
      t.rowClipped[a] -= Part<T>(Clip(x));
      t.rowClipped[b] += Part<T>(Clip(x));
      t.colClipped[a] -= Part<T>(Clip(y));
      t.colClipped[b] += Part<T>(Clip(y));
    } else if (squares_) {
      const T x2 = Square<T>(x);
      t.rowSquares[a] -= x2;
      t.rowSquares[b] += x2;
    } else {
      t.rowAbsolute[a] -= Magnitude<T>(x);
      t.rowAbsolute[b] += Magnitude<T>(x);
    }
  }
  // The sums are exact again for an empty cluster.
  if (members_[from].empty()) {
    for (int u = 1; u <= n_; ++u) {
      const size_t a = At(u, from);
      t.rowSum[a] = t.rowSquares[a] = t.rowAbsolute[a] = t.rowClipped[a] = t.colClipped[a] = 0;
    }
  }
}

int64_t ValuesCore::Parts(double x) const {
  if (valued_) return static_cast<int64_t>(Clip(x));
  const auto whole = static_cast<int64_t>(x);
  return squares_ ? whole * whole : (whole < 0 ? -whole : whole);
}

void ValuesCore::FillBlockSums() {
  const size_t blocks = static_cast<size_t>(K_) * K_;
  for (auto* sums : {&blockSums_, &diagonalSums_}) {
    (*sums)[0].assign(blocks, 0);
    (*sums)[1].assign(blocks, 0);
  }
  for (int i = 1; i <= n_; ++i) {
    const size_t row = static_cast<size_t>(cluster_[i]) * K_;
    for (int j = 1; j <= n_; ++j) {
      const double x = Value(i, j);
      blockSums_[0][row + cluster_[j]] += static_cast<int64_t>(x);
      blockSums_[1][row + cluster_[j]] += Parts(x);
    }
    diagonalSums_[0][cluster_[i]] += static_cast<int64_t>(Value(i, i));
    diagonalSums_[1][cluster_[i]] += Parts(Value(i, i));
  }
}

// Unit v, already in cluster to, leaves from: its cells toward every other unit change block.
void ValuesCore::MoveBlockSums(int v, int from, int to) {
  std::vector<int64_t>&S = blockSums_[0], &P = blockSums_[1];
  const size_t rowFrom = static_cast<size_t>(from) * K_, rowTo = static_cast<size_t>(to) * K_;
  for (int u = 1; u <= n_; ++u) {
    if (u == v) continue;
    const size_t cu = cluster_[u];
    const double x = Value(u, v), y = Value(v, u);
    const int64_t px = Parts(x), py = Parts(y);
    const auto wx = static_cast<int64_t>(x), wy = static_cast<int64_t>(y);
    S[cu * K_ + from] -= wx;
    S[cu * K_ + to] += wx;
    P[cu * K_ + from] -= px;
    P[cu * K_ + to] += px;
    S[rowFrom + cu] -= wy;
    S[rowTo + cu] += wy;
    P[rowFrom + cu] -= py;
    P[rowTo + cu] += py;
  }
  const double d = Value(v, v);
  const auto wd = static_cast<int64_t>(d);
  const int64_t pd = Parts(d);
  S[rowFrom + from] -= wd;
  S[rowTo + to] += wd;
  P[rowFrom + from] -= pd;
  P[rowTo + to] += pd;
  diagonalSums_[0][from] -= wd;
  diagonalSums_[0][to] += wd;
  diagonalSums_[1][from] -= pd;
  diagonalSums_[1][to] += pd;
}

void ValuesCore::Build(ValuesSetup setup, const uint8_t* clustering) {
  p_ = std::move(setup);
  n_ = p_.units;
  k_ = p_.clusters;
  K_ = k_ + 1;
  m_ = p_.m;
  valued_ = p_.valued;
  squares_ = p_.squares;
  values_ = p_.values;
  const size_t table = static_cast<size_t>(n_ + 1) * K_;
  counts_ = AllWhole();
  real_.Assign(counts_ ? 0 : table);
  whole_.Assign(counts_ ? table : 0);
  rowMax_.assign(table, NoValue);
  colMax_.assign(table, NoValue);
  rowMaxCount_.assign(table, 0);
  colMaxCount_.assign(table, 0);
  members_.assign(K_, {});
  position_.assign(n_ + 1, 0);
  cluster_.assign(static_cast<size_t>(n_) + 1, 0);
  for (int u = 1; u <= n_; ++u) {
    const int c = clustering[u];
    cluster_[u] = static_cast<uint8_t>(c <= k_ ? c : 0);
    position_[u] = static_cast<int>(members_[cluster_[u]].size());
    members_[cluster_[u]].push_back(u);
  }
  constexpr unsigned readsMax = 1u << TypeRegular | 1u << TypeRowRegular | 1u << TypeColRegular |
                                1u << TypeRowFunction | 1u << TypeColFunction;
  needMax_ = false;
  for (int r = 1; r <= k_; ++r) {
    for (int c = 1; c <= k_; ++c) needMax_ = needMax_ || (p_.allowed[Block(r, c)] & readsMax);
  }
  for (int i = 1; needMax_ && i <= n_; ++i) {
    const int ci = cluster_[i];
    for (int j = 1; j <= n_; ++j) {
      const double x = Value(i, j);
      const size_t a = At(i, cluster_[j]);
      const size_t b = At(j, ci);
      Raise(rowMax_[a], rowMaxCount_[a], x);
      Raise(colMax_[b], colMaxCount_[b], x);
    }
  }
  if (counts_) {
    FillSums(whole_);
    FillBlockSums();
  } else {
    FillSums(real_);
  }
  BuildBuckets();
}

namespace {

// The off-diagonal cells (i - 1) * n + (j - 1) in order of their values, ties by cell.
void SortCells(const double* values, int n, std::vector<int32_t>& sorted) {
  sorted.clear();
  sorted.reserve(static_cast<size_t>(n) * (n - 1));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (i != j) sorted.push_back((i - 1) * n + (j - 1));
    }
  }
  std::sort(sorted.begin(), sorted.end(), [&](int32_t a, int32_t b) {
    const double x = values[a + 1], y = values[b + 1];
    return x < y || (x == y && a < b);
  });
}

// The sorted cells cut into `buckets` runs of about equal length: each run's start, one more
// for the end, and each cell's run.
void CutIntoBuckets(const std::vector<int32_t>& sorted, int n, int buckets,
                    std::vector<int32_t>& start, std::vector<uint16_t>& of) {
  const int cells = static_cast<int>(sorted.size());
  start.assign(buckets + 1, cells);
  of.assign(static_cast<size_t>(n) * n, 0);
  for (int b = 0; b < buckets; ++b) {
    start[b] = static_cast<int32_t>(static_cast<int64_t>(cells) * b / buckets);
  }
  for (int b = 0; b < buckets; ++b) {
    for (int q = start[b]; q < start[b + 1]; ++q) of[sorted[q]] = static_cast<uint16_t>(b);
  }
}

uint64_t HashOf(const double* values, size_t count) {
  uint64_t h = count;
  for (size_t p = 0; p < count; ++p) {
    uint64_t x;
    std::memcpy(&x, values + p, sizeof x);
    x += h + 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    h = x ^ (x >> 31);
  }
  return h;
}

// The orders of the values of the problems in use, each shared by every core on those values
// with that number of buckets: one sort, one copy however many cores (threads) search them.
struct OrderKey {
  uint64_t hash;
  size_t count;
  int buckets;
  bool operator==(const OrderKey&) const = default;
};
std::mutex ordersMutex;
std::vector<std::pair<OrderKey, std::weak_ptr<const ValuesOrder>>> orders;

std::shared_ptr<const ValuesOrder> OrderOf(const double* values, size_t count, uint64_t hash,
                                           int n, int buckets) {
  const OrderKey key{hash, count, buckets};
  std::lock_guard<std::mutex> lock(ordersMutex);
  std::erase_if(orders, [](const auto& entry) { return entry.second.expired(); });
  for (const auto& [k, order] : orders) {
    if (k == key) {
      if (auto held = order.lock()) return held;
    }
  }
  auto order = std::make_shared<ValuesOrder>();
  SortCells(values, n, order->cells);
  CutIntoBuckets(order->cells, n, buckets, order->bucketStart, order->bucketOf);
  orders.emplace_back(key, order);
  return order;
}

}  // namespace

void ValuesCore::BuildBuckets() {
  bucketed_ = p_.incremental && !valued_ && !squares_ && n_ >= 2;
  if (!bucketed_) return;
  const int cells = n_ * (n_ - 1);
  // A median costs two passes over the buckets and one over a bucket's cells: about half as
  // many buckets as cells in one; fewer for many blocks.
  const size_t blocks = static_cast<size_t>(K_) * K_;
  const int most = static_cast<int>(std::max<size_t>(16, (size_t{1} << 18) / blocks));
  buckets_ = std::clamp(static_cast<int>(std::sqrt(cells / 2.0)), 1, std::min(most, 65535));
  // Where clusters of even size make blocks that gathering serves as well, a move does not pay
  // for the buckets.
  const double even = static_cast<double>(n_) / std::max(k_, 1);
  if (even * even <= BucketsWorthIt(cells)) {
    bucketed_ = false;
    return;
  }
  const size_t valueCount = p_.valueCount;
  if (p_.shareSorted) {
    const size_t bytes = valueCount * sizeof(double);
    auto sortedBy = [&](const std::vector<double>& kept, const std::vector<int32_t>& sorted) {
      return sorted.size() == static_cast<size_t>(cells) && kept.size() == valueCount &&
             std::memcmp(kept.data(), values_, bytes) == 0;
    };
    if (!sortedBy(sortedFor_, sortedCells_) && sortedBy(lastSorted.values, lastSorted.cells)) {
      std::swap(lastSorted.values, sortedFor_);
      std::swap(lastSorted.cells, sortedCells_);
    }
    if (!sortedBy(sortedFor_, sortedCells_)) {
      SortCells(values_, n_, sortedCells_);
      sortedFor_.assign(values_, values_ + valueCount);
    }
    CutIntoBuckets(sortedCells_, n_, buckets_, bucketStart_, bucketOf_);
    cellsBy_ = sortedCells_.data();
    bucketStartOf_ = bucketStart_.data();
    bucketOfCell_ = bucketOf_.data();
  } else {
    // The values stay unchanged while the core holds them: hashed once.
    if (hashed_ != values_) {
      hash_ = HashOf(values_, valueCount);
      hashed_ = values_;
    }
    if (!order_ || order_->bucketStart.size() != static_cast<size_t>(buckets_) + 1 ||
        orderHash_ != hash_) {
      order_ = OrderOf(values_, valueCount, hash_, n_, buckets_);
      orderHash_ = hash_;
    }
    cellsBy_ = order_->cells.data();
    bucketStartOf_ = order_->bucketStart.data();
    bucketOfCell_ = order_->bucketOf.data();
  }
  bucketCount_.assign(blocks * buckets_, 0);
  bucketSum_.assign(blocks * buckets_, 0);
  for (int i = 1; i <= n_; ++i) {
    for (int j = 1; j <= n_; ++j) {
      if (i == j) continue;
      const int cell = (i - 1) * n_ + (j - 1);
      const size_t a =
          (static_cast<size_t>(cluster_[i]) * K_ + cluster_[j]) * buckets_ + bucketOfCell_[cell];
      ++bucketCount_[a];
      bucketSum_[a] += values_[cell + 1];
    }
  }
}

double ValuesCore::BucketsWorthIt(int cells) const {
  return 2.0 * buckets_ + static_cast<double>(cells) / buckets_;
}

void ValuesCore::Shift(int cell, int fromBlock, int toBlock, double x) {
  const size_t b = bucketOfCell_[cell];
  const size_t a = static_cast<size_t>(fromBlock) * buckets_ + b;
  const size_t z = static_cast<size_t>(toBlock) * buckets_ + b;
  --bucketCount_[a];
  bucketSum_[a] -= x;
  ++bucketCount_[z];
  bucketSum_[z] += x;
}

// The absolute deviations from the median of the block's cells off the diagonal.
long double ValuesCore::OffDiagonalDeviations(int r, int c) {
  const size_t first = (static_cast<size_t>(r) * K_ + c) * buckets_;
  int64_t cells = 0;
  for (int b = 0; b < buckets_; ++b) cells += bucketCount_[first + b];
  if (cells == 0) return 0;
  const int64_t rank = (cells - 1) / 2;  // the lower middle, as Deviations takes it
  int64_t before = 0;
  int middle = 0;
  while (before + bucketCount_[first + middle] <= rank) before += bucketCount_[first + middle++];
  scratch_.clear();
  for (int q = bucketStartOf_[middle]; q < bucketStartOf_[middle + 1]; ++q) {
    const int cell = cellsBy_[q];
    if (cluster_[cell / n_ + 1] == r && cluster_[cell % n_ + 1] == c) {
      scratch_.push_back(values_[cell + 1]);
    }
  }
  auto at = scratch_.begin() + static_cast<std::ptrdiff_t>(rank - before);
  std::nth_element(scratch_.begin(), at, scratch_.end());
  const long double median = *at;
  long double total = 0;
  for (double v : scratch_) total += std::fabs(static_cast<long double>(v) - median);
  for (int b = 0; b < buckets_; ++b) {
    if (b == middle) continue;
    const long double deviation = bucketSum_[first + b] - median * bucketCount_[first + b];
    total += b < middle ? -deviation : deviation;
  }
  return Positive(total);
}

void ValuesCore::RefreshRowMax(int u, int c) {
  double best = NoValue;
  int32_t count = 0;
  for (int j : members_[c]) Raise(best, count, Value(u, j));
  rowMax_[At(u, c)] = best;
  rowMaxCount_[At(u, c)] = count;
}

void ValuesCore::RefreshColMax(int u, int c) {
  double best = NoValue;
  int32_t count = 0;
  for (int i : members_[c]) Raise(best, count, Value(i, u));
  colMax_[At(u, c)] = best;
  colMaxCount_[At(u, c)] = count;
}

void ValuesCore::Move(int v, int from, int to) {
  // Out of the member list first, so that greatest values gathered again leave it out.
  std::vector<int>& old = members_[from];
  const int place = position_[v];
  old[place] = old.back();
  position_[old[place]] = place;
  old.pop_back();
  position_[v] = static_cast<int>(members_[to].size());
  members_[to].push_back(v);
  cluster_[v] = static_cast<uint8_t>(to);
  if (counts_) {
    // The blocks' sums serve all but the dominant types' clipped sums of units.
    if (valued_) MoveSums(whole_, v, from, to);
    MoveBlockSums(v, from, to);
  } else {
    MoveSums(real_, v, from, to);
  }
  for (int u = 1; (needMax_ || bucketed_) && u <= n_; ++u) {
    const double x = Value(u, v);
    const double y = Value(v, u);
    const size_t a = At(u, from), b = At(u, to);
    if (needMax_) {
      Raise(rowMax_[b], rowMaxCount_[b], x);
      if (x >= rowMax_[a] && --rowMaxCount_[a] <= 0) RefreshRowMax(u, from);
      Raise(colMax_[b], colMaxCount_[b], y);
      if (y >= colMax_[a] && --colMaxCount_[a] <= 0) RefreshColMax(u, from);
    }
    if (bucketed_ && u != v) {
      const int cu = cluster_[u];
      Shift((u - 1) * n_ + (v - 1), cu * K_ + from, cu * K_ + to, x);
      Shift((v - 1) * n_ + (u - 1), from * K_ + cu, to * K_ + cu, y);
    }
  }
}

// The sums of block (r, c), each over its rows in the order of the members; only those the
// approach reads, the others stay 0.
template <class T>
void ValuesCore::GatherSums(const SumTables<T>& t, int r, int c) {
  BlockSums& b = sums_;
  auto total = [&](const std::vector<T>& table) {
    T sum = 0;
    for (int u : members_[r]) sum += table[At(u, c)];
    return static_cast<long double>(sum);
  };
  b.S = total(t.rowSum);
  if (valued_) {
    b.C = total(t.rowClipped);
  } else if (squares_) {
    b.Q = total(t.rowSquares);
  } else {
    b.A = total(t.rowAbsolute);
  }
}

void ValuesCore::GatherSums(int r, int c) {
  BlockSums& b = sums_;
  b = BlockSums{};
  const bool valued = valued_;
  if (counts_) {
    // Whole values: every sum is exact, whatever its order.
    const size_t at = static_cast<size_t>(r) * K_ + c;
    const long double S = static_cast<long double>(blockSums_[0][at]);
    const long double P = static_cast<long double>(blockSums_[1][at]);
    b.S = S;
    (valued ? b.C : squares_ ? b.Q : b.A) = P;
    if (r != c) return;
    b.dS = static_cast<long double>(diagonalSums_[0][r]);
    (valued ? b.dC : squares_ ? b.dQ : b.dA) = static_cast<long double>(diagonalSums_[1][r]);
    return;
  }
  GatherSums(real_, r, c);
  if (r != c) return;
  // In locals: sums in the members would be stored on every step.
  long double dS = 0, dP = 0;
  for (int u : members_[r]) {
    const double d = Value(u, u);
    dS += d;
    if (valued) {
      dP += Clip(d);
    } else if (squares_) {
      dP += static_cast<long double>(d) * d;
    } else {
      dP += std::fabs(d);
    }
  }
  b.dS = dS;
  (valued ? b.dC : squares_ ? b.dQ : b.dA) = dP;
}

// The deviation of block (r, c) from the ideal block of type t; sums_ holds the block's sums.
double ValuesCore::Deviation(int t, int r, int c) {
  const std::vector<int>& rows = members_[r];
  const std::vector<int>& cols = members_[c];
  const long double nr = static_cast<long double>(rows.size());
  const long double nc = static_cast<long double>(cols.size());
  if (rows.empty() || cols.empty() || t == TypeDoNotCare) return 0.0;
  const bool diagonal = r == c;
  const long double cells = nr * nc;
  BlockSums& b = sums_;
  const long double S = b.S, Q = b.Q, A = b.A, C = b.C;
  const long double dS = b.dS, dQ = b.dQ, dA = b.dA, dC = b.dC;
  const long double m = m_;
  if (valued_) {
    switch (t) {
      case TypeNull:
        return static_cast<double>(diagonal ? (S - dS) + std::min(dS, nr * m - dC) : S);
      case TypeComplete:
        return static_cast<double>(
            diagonal ? ((cells - nr) * m - (C - dC)) + std::min(dS, nr * m - dC) : cells * m - C);
      case TypeRowDominant: {
        long double least = std::numeric_limits<long double>::infinity();
        for (int u : rows) least = std::min(least, nc * m - RowClipped(At(u, c)));
        return static_cast<double>(least * nr);
      }
      case TypeColDominant: {
        long double least = std::numeric_limits<long double>::infinity();
        for (int j : cols) least = std::min(least, nr * m - ColClipped(At(j, r)));
        return static_cast<double>(least * nc);
      }
      case TypeRegular: {
        // Cell (i, j) misses what the greater of its row's and its column's shortfall says.
        scratch_.clear();
        for (int j : cols) scratch_.push_back(static_cast<double>(Positive(m - colMax_[At(j, r)])));
        std::sort(scratch_.begin(), scratch_.end());
        scratch2_.assign(scratch_.size() + 1, 0.0);
        long double running = 0;
        for (size_t q = scratch_.size(); q-- > 0;) {
          running += scratch_[q];
          scratch2_[q] = static_cast<double>(running);
        }
        long double total = 0;
        for (int u : rows) {
          const double a = static_cast<double>(Positive(m - rowMax_[At(u, c)]));
          const size_t below = static_cast<size_t>(
              std::upper_bound(scratch_.begin(), scratch_.end(), a) - scratch_.begin());
          total += static_cast<long double>(a) * below + scratch2_[below];
        }
        return static_cast<double>(total);
      }
      case TypeRowRegular:
      case TypeRowFunction: {
        // rowPart: what the greatest values miss; rowG: their sum.
        if (!b.rowsDone) {
          long double missing = 0, maxima = 0;
          for (int u : rows) {
            const double x = rowMax_[At(u, c)];
            missing += Positive(m - x);
            maxima += x;
          }
          b.rowPart = missing;
          b.rowG = maxima;
          b.rowsDone = true;
        }
        return static_cast<double>(b.rowPart * nc + (t == TypeRowFunction ? S - b.rowG : 0));
      }
      case TypeColRegular:
      case TypeColFunction: {
        if (!b.colsDone) {
          long double missing = 0, maxima = 0;
          for (int j : cols) {
            const double x = colMax_[At(j, r)];
            missing += Positive(m - x);
            maxima += x;
          }
          b.colPart = missing;
          b.colG = maxima;
          b.colsDone = true;
        }
        return static_cast<double>(b.colPart * nr + (t == TypeColFunction ? S - b.colG : 0));
      }
      case TypeDensity:
        // A diagonal block: the off-diagonal cells on average m; the diagonal on its own, null or
        // on average m.
        if (diagonal) {
          return static_cast<double>(Positive((cells - nr) * m - (S - dS)) +
                                     std::min(dS, Positive(nr * m - dS)));
        }
        return static_cast<double>(Positive(cells * m - S));
      default:
        return NotAllowed;
    }
  }
  // Homogeneity.
  const bool sq = squares_;
  auto gather = [&](bool offDiagonal) {
    // From the buckets where a block has many more cells than one pass over them touches.
    if (bucketed_ && nr * nc > BucketsWorthIt(n_ * (n_ - 1))) {
      return OffDiagonalDeviations(r, c);
    }
    scratch_.clear();
    for (int i : rows) {
      for (int j : cols) {
        if (!offDiagonal || i != j) scratch_.push_back(Value(i, j));
      }
    }
    return Deviations(scratch_);
  };
  auto diagonalSpread = [&]() -> long double {
    if (sq) return Squares(dS, dQ, nr);
    scratch_.clear();
    for (int u : rows) scratch_.push_back(Value(u, u));
    return Deviations(scratch_);
  };
  switch (t) {
    case TypeNull: {
      const long double G = sq ? Q : A;
      if (!diagonal) return static_cast<double>(G);
      const long double dG = sq ? dQ : dA;
      return static_cast<double>((G - dG) + std::min(dG, diagonalSpread()));
    }
    case TypeComplete:
    case TypeDensity: {
      // The two types measure the same spread.
      if (!b.spreadDone) {
        if (!diagonal) {
          b.spread = sq ? Squares(S, Q, cells) : gather(false);
        } else {
          const long double off = sq ? Squares(S - dS, Q - dQ, cells - nr) : gather(true);
          b.spread = off + diagonalSpread();
        }
        b.spreadDone = true;
      }
      return static_cast<double>(b.spread);
    }
    case TypeRegular:
    case TypeRowRegular:
    case TypeColRegular:
    case TypeRowFunction:
    case TypeColFunction: {
      const bool byRows = t == TypeRegular || t == TypeRowRegular || t == TypeRowFunction;
      const bool byCols = t == TypeRegular || t == TypeColRegular || t == TypeColFunction;
      auto spread = [&](const std::vector<int>& units, int other, const std::vector<double>& max,
                        long double& g) {
        long double sum = 0, squares = 0, parts = 0;
        scratch_.clear();
        for (int u : units) {
          const double x = max[At(u, other)];
          sum += x;
          squares += static_cast<long double>(x) * x;
          parts += sq ? static_cast<long double>(x) * x : std::fabs(static_cast<long double>(x));
          if (!sq) scratch_.push_back(x);
        }
        g = parts;
        return sq ? Squares(sum, squares, static_cast<long double>(units.size()))
                  : Deviations(scratch_);
      };
      if (byRows && !b.rowsDone) {
        b.rowPart = spread(rows, c, rowMax_, b.rowG) * nc;
        b.rowsDone = true;
      }
      if (byCols && !b.colsDone) {
        b.colPart = spread(cols, r, colMax_, b.colG) * nr;
        b.colsDone = true;
      }
      const long double rowPart = b.rowPart, colPart = b.colPart, rowG = b.rowG, colG = b.colG;
      const long double G = sq ? Q : A;
      switch (t) {
        case TypeRegular:
          return static_cast<double>(std::max(rowPart, colPart));
        case TypeRowRegular:
          return static_cast<double>(rowPart);
        case TypeColRegular:
          return static_cast<double>(colPart);
        case TypeRowFunction:
          return static_cast<double>(rowPart + Positive(G - rowG));
        default:
          return static_cast<double>(colPart + Positive(G - colG));
      }
    }
    default:
      return NotAllowed;
  }
}

int32_t ValuesCore::Choose(const BlockErrors& errors) const {
  // As the binary criterion chooses: least error along the sequence, ties to the earlier slot.
  double best = p_.sentinels.noType;
  int32_t chosen = -1;
  const int last = std::min(p_.lastType, static_cast<int32_t>(TypeSymmetric));
  for (int q = 1; q <= last + 1; ++q) {
    const int32_t u = p_.sequence[q];
    if (u < 0 || u > TypeSymmetric) continue;  // -1 (free) and 99 (conflict) are passed over
    if (errors[u] < best) {
      best = errors[u];
      chosen = u;
    }
  }
  return chosen;
}

void ValuesCore::EvaluateBlock(int r, int c, int64_t cells, ValuesBlock& out) {
  const uint16_t allowed = p_.allowed[Block(r, c)];
  const int32_t penalty = p_.penalty[Block(r, c)];
  const int32_t nr = static_cast<int32_t>(members_[r].size());
  const int32_t nc = static_cast<int32_t>(members_[c].size());
  BlockErrors errors{};
  std::array<double, 15> deviation{};
  GatherSums(r, c);
  for (int t = TypeNull; t <= TypeSymmetric; ++t) {
    errors[t] = p_.sentinels.notAllowed;
    const bool defined =
        t <= TypeDoNotCare && !(!valued_ && (t == TypeRowDominant || t == TypeColDominant));
    if (!defined || !((allowed >> t) & 1u) || !FitsMinimalSize(t, nr, nc, p_.minimalSize)) {
      continue;
    }
    deviation[t] = Deviation(t, r, c);
    errors[t] = Weighted(deviation[t], p_.weight[t], penalty, cells, p_.sizeError);
  }
  out.type = Choose(errors);
  out.error = out.type >= 0 ? errors[out.type] : p_.sentinels.noType;
  out.deviation = out.type >= 0 ? deviation[out.type] : -1.0;
  const long double sum = sums_.S;
  const int64_t all = static_cast<int64_t>(nr) * nc;
  out.mean = all != 0 ? static_cast<double>(sum / static_cast<long double>(all)) : 0.0;
}

int32_t ValuesCore::Rounded(const ValuesBlock& b) {
  return b.type < 0 ? -1 : static_cast<int32_t>(std::min(std::nearbyint(b.deviation), 2e9));
}

}  // namespace karvelt
