#include "search/engine_search.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "search/worker_threads.h"

namespace karvelt::engine {

DescentResult Descend(const problem::Problem& problem, int clusters,
                      const std::vector<uint8_t>& start) {
  BinaryCriterion eval(problem, clusters);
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
  std::vector<Entry> top;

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
      Entry entry;
      entry.repetition = rep;
      entry.error = found[x].error;
      entry.partition.assign(found[x].clustering.begin() + 1, found[x].clustering.end());
      if (top.size() < 10 || entry.error < top.back().error) {
        auto place =
            std::upper_bound(top.begin(), top.end(), entry.error,
                             [](double error, const Entry& e) { return error < e.error; });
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
    BinaryCriterion eval(problem, k);
    std::vector<uint8_t> best(1, 0);
    for (int c : result.bestTen.front().partition) best.push_back(static_cast<uint8_t>(c));
    eval.Reset(best);
    result.best = eval.Evaluate();
  }
  return result;
}

}  // namespace karvelt::engine
