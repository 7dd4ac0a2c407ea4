/*
 * Draws starting clusterings, decides whether a descent may end at error 0, and keeps the best ten
 * and the stopping rules of a series. RunSeriesWith gets a start from DrawStart, descends from it,
 * then passes the result through EntryOf, FileEntry and SeriesRuleState::Filed in repetition
 * order. Working clusterings hold units at 1..n after a filler 0, with clusters counted from 1.
 * Starts share one generator, so changing the number or order of draws changes later repetitions.
 */
#include "search/engine_search.h"

#include <stdexcept>
#include <string>

#include "exact/series_rules.h"

namespace karvelt::engine {

bool CriterionCannotFallBelowZero(const problem::Problem& p) {
  // Every count is at least 0, so a block's error is at least 0 when its weight and penalty
  // are; a sum of such errors too.
  for (double w : p.settings.weight) {
    if (w < 0.0) return false;
  }
  // The valued approach counts the values themselves: a negative one can give a negative error.
  if (p.settings.approach == problem::Approach::Valued) {
    const std::vector<double>& values = p.tables.Values();
    for (size_t x = 1; x < values.size(); ++x) {
      if (values[x] < 0.0) return false;
    }
  }
  const int k = p.model.Clusters();
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      if (p.model.Penalty(r, c) < 0) return false;
    }
  }
  for (const problem::Constraint& c : p.constraints) {
    switch (c.kind) {
      case 1:
      case 2:
      case 3:
      case 4:
        if (c.weight < 0) return false;
        break;
      case 5:
      case 6:  // a product that may wrap
        // A nonzero weight of either sign gives up the floor here, where kinds 1 to 4 do so only
        // for a negative one. A false answer costs extra trials; a wrong true could end a descent
        // too early.
        if (c.weight != 0) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

DescentResult Descend(const problem::Problem& problem, int clusters,
                      const std::vector<uint8_t>& start) {
  return Descend(problem, clusters, start, CriterionCannotFallBelowZero(problem));
}

DescentResult Descend(const problem::Problem& problem, int clusters,
                      const std::vector<uint8_t>& start, bool floor) {
  BinaryCriterion eval(problem, clusters);
  return DescendWith(eval, problem.tables.Units(), clusters, start, floor, Modes::Of(problem));
}

std::vector<uint8_t> RandomStart(int n, int k, int32_t repetition, RandomGenerator& random,
                                 LastSwap* last) {
  std::vector<uint8_t> c(static_cast<size_t>(n) + 1, 0);
  // With n = 6 and k = 3, repetition 1 lays out 1 2 3 3 3 3, repetition 2 lays out 1 2 3 and three
  // random clusters, and repetition 3 lays out 2 3 1 2 3 1. The shuffle then moves units but keeps
  // the sizes.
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
  for (int i = n; i >= 2; --i) {
    const int j = random.Below(i);
    if (last && i == 2) *last = {j, c[j]};
    std::swap(c[j], c[i]);
  }
  return c;
}

std::vector<uint8_t> UniformStart(int n, int k, RandomGenerator& random) {
  std::vector<uint8_t> c(static_cast<size_t>(n) + 1, 0);
  std::vector<int32_t> size(static_cast<size_t>(k) + 1, 0);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::fill(size.begin(), size.end(), 0);
    for (int u = 1; u <= n; ++u) {
      c[u] = static_cast<uint8_t>(random.Below(k));
      ++size[c[u]];
    }
    if (std::count(size.begin() + 1, size.end(), 0) == 0) return c;
  }
  // Hopeless (n near k): the last draw's empty clusters each take a unit from a cluster that
  // has more than one.
  for (int q = 1; q <= k; ++q) {
    if (size[q] != 0) continue;
    // The scan starts at a random unit and wraps round: n = 5 and start = 4 visit 4, 5, 1, 2, 3.
    // Taking a unit only from a cluster of two or more means that filling q empties no other.
    for (int start = random.Below(n), i = 0; i < n; ++i) {
      const int u = (start - 1 + i) % n + 1;
      if (size[c[u]] <= 1) continue;
      --size[c[u]];
      c[u] = static_cast<uint8_t>(q);
      ++size[q];
      break;
    }
  }
  return c;
}

std::vector<uint8_t> ProfileStart(int n, int k, RandomGenerator& random) {
  // s one-unit clusters (s uniform in 0..k-1), the other k - s clusters sizes of a uniform
  // random composition of the n - s units left, the sizes given to the clusters in random
  // order, then the units shuffled over them.
  const int singles = random.Below(k) - 1;
  // At least 1, since singles is at most k - 1. The caller must keep n at or above k, or there are
  // too few places for the cuts.
  const int parts = k - singles;
  const int rest = n - singles;
  // parts - 1 distinct cuts among the rest - 1 places between the units left.
  std::vector<int> places(std::max(rest - 1, 0));
  for (int i = 0; i < rest - 1; ++i) places[i] = i + 1;
  for (int i = 0; i < parts - 1; ++i) {
    const int j = i + random.Below(rest - 1 - i) - 1;
    std::swap(places[i], places[j]);
  }
  std::vector<int> cuts(places.begin(), places.begin() + (parts - 1));
  std::sort(cuts.begin(), cuts.end());
  std::vector<int> sizes(singles, 1);
  int previous = 0;
  // Gaps between sorted cuts become sizes: n = 10, k = 4 and singles = 1 leave rest = 9, and cuts
  // 3 and 7 give 3, 4 and 2 beside the single 1. Distinct cuts keep each size above 0.
  for (int cut : cuts) {
    sizes.push_back(cut - previous);
    previous = cut;
  }
  sizes.push_back(rest - previous);
  for (int i = k - 1; i >= 1; --i) std::swap(sizes[i], sizes[random.Below(i + 1) - 1]);
  std::vector<uint8_t> c(static_cast<size_t>(n) + 1, 0);
  int u = 0;
  for (int q = 1; q <= k; ++q) {
    for (int m = 0; m < sizes[q - 1]; ++m) c[++u] = static_cast<uint8_t>(q);
  }
  for (int i = n; i >= 2; --i) std::swap(c[random.Below(i)], c[i]);
  return c;
}

std::vector<uint8_t> DrawStart(StartRule rule, int n, int k, int32_t repetition,
                               RandomGenerator& random) {
  switch (rule) {
    case StartRule::Uniform:
      return UniformStart(n, k, random);
    case StartRule::Profiles:
      return ProfileStart(n, k, random);
    default:
      return RandomStart(n, k, repetition, random);
  }
}

std::vector<uint8_t> DrawStart(StartRule rule, const Modes& modes, int n, int k,
                               int32_t repetition, RandomGenerator& random) {
  if (modes.rows == 0) return DrawStart(rule, n, k, repetition, random);
  const int n1 = modes.rows, k1 = modes.rowClusters, n2 = n - n1, k2 = k - k1;
  if (n1 < k1 || n2 < k2 || k1 < 1 || k2 < 1) {
    throw std::invalid_argument("a start of " + std::to_string(n1) + " x " + std::to_string(n2) +
                                " units in " + std::to_string(k1) + " x " + std::to_string(k2) +
                                " clusters");
  }
  std::vector<uint8_t> c = DrawStart(rule, n1, k1, repetition, random);
  const std::vector<uint8_t> columns = DrawStart(rule, n2, k2, repetition, random);
  // Column clusters are drawn from 1 and shifted past the row clusters: with k1 = 2, column
  // cluster 1 becomes 3. Starting at u = 1 leaves out the second filler, so column units begin at
  // n1 + 1.
  for (int u = 1; u <= n2; ++u) c.push_back(static_cast<uint8_t>(columns[u] + k1));
  return c;
}

namespace detail {

SeriesRuleState::SeriesRuleState(const SeriesOptions& o, bool random)
    : random_(random),
      untilFound_(o.untilFound),
      timeLimit_(o.timeLimit),
      begun_(std::chrono::steady_clock::now()) {}

bool SeriesRuleState::Filed(double error, int32_t rep, int32_t planned) {
  if (!random_) return false;
  NoteNearLeast(error, least_, nearLeast_, leastFound_);
  // The tally comes first, so the last planned repetition still counts in leastFound_. No rule is
  // recorded for that repetition, and a rule already recorded is not replaced.
  if (rep >= planned || !endedBy_.empty()) return false;
  if (const char* rule = RuleEnding(untilFound_, leastFound_, timeLimit_, begun_)) {
    endedBy_ = rule;
  }
  return !endedBy_.empty();
}

int SeriesClusters(const SeriesOptions& o) {
  // Given starts override o.clusters with their highest cluster number: 1 2 1 and 1 3 2 give 3.
  if (o.starts.empty()) return o.clusters;
  int k = 0;
  for (const auto& start : o.starts) {
    for (int c : start) k = std::max(k, c);
  }
  return k;
}

void FileEntry(std::vector<Entry>& top, const Entry& entry) {
  // Equal errors favour the earlier entry: with 1, 2, 2 held, a new 2 goes last, and once ten are
  // held, an error equal to the tenth is turned away. The ascending order makes back() the worst.
  if (top.size() < 10 || entry.error < top.back().error) {
    auto place = std::upper_bound(top.begin(), top.end(), entry.error,
                                  [](double error, const Entry& e) { return error < e.error; });
    top.insert(place, entry);
    if (top.size() > 10) top.pop_back();
  }
}

Entry EntryOf(int32_t rep, const DescentResult& d) {
  Entry entry;
  entry.repetition = rep;
  entry.error = d.error;
  entry.partition.assign(d.clustering.begin() + 1, d.clustering.end());
  return entry;
}

}  // namespace detail

// The header declares this instantiation extern, so this is the definition its other users link
// to.
template SeriesResult RunSeriesWith<BinaryCriterion>(const problem::Problem&, const SeriesOptions&,
                                                     RandomGenerator&);

SeriesResult RunSeries(const problem::Problem& problem, const SeriesOptions& options,
                       RandomGenerator& random) {
  return RunSeriesWith<BinaryCriterion>(problem, options, random);
}

}  // namespace karvelt::engine
