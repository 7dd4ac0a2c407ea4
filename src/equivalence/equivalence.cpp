#include "equivalence/equivalence.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>

namespace karvelt::equivalence {

namespace {

void CheckSquare(const std::vector<double>& matrix, int n) {
  if (n < 1 || matrix.size() != static_cast<std::size_t>(n) * static_cast<std::size_t>(n)) {
    throw std::invalid_argument("the matrix is not n x n for n = " + std::to_string(n));
  }
}

}  // namespace

Interaction InteractionNamed(const std::string& name) {
  if (name == "switch" || name == "switch2") return Interaction::Switch;
  if (name == "switch1") return Interaction::Switch1;
  if (name == "ignore") return Interaction::Ignore;
  if (name == "none") return Interaction::None;
  throw std::invalid_argument("\"" + name +
                              "\" is no way of handling interaction (switch, switch1, switch2, "
                              "ignore, none)");
}

std::vector<double> StructuralDistances(const std::vector<double>& matrix, int n,
                                        Interaction interaction) {
  CheckSquare(matrix, n);
  const std::size_t un = static_cast<std::size_t>(n);
  const auto m = [&](std::size_t r, std::size_t c) { return matrix[r * un + c]; };
  const std::size_t columns = 2 * un;
  // Unit u's profile: its row, then its column.
  const auto profile = [&](std::size_t u, std::size_t c) {
    return c < un ? m(u, c) : m(c - un, u);
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> d(un * un, 0.0);
  for (std::size_t i = 1; i < un; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      double sum = 0;
      std::size_t used = 0;
      for (std::size_t c = 0; c < columns; ++c) {
        const double x = profile(i, c);
        double y = 0;
        if (interaction == Interaction::Switch || interaction == Interaction::Switch1) {
          // j's profile with i and j swapped; Switch1 leaves out the pair's in-ties, already
          // compared among the out-ties.
          std::size_t cj = c;
          if (c == i) cj = j;
          else if (c == j) cj = i;
          else if (c == un + i || c == un + j) {
            if (interaction == Interaction::Switch1) continue;
            cj = c == un + i ? un + j : un + i;
          }
          y = profile(j, cj);
        } else {
          if (interaction == Interaction::Ignore &&
              (c == i || c == j || c == un + i || c == un + j)) {
            continue;
          }
          y = profile(j, c);
        }
        const double dev = x - y;
        sum += dev * dev;
        ++used;
      }
      double v = nan;
      if (used > 0) {
        // Columns left out are made up for in proportion, as a distance with missing values is.
        if (used != columns) sum /= static_cast<double>(used) / static_cast<double>(columns);
        v = std::sqrt(sum);
        if (interaction == Interaction::Switch1) {
          v *= std::sqrt(static_cast<double>(n - 1) / static_cast<double>(n));
        }
      }
      d[i * un + j] = d[j * un + i] = v;
    }
  }
  return d;
}

RegeResult RegularSimilarities(const std::vector<double>& matrix, int n, int iterations,
                               bool untilChange, bool useDiagonal,
                               const std::vector<double>& initial) {
  CheckSquare(matrix, n);
  if (iterations < 1) throw std::invalid_argument("the number of iterations must be at least 1");
  const std::size_t un = static_cast<std::size_t>(n);
  std::vector<double> m = matrix;
  if (!useDiagonal) {
    for (std::size_t u = 0; u < un; ++u) m[u * un + u] = 0;
  }
  std::vector<double> e(un * un, 1.0);
  if (initial.size() == 1) {
    std::fill(e.begin(), e.end(), initial[0]);
  } else if (!initial.empty()) {
    CheckSquare(initial, n);
    e = initial;
  }
  for (std::size_t u = 0; u < un; ++u) e[u * un + u] = 1;
  const auto at = [&](std::size_t r, std::size_t c) { return m[r * un + c]; };
  // With no value and no similarity below 0 every term is at least 0 and those of units tied
  // to neither of the pair are 0: the units each unit is tied to, either way, are enough.
  const auto negative = [](double v) { return v < 0; };
  const bool sparse = std::none_of(m.begin(), m.end(), negative) &&
                      std::none_of(e.begin(), e.end(), negative);
  std::vector<std::vector<std::size_t>> neighbours(sparse ? un : 0);
  for (std::size_t u = 0; sparse && u < un; ++u) {
    for (std::size_t q = 0; q < un; ++q) {
      if (at(u, q) != 0 || at(q, u) != 0) neighbours[u].push_back(q);
    }
  }
  RegeResult result;
  std::vector<double> next(un * un);
  for (int it = 1; it <= iterations; ++it) {
    for (std::size_t i = 1; i < un; ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        // Each tie of i (out and in) is matched by the best-fitting tie of j to a unit like its
        // end, and the other way round.
        double num = 0;
        if (sparse) {
          // Only the pair's neighbours give terms above 0; adding the zeros changes no sum, so
          // the result is the full sum's to the last bit.
          const std::vector<std::size_t>& ni = neighbours[i];
          const std::vector<std::size_t>& nj = neighbours[j];
          std::size_t pi = 0, pj = 0;
          while (pi < ni.size() || pj < nj.size()) {
            const std::size_t k = pj == nj.size() || (pi < ni.size() && ni[pi] < nj[pj]) ? ni[pi]
                                                                                      : nj[pj];
            const double* ek = &e[k * un];
            double a = 0, b = 0;
            if (pi < ni.size() && ni[pi] == k) {
              for (const std::size_t q : nj) {
                a = std::max(a, ek[q] * (std::min(at(i, k), at(j, q)) + std::min(at(k, i), at(q, j))));
              }
              ++pi;
            }
            if (pj < nj.size() && nj[pj] == k) {
              for (const std::size_t q : ni) {
                b = std::max(b, ek[q] * (std::min(at(j, k), at(i, q)) + std::min(at(k, j), at(q, i))));
              }
              ++pj;
            }
            num = num + a + b;
          }
        } else {
          for (std::size_t k = 0; k < un; ++k) {
            const double* ek = &e[k * un];
            double a = -std::numeric_limits<double>::infinity();
            double b = a;
            for (std::size_t q = 0; q < un; ++q) {
              a = std::max(a, ek[q] * (std::min(at(i, k), at(j, q)) + std::min(at(k, i), at(q, j))));
              b = std::max(b, ek[q] * (std::min(at(j, k), at(i, q)) + std::min(at(k, j), at(q, i))));
            }
            num = num + a + b;
          }
        }
        long double rows = 0, columns = 0;
        for (std::size_t c = 0; c < un; ++c) {
          rows += at(i, c);
          rows += at(j, c);
        }
        for (std::size_t r = 0; r < un; ++r) columns += at(r, i);
        for (std::size_t r = 0; r < un; ++r) columns += at(r, j);
        const double den = static_cast<double>(rows) + static_cast<double>(columns);
        const double v = den != 0 ? num / den : 1.0;
        next[i * un + j] = next[j * un + i] = v;
      }
    }
    for (std::size_t u = 0; u < un; ++u) next[u * un + u] = 1;
    result.iterations = it;
    const bool same = next == e;
    e.swap(next);
    if (untilChange && same) break;
  }
  result.similarity = std::move(e);
  return result;
}

std::vector<int> WardClusters(const std::vector<double>& dissimilarity, int n, int k,
                              Ward method) {
  CheckSquare(dissimilarity, n);
  if (k < 1 || k > n) throw std::invalid_argument("k must lie between 1 and the number of units");
  const std::size_t un = static_cast<std::size_t>(n);
  std::vector<double> diss = dissimilarity;
  if (method == Ward::WardD2) {
    for (double& v : diss) v *= v;
  }
  const auto d = [&](std::size_t a, std::size_t b) -> double& {
    return a < b ? diss[a * un + b] : diss[b * un + a];
  };
  const double inf = std::numeric_limits<double>::max();
  std::vector<char> active(un, 1);
  std::vector<double> members(un, 1.0);
  // Each unit's nearest neighbour among those after it, the first of equals.
  std::vector<std::size_t> nn(un, 0);
  std::vector<double> nnDist(un, inf);
  std::size_t jj = 0;
  for (std::size_t i = 0; i + 1 < un; ++i) {
    double best = inf;
    for (std::size_t j = i + 1; j < un; ++j) {
      if (d(i, j) < best) {
        best = d(i, j);
        jj = j;
      }
    }
    nn[i] = jj;
    nnDist[i] = best;
  }
  std::vector<int> label(un);
  for (std::size_t u = 0; u < un; ++u) label[u] = static_cast<int>(u);
  for (int clusters = n; clusters > k; --clusters) {
    double best = inf;
    std::size_t im = 0, jm = 0;
    for (std::size_t i = 0; i + 1 < un; ++i) {
      if (active[i] && nnDist[i] < best) {
        best = nnDist[i];
        im = i;
        jm = nn[i];
      }
    }
    const std::size_t i2 = std::min(im, jm), j2 = std::max(im, jm);
    active[j2] = 0;
    for (int& l : label) {
      if (l == static_cast<int>(j2)) l = static_cast<int>(i2);
    }
    // Lance and Williams' update toward the merged cluster, kept at i2.
    best = inf;
    const double d12 = d(i2, j2);
    for (std::size_t q = 0; q < un; ++q) {
      if (!active[q] || q == i2) continue;
      double& v = d(i2, q);
      v = (members[i2] + members[q]) * v + (members[j2] + members[q]) * d(j2, q) -
          members[q] * d12;
      v = v / (members[i2] + members[j2] + members[q]);
      if (i2 < q && v < best) {
        best = v;
        jj = q;
      }
    }
    members[i2] += members[j2];
    nnDist[i2] = best;
    nn[i2] = jj;
    // Only the units whose neighbour was merged need theirs found again.
    for (std::size_t i = 0; i + 1 < un; ++i) {
      if (!active[i] || (nn[i] != i2 && nn[i] != j2)) continue;
      best = inf;
      for (std::size_t j = i + 1; j < un; ++j) {
        if (active[j] && d(i, j) < best) {
          best = d(i, j);
          jj = j;
        }
      }
      nn[i] = jj;
      nnDist[i] = best;
    }
  }
  std::vector<int> number(un, 0);
  std::vector<int> clusters(un);
  int next = 0;
  for (std::size_t u = 0; u < un; ++u) {
    int& c = number[static_cast<std::size_t>(label[u])];
    if (c == 0) c = ++next;
    clusters[u] = c;
  }
  return clusters;
}

}  // namespace karvelt::equivalence
