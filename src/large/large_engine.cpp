#include "large/large_engine.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>

#include "criterion/criterion.h"
#include "criterion/unit_moves.h"
#include "search/worker_threads.h"

namespace karvelt::large {

namespace {

constexpr unsigned PositiveTypes = 1u << TypeRegular | 1u << TypeRowRegular | 1u << TypeColRegular |
                                   1u << TypeRowFunction | 1u << TypeColFunction;

// Two's-complement product of two 32-bit integers, as the constraint penalties are formed.
int32_t WrappingProduct(int32_t x, int32_t y) {
  return static_cast<int32_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(y));
}

}  // namespace

std::string TooManyUnitsMessage(int units) {
  return "The network has " + std::to_string(units) + " units; at most " +
         std::to_string(LargeUnitLimit) + " are possible.";
}

LargeCriterion::LargeCriterion(const problem::Problem& problem, int clusters)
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

void LargeCriterion::Gather(std::vector<Counters>& blocks, std::vector<int32_t>& loops,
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

double LargeCriterion::Reset(const std::vector<uint8_t>& clustering) {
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

BlockStats LargeCriterion::StatsOf(int r, int c, const std::vector<Counters>& blocks,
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

double LargeCriterion::PairError(int r, int c) {
  const BlockStats rs = StatsOf(r, c, block_, loops_, rowTotal_, colTotal_);
  const BlockStats sr = r == c ? rs : StatsOf(c, r, block_, loops_, rowTotal_, colTotal_);
  PairResult p;
  plans_.Pair<true>(r, c, rs, sr, p);
  return p.error;
}

double LargeCriterion::Sum(const double* pairs) const {
  double sum = 0.0;
  for (int r = 1; r <= k_; ++r) {
    for (int c = r; c <= k_; ++c) sum = AddErrors(sum, pairs[Block(r, c)]);
  }
  return sum;
}

double LargeCriterion::Penalty() const {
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
void LargeCriterion::Move(int u, int from, int to) {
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

double LargeCriterion::EvaluateTouched(int a, int b) {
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

double LargeCriterion::TryMove(int u, int to) {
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

double LargeCriterion::TryExchange(int i, int j) {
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

void LargeCriterion::Keep() {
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

void LargeCriterion::Undo() {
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

double LargeCriterion::DirectError() {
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

LargeEvaluation LargeCriterion::Evaluate() {
  const int k = k_;
  LargeEvaluation e;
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

DescentResult Descend(const problem::Problem& problem, int clusters,
                      const std::vector<uint8_t>& start) {
  LargeCriterion eval(problem, clusters);
  const int n = problem.tables.Units();
  const int k = clusters;
  DescentResult result;
  double error = eval.Reset(start);
  bool improved = false;
  do {
    // Moves: units visited cyclically, each tried in every other cluster in ascending order,
    // until n visits in a row accept nothing. The last unit of a cluster is never moved.
    int32_t counter = 0;
    int i = 0;
    do {
      i = i % n + 1;
      for (int j = 1; j <= k; ++j) {
        const int c = eval.Cluster(i);
        if (j == c || eval.Size(c) <= 1) continue;
        ++result.trials;
        if (eval.TryMove(i, j) < error) {
          eval.Keep();
          error = eval.Error();
          counter = -j;
        } else {
          eval.Undo();
        }
      }
      counter += k;
    } while (counter < n * k);
    // One scan of the exchanges of two units in different clusters, first improvement.
    ++result.sweeps;
    improved = false;
    for (int a = 1; a <= n - 1 && !improved; ++a) {
      const int ca = eval.Cluster(a);
      for (int b = a + 1; b <= n; ++b) {
        if (eval.Cluster(b) == ca) continue;
        ++result.trials;
        if (eval.TryExchange(a, b) < error) {
          eval.Keep();
          error = eval.Error();
          improved = true;
          break;
        }
        eval.Undo();
      }
    }
  } while (improved);
  result.clustering = eval.Clustering();
  result.error = error;
  return result;
}

std::vector<uint8_t> RandomStart(int n, int k, int32_t repetition, RandomGenerator& random) {
  std::vector<uint8_t> c(static_cast<size_t>(n) + 1, 0);
  switch (repetition % 3) {
    case 1:
      for (int u = 1; u <= k - 1; ++u) c[u] = static_cast<uint8_t>(u);
      for (int u = k; u <= n; ++u) c[u] = static_cast<uint8_t>(k);
      break;
    case 2:
      for (int u = 1; u <= k; ++u) c[u] = static_cast<uint8_t>(u);
      for (int u = k + 1; u <= n; ++u) c[u] = static_cast<uint8_t>(random.Below(k));
      break;
    default:
      for (int u = 1; u <= n; ++u) c[u] = static_cast<uint8_t>(u % k + 1);
      break;
  }
  for (int i = n; i >= 2; --i) std::swap(c[random.Below(i)], c[i]);
  return c;
}

SeriesResult RunSeries(const problem::Problem& problem, const SeriesOptions& o,
                       RandomGenerator& random) {
  const int n = problem.tables.Units();
  const bool randomStarts = o.starts.empty();
  int k = o.clusters;
  if (!randomStarts) {
    k = 0;
    for (const auto& start : o.starts) {
      for (int c : start) k = std::max(k, c);
    }
  }
  const int32_t planned = randomStarts ? o.repetitions : static_cast<int32_t>(o.starts.size());
  const int threads = WorkerCount(o.threads, planned);
  SeriesResult result;
  result.clusters = k;
  // The best ten in ascending order of error, a later one after its equals. No error marks an
  // empty place: beyond the analysis state's units an error may be infinite.
  std::vector<LargeEntry> top;

  int32_t rep = 1;
  while (rep <= planned) {
    const int32_t batch = static_cast<int32_t>(
        std::min<int64_t>(int64_t{planned} - rep + 1, threads > 1 ? 2 * threads : 1));
    std::vector<std::vector<uint8_t>> starts(batch);
    std::vector<RandomGenerator> after(batch);  // the generator after each draw
    for (int32_t x = 0; x < batch; ++x) {
      if (randomStarts) {
        starts[x] = RandomStart(n, k, rep + x, random);
      } else {
        const auto& given = o.starts[static_cast<size_t>(rep + x - 1)];
        starts[x].assign(1, 0);
        for (int c : given) starts[x].push_back(static_cast<uint8_t>(c));
      }
      after[x] = random;
    }
    std::vector<DescentResult> found(batch);
    std::vector<std::exception_ptr> failures(batch);
    std::atomic<int32_t> next{0};
    auto work = [&] {
      for (int32_t x; (x = next.fetch_add(1)) < batch;) {
        try {
          found[x] = Descend(problem, k, starts[x]);
        } catch (...) {
          failures[x] = std::current_exception();
        }
      }
    };
    std::vector<std::thread> pool;
    if (threads == 1 || batch == 1 ||
        StartWorkers(pool, std::min<int32_t>(threads, batch), [&](int) { work(); }) == 0) {
      work();
    }
    for (auto& t : pool) t.join();
    for (int32_t x = 0; x < batch; ++x, ++rep) {
      if (failures[x]) std::rethrow_exception(failures[x]);
      LargeEntry entry;
      entry.repetition = rep;
      entry.error = found[x].error;
      entry.partition.assign(found[x].clustering.begin() + 1, found[x].clustering.end());
      if (top.size() < 10 || entry.error < top.back().error) {
        auto place =
            std::upper_bound(top.begin(), top.end(), entry.error,
                             [](double error, const LargeEntry& e) { return error < e.error; });
        top.insert(place, entry);
        if (top.size() > 10) top.pop_back();
      }
      result.repetitions = rep;
      if (o.filed) o.filed(entry);
      if (o.progress) o.progress(rep, planned);
      if (o.stop && rep < planned && o.stop()) {
        // As on one thread with this repetition as the limit: the later draws are taken back.
        random = after[x];
        result.stopped = true;
        rep = planned + 1;
        break;
      }
    }
  }
  result.bestTen = std::move(top);
  if (!result.bestTen.empty()) {
    LargeCriterion eval(problem, k);
    std::vector<uint8_t> best(1, 0);
    for (int c : result.bestTen.front().partition) best.push_back(static_cast<uint8_t>(c));
    eval.Reset(best);
    result.best = eval.Evaluate();
  }
  return result;
}

}  // namespace karvelt::large
