// Starting clusterings from the ties alone: units that are alike before any model go together.
// Structural models (blocks of null, complete, density and the like) take the structural
// equivalence distances, models with a regular or functional block REGE's similarities; both also
// take the units' places in the leading singular vectors of the tie matrix (units of a
// stochastic block structure share them, where REGE joins every unit of a blown-up cycle). Ward's
// clustering of each is cut at k. The descent then starts from there, which finds structure that
// random starts, drawn far from it, miss at scale.
#pragma once

#include <string>
#include <vector>

#include "problem/problem.h"
#include "state/decl.h"

namespace karvelt::engine {

enum class Equivalence { Structural, Regular };

// Which equivalence suits the problem's model of k clusters.
Equivalence EquivalenceFor(const problem::Problem& problem, int k);

// Units up to which the equivalence itself (structural distances or REGE) gives a start beside
// the singular vectors.
constexpr int DirectEquivalenceUnits = 1000;

// The clusterings [1..n] of k clusters (1..k in the order of their first unit), one for each
// view of the equivalence. Throws std::invalid_argument where k is outside 1..n.
std::vector<problem::Clustering> IndirectStarts(const problem::Problem& problem, int k);

// How many clusterings IndirectStarts gives for n units.
inline int IndirectStartCount(int n) { return n <= DirectEquivalenceUnits ? 2 : 1; }

// The start rule's name with "+indirect" (or "indirect" alone, the mix's draws then replaced
// throughout): false for any other text.
bool ParseStartRule(const std::string& text, StartRule& rule, IndirectRule& indirect);

// The units' coordinates in the d leading left and right singular vectors of the tie matrix
// (n x 2d, row by row), by subspace iteration over the tie lists.
std::vector<double> SingularEmbedding(const problem::Problem& problem, int d);

}  // namespace karvelt::engine
