// Draws a picture layout with Qt's painter: PNG through QImage, SVG through QSvgGenerator, PDF
// through QPdfWriter.
#pragma once

#include <string>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>
#include <QStringList>

#include "picture/picture_layout.h"

class QPainter;

namespace karvelt {

// Where a block's type code and error count are drawn. A label goes into its block only when
// the block is at least three times as wide and as high as the label, so that most of the
// block's cells stay in view; every block has its label in the table beside the matrix when any
// block's label is left out of it.
struct BlockLabel {
  int block = 0;  // index into the layout's blocks
  QRect ground;   // the label's rectangle
  bool inMatrix = false;
  bool stacked = true;  // the code above the error count, or both on one line
  int pixels = 12;      // the font's size
};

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
  // The positions (0-based, in the layout's order) of the cell under a point given in the
  // picture's own pixels, for a window's tooltip; false off the matrix.
  bool CellAt(QPointF point, int& row, int& column) const;
  // The block's rectangle in the matrix (empty for a block of an empty cluster).
  QRect BlockBox(int block) const;
  // The labels in the matrix, then those of the table (for tests).
  const std::vector<BlockLabel>& Labels() const { return labels_; }
  // The table of the blocks' labels beside the matrix; empty when every label is in the matrix.
  QRect Table() const { return table_; }
  // The legend's texts: the swatches' line, then the lines of the type codes.
  QStringList LegendTexts() const;
  QStringList TypeLegendLines() const { return typeLines_; }

 private:
  void PaintCaption(QPainter& painter) const;
  void PaintCells(QPainter& painter) const;
  void PaintLabels(QPainter& painter) const;
  void PaintClusters(QPainter& painter) const;
  void PaintBlocks(QPainter& painter) const;
  void PaintTable(QPainter& painter) const;
  void PaintLegend(QPainter& painter) const;
  void PaintLabel(QPainter& painter, const BlockLabel& label) const;
  int LabelPixels() const;
  void PlaceLabels();
  void PlaceTypeLegend(int width);

  const PictureLayout& p_;
  int cell_ = 0;
  int labelStep_ = 1;    // a unit label at every labelStep_-th position
  int labelWidth_ = 0;   // room of the unit labels (names or numbers) beside the matrix
  int clusterBand_ = 0;  // room of the cluster numbers beside the unit labels
  int captionHeight_ = 0;
  int left_ = 0, top_ = 0;               // the matrix's top left corner
  int acrossLimit_ = 0, downLimit_ = 0;  // the room of the cluster numbers along each band
  int legendTop_ = 0;
  std::vector<BlockLabel> labels_;
  QRect table_;
  QPoint tableCells_;                   // the top left corner of the table's first block
  int tableColumn_ = 0, tableRow_ = 0;  // the sides of one block in the table
  QStringList typeLines_;
  QSize size_;
};

// The picture as an image of its own size on a white background; with a size, the picture
// scaled to fit it, centred on a white image of that size.
QImage PictureImage(const PictureLayout& layout);
QImage PictureImage(const PictureLayout& layout, QSize size);
// The picture as SVG text, of its own size or scaled to fit the given one.
QByteArray PictureSvg(const PictureLayout& layout);
QByteArray PictureSvg(const PictureLayout& layout, QSize size);
// The picture as a PDF document of one page, a point for each 4/3 pixels (96 pixels an inch);
// an empty size is the picture's own.
QByteArray PicturePdf(const PictureLayout& layout, QSize size = QSize());

// The sides a picture file may be given, in pixels.
constexpr int SmallestPictureSide = 16;
constexpr int LargestPictureSide = 8000;

// Writes the picture as PNG, SVG or PDF, chosen by the file name's extension (.png, .svg or
// .pdf, in any case), of its own size or scaled to fit `size` when that is not empty. The file
// is replaced only when the whole picture could be written. False with a message in `error`
// otherwise.
bool SavePicture(const PictureLayout& layout, const std::string& path, std::string& error);
bool SavePicture(const PictureLayout& layout, const std::string& path, QSize size,
                 std::string& error);

}  // namespace karvelt
