#include "picture/k_plot_layout.h"

#include <algorithm>
#include <cmath>

namespace karvelt {

namespace {

// An axis over [lo, hi] in round steps (1, 2 or 5 times a power of ten), its ends on ticks.
KPlotAxis ValueAxis(double lo, double hi, std::string title) {
  KPlotAxis axis;
  axis.title = std::move(title);
  if (!(hi > lo)) {
    // One value (or none): a unit either side, so that it stands in the middle.
    const double half = lo == 0 ? 0.5 : std::abs(lo) * 0.1;
    lo -= half;
    hi += half;
  }
  const double rough = (hi - lo) / 5;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (const double f : {1.0, 2.0, 5.0, 10.0}) {
    step = f * power;
    if (step >= rough) break;
  }
  const long first = static_cast<long>(std::floor(lo / step + 1e-9));
  const long last = static_cast<long>(std::ceil(hi / step - 1e-9));
  axis.low = first * step;
  axis.high = last * step;
  for (long i = first; i <= last; ++i) axis.ticks.push_back(i == 0 ? 0.0 : i * step);
  return axis;
}

}  // namespace

KPlotLayout LayoutKPlot(std::vector<KPlotRow> rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const KPlotRow& a, const KPlotRow& b) { return a.clusters < b.clusters; });
  KPlotLayout layout;
  bool anyRf = false;
  for (const KPlotRow& r : rows) {
    if (r.bestError && std::isfinite(*r.bestError)) layout.errors.push_back({r.clusters, *r.bestError});
    if (r.rf && std::isfinite(*r.rf)) layout.rfs.push_back({r.clusters, *r.rf});
    anyRf = anyRf || r.rf.has_value();
  }
  auto range = [](const std::vector<KPlotPoint>& points, double& lo, double& hi) {
    lo = hi = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      lo = i == 0 ? points[i].value : std::min(lo, points[i].value);
      hi = i == 0 ? points[i].value : std::max(hi, points[i].value);
    }
  };
  const int kLo = rows.empty() ? 1 : rows.front().clusters;
  const int kHi = rows.empty() ? 1 : rows.back().clusters;
  layout.k.title = "number of clusters k";
  layout.k.low = kLo - 0.5;
  layout.k.high = kHi + 0.5;
  const int kStep = std::max(1, (kHi - kLo + 9) / 10);
  for (int k = kLo; k <= kHi; k += kStep) layout.k.ticks.push_back(k);
  double lo = 0, hi = 0;
  range(layout.errors, lo, hi);
  layout.error = ValueAxis(lo, hi, "best error");
  if (anyRf) {
    range(layout.rfs, lo, hi);
    layout.rf = ValueAxis(lo, hi, "relative fit (RF)");
  }
  return layout;
}

}  // namespace karvelt
