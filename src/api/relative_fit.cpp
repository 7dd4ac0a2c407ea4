/*
 * Measures how far a given error lies below the errors found when the same search runs on shuffled
 * copies of a one-mode network. Problem::RelativeFitOf fixes one seed, then worker threads claim
 * indexes from a shared counter. For each index a worker shuffles with Randomised, optimises the
 * copy and writes the error to that index's own slot. The summary figures are computed only after
 * the workers have joined.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

#include "karvelt/karvelt.h"

namespace karvelt::api {

Network Randomised(const Network& network, uint64_t seed, int index) {
  if (network.IsTwoMode()) {
    throw InvalidInput("A two-mode network is not randomised here: its cells are not those of "
                       "an n x n matrix with a diagonal.");
  }
  const int n = network.Units();
  std::vector<double> values = network.RealValues();
  std::vector<size_t> cells;
  cells.reserve(values.size());
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      if (r != c) cells.push_back(static_cast<size_t>(r) * n + c);
    }
  }
  // seed_seq keeps 32 bits of a value, so the seed goes in as two halves; the index gives each
  // randomisation its own sequence.
  std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                         static_cast<uint32_t>(index)};
  std::mt19937_64 random(sequence);
  // Fisher-Yates from the back over the off-diagonal cells: for n = 3 there are 6, and i runs from
  // 6 to 2. Diagonal values stay in place.
  for (size_t i = cells.size(); i > 1; --i) {
    const size_t j = static_cast<size_t>(random() % i);
    std::swap(values[cells[i - 1]], values[cells[j]]);
  }
  return Network(n, std::move(values), network.Names());
}

RelativeFit Problem::RelativeFitOf(double error, const OptimizeOptions& options,
                                   int randomisations) {
  if (randomisations < 1) throw InvalidInput("The relative fit needs at least one randomisation.");
  if (network_.IsTwoMode()) {
    throw InvalidInput("The relative fit randomises one-mode networks only, not a two-mode one.");
  }
  OptimizeOptions o = options;
  if (!o.seed) o.seed = DrawSeed();
  o.threads = 1;
  o.progress = nullptr;
  // Checked once here, so that a refusal is not one per worker.
  CheckedSearch(o);
  const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int workers = std::min(randomisations, options.threads > 0 ? options.threads : hardware);
  RelativeFit fit;
  fit.error = error;
  fit.randomisations = randomisations;
  fit.randomErrors.assign(static_cast<size_t>(randomisations), 0.0);
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex guard;
  auto work = [&] {
    for (int i; !failed && (i = next++) < randomisations;) {
      try {
        Problem random(Randomised(network_, *o.seed, i), model_, settings_);
        OptimizeOptions ro = o;
        // The inner Problem has its own stop flag, so a stop asked of this one must be passed on
        // here.
        ro.stop = [&] { return stopRequested_.load() || (options.stop && options.stop()); };
        const OptimizeResult r = random.Optimize(ro);
        if (r.stopped) throw InvalidInput("The relative fit was stopped.");
        fit.randomErrors[static_cast<size_t>(i)] = r.error;
      } catch (...) {
        // An exception leaving a thread would terminate the program, so the first is kept and
        // rethrown after the join.
        std::lock_guard<std::mutex> lock(guard);
        if (!failure) failure = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> pool;
  // The calling thread is a worker too, so one thread fewer is started.
  for (int w = 1; w < workers; ++w) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  stopRequested_.store(false);
  if (failure) std::rethrow_exception(failure);
  const std::vector<double>& e = fit.randomErrors;
  // Summed in the order of the indexes: the same for any number of threads.
  fit.meanError = std::accumulate(e.begin(), e.end(), 0.0) / randomisations;
  double squares = 0.0;
  for (double x : e) squares += (x - fit.meanError) * (x - fit.meanError);
  fit.sd = randomisations > 1 ? std::sqrt(squares / (randomisations - 1)) : 0.0;
  fit.min = *std::min_element(e.begin(), e.end());
  fit.max = *std::max_element(e.begin(), e.end());
  // An error of 12 against a mean of 48 gives 0.75. A zero error gives 1 even when the mean is
  // zero, which avoids 0/0.
  fit.rf = error == 0.0 ? 1.0
           : fit.meanError > 0.0 ? 1.0 - error / fit.meanError
                                 : std::numeric_limits<double>::quiet_NaN();
  return fit;
}

}  // namespace karvelt::api
