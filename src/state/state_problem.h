// The analysis state's problem in the form the engine reads: the bridge from the specified
// session to the problem sized at run time.
#pragma once

#include "problem/problem.h"

namespace karvelt {

struct AnalysisState;

// The problem of a state as a Load leaves it: the network of UnitCount units from its values and
// tie threshold, the model of ModelClusterCount clusters, the constraints as the criterion reads
// them and the criterion's settings. Throws std::invalid_argument for a state that no Load
// leaves: no model, matrices too small, an approach that is none of the three, a type table
// other than the thirteen types.
problem::Problem ProblemOf(const AnalysisState& s);
// Its parts that hold no unit: for a network the state does not hold (beyond its units).
problem::BlockModel ModelOf(const AnalysisState& s);
problem::CriterionSettings SettingsOf(const AnalysisState& s);
// The state's clustering (Clustering of ClusterCount clusters); throws std::invalid_argument
// where it leaves a unit without a cluster 1..ClusterCount.
problem::Clustering ClusteringOf(const AnalysisState& s);

}  // namespace karvelt
