#include "api/engine_problem.h"

#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "criterion/block_error.h"

namespace karvelt::api::detail {

static_assert(problem::TypeCount == std::tuple_size_v<decltype(DefaultTypeCode)>);

namespace {

problem::Tables TablesOf(const Network& network, int32_t tieThreshold) {
  const int n = network.Units();
  std::vector<double> values;
  values.reserve(network.RealValues().size() + 1);
  values.push_back(0.0);
  values.insert(values.end(), network.RealValues().begin(), network.RealValues().end());
  return problem::Tables(n, std::move(values), tieThreshold);
}

problem::BlockModel BlockModelOf(const Model& model) {
  if (model.ForEveryBlock()) {
    throw std::invalid_argument("a model for every block has no clusters of its own");
  }
  problem::BlockModel blocks(model.Clusters());
  for (int r = 1; r <= model.Clusters(); ++r) {
    for (int c = 1; c <= model.Clusters(); ++c) {
      blocks.Set(r, c, model.Allowed(r - 1, c - 1), model.Penalty(r - 1, c - 1));
    }
  }
  return blocks;
}

problem::CriterionSettings CriterionSettingsOf(const Settings& st) {
  problem::CriterionSettings c;
  c.errorType =
      st.errorType == Settings::ErrorType::Size ? problem::ErrorType::Size : problem::ErrorType::Constant;
  c.averages = st.averages;
  c.minimalSize = st.minimalSize;
  for (auto [type, weight] : st.weights) c.weight.at(static_cast<size_t>(type)) = weight;
  if (st.diaDensity) c.diaDensity = *st.diaDensity;
  if (st.outDensity) c.outDensity = *st.outDensity;
  // In turn, as the priority list sets them: the type that had the priority takes the old one.
  for (auto [type, p] : st.priorities) {
    int32_t& priority = c.priority.at(static_cast<size_t>(type));
    const int32_t old = priority;
    priority = p;
    if (p <= 0) continue;
    for (int j = 0; j < problem::TypeCount; ++j) {
      if (j != type && c.priority[j] == p) c.priority[j] = old;
    }
  }
  c.sequence = problem::SequenceOf(c.priority);
  switch (st.approach) {
    case Settings::Approach::Binary:
      c.approach = problem::Approach::Binary;
      break;
    case Settings::Approach::Valued:
      c.approach = problem::Approach::Valued;
      c.m = st.m;
      break;
    case Settings::Approach::Homogeneity:
      c.approach = problem::Approach::Homogeneity;
      break;
  }
  c.homogeneity = st.homogeneity == Settings::Homogeneity::AbsoluteDeviations
                      ? problem::Homogeneity::AbsoluteDeviations
                      : problem::Homogeneity::SumsOfSquares;
  return c;
}

}  // namespace

problem::CriterionSettings SettingsOfInputs(const Settings& settings) {
  return CriterionSettingsOf(settings);
}

problem::Problem ProblemOfInputs(const Network& network, const Model& model,
                                 const Settings& settings) {
  std::vector<problem::Constraint> constraints;
  for (const Constraint& c : model.Constraints()) {
    constraints.push_back({c.kind, c.weight, c.first, c.second});
  }
  return {TablesOf(network, settings.tieThreshold), BlockModelOf(model), std::move(constraints),
          CriterionSettingsOf(settings)};
}

problem::Clustering ClusteringOfPartition(const std::vector<int>& partition) {
  problem::Clustering c(1, 0);
  c.reserve(partition.size() + 1);
  for (int cluster : partition) {
    if (cluster < 1 || cluster > problem::ClusterLimit) {
      throw std::invalid_argument("cluster " + std::to_string(cluster) + " of a partition");
    }
    c.push_back(static_cast<uint8_t>(cluster));
  }
  return c;
}

}  // namespace karvelt::api::detail
