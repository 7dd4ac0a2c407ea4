#include "problem/tables.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace karvelt::problem {

bool IsTie(double value, int32_t threshold) {
  return threshold == 1 ? value > 0 : value >= threshold;
}

int32_t WholeValue(double value) {
  const double whole = std::nearbyint(value);
  if (!(whole >= INT32_MIN)) return INT32_MIN;
  if (!(whole <= INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(whole);
}

namespace {

// The runs of every unit from the dense ties: the pairs are read once to count the runs and once
// to fill them. Pairs (i, j), i < j, are taken by increasing i, then j, so that every run is
// filled in increasing order of its units without sorting: unit u gets the units below it while
// they are i, and the units above it at its own turn.
TieLists ListsOf(int n, const std::vector<uint8_t>& ties) {
  TieLists t;
  const size_t N = static_cast<size_t>(n);
  t.loop.assign(N + 1, 0);
  t.start.assign(3 * (N + 1) + 1, 0);
  auto tie = [&](int i, int j) { return ties[static_cast<size_t>(i - 1) * N + j] != 0; };
  auto eachPair = [&](auto&& entry) {
    for (int i = 1; i <= n; ++i) {
      for (int j = i + 1; j <= n; ++j) {
        const bool out = tie(i, j), in = tie(j, i);
        if (out && in) {
          entry(i, 0, j);
          entry(j, 0, i);
        } else if (out) {
          entry(j, 1, i);
          entry(i, 2, j);
        } else if (in) {
          entry(i, 1, j);
          entry(j, 2, i);
        }
      }
    }
  };
  // Counted into the slot after each run's own, so that the sums give the starts.
  eachPair([&](int u, int x, int) { ++t.start[3 * static_cast<size_t>(u) + x + 1]; });
  for (size_t x = 1; x < t.start.size(); ++x) t.start[x] += t.start[x - 1];
  t.units.resize(t.start.back());
  std::vector<uint32_t> next(t.start.begin(), t.start.end() - 1);
  eachPair([&](int u, int x, int v) { t.units[next[3 * static_cast<size_t>(u) + x]++] = v; });
  for (int u = 1; u <= n; ++u) t.loop[u] = tie(u, u) ? 1 : 0;
  return t;
}

}  // namespace

Tables::Tables(int n, std::vector<double> values, int32_t tieThreshold)
    : n_(n), threshold_(tieThreshold), values_(std::move(values)) {
  if (n < 0) throw std::invalid_argument("a network of " + std::to_string(n) + " units");
  // The runs hold n (n - 1) entries at most.
  const uint64_t N = static_cast<uint64_t>(n);
  if (N * (N > 0 ? N - 1 : 0) > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("a network of " + std::to_string(n) + " units");
  }
  const size_t cells = static_cast<size_t>(N * N) + 1;
  if (values_.size() != cells) {
    throw std::invalid_argument("a network of " + std::to_string(n) + " units has " +
                                std::to_string(cells) + " entries, not " +
                                std::to_string(values_.size()));
  }
  ties_.assign(cells, 0);
  for (size_t p = 1; p < cells; ++p) ties_[p] = IsTie(values_[p], threshold_) ? 1 : 0;
  lists_ = ListsOf(n, ties_);
}

int64_t Tables::TieCount() const {
  int64_t ties = 0;
  for (size_t p = 1; p < ties_.size(); ++p) ties += ties_[p];
  return ties;
}

size_t Tables::Bytes() const {
  return sizeof(*this) + values_.capacity() * sizeof(double) + ties_.capacity() +
         lists_.start.capacity() * sizeof(uint32_t) + lists_.units.capacity() * sizeof(int32_t) +
         lists_.loop.capacity();
}

}  // namespace karvelt::problem
