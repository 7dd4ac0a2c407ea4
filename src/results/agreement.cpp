#include "results/agreement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace karvelt {

namespace {

// The sizes of the clusters of each partition and of their non-empty intersections.
struct Contingency {
  int64_t units = 0;
  std::map<int, int64_t> rows, columns;
  std::map<std::pair<int, int>, int64_t> cells;
};

Contingency Count(const std::vector<int>& a, const std::vector<int>& b) {
  if (a.size() != b.size()) {
    throw std::invalid_argument("partitions of " + std::to_string(a.size()) + " and " +
                                std::to_string(b.size()) +
                                " units: they must partition the same units");
  }
  if (a.empty()) throw std::invalid_argument("partitions of no units");
  Contingency t;
  t.units = static_cast<int64_t>(a.size());
  for (size_t u = 0; u < a.size(); ++u) {
    ++t.rows[a[u]];
    ++t.columns[b[u]];
    ++t.cells[{a[u], b[u]}];
  }
  return t;
}

// Pairs counted exactly; long double keeps the products exact well beyond 10^5 units.
template <typename Sizes>
long double Pairs(const Sizes& sizes) {
  long double sum = 0;
  for (const auto& [key, n] : sizes) sum += static_cast<long double>(n) * (n - 1) / 2;
  return sum;
}

double Entropy(const std::map<int, int64_t>& sizes, int64_t units) {
  double h = 0;
  for (const auto& [label, n] : sizes) {
    const double p = static_cast<double>(n) / static_cast<double>(units);
    h -= p * std::log(p);
  }
  return h;
}

}  // namespace

Agreement ComparePartitions(const std::vector<int>& a, const std::vector<int>& b) {
  const Contingency t = Count(a, b);
  const long double all = static_cast<long double>(t.units) * (t.units - 1) / 2;
  const long double together = Pairs(t.cells), inA = Pairs(t.rows), inB = Pairs(t.columns);
  Agreement g;
  // Both scaled by the number of pairs: no rounding before the one division.
  const long double numerator = all * together - inA * inB;
  const long double denominator = all * (inA + inB) / 2 - inA * inB;
  g.ari = denominator == 0 ? 1.0 : static_cast<double>(numerator / denominator);
  g.rand = all == 0 ? 1.0 : static_cast<double>((all + 2 * together - inA - inB) / all);

  const double n = static_cast<double>(t.units);
  const double hA = Entropy(t.rows, t.units), hB = Entropy(t.columns, t.units);
  // I(A;B) over the non-empty cells, each with the sizes of its row and column.
  double mutual = 0;
  for (const auto& [labels, count] : t.cells) {
    const double c = static_cast<double>(count);
    mutual += c / n *
              std::log(c * n / (static_cast<double>(t.rows.at(labels.first)) *
                                static_cast<double>(t.columns.at(labels.second))));
  }
  g.nmi = hA + hB == 0 ? 1.0 : 2 * mutual / (hA + hB);
  g.vi = std::max(0.0, hA + hB - 2 * mutual);
  return g;
}

double AdjustedRandIndex(const std::vector<int>& a, const std::vector<int>& b) {
  return ComparePartitions(a, b).ari;
}

}  // namespace karvelt
