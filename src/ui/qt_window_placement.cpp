#include "ui/qt_window_placement.h"

#include <algorithm>
#include <cmath>

namespace karvelt {

namespace {

int Scaled(int pixels, double scale) { return static_cast<int>(std::lround(pixels * scale)); }

}  // namespace

WindowPlacement PlaceWindows(const QRect& a, const WindowSizes& sizes) {
  const double s = sizes.scale;
  const int gap = Scaled(8, s);
  WindowPlacement place;

  // Across: the main window, the Analysis window and room for the smallest picture; the main
  // window moves right only as far as that leaves room.
  const int row =
      sizes.main.width() + gap + sizes.analysis.width() + gap + sizes.pictureMinimum.width();
  const int x1 = a.left() + std::clamp(a.width() - row, 0, Scaled(196, s));
  // Down: the taller of the main window and the Analysis window over the Result window.
  const int column = sizes.analysis.height() + gap + sizes.result.height();
  const int y1 =
      a.top() + std::clamp(a.height() - std::max(sizes.main.height(), column), 0, Scaled(60, s));
  place.main = QRect(QPoint(x1, y1), sizes.main);

  // The Analysis window fills what is left of its design width, down to its minimum; only then
  // does it stand at the screen's right edge over the main window.
  const int x2 = place.main.right() + 1 + gap;
  const int width2 =
      std::clamp(a.right() + 1 - x2, sizes.analysisMinimum.width(), sizes.analysis.width());
  const int left2 = std::max(a.left(), std::min(x2, a.right() + 1 - width2));
  const int height2 = std::clamp(a.bottom() + 1 - y1 - gap - sizes.result.height(),
                                 sizes.analysisMinimum.height(), sizes.analysis.height());
  place.analysis = QRect(left2, y1, width2, height2);

  // The Result window under the Analysis window, at its right as in the design.
  const int x3 = std::max(a.left(), place.analysis.right() + 1 - sizes.result.width());
  const int y3 =
      std::min(place.analysis.bottom() + 1 + gap, a.bottom() + 1 - sizes.result.height());
  place.result = QRect(QPoint(x3, std::max(a.top(), y3)), sizes.result);

  // The Picture window: beside the others, or over the Analysis log above the Result window;
  // the picture is drawn to the window's size.
  const QRect beside(QPoint(place.analysis.right() + 1 + gap, y1), a.bottomRight());
  const int over = std::max(place.main.right() + 1 + gap, place.analysis.left());
  const QRect overAnalysis(QPoint(over, y1), QPoint(a.right(), place.result.top() - gap - 1));
  const bool besideFits = beside.width() >= sizes.pictureMinimum.width() &&
                          beside.height() >= sizes.pictureMinimum.height();
  const QRect room = besideFits ? beside : overAnalysis;
  place.picture = QRect(room.topLeft(), QSize(std::min(room.width(), sizes.picture.width()),
                                              std::min(room.height(), sizes.picture.height())));
  return place;
}

}  // namespace karvelt
