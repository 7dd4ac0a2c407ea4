// The problem sized at run time of the library's inputs: what the engine beneath the library
// reads, built without an analysis state.
#pragma once

#include <vector>

#include "karvelt/karvelt.h"
#include "problem/problem.h"

namespace karvelt::api::detail {

// The problem of a network, a model of its clusters (not one for every block: ForClusters gives
// it) and settings as Problem checks them. It is the state's problem after LoadState of the same
// inputs, but for constraints: their operands stay whole numbers, where the state's bytes hold
// 0 for an operand above 255.
problem::Problem ProblemOfInputs(const Network& network, const Model& model,
                                 const Settings& settings);
// The criterion settings of the library's settings, as Problem checks them.
problem::CriterionSettings SettingsOfInputs(const Settings& settings);
// A partition (clusters 1..k, one per unit from the first) as a clustering; throws
// std::invalid_argument for a cluster outside 1..ClusterLimit().
problem::Clustering ClusteringOfPartition(const std::vector<int>& partition);

}  // namespace karvelt::api::detail
