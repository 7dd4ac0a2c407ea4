// The search of one problem of any size up to problem::UnitLimit units: moves, exchanges, starting
// clusterings, the stopping rules and the best ten on the problem sized at run time, clusterings
// as vectors.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "criterion/binary_criterion.h"
#include "search/indirect_start.h"
#include "search/worker_threads.h"
#include "state/decl.h"

namespace karvelt::engine {

struct DescentResult {
  std::vector<uint8_t> clustering;
  double error = 0.0;
  int64_t trials = 0, sweeps = 0;
};

// Whether no clustering of the problem can have a criterion below 0: no weight, penalty or
// constraint that counts negatively, and under the valued approach no negative value. A
// clustering of error 0 is then one that every later trial would leave.
bool CriterionCannotFallBelowZero(const problem::Problem& problem);

// The clusters a unit may take and the units it may be exchanged with: those of its own mode.
// One mode by default; in a two-mode problem units 1..rows and clusters 1..rowClusters are the
// row units', the others the column units'.
struct Modes {
  int rows = 0, rowClusters = 0;
  static Modes Of(const problem::Problem& p) { return {p.rows, p.rowClusters}; }
};

// One descent from `start` as the search defines it: moves until n visits accept nothing, then
// one scan of exchanges (first improvement), and again, until a scan accepts nothing. With
// `floor` it ends at an accepted error of 0 (sound only where the criterion cannot fall below
// 0: the trials left out would all be rejected). `Criterion` has BinaryCriterion's interface.
// A unit moves only among the clusters of its mode and is exchanged only with a unit of it.
template <class Criterion>
DescentResult DescendWith(Criterion& eval, int n, int k, const std::vector<uint8_t>& start,
                          bool floor, const Modes& modes = {}) {
  DescentResult result;
  double error = eval.Reset(start);
  auto atFloor = [&] { return floor && error <= 0.0; };
  const bool two = modes.rows > 0;
  // The trials of one visit to every unit.
  const int32_t cycle = two ? modes.rows * modes.rowClusters +
                                  (n - modes.rows) * (k - modes.rowClusters)
                            : n * k;
  while (!atFloor()) {
    // Moves: units visited cyclically, each tried in every other cluster of its mode in
    // ascending order, until n visits in a row accept nothing. The last unit of a cluster is
    // never moved.
    int32_t counter = 0;
    int i = 0;
    do {
      i = i % n + 1;
      int lo = 1, hi = k;
      if (two) {
        if (i <= modes.rows) {
          hi = modes.rowClusters;
        } else {
          lo = modes.rowClusters + 1;
        }
      }
      for (int j = lo; j <= hi; ++j) {
        const int c = eval.Cluster(i);
        if (j == c || eval.Size(c) <= 1) continue;
        ++result.trials;
        if (eval.TryMove(i, j) < error) {
          eval.Keep();
          error = eval.Error();
          counter = lo - 1 - j;
          if (atFloor()) break;
        } else {
          eval.Undo();
        }
      }
      if (atFloor()) break;
      counter += hi - lo + 1;
    } while (counter < cycle);
    if (atFloor()) break;
    // One scan of the exchanges of two units of one mode in different clusters, first
    // improvement.
    ++result.sweeps;
    bool improved = false;
    for (int a = 1; a <= n - 1 && !improved; ++a) {
      const int ca = eval.Cluster(a);
      const int last = two && a <= modes.rows ? modes.rows : n;
      for (int b = a + 1; b <= last; ++b) {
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
    if (!improved) break;
  }
  result.clustering = eval.Clustering();
  result.error = error;
  return result;
}

// The binary descent, ending at error 0 where the problem allows it (or as `floor` says).
DescentResult Descend(const problem::Problem& problem, int clusters,
                      const std::vector<uint8_t>& start);
DescentResult Descend(const problem::Problem& problem, int clusters,
                      const std::vector<uint8_t>& start, bool floor);

// The last exchange of the mix's shuffle: the place drawn and the cluster it held.
struct LastSwap {
  int32_t index = 0, cluster = 0;
};

// The starting clusterings of the start rules ([1..n], clusters 1..k), drawn as the analysis
// state draws them, so that a seed gives the same starts at every size. The mix of repetition
// `repetition`: three patterns by repetition number, then a shuffle.
std::vector<uint8_t> RandomStart(int n, int k, int32_t repetition, RandomGenerator& random,
                                 LastSwap* last = nullptr);
// Every unit's cluster uniform, drawn again while a cluster is left empty.
std::vector<uint8_t> UniformStart(int n, int k, RandomGenerator& random);
// A size profile (some single units, the rest a uniform composition), then the units shuffled.
std::vector<uint8_t> ProfileStart(int n, int k, RandomGenerator& random);
std::vector<uint8_t> DrawStart(StartRule rule, int n, int k, int32_t repetition,
                               RandomGenerator& random);
// A start of n units in k clusters of the modes given: in a two-mode problem the row units'
// clustering drawn first, then the column units', each with exactly its mode's clusters.
// Throws std::invalid_argument for a mode of fewer units than clusters.
std::vector<uint8_t> DrawStart(StartRule rule, const Modes& modes, int n, int k,
                               int32_t repetition, RandomGenerator& random);

struct Entry {
  int32_t repetition = 0;
  double error = 0.0;
  std::vector<int> partition;
};

struct SeriesOptions {
  int clusters = 2;
  int32_t repetitions = 1;
  std::vector<std::vector<int>> starts;  // one repetition each, in place of random starts
  StartRule startRule = StartRule::Mix;
  // A random series only: the starts from equivalence (IndirectStarts) take the first
  // repetitions, before the start rule's draws, or are the whole series.
  IndirectRule indirect = IndirectRule::None;
  // A random series only: end once the least error was reached this often (0: never), or after
  // the repetition that passes this many seconds (0: never).
  int32_t untilFound = 0;
  double timeLimit = 0.0;
  int threads = 1;
  std::function<bool()> stop;                      // asked after every filed repetition
  std::function<void(int32_t, int32_t)> progress;  // done, planned
  std::function<void(const Entry&)> filed;         // every repetition's result, in order
};

struct SeriesResult {
  int clusters = 0;
  int32_t repetitions = 0;  // run
  bool stopped = false;
  // "stop", "until-found", "time-limit" or "repetitions", as the results name it.
  std::string endedBy = "repetitions";
  // Repetitions of a random series that ended within the program's zero of the least error.
  int64_t leastFound = 0;
  std::vector<Entry> bestTen;
  Evaluation best;  // of the first of the best ten
};

namespace detail {

// The stopping rules of a random series, as the analysis state keeps them: how often the least
// error was reached (within the program's zero of it), and whether a rule ends the series.
class SeriesRuleState {
 public:
  SeriesRuleState(const SeriesOptions& o, bool random);
  // After repetition `rep` of `planned` is filed; true when a rule ends the series there.
  bool Filed(double error, int32_t rep, int32_t planned);
  int64_t LeastFound() const { return leastFound_; }
  const std::string& EndedBy() const { return endedBy_; }

 private:
  bool random_;
  int32_t untilFound_;
  double timeLimit_;
  std::chrono::steady_clock::time_point begun_;
  double least_ = EmptyError;
  int64_t leastFound_ = 0;
  std::map<double, int64_t> nearLeast_;
  std::string endedBy_;
};

int SeriesClusters(const SeriesOptions& o);
void FileEntry(std::vector<Entry>& top, const Entry& entry);
Entry EntryOf(int32_t rep, const DescentResult& d);

}  // namespace detail

// Repetitions in order, searched on up to `threads` threads (capped as WorkerCount caps them, and
// fewer where the system gives fewer) and filed in repetition order into the best ten; the
// generator gives the same draws as on one thread, and the stop and the stopping rules are
// decided at the filing, so the results do not depend on the threads. `Criterion` has
// BinaryCriterion's interface and is built from the problem and the number of clusters.
template <class Criterion>
SeriesResult RunSeriesWith(const problem::Problem& problem, const SeriesOptions& o,
                           RandomGenerator& random) {
  const int n = problem.tables.Units();
  const bool randomStarts = o.starts.empty();
  const int k = detail::SeriesClusters(o);
  std::vector<problem::Clustering> leading;
  if (randomStarts && o.indirect != IndirectRule::None) {
    // Its clusterings of equivalent units know nothing of the modes.
    if (problem.TwoMode()) {
      throw std::invalid_argument("starts from equivalence are of one-mode networks");
    }
    leading = IndirectStarts(problem, k);
  }
  const int32_t lead = static_cast<int32_t>(leading.size());
  const int32_t planned = !randomStarts                      ? static_cast<int32_t>(o.starts.size())
                          : o.indirect == IndirectRule::Only ? std::min(o.repetitions, lead)
                                                             : o.repetitions;
  const int threads = WorkerCount(o.threads, planned);
  const bool floor = CriterionCannotFallBelowZero(problem);
  const Modes modes = Modes::Of(problem);
  detail::SeriesRuleState rules(o, randomStarts);
  SeriesResult result;
  result.clusters = k;
  // The best ten in ascending order of error, a later one after its equals. No error marks an
  // empty place: beyond the analysis state's units an error may be infinite.
  std::vector<Entry> top;

  int32_t rep = 1;
  while (rep <= planned) {
    const int32_t batch = static_cast<int32_t>(
        std::min<int64_t>(int64_t{planned} - rep + 1, threads > 1 ? 2 * threads : 1));
    std::vector<std::vector<uint8_t>> starts(batch);
    std::vector<RandomGenerator> after(batch);  // the generator after each draw
    for (int32_t x = 0; x < batch; ++x) {
      if (randomStarts) {
        // A start from equivalence replaces the draw, which is still taken: the later
        // repetitions are those of the series without them.
        starts[x] = DrawStart(o.startRule, modes, n, k, rep + x, random);
        if (rep + x <= lead) starts[x] = leading[static_cast<size_t>(rep + x - 1)];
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
          Criterion eval(problem, k);
          found[x] = DescendWith(eval, n, k, starts[x], floor, modes);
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
      const Entry entry = detail::EntryOf(rep, found[x]);
      detail::FileEntry(top, entry);
      result.repetitions = rep;
      const bool ruleEnds = rules.Filed(entry.error, rep, planned);
      if (o.filed) o.filed(entry);
      if (o.progress) o.progress(rep, planned);
      const bool stops = o.stop && rep < planned && o.stop();
      if (stops || ruleEnds) {
        // As on one thread with this repetition as the limit: the later draws are taken back.
        random = after[x];
        result.stopped = stops;
        rep = planned + 1;
        break;
      }
    }
  }
  result.endedBy = result.stopped             ? "stop"
                   : !rules.EndedBy().empty() ? rules.EndedBy()
                                              : "repetitions";
  result.leastFound = rules.LeastFound();
  result.bestTen = std::move(top);
  if (!result.bestTen.empty()) {
    Criterion eval(problem, k);
    std::vector<uint8_t> best(1, 0);
    for (int c : result.bestTen.front().partition) best.push_back(static_cast<uint8_t>(c));
    eval.Reset(best);
    result.best = eval.Evaluate();
  }
  return result;
}

// The series under the binary criterion.
SeriesResult RunSeries(const problem::Problem& problem, const SeriesOptions& options,
                       RandomGenerator& random);

extern template SeriesResult RunSeriesWith<BinaryCriterion>(const problem::Problem&,
                                                            const SeriesOptions&, RandomGenerator&);

}  // namespace karvelt::engine
