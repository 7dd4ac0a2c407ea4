// The plot of a run's best error (and relative fit, when measured) against the number of
// clusters: what is shown, without a toolkit.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace karvelt {

// One series of the run, as its summary row gives it (no value: no result, or an infinite one).
struct KPlotRow {
  int clusters = 0;
  std::optional<double> bestError;
  std::optional<double> rf;
};

struct KPlotAxis {
  double low = 0, high = 1;   // the values at the ends of the axis
  std::vector<double> ticks;  // within [low, high], increasing
  std::string title;
};

struct KPlotPoint {
  int clusters = 0;
  double value = 0;
};

struct KPlotLayout {
  KPlotAxis k, error;
  std::optional<KPlotAxis> rf;  // the second axis, only when some series has a relative fit
  std::vector<KPlotPoint> errors, rfs;  // by increasing k; joined by lines in that order
};

KPlotLayout LayoutKPlot(std::vector<KPlotRow> rows);

}  // namespace karvelt
