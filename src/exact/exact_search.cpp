#include "exact/exact_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <vector>

#include "criterion/block_error.h"
#include "criterion/block_statistics.h"
#include "criterion/incremental_criterion.h"
#include "environment/format.h"
#include "environment/ui_operations.h"
#include "search/local_optimisation.h"
#include "search/repetition_steps.h"
#include "search/search_engine.h"
#include "state/run_stop.h"

namespace karvelt {

namespace {

// Types whose error count never falls when a unit joins the block's row or column cluster
// (null and complete count ties and missing ties among the cells, symmetric the asymmetric
// cells): the error of their cells among the placed units is a lower bound of the final one.
// The others (dominant, regular, functional, density, non-null) can fall, and so can every type
// under the size error type, which divides by the cells; such a block is bounded by 0 only.
bool CountNeverFalls(int t) {
  return t == TypeNull || t == TypeComplete || t == TypeSymmetric || t == TypeDoNotCare;
}

bool Allowed(const AnalysisState& s, int r, int c, int t) {
  return ((s.AllowedTypes[r][c] & 0x7FFF & DefinedTypes) >> t) & 1u;
}

// The types ChooseType looks at, in its order.
std::vector<int> SequenceTypes(const AnalysisState& s) {
  std::vector<int> types;
  const int last = std::min(s.LastTypeIndex, static_cast<int32_t>(TypeSymmetric));
  for (int p = 1; p <= last + 1; ++p) {
    const int32_t u = s.TypeSequence[p];
    if (u >= 0 && u <= TypeSymmetric) types.push_back(u);
  }
  return types;
}

// The least sum the constraints can ever add, whatever the clustering.
double ConstraintFloor(const AnalysisState& s, int k) {
  long double floor = 0.0L;
  const int n = s.UnitCount;
  for (int i = 1; i <= std::clamp(s.ConstraintCount, 0, 255); ++i) {
    const int a = s.ConstraintFirst[i];
    const int b = s.ConstraintSecond[i];
    const int32_t w = s.ConstraintWeight[i];
    const int kind = s.ConstraintKind[i];
    if (kind >= 1 && kind <= 4) {
      floor += std::min(0, w);
    } else if ((kind == 5 || kind == 6) && b >= 1 && b <= k) {
      // The product wraps as 32-bit integers do: every difference a size can make is tried.
      int32_t least = 0;
      for (int size = 1; size <= n; ++size) {
        const int d = kind == 5 ? a - size : size - a;
        if (d <= 0) continue;
        least = std::min(least,
                         static_cast<int32_t>(static_cast<uint32_t>(d) * static_cast<uint32_t>(w)));
      }
      floor += least;
    }
  }
  return static_cast<double>(floor);
}

class Enumeration {
 public:
  Enumeration(const AnalysisState& s, int k, const ExactOptions& o, const RunStop* stop)
      : w_(s.SearchCopy()), eval_(w_), o_(o), stop_(stop), n_(s.UnitCount), k_(k), K_(k + 1) {
    w_.ClusterCount = k;
    w_.CurrentClusterCount = k;
    w_.TraceMoves = w_.TraceCriterion = w_.ShowClusters = w_.ComputeValues = false;
    w_.ReadStart = false;
    result_.labelled = !ClustersInterchangeable(s, k);
    result_.clusterings = ExactClusterings(s, k);
    PlanBounds();
    // Where every block is bounded by 0 only, nothing is ever cut: the bound is not worked out.
    bool cuts = false;
    for (const Bound& b : bounds_) cuts |= !b.zero && !b.types.empty();
    bounded_ = bounded_ && cuts;
    result_.pruned = bounded_;
  }

  ExactSummary Run() {
    if (n_ >= 1 && k_ >= 1 && k_ <= n_) {
      if (bounded_) Incumbent();
      OrderUnits();
      T_.assign(static_cast<size_t>(K_) * K_, 0);
      A_.assign(static_cast<size_t>(K_) * K_, 0);
      D_.assign(K_, 0);
      size_.assign(K_, 0);
      pairBound_.assign(static_cast<size_t>(K_) * K_, 0.0);
      saved_.assign(static_cast<size_t>(n_ + 1) * K_, 0.0);
      for (int u = 0; u <= UnitSlots; ++u) w_.Clustering[u] = 0;
      w_.ClusterSize.fill(0);
      for (int r = 1; r <= k_; ++r) {
        for (int c = r; c <= k_; ++c) pairBound_[Index(r, c)] = PairBound(r, c);
      }
      Visit(0, 0);
    }
    result_.certified = !stopped_ && result_.leaves > 0;
    result_.error = least_;
    int64_t count = 0;
    for (const auto& [error, found] : nearLeast_) count += Near(error) ? found : 0;
    result_.optimaCount = count;
    std::vector<std::vector<int>> kept;
    for (size_t i = 0; i < optima_.size(); ++i) {
      if (Near(optimaError_[i])) kept.push_back(optima_[i]);
    }
    result_.optima = std::move(kept);
    return result_;
  }

 private:
  struct Bound {
    bool zero = false;  // some type the block may take gives no bound but 0
    std::vector<int> types;
    bool symmetric = false;  // "symmetric" allowed, for the symmetric rule
  };

  size_t Index(int r, int c) const { return static_cast<size_t>(r) * K_ + c; }
  int Tie(int i, int j) const { return w_.TieMatrix[static_cast<size_t>(i - 1) * n_ + j]; }
  bool Near(double error) const { return least_ + ZeroError >= error; }

  void PlanBounds() {
    bounded_ = o_.prune;
    sizeError_ = w_.ErrorType == 2;
    const std::vector<int> sequence = SequenceTypes(w_);
    bounds_.assign(static_cast<size_t>(K_) * K_, Bound{});
    for (int r = 1; r <= k_; ++r) {
      for (int c = 1; c <= k_; ++c) {
        Bound& b = bounds_[Index(r, c)];
        bool any = Allowed(w_, r, c, TypeSymmetric);
        for (int t : sequence) {
          if (!Allowed(w_, r, c, t)) continue;
          any = true;
          if (sizeError_ || !CountNeverFalls(t)) b.zero = true;
          b.types.push_back(t);
          // A weight or penalty below 0 makes errors fall as counts grow.
          if (w_.TypeWeight[t] < 0.0) bounded_ = false;
        }
        b.symmetric = Allowed(w_, r, c, TypeSymmetric);
        if (b.symmetric && w_.TypeWeight[TypeSymmetric] < 0.0) bounded_ = false;
        if (any && w_.BlockPenalty[r][c] < 0) bounded_ = false;
      }
    }
    constraintFloor_ = ConstraintFloor(w_, k_);
  }

  BlockStats Stats(int r, int c) const {
    BlockStats st;
    st.nr = size_[r];
    st.ns = size_[c];
    st.c = st.nr * st.ns;
    st.T = T_[Index(r, c)];
    st.D = r == c ? D_[r] : 0;
    st.A = A_[Index(r, c)];
    return st;
  }

  // What ChooseType can give the block at the least, now and after any more units join it.
  double BlockBound(int r, int c, const BlockStats& st) const {
    const Bound& b = bounds_[Index(r, c)];
    if (b.zero) return 0.0;
    double best = NoTypeError;
    for (int t : b.types) {
      const int32_t e = t == TypeDoNotCare ? 0 : TypeCount(t, st, r == c, 0.0);
      best = std::min(best, WeightedError(e, w_.TypeWeight[t], w_.BlockPenalty[r][c], st.c, false));
    }
    return best;
  }
  double SymmetricBound(int r, int c, const BlockStats& st) const {
    if (!bounds_[Index(r, c)].symmetric) return NotAllowed;
    if (sizeError_) return 0.0;
    return WeightedError(st.A, w_.TypeWeight[TypeSymmetric], w_.BlockPenalty[r][c], st.c, false);
  }
  // The symmetric rule gives the pair either the sum of its two chosen errors or the sum of its
  // two "symmetric" errors, so it gives at least the lesser of the two.
  double PairBound(int r, int c) const {
    const BlockStats rs = Stats(r, c);
    const double b1 = BlockBound(r, c, rs);
    if (r == c) return b1;
    const BlockStats sr = Stats(c, r);
    const long double chosen = static_cast<long double>(b1) + BlockBound(c, r, sr);
    const long double symmetric =
        static_cast<long double>(SymmetricBound(r, c, rs)) + SymmetricBound(c, r, sr);
    return static_cast<double>(std::min(chosen, symmetric));
  }

  double TotalBound() const {
    long double sum = constraintFloor_;
    for (int r = 1; r <= k_; ++r) {
      for (int c = r; c <= k_; ++c) sum += pairBound_[Index(r, c)];
    }
    return static_cast<double>(sum);
  }

  // A few descents give a best error to prune by from the start.
  void Incumbent() {
    RandomGenerator random;
    random.Seed(0x5eed);
    std::vector<int> units(n_);
    for (int i = 0; i < n_; ++i) units[i] = i + 1;
    for (int rep = 0; rep < 20; ++rep) {
      for (int i = n_ - 1; i >= 1; --i) std::swap(units[i], units[random.Below(i + 1) - 1]);
      w_.ClusterSize.fill(0);
      for (int i = 0; i < n_; ++i) {
        const int c = i < k_ ? i + 1 : random.Below(k_);
        w_.Clustering[units[i]] = static_cast<uint8_t>(c);
        ++w_.ClusterSize[c];
      }
      w_.CurrentClustering = w_.Clustering;
      w_.CurrentClusterSize = w_.ClusterSize;
      DescendClustering(w_);
      incumbent_ = std::min(incumbent_, w_.Error);
    }
  }

  // Units with many ties first: their blocks' errors show early.
  void OrderUnits() {
    std::vector<int> degree(n_ + 1, 0);
    for (int i = 1; i <= n_; ++i) {
      for (int j = 1; j <= n_; ++j) {
        degree[i] += Tie(i, j);
        degree[j] += Tie(i, j);
      }
    }
    order_.resize(n_);
    for (int i = 0; i < n_; ++i) order_[i] = i + 1;
    std::stable_sort(order_.begin(), order_.end(),
                     [&](int a, int b) { return degree[a] > degree[b]; });
  }

  void Place(int d, int u, int c, int sign) {
    for (int e = 0; e < d; ++e) {
      const int v = order_[e];
      const int cv = w_.Clustering[v];
      const int uv = Tie(u, v), vu = Tie(v, u);
      T_[Index(c, cv)] += sign * uv;
      T_[Index(cv, c)] += sign * vu;
      if (uv != vu) {
        A_[Index(c, cv)] += sign;
        if (cv != c) A_[Index(cv, c)] += sign;
      }
    }
    const int loop = Tie(u, u);
    T_[Index(c, c)] += sign * loop;
    D_[c] += sign * loop;
    size_[c] += sign;
    w_.ClusterSize[c] = static_cast<uint8_t>(w_.ClusterSize[c] + sign);
  }

  void Visit(int d, int used) {
    if (d == n_) return Leaf();
    if ((++result_.nodes & 0xFFFF) == 0 && stop_ && stop_->Requested()) stopped_ = true;
    if (stopped_) return;
    const int u = order_[d];
    const int highest = result_.labelled ? k_ : std::min(used + 1, k_);
    for (int c = 1; c <= highest; ++c) {
      const int nowUsed = result_.labelled ? used + (size_[c] == 0) : std::max(used, c);
      // The clusters still empty need a unit each from those left.
      if (k_ - nowUsed > n_ - d - 1) continue;
      w_.Clustering[u] = static_cast<uint8_t>(c);
      Place(d, u, c, +1);
      bool go = true;
      if (bounded_) {
        double* saved = &saved_[static_cast<size_t>(d) * K_];
        for (int x = 1; x <= k_; ++x) {
          const size_t i = Index(std::min(c, x), std::max(c, x));
          saved[x] = pairBound_[i];
          pairBound_[i] = PairBound(std::min(c, x), std::max(c, x));
        }
        go = !(TotalBound() > Threshold());
        if (go) Visit(d + 1, nowUsed);
        for (int x = 1; x <= k_; ++x) pairBound_[Index(std::min(c, x), std::max(c, x))] = saved[x];
      } else {
        Visit(d + 1, nowUsed);
      }
      Place(d, u, c, -1);
      w_.Clustering[u] = 0;
      if (stopped_) return;
    }
  }

  // A branch is cut only when its bound exceeds the best beyond the program's zero and beyond
  // what sums in another order could differ by.
  double Threshold() const {
    const double best = std::min(least_, incumbent_);
    return best + ZeroError + 1e-9 * std::max(1.0, std::fabs(best));
  }

  void Leaf() {
    ++result_.leaves;
    const double error = eval_.TotalError();
    if (error < least_) {
      least_ = error;
      while (!nearLeast_.empty() && !Near(nearLeast_.rbegin()->first)) {
        nearLeast_.erase(std::prev(nearLeast_.end()));
      }
      size_t keep = 0;
      for (size_t i = 0; i < optima_.size(); ++i) {
        if (!Near(optimaError_[i])) continue;
        optima_[keep] = std::move(optima_[i]);
        optimaError_[keep++] = optimaError_[i];
      }
      optima_.resize(keep);
      optimaError_.resize(keep);
    }
    if (!Near(error)) return;
    ++nearLeast_[error];
    if (optima_.size() >= o_.listed) return;
    std::vector<int> clustering(n_);
    for (int u = 1; u <= n_; ++u) clustering[u - 1] = w_.Clustering[u];
    if (!result_.labelled) {
      // One form for a partition: clusters numbered in the order of their first units.
      std::array<int, MaxClusters + 1> renumber{};
      int next = 0;
      for (int& c : clustering) {
        if (!renumber[c]) renumber[c] = ++next;
        c = renumber[c];
      }
    }
    optima_.push_back(std::move(clustering));
    optimaError_.push_back(error);
  }

  AnalysisState w_;
  IncrementalCriterion eval_;
  const ExactOptions o_;
  const RunStop* stop_;
  const int n_, k_, K_;
  bool bounded_ = false, sizeError_ = false, stopped_ = false;
  std::vector<Bound> bounds_;
  double constraintFloor_ = 0.0;
  double incumbent_ = std::numeric_limits<double>::infinity();
  std::vector<int> order_;
  std::vector<int32_t> T_, A_, D_, size_;
  std::vector<double> pairBound_, saved_;
  double least_ = EmptyError;
  std::map<double, int64_t> nearLeast_;
  std::vector<std::vector<int>> optima_;
  std::vector<double> optimaError_;
  ExactSummary result_;
};

}  // namespace

// A count in whole digits, or with three significant ones when it is too long for that.
std::string CountText(double x) {
  char text[32];
  std::snprintf(text, sizeof text, x < 1e15 ? "%.0f" : "%.3g", x);
  return text;
}

double PartitionCount(int n, int k) {
  if (n < 0 || k < 0) return 0.0;
  std::vector<long double> row(k + 1, 0.0L);
  row[0] = 1.0L;  // S(0, 0)
  for (int m = 1; m <= n; ++m) {
    for (int j = std::min(m, k); j >= 1; --j) row[j] = j * row[j] + row[j - 1];
    row[0] = 0.0L;
  }
  return static_cast<double>(row[k]);
}

bool ClustersInterchangeable(const AnalysisState& s, int k) {
  for (int i = 1; i <= std::clamp(s.ConstraintCount, 0, 255); ++i) {
    const int kind = s.ConstraintKind[i];
    const int b = s.ConstraintSecond[i];
    if ((kind == 1 || kind == 2 || kind == 5 || kind == 6) && b >= 1 && b <= k) return false;
  }
  // Exchanges of neighbouring clusters make every renumbering.
  for (int a = 1; a < k; ++a) {
    auto swapped = [a](int x) { return x == a ? a + 1 : x == a + 1 ? a : x; };
    for (int r = 1; r <= k; ++r) {
      for (int c = 1; c <= k; ++c) {
        const int pr = swapped(r), pc = swapped(c);
        if ((s.AllowedTypes[r][c] & 0x7FFF) != (s.AllowedTypes[pr][pc] & 0x7FFF) ||
            s.BlockPenalty[r][c] != s.BlockPenalty[pr][pc]) {
          return false;
        }
      }
    }
  }
  return true;
}

double ExactClusterings(const AnalysisState& s, int k) {
  double count = PartitionCount(s.UnitCount, k);
  if (!ClustersInterchangeable(s, k)) {
    for (int i = 2; i <= k; ++i) count *= i;
  }
  return count;
}

std::optional<std::string> ExactRefusal(const AnalysisState& s, int k, double limit) {
  const double count = ExactClusterings(s, k);
  if (count <= limit) return std::nullopt;
  return "The exact search of " + IntText(s.UnitCount) + " units in " + IntText(k) +
         " clusters covers " + CountText(count) + " clusterings, more than its limit of " +
         CountText(limit) + "; raise the limit or run random repetitions.";
}

ExactSummary ExactSearch(const AnalysisState& s, int k, const ExactOptions& options,
                         const RunStop* stop) {
  Enumeration search(s, k, options, stop);
  return search.Run();
}

void RunExactSeries(AnalysisState& s) {
  const int n = s.UnitCount;
  const int k = s.ClusterCount;
  ExactOptions options;
  options.limit = s.Rules.exactLimit;
  s.Rules.exactResult = ExactSearch(s, k, options, &s.Stop);
  const ExactSummary& found = *s.Rules.exactResult;
  s.StartLabel = "EXACT      ";
  const int32_t filed = static_cast<int32_t>(found.optima.size());
  s.Repetitions = std::max(filed, 1);
  for (int32_t i = 0; i < filed; ++i) {
    s.Repetition = i + 1;
    s.ReportDue = true;
    s.ReadStart = false;
    for (int u = 1; u <= n; ++u) s.ClusterSize[u] = 0;
    for (int u = 1; u <= n; ++u) {
      const int c = found.optima[static_cast<size_t>(i)][static_cast<size_t>(u - 1)];
      s.Clustering[u] = static_cast<uint8_t>(c);
      ++s.ClusterSize[c];
    }
    PrepareRepetition(s);
    // An optimum needs no descent: no move or exchange can lower its error.
    FileResult(s);
    FinishRepetition(s);
  }
  s.Repetition = filed + 1;
  s.ReportDue = true;
  // A stop cut the search short: the series says so as a stopped Run does.
  if (!found.certified && s.Stop.Requested()) s.StoppedAfter = std::max(filed, 1);
}

}  // namespace karvelt
