#include "valued/valued_criterion.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "criterion/block_statistics.h"
#include "criterion/criterion.h"

namespace karvelt {

ValuedCriterion::Parameters ValuedCriterion::Current() const {
  Parameters p;
  p.approach = s_.Approach;
  p.homogeneity = s_.Homogeneity;
  p.errorType = s_.ErrorType;
  p.minimalSize = s_.MinimalSize;
  p.lastTypeIndex = s_.LastTypeIndex;
  p.m = s_.ValuedM;
  p.weight = s_.TypeWeight;
  p.sequence = s_.TypeSequence;
  p.clusters = std::clamp(s_.ClusterCount, 0, MaxClusters);
  for (int r = 1; r <= p.clusters; ++r) {
    for (int c = 1; c <= p.clusters; ++c) {
      p.allowed[r][c] = s_.AllowedTypes[r][c];
      p.penalty[r][c] = s_.BlockPenalty[r][c];
    }
  }
  return p;
}

bool ValuedCriterion::SameParameters() const {
  const Parameters& p = parameters_;
  if (p.approach != s_.Approach || p.homogeneity != s_.Homogeneity || p.errorType != s_.ErrorType ||
      p.minimalSize != s_.MinimalSize || p.lastTypeIndex != s_.LastTypeIndex || p.m != s_.ValuedM ||
      p.weight != s_.TypeWeight || p.sequence != s_.TypeSequence ||
      p.clusters != std::clamp(s_.ClusterCount, 0, MaxClusters)) {
    return false;
  }
  for (int r = 1; r <= p.clusters; ++r) {
    for (int c = 1; c <= p.clusters; ++c) {
      if (p.allowed[r][c] != s_.AllowedTypes[r][c] || p.penalty[r][c] != s_.BlockPenalty[r][c]) {
        return false;
      }
    }
  }
  return true;
}

void ValuedCriterion::Rebuild() {
  n_ = s_.UnitCount;
  k_ = parameters_.clusters;
  K_ = k_ + 1;
  values_ = s_.ValueMatrix.data();
  valueSize_ = s_.ValueMatrix.size();
  ValuesSetup setup;
  setup.units = n_;
  setup.values = values_;
  setup.valueCount = valueSize_;
  setup.clusters = k_;
  setup.valued = s_.Approach == ApproachValued;
  setup.squares = s_.Homogeneity != HomogeneityDeviations;
  setup.m = s_.ValuedM;
  setup.sizeError = s_.ErrorType == 2;
  setup.minimalSize = s_.MinimalSize;
  setup.weight = s_.TypeWeight;
  setup.sequence = s_.TypeSequence;
  setup.lastType = s_.LastTypeIndex;
  setup.allowed.assign(static_cast<size_t>(K_) * K_, 0);
  setup.penalty.assign(static_cast<size_t>(K_) * K_, 0);
  for (int r = 1; r <= k_; ++r) {
    for (int c = 1; c <= k_; ++c) {
      setup.allowed[static_cast<size_t>(r) * K_ + c] = s_.AllowedTypes[r][c];
      setup.penalty[static_cast<size_t>(r) * K_ + c] = s_.BlockPenalty[r][c];
    }
  }
  setup.incremental = incremental_;
  setup.shareSorted = true;
  core_.Build(std::move(setup), s_.Clustering.data());
  blocks_.assign(static_cast<size_t>(K_) * K_, ValuesBlock{});
  dirty_.assign(K_, 1);
  valid_ = true;
}

double ValuedCriterion::TotalError() {
  const size_t cells = static_cast<size_t>(s_.UnitCount) * static_cast<size_t>(s_.UnitCount) + 1;
  if (s_.UnitCount < 0 || s_.UnitCount > UnitSlots || s_.ValueMatrix.size() < cells) {
    throw std::logic_error("the network matrices do not match the number of units");
  }
  // The parameters are compared in place: a trial builds no copy of the model.
  const bool same = valid_ && incremental_ && SameParameters() && n_ == s_.UnitCount &&
                    values_ == s_.ValueMatrix.data() && valueSize_ == s_.ValueMatrix.size();
  if (!same) {
    parameters_ = Current();
    Rebuild();
  } else {
    int changed = 0;
    for (int u = 1; u <= n_; ++u) {
      const int c = s_.Clustering[u] <= k_ ? s_.Clustering[u] : 0;
      if (c != core_.Cluster(u)) ++changed;
    }
    if (changed * 4 > n_ + 8) {
      Rebuild();
    } else {
      for (int u = 1; u <= n_; ++u) {
        const int c = s_.Clustering[u] <= k_ ? s_.Clustering[u] : 0;
        if (c != core_.Cluster(u)) {
          dirty_[core_.Cluster(u)] = dirty_[c] = 1;
          core_.Move(u, core_.Cluster(u), c);
        }
      }
    }
  }
  double sum = 0.0;
  for (int r = 1; r <= k_; ++r) {
    for (int c = 1; c <= k_; ++c) {
      ValuesBlock& b = blocks_[r * K_ + c];
      if (dirty_[r] || dirty_[c]) {
        core_.EvaluateBlock(r, c, static_cast<int64_t>(s_.ClusterSize[r]) * s_.ClusterSize[c], b);
      }
      s_.BlockTypeMatrix[r][c] = b.type;
      s_.BlockRealErrorMatrix[r][c] = b.deviation;
      s_.BlockErrorMatrix[r][c] = ValuesCore::Rounded(b);
      if (s_.ComputeValues && s_.AveragingRule == 1) s_.BlockValueMatrix[r][c] = b.mean;
      sum = AddErrors(sum, b.error);
    }
  }
  std::fill(dirty_.begin(), dirty_.end(), 0);
  s_.ConstraintPenalty = ConstraintPenaltyFor(s_);
  return AddErrors(sum, s_.ConstraintPenalty);
}

double ApproachTotalError(AnalysisState& s) {
  if (s.Approach == ApproachBinary) return Criterion(s).TotalError();
  return ValuedCriterion(s, false).TotalError();
}

std::string ApproachText(const AnalysisState& s) {
  if (s.Approach == ApproachValued) {
    std::ostringstream m;
    m.imbue(std::locale::classic());
    m << s.ValuedM;
    return "valued, m = " + m.str();
  }
  if (s.Approach == ApproachHomogeneity) {
    return s.Homogeneity == HomogeneityDeviations ? "homogeneity, absolute deviations"
                                                  : "homogeneity, sums of squares";
  }
  return "";
}

}  // namespace karvelt
