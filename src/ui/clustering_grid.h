// Showing and hiding the grid in which the user types a starting clustering.
#pragma once

namespace karvelt {

struct AnalysisState;

// Shows the grid with n + 1 rows, reset to 0; GivenClustering[1..n] is reset with it, so what
// the user sees is what a Run takes.
void ShowClusteringGrid(AnalysisState& s, int units);
// Shows the grid when the clusters setting is 0 and there are units, else hides it.
void ShowOrHideClusteringGrid(AnalysisState& s);

}  // namespace karvelt
