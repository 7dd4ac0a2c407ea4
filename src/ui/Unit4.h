// The Picture window: the best clustering of the current series drawn as a blockmodel (before
// any Run, the network as loaded), scaled with the window, and saved as PNG, SVG or PDF.
#pragma once

#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QString>
#include <QTimer>

#include "picture/picture_layout.h"

class QAction;

namespace karvelt {

struct AnalysisState;
class PicturePainter;

// Draws the picture as large as it fits, cells kept square, centred on a white ground.
class PictureView : public QWidget {
  Q_OBJECT

 public:
  explicit PictureView(QWidget* parent = nullptr);
  ~PictureView() override;
  void SetLayout(const PictureLayout& layout);
  // The tooltip over a point of the view: the cell's two units in full and the tie's value;
  // empty off the matrix.
  QString ToolTipAt(QPoint point) const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Where the picture stands in the view: its scale and the offset of its top left corner.
  double Scale() const;
  QPointF Offset() const;

  PictureLayout layout_;
  std::unique_ptr<PicturePainter> painter_;
  QImage drawn_;  // the picture at the view's size, redrawn when either changes
};

class TForm4 : public QMainWindow {
  Q_OBJECT

 public:
  // The refresh while a Run goes on waits at least this long after the previous one.
  static constexpr int RefreshInterval = 300;
  // The size the window opens at where the screen has room, and the least room of its own it
  // takes beside or above the other windows; a screen without that room gets it over the
  // Analysis window.
  static constexpr QSize DesignSize{760, 820};
  static constexpr QSize MinimumRoom{400, 400};

  explicit TForm4(const AnalysisState& state, QWidget* parent = nullptr);

  // Draws the state as it stands now (when the window is shown; otherwise when it next is).
  void Refresh();
  // A new best clustering during a Run: drawn at once, or after RefreshInterval since the last
  // drawing when that was too recent.
  void RefreshSoon();
  // Writes the picture shown (PNG, SVG or PDF by the extension); false with the message in
  // `error`.
  bool SavePicture(const QString& path, QString& error) const;
  // The "Save picture..." command: asks for a file name (by `askName` when one is set) and
  // writes the picture, showing a failure in a message box.
  void SavePictureCommand();
  void SetAskName(std::function<QString()> askName) { askName_ = std::move(askName); }

  const PictureLayout& Layout() const { return layout_; }
  int Refreshes() const { return refreshes_; }

  QAction* SavePicture1;
  PictureView* View;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const AnalysisState& s_;
  PictureLayout layout_;
  bool stale_ = true;
  int refreshes_ = 0;
  QElapsedTimer sinceRefresh_;
  QTimer pending_;
  std::function<QString()> askName_;
};

}  // namespace karvelt
