#include "criterion/pair_plans.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace karvelt {

namespace {

// The factor w * p that the count of a type is multiplied by, when that product in double
// precision is the same as the extended one: an integer weight and a product small enough
// that e * w * p is exact in both (|e| < 2^31, so below 2^52). NaN otherwise, and under the size
// error type, whose division rounds.
double ExactFactor(double weight, int32_t penalty, bool sizeError) {
  constexpr double limit = 0x1p21;
  const double product = weight * penalty;
  if (sizeError || !std::isfinite(weight) || weight != std::trunc(weight) ||
      std::fabs(weight) > limit || std::fabs(product) > limit) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return product;
}

}  // namespace

[[gnu::noinline]] double ExtendedError(int32_t e, double weight, int32_t penalty, int32_t cells,
                                       bool sizeError) {
  return WeightedError(e, weight, penalty, cells, sizeError);
}

[[gnu::noinline]] int32_t PairPlans::DensityCount(const BlockStats& st, bool diagonal,
                                                  double density) const {
  // 2^20 entries cover every count of 1,024 units and keep 8 MB per table.
  constexpr size_t least = 1024, most = size_t{1} << 20;
  const int32_t base = diagonal && st.D == 0 ? st.c - st.nr : st.c;
  int32_t q;
  if (base < 0) {
    q = DensityQuota(base, density);
  } else {
    std::vector<Quota>& known = quota_[diagonal];
    const auto cells = static_cast<size_t>(base);
    if (cells >= known.size() && known.size() < most) {
      known.assign(std::clamp(std::bit_ceil(cells + 1), least, most), Quota{});
    }
    Quota& entry = known[cells & (known.size() - 1)];
    if (entry.cells != base) {
      entry.cells = base;
      entry.quota = DensityQuota(base, density);
    }
    q = entry.quota;
  }
  const int32_t e = q - st.T;
  return e < 0 ? 0 : e;
}

template <class Allowed, class Penalty, class Weight, class Sequence>
void PairPlans::Build(int k, const TypeSentinels& sentinels, int32_t minimalSize, int32_t errorType,
                      double diaDensity, double outDensity, int lastType, Allowed allowedOf,
                      Penalty penaltyOf, Weight weightOf, Sequence sequenceOf) {
  for (auto& q : quota_) q.clear();
  sentinels_ = sentinels;
  K_ = k + 1;
  minimalSize_ = minimalSize;
  errorType_ = errorType;
  weight_.fill(0.0);
  for (int t = 0; t < TypeSlots; ++t) weight_[t] = weightOf(t);
  plans_.assign(static_cast<size_t>(K_) * K_, Plan{});
  const int last = std::min(lastType, static_cast<int>(TypeSymmetric));
  const bool sizeError = errorType == 2;
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      const unsigned allowed = allowedOf(r, c);
      Plan& plan = plans_[Block(r, c)];
      plan.penalty = penaltyOf(r, c);
      plan.density = r == c ? diaDensity : outDensity;
      plan.symmetric = (allowed >> TypeSymmetric) & 1u;
      plan.symmetricFactor = ExactFactor(weight_[TypeSymmetric], plan.penalty, sizeError);
      for (int slot = 1; slot <= last + 1; ++slot) {
        const int32_t u = sequenceOf(slot);
        if (u < 0 || u > TypeSymmetric || !((allowed >> u) & 1u)) continue;
        PlanStep& step = plan.steps[plan.length++];
        step.type = static_cast<uint8_t>(u);
        // Which of the row and column counts its minimal-size test reads, if any.
        step.fit = !FitsMinimalSize(u, 1, 0, 1) ? 4 : !FitsMinimalSize(u, 0, 1, 1) ? 2 : 1;
        // "do not care" has count and error 0 under either error type.
        step.factor = u == TypeDoNotCare ? 0.0 : ExactFactor(weight_[u], plan.penalty, sizeError);
      }
    }
  }
}

void PairPlans::Build(const AnalysisState& s, int k, const TypeSentinels& sentinels) {
  Build(
      k, sentinels, s.MinimalSize, s.ErrorType, s.DiaDensity, s.OutDensity, s.LastTypeIndex,
      [&s](int r, int c) { return s.AllowedTypes[r][c]; },
      [&s](int r, int c) { return s.BlockPenalty[r][c]; }, [&s](int t) { return s.TypeWeight[t]; },
      [&s](int slot) { return s.TypeSequence[slot]; });
}

void PairPlans::Build(const problem::BlockModel& model, const problem::CriterionSettings& settings,
                      int k, const TypeSentinels& sentinels) {
  static_assert(problem::TypeCount - 1 == TypeSymmetric);
  Build(
      k, sentinels, settings.minimalSize, static_cast<int32_t>(settings.errorType),
      settings.diaDensity, settings.outDensity, problem::TypeCount - 1,
      [&model](int r, int c) { return model.Allowed(r, c); },
      [&model](int r, int c) { return model.Penalty(r, c); },
      [&settings](int t) { return t < problem::TypeCount ? settings.weight[t] : 0.0; },
      [&settings](int slot) { return settings.sequence[slot]; });
}

}  // namespace karvelt
