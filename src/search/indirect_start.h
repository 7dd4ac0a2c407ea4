// A starting clustering from the ties alone: units that are alike before any model go together.
// Structural models (blocks of null, complete, density and the like) take the structural
// equivalence distances, models with a regular or functional block REGE's similarities; Ward's
// clustering of either is cut at k. The descent then starts from there, which finds structure
// that random starts, drawn far from it, miss at scale.
#pragma once

#include "problem/problem.h"

namespace karvelt::engine {

enum class Equivalence { Structural, Regular };

// Which equivalence suits the problem's model of k clusters.
Equivalence EquivalenceFor(const problem::Problem& problem, int k);

// The clustering [1..n] of k clusters (1..k in the order of their first unit). Throws
// std::invalid_argument where k is outside 1..n.
problem::Clustering IndirectStart(const problem::Problem& problem, int k);

}  // namespace karvelt::engine
