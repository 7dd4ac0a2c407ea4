// Where the program's windows open: a pure function of the screen's available area and the
// windows' sizes, so the arrangement can be checked for any screen.
#pragma once

#include <QRect>
#include <QSize>

namespace karvelt {

// Outer (frame) sizes, title bar and borders included.
struct WindowSizes {
  QSize main;             // the main window's: it keeps this size
  QSize analysis;         // the Analysis window's design size; it shrinks where room is short
  QSize analysisMinimum;  // ... but not below this
  QSize result;           // the Result window's: fixed
  QSize picture;          // the Picture window's design size, never exceeded
  QSize pictureMinimum;   // the least room beside the others that the picture takes
  double scale = 1.0;     // the design's offsets and gaps are scaled by this
};

// Outer rectangles of the four windows.
struct WindowPlacement {
  QRect main, analysis, result, picture;
};

// The main window stands at the left, the Analysis window to its right and the Result window
// under the Analysis window, and the Picture window in the room right of them; the design's
// offsets (196, 60) shrink to the room there is. Where the screen is too narrow for that (1280 or
// 1366 pixels), the main window stands at the top left and the room right of it holds the
// Picture window above the Analysis window, with the Result window beside that. No window then
// covers another. Only on a screen too small for either does the Analysis window stand over the
// main window and the Picture window over the Analysis log, above the Result window.
WindowPlacement PlaceWindows(const QRect& available, const WindowSizes& sizes);

}  // namespace karvelt
