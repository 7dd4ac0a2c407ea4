// The choice of each block's type from its statistics, worked out only along the types the block
// allows, in the order of TypeSequence: the same results, to the bit, as EvaluatePair, at the
// cost of the allowed types alone. Built once per model and parameters; blocks are indexed
// r * (k + 1) + c.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "criterion/block_statistics.h"
#include "criterion/criterion.h"
#include "problem/problem.h"
#include "state/decl.h"

namespace karvelt {

// The weighted error of count e by the formula's extended arithmetic (kept out of line: rare).
double ExtendedError(int32_t e, double weight, int32_t penalty, int32_t cells, bool sizeError);

class PairPlans {
 public:
  // The plans of the blocks 1..k from the state's allowed types, penalties, weights, sequence,
  // densities, error type and minimal size, with the errors that stand for no type.
  void Build(const AnalysisState& s, int k, const TypeSentinels& sentinels = {});
  // The same from a problem's model and settings (a block beyond the model allows no type).
  void Build(const problem::BlockModel& model, const problem::CriterionSettings& settings, int k,
             const TypeSentinels& sentinels = {});

  // Whether block b allows "symmetric" (so its asymmetric cells must be counted).
  bool Symmetric(size_t b) const { return plans_[b].symmetric; }

  struct Choice {
    double best = NoTypeError;
    int32_t type = -1, count = -1;
  };
  // With RareDensity the count of "density" is laid out as the rare case (the large engine's
  // trials, where that measured faster; the small criterion's trials measured slower with it).
  template <bool RareDensity = false>
  inline void Choose(int r, int c, const BlockStats& st, Choice& choice) const;
  inline double SymmetricError(int r, int c, const BlockStats& st) const;
  // TypeCount's density count, its threshold taken from the cache.
  int32_t DensityCount(const BlockStats& st, bool diagonal, double density) const;
  // The pair (r, s), r <= s, as EvaluatePair forms it (with the symmetric rule); `sr` is not
  // read when r = s.
  template <bool RareDensity = false>
  inline void Pair(int r, int c, const BlockStats& rs, const BlockStats& sr, PairResult& p) const;

 private:
  // [block]: the allowed types in the order of TypeSequence, each with its minimal-size test
  // and the factor w * p of its count when that product gives the weighted error exactly (NaN
  // when it does not).
  struct PlanStep {
    uint8_t type = 0, fit = 1;  // fit: 1 no test, 2 the rows, 4 the columns
    double factor = 0.0;
  };
  struct Plan {
    int32_t length = 0, penalty = 0;
    bool symmetric = false;
    double density = 0.0, symmetricFactor = 0.0;
    std::array<PlanStep, TypeSlots - 1> steps{};
  };
  size_t Block(int r, int c) const { return static_cast<size_t>(r) * K_ + c; }
  // From what the state or a problem gives: allowed(r, c), penalty(r, c), weight(t) and the
  // type of sequence slot p.
  template <class Allowed, class Penalty, class Weight, class Sequence>
  void Build(int k, const TypeSentinels& sentinels, int32_t minimalSize, int32_t errorType,
             double diaDensity, double outDensity, int lastType, Allowed allowed, Penalty penalty,
             Weight weight, Sequence sequence);

  std::vector<Plan> plans_;
  int K_ = 1;
  int32_t minimalSize_ = 1, errorType_ = 1;
  TypeSentinels sentinels_;
  std::array<double, TypeSlots> weight_{};
  // The density thresholds of the cell counts met, [diagonal][cells & mask] (its extended-
  // precision rounding costs more than the rest of a trial). Direct-mapped and grown to the
  // counts met up to a bound, so that a network of thousands of units keeps it small; an entry
  // holds its own count, so a collision only costs a new threshold.
  struct Quota {
    int32_t cells = -1, quota = 0;
  };
  mutable std::array<std::vector<Quota>, 2> quota_;
};

template <bool RareDensity>
inline void PairPlans::Choose(int r, int c, const BlockStats& st, Choice& choice) const {
  const Plan& plan = plans_[Block(r, c)];
  const bool diagonal = r == c;
  const int32_t minimal = minimalSize_;
  const unsigned fits = 1u | (st.nr >= minimal) << 1 | (st.ns >= minimal) << 2;
  double best = sentinels_.noType;
  int32_t type = -1, count = -1;
  for (int x = 0; x < plan.length; ++x) {
    const PlanStep& step = plan.steps[x];
    if (!(fits & step.fit)) continue;
    const int t = step.type;
    int32_t e;
    if constexpr (RareDensity) {
      if (t == TypeDensity) [[unlikely]] {
        e = DensityCount(st, diagonal, plan.density);
      } else {
        e = TypeCount(t, st, diagonal, 0.0);
      }
    } else {
      e = t == TypeDensity ? DensityCount(st, diagonal, plan.density)
                           : TypeCount(t, st, diagonal, 0.0);
    }
    const double error = step.factor == step.factor
                             ? static_cast<double>(e) * step.factor
                             : ExtendedError(e, weight_[t], plan.penalty, st.c, errorType_ == 2);
    if (error < best) {
      best = error;
      type = t;
      count = e;
    }
  }
  choice.best = best;
  choice.type = type;
  choice.count = count;
}

inline double PairPlans::SymmetricError(int r, int c, const BlockStats& st) const {
  const Plan& plan = plans_[Block(r, c)];
  if (!plan.symmetric) return sentinels_.notAllowed;
  if (plan.symmetricFactor == plan.symmetricFactor) {
    return static_cast<double>(st.A) * plan.symmetricFactor;
  }
  return ExtendedError(st.A, weight_[TypeSymmetric], plan.penalty, st.c, errorType_ == 2);
}

template <bool RareDensity>
inline void PairPlans::Pair(int r, int c, const BlockStats& rs, const BlockStats& sr,
                            PairResult& p) const {
  Choice one;
  Choose<RareDensity>(r, c, rs, one);
  p.type1 = one.type;
  p.count1 = one.count;
  if (r == c) {
    p.error = one.best;
    p.type2 = p.count2 = -1;
    return;
  }
  Choice two;
  Choose<RareDensity>(c, r, sr, two);
  p.type2 = two.type;
  p.count2 = two.count;
  double final1 = one.best, final2 = two.best;
  // "symmetric" in (r, s) takes both orientations when twice its error beats the pair's; where
  // it is not allowed it never does.
  const bool symmetricAllowed = plans_[Block(r, c)].symmetric;
  const double symmetric = symmetricAllowed ? SymmetricError(r, c, rs) : sentinels_.notAllowed;
  if (symmetricAllowed &&
      2.0L * symmetric < static_cast<long double>(one.best) + static_cast<long double>(two.best)) {
    p.type1 = p.type2 = TypeSymmetric;
    final1 = symmetric;
    p.count1 = rs.A;
    final2 = SymmetricError(c, r, sr);
    // Where "symmetric" is not allowed its count is not worked out and reads 0.
    p.count2 = plans_[Block(c, r)].symmetric ? sr.A : 0;
  }
  p.error = AddErrors(final1, final2);
}

}  // namespace karvelt
