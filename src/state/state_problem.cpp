#include "state/state_problem.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "state/decl.h"

namespace karvelt {

static_assert(problem::ClusterLimit == MaxClusters);
static_assert(problem::TypeCount <= TypeSlots);

namespace {

problem::Tables TablesOf(const AnalysisState& s) {
  const int n = std::max(s.UnitCount, 0);
  const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(n) + 1;
  if (s.ValueMatrix.size() < cells) {
    throw std::invalid_argument("the state holds " + std::to_string(s.ValueMatrix.size()) +
                                " values for " + std::to_string(n) + " units");
  }
  // The state's tie and whole-value matrices are the values' under its threshold; the tables
  // derive them again from the values.
  std::vector<double> values(s.ValueMatrix.begin(),
                             s.ValueMatrix.begin() + static_cast<std::ptrdiff_t>(cells));
  return problem::Tables(n, std::move(values), s.TieThreshold);
}

}  // namespace

problem::BlockModel ModelOf(const AnalysisState& s) {
  problem::BlockModel model(s.ModelClusterCount);
  for (int r = 1; r <= s.ModelClusterCount; ++r) {
    for (int c = 1; c <= s.ModelClusterCount; ++c) {
      model.Set(r, c, s.AllowedTypes[r][c], s.BlockPenalty[r][c]);
    }
  }
  return model;
}

namespace {

// The operands are bytes here: the state holds no unit above 255.
std::vector<problem::Constraint> ConstraintsOf(const AnalysisState& s) {
  std::vector<problem::Constraint> constraints;
  const int count = std::clamp(s.ConstraintCount, 0, 255);
  for (int i = 1; i <= count; ++i) {
    constraints.push_back({s.ConstraintKind[i], s.ConstraintWeight[i], s.ConstraintFirst[i],
                           s.ConstraintSecond[i]});
  }
  return constraints;
}

}  // namespace

problem::CriterionSettings SettingsOf(const AnalysisState& s) {
  if (s.LastTypeIndex != problem::TypeCount - 1) {
    throw std::invalid_argument("the state's type tables end at type " +
                                std::to_string(s.LastTypeIndex));
  }
  problem::CriterionSettings c;
  c.errorType = s.ErrorType == 2 ? problem::ErrorType::Size : problem::ErrorType::Constant;
  c.minimalSize = s.MinimalSize;
  c.averages = s.AveragingRule == 1;
  c.diaDensity = s.DiaDensity;
  c.outDensity = s.OutDensity;
  for (int t = 0; t < problem::TypeCount; ++t) {
    c.weight[t] = s.TypeWeight[t];
    c.priority[t] = s.TypePriority[t];
    c.sequence[t + 1] = s.TypeSequence[t + 1];
  }
  c.sequence[0] = -1;
  switch (s.Approach) {
    case ApproachBinary:
      c.approach = problem::Approach::Binary;
      break;
    case ApproachValued:
      c.approach = problem::Approach::Valued;
      break;
    case ApproachHomogeneity:
      c.approach = problem::Approach::Homogeneity;
      break;
    default:
      throw std::invalid_argument("the state's approach " + std::to_string(s.Approach));
  }
  c.m = s.ValuedM;
  c.homogeneity = s.Homogeneity == HomogeneityDeviations
                      ? problem::Homogeneity::AbsoluteDeviations
                      : problem::Homogeneity::SumsOfSquares;
  return c;
}

problem::Problem ProblemOf(const AnalysisState& s) {
  return {TablesOf(s), ModelOf(s), ConstraintsOf(s), SettingsOf(s)};
}

problem::Clustering ClusteringOf(const AnalysisState& s) {
  const int n = std::max(s.UnitCount, 0);
  if (n > UnitSlots) {
    throw std::invalid_argument("the state holds no clustering of " + std::to_string(n) +
                                " units");
  }
  problem::Clustering c(s.Clustering.begin(), s.Clustering.begin() + n + 1);
  c[0] = 0;
  if (!problem::Covers(c, n, s.ClusterCount)) {
    throw std::invalid_argument("the state's clustering leaves a unit without a cluster 1.." +
                                std::to_string(s.ClusterCount));
  }
  return c;
}

}  // namespace karvelt
