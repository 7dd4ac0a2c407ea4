#include "ui/qt_window_placement.h"

#include <algorithm>
#include <cmath>

namespace karvelt {

namespace {

int Scaled(int pixels, double scale) { return static_cast<int>(std::lround(pixels * scale)); }

QRect Within(const QRect& room, const QSize& most) {
  return QRect(room.topLeft(), QSize(std::min(room.width(), most.width()),
                                     std::min(room.height(), most.height())));
}

}  // namespace

WindowPlacement PlaceWindows(const QRect& a, const WindowSizes& sizes) {
  const double s = sizes.scale;
  const int gap = Scaled(8, s);
  const QSize& main = sizes.main;
  const QSize& result = sizes.result;
  const QSize& least = sizes.analysisMinimum;
  const QSize& picture = sizes.pictureMinimum;
  WindowPlacement place;

  // Across: the main window, the Analysis window and room for the smallest picture; the main
  // window moves right only as far as that leaves room. Down: the taller of the main window and
  // the Analysis window over the Result window.
  const int row = main.width() + gap + sizes.analysis.width() + gap + picture.width();
  const int x1 = a.left() + std::clamp(a.width() - row, 0, Scaled(196, s));
  const int column = sizes.analysis.height() + gap + result.height();
  const int y1 =
      a.top() + std::clamp(a.height() - std::max(main.height(), column), 0, Scaled(60, s));
  const int x2 = x1 + main.width() + gap;
  const bool besideFits = x2 + least.width() + gap + picture.width() <= a.right() + 1 &&
                          y1 + least.height() + gap + result.height() <= a.bottom() + 1 &&
                          y1 + picture.height() <= a.bottom() + 1 &&
                          main.height() <= a.height();

  // Where that is too wide (1280 or 1366 pixels): the main window at the top left and, right of
  // it, the Picture window's room above the Analysis window with the Result window beside it.
  const int across = a.width() - main.width() - gap;
  const int low = std::max(least.height(), result.height());
  const bool stackFits = !besideFits && across >= least.width() + gap + result.width() &&
                         across >= picture.width() &&
                         picture.height() + gap + low <= a.height() &&
                         main.height() <= a.height();
  if (stackFits) {
    place.main = QRect(a.topLeft(), main);
    const int left = place.main.right() + 1 + gap;
    const int width2 = std::min(across - gap - result.width(), sizes.analysis.width());
    const int height2 =
        std::max(low, std::min(a.height() - picture.height() - gap, sizes.analysis.height()));
    place.analysis = QRect(left, a.bottom() + 1 - height2, width2, height2);
    place.result = QRect(QPoint(place.analysis.right() + 1 + gap, place.analysis.top()), result);
    place.picture = Within(QRect(QPoint(left, a.top()),
                                 QPoint(a.right(), place.analysis.top() - gap - 1)),
                           sizes.picture);
    return place;
  }

  place.main = QRect(QPoint(x1, y1), main);
  // The Analysis window fills what is left of its design width, beside the picture's room, down
  // to its minimum; only then does it stand at the screen's right edge over the main window.
  const int spare = besideFits ? gap + picture.width() : 0;
  const int width2 = std::clamp(a.right() + 1 - x2 - spare, least.width(), sizes.analysis.width());
  const int left2 = std::max(a.left(), std::min(x2, a.right() + 1 - width2));
  const int height2 = std::clamp(a.bottom() + 1 - y1 - gap - result.height(), least.height(),
                                 sizes.analysis.height());
  place.analysis = QRect(left2, y1, width2, height2);

  // The Result window under the Analysis window, at its right as in the design.
  const int x3 = std::max(a.left(), place.analysis.right() + 1 - result.width());
  const int y3 = std::min(place.analysis.bottom() + 1 + gap, a.bottom() + 1 - result.height());
  place.result = QRect(QPoint(x3, std::max(a.top(), y3)), result);

  // The Picture window: beside the others; on a screen too small for every window apart, over
  // the Analysis log above the Result window.
  const QRect beside(QPoint(place.analysis.right() + 1 + gap, y1), a.bottomRight());
  const int over = std::max(place.main.right() + 1 + gap, place.analysis.left());
  const QRect overAnalysis(QPoint(over, y1), QPoint(a.right(), place.result.top() - gap - 1));
  place.picture = Within(besideFits ? beside : overAnalysis, sizes.picture);
  return place;
}

}  // namespace karvelt
