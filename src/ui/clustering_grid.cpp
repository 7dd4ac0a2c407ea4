#include "ui/clustering_grid.h"

#include <algorithm>

#include "environment/ui_operations.h"
#include "state/decl.h"

namespace karvelt {

void ShowClusteringGrid(AnalysisState& s, int units) {
  const int n = std::clamp(units, 0, UnitSlots);
  for (int u = 1; u <= n; ++u) s.GivenClustering[u] = 0;
  s.Ui().ShowClusteringGrid(units);
}

void ShowOrHideClusteringGrid(AnalysisState& s) {
  if (s.ClustersWanted == 0 && s.UnitCount > 0) {
    ShowClusteringGrid(s, s.UnitCount);
  } else {
    s.Ui().HideClusteringGrid();
  }
}

}  // namespace karvelt
