// Draws a picture layout with Qt's painter: PNG through QImage, SVG through QSvgGenerator.
#pragma once

#include <string>

#include <QImage>
#include <QSize>
#include <QStringList>

#include "picture/picture_layout.h"

class QPainter;

namespace karvelt {

// The places of everything the picture shows, worked out once from the layout and the fonts.
class PicturePainter {
 public:
  explicit PicturePainter(const PictureLayout& layout);

  // The size the picture is drawn at, in pixels; scale the painter to draw it larger or smaller.
  QSize Size() const { return size_; }
  // Draws the picture with its top left corner at the painter's origin, background included.
  void Paint(QPainter& painter) const;

  // The side of one cell and the matrix's top left corner (for tests and the window).
  int Cell() const { return cell_; }
  QPoint MatrixOrigin() const { return {left_, top_}; }

 private:
  void PaintCaption(QPainter& painter) const;
  void PaintCells(QPainter& painter) const;
  void PaintLabels(QPainter& painter) const;
  void PaintClusters(QPainter& painter) const;
  void PaintBlocks(QPainter& painter) const;
  void PaintLegend(QPainter& painter) const;
  int LabelPixels() const;
  QStringList LegendTexts() const;

  const PictureLayout& p_;
  int cell_ = 0;
  int labelStep_ = 1;    // a unit label at every labelStep_-th position
  int labelWidth_ = 0;   // room of the unit labels (names or numbers) beside the matrix
  int clusterBand_ = 0;  // room of the cluster numbers beside the unit labels
  int captionHeight_ = 0;
  int left_ = 0, top_ = 0;               // the matrix's top left corner
  int acrossLimit_ = 0, downLimit_ = 0;  // the room of the cluster numbers along each band
  int legendTop_ = 0;
  QSize size_;
};

// The picture as an image of its own size on a white background.
QImage PictureImage(const PictureLayout& layout);
// The picture as SVG text.
QByteArray PictureSvg(const PictureLayout& layout);
// Writes the picture as PNG or SVG, chosen by the file name's extension (.png or .svg, in any
// case). The file is replaced only when the whole picture could be written. False with a message
// in `error` otherwise.
bool SavePicture(const PictureLayout& layout, const std::string& path, std::string& error);

}  // namespace karvelt
