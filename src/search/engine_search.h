// The search of one problem of any size up to problem::UnitLimit units: moves, exchanges, starting
// clusterings and best ten on the problem sized at run time, clusterings as vectors.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "criterion/binary_criterion.h"

namespace karvelt::engine {

// One descent from `start` as the search defines it: moves until n visits accept nothing, then
// one scan of exchanges (first improvement), and again, until a scan accepts nothing.
struct DescentResult {
  std::vector<uint8_t> clustering;
  double error = 0.0;
  int64_t trials = 0, sweeps = 0;
};
DescentResult Descend(const problem::Problem& problem, int clusters,
                      const std::vector<uint8_t>& start);

// The starting clustering of repetition `repetition` of a random series, drawn as the search of
// the state draws it.
std::vector<uint8_t> RandomStart(int n, int k, int32_t repetition, RandomGenerator& random);

struct Entry {
  int32_t repetition = 0;
  double error = 0.0;
  std::vector<int> partition;
};

struct SeriesOptions {
  int clusters = 2;
  int32_t repetitions = 1;
  std::vector<std::vector<int>> starts;  // one repetition each, in place of random starts
  int threads = 1;
  std::function<bool()> stop;                      // asked after every filed repetition
  std::function<void(int32_t, int32_t)> progress;  // done, planned
  std::function<void(const Entry&)> filed;    // every repetition's result, in order
};

struct SeriesResult {
  int clusters = 0;
  int32_t repetitions = 0;  // run
  bool stopped = false;
  std::vector<Entry> bestTen;
  Evaluation best;  // of the first of the best ten
};

// Repetitions in order, searched on up to `threads` threads (capped as WorkerCount caps them, and
// fewer where the system gives fewer) and filed in repetition order into the best ten; the
// generator gives the same draws as on one thread.
SeriesResult RunSeries(const problem::Problem& problem, const SeriesOptions& options,
                       RandomGenerator& random);

}  // namespace karvelt::engine
