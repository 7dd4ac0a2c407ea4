#include "picture/picture_painter.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "environment/replace_file.h"
#include "environment/text_file.h"
#include "picture/pdf_date.h"

namespace karvelt {

namespace {

constexpr int Margin = 12;
const QColor Ink(34, 34, 34);
const QColor Misfit(214, 40, 40);
const QColor GridLine(0, 0, 0, 28);
const QColor DiagonalLine(120, 120, 120, 150);

QFont PictureFont(int pixels, bool bold = false) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(1, pixels));
  font.setBold(bold);
  return font;
}

QString Text(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }

// Positive values in a dark blue, negative ones in a dark green, the shade growing with the size
// of the value on a logarithmic scale (counts of ties often span a wide range).
QColor Shade(int32_t value, int32_t largest, int32_t smallest) {
  const double size = std::abs(static_cast<double>(value));
  const double top = value > 0 ? largest : -static_cast<double>(smallest);
  const double f = top > 1 ? 0.3 + 0.7 * std::log(size) / std::log(top) : 1.0;
  const QColor dark = value > 0 ? QColor(31, 42, 77) : QColor(26, 120, 100);
  auto mix = [f](int full) { return static_cast<int>(std::lround(255 - f * (255 - full))); };
  return QColor(mix(dark.red()), mix(dark.green()), mix(dark.blue()));
}

// Centres of labels of the given width, moved apart where they would overlap (the spans of empty
// or small clusters), kept in order and within 0..limit, which must hold them all.
std::vector<double> Spread(std::vector<double> centres, double width, double limit) {
  for (size_t i = 0; i < centres.size(); ++i)
    centres[i] = std::max(centres[i], i == 0 ? width / 2 : centres[i - 1] + width);
  for (size_t i = centres.size(); i-- > 0;)
    centres[i] =
        std::min(centres[i], i + 1 == centres.size() ? limit - width / 2 : centres[i + 1] - width);
  return centres;
}

// The room of the cluster numbers along the top and down the left side.
constexpr int ClusterNumberGap = 4;
int ClusterNumberWidth(const QFontMetrics& fm) {
  return fm.horizontalAdvance(QStringLiteral("00")) + ClusterNumberGap;
}

// Cells of a network that has more units than the names fit beside at the usual sizes: large
// enough for names in a small font, at least 8 pixels as a reader zooming in needs.
constexpr int LargeNetworkCell = 12;
constexpr int TablePixels = 12;
constexpr int TableGap = 24;

QString CodeText(const PictureBlock& b) {
  return b.type < 0 ? QStringLiteral("no type") : Text(b.code);
}

}  // namespace

PicturePainter::PicturePainter(const PictureLayout& layout) : p_(layout) {
  const int n = p_.units;
  if (n == 0) {
    cell_ = 0;
  } else if (n <= 120) {
    cell_ = std::clamp(640 / n, 16, 32);
  } else {
    cell_ = LargeNetworkCell;
  }
  const QFontMetrics label(PictureFont(LabelPixels()));
  if (p_.showNames) {
    for (const std::string& name : p_.names)
      labelWidth_ = std::max(labelWidth_, label.horizontalAdvance(Text(name)));
  } else {
    labelWidth_ = label.horizontalAdvance(QStringLiteral("000"));
    // Numbers at intervals far enough apart that they do not touch.
    for (int step : {1, 2, 5, 10, 20, 25, 50}) {
      labelStep_ = step;
      if (step * cell_ >= label.height() + 2) break;
    }
  }
  labelWidth_ += 8;
  const QFontMetrics cluster(PictureFont(13, true));
  clusterBand_ = p_.clusters > 0 ? cluster.horizontalAdvance(QStringLiteral("00")) + 12 : 0;

  int width = 0;
  captionHeight_ = 0;
  for (size_t i = 0; i < p_.caption.size(); ++i) {
    const QFontMetrics fm(PictureFont(i == 0 ? 15 : 13, i == 0));
    width = std::max(width, fm.horizontalAdvance(Text(p_.caption[i])));
    captionHeight_ += fm.lineSpacing();
  }
  captionHeight_ += 10;
  left_ = Margin + clusterBand_ + labelWidth_;
  top_ = Margin + captionHeight_ + clusterBand_ + labelWidth_;
  // More clusters than their numbers have room for beside the matrix widen the bands.
  acrossLimit_ = std::max(n * cell_, p_.clusters * ClusterNumberWidth(cluster));
  downLimit_ = std::max(n * cell_, p_.clusters * cluster.height());
  PlaceLabels();
  legendTop_ = std::max(top_ + downLimit_, table_.isEmpty() ? 0 : table_.bottom() + 1) + 14;
  const QFontMetrics legend(PictureFont(12));
  int legendWidth = 0;
  for (const QString& text : LegendTexts()) legendWidth += 22 + legend.horizontalAdvance(text) + 16;
  width = std::max({width, left_ - Margin + acrossLimit_, legendWidth});
  if (!table_.isEmpty()) width = std::max(width, table_.right() + 1 - Margin);
  PlaceTypeLegend(std::max(width, 360));
  for (const QString& line : typeLines_) width = std::max(width, legend.horizontalAdvance(line));
  size_ = QSize(width + 2 * Margin, legendTop_ + legend.height() +
                                        static_cast<int>(typeLines_.size()) * legend.lineSpacing() +
                                        Margin);
}

bool PicturePainter::CellAt(QPointF point, int& row, int& column) const {
  if (cell_ == 0) return false;
  const double x = (point.x() - left_) / cell_, y = (point.y() - top_) / cell_;
  if (x < 0 || y < 0 || x >= p_.units || y >= p_.units) return false;
  row = static_cast<int>(y);
  column = static_cast<int>(x);
  return true;
}

QRect PicturePainter::BlockBox(int block) const {
  const PictureBlock& b = p_.blocks[static_cast<size_t>(block)];
  return QRect(left_ + p_.start[b.col - 1] * cell_, top_ + p_.start[b.row - 1] * cell_,
               (p_.start[b.col] - p_.start[b.col - 1]) * cell_,
               (p_.start[b.row] - p_.start[b.row - 1]) * cell_);
}

void PicturePainter::PlaceLabels() {
  bool allInMatrix = true;
  for (int i = 0; i < static_cast<int>(p_.blocks.size()); ++i) {
    const PictureBlock& b = p_.blocks[static_cast<size_t>(i)];
    const QRect box = BlockBox(i);
    const QString code = CodeText(b);
    const QString error = QString::number(b.error);
    bool placed = false;
    // The largest font that leaves the block three times the label's width and height.
    for (int pixels = 15; pixels >= 9 && !box.isEmpty() && !placed; --pixels) {
      const QFontMetrics fm(PictureFont(pixels, true));
      // Grounds at least as wide as a three-letter code, so that a lone dash stands out too.
      const int stackedWidth = std::max({fm.horizontalAdvance(code), fm.horizontalAdvance(error),
                                         fm.horizontalAdvance(QStringLiteral("com"))});
      const int flatWidth = fm.horizontalAdvance(code + QLatin1Char(' ') + error);
      const QSize stackedGround(stackedWidth + 6, 2 * fm.height() + 2);
      const QSize flatGround(flatWidth + 6, fm.height() + 2);
      auto fits = [&box](QSize ground) {
        return 3 * ground.width() <= box.width() && 3 * ground.height() <= box.height();
      };
      const bool stacked = fits(stackedGround);
      if (!stacked && !fits(flatGround)) continue;
      QRect ground(QPoint(0, 0), stacked ? stackedGround : flatGround);
      ground.moveCenter(box.center());
      labels_.push_back({i, ground, true, stacked, pixels});
      placed = true;
    }
    allInMatrix = allInMatrix && placed;
  }
  if (allInMatrix) return;

  // The table: the cluster numbers along its top and down its left side, as beside the matrix,
  // and each block's code above its error count.
  const QFontMetrics fm(PictureFont(TablePixels, true));
  tableColumn_ = fm.horizontalAdvance(QStringLiteral("com"));
  for (const PictureBlock& b : p_.blocks) {
    tableColumn_ = std::max({tableColumn_, fm.horizontalAdvance(CodeText(b)),
                             fm.horizontalAdvance(QString::number(b.error))});
  }
  tableColumn_ += 12;
  tableRow_ = 2 * fm.height() + 6;
  const int header = fm.horizontalAdvance(QStringLiteral("00")) + 10;
  const int titleHeight = fm.lineSpacing() + 4;
  const QPoint corner(left_ + acrossLimit_ + TableGap, top_);
  tableCells_ = corner + QPoint(header, titleHeight + fm.height() + 4);
  const int width = std::max(header + p_.clusters * tableColumn_,
                             fm.horizontalAdvance(QStringLiteral("Blocks: type, error")));
  table_ = QRect(corner, QSize(width, tableCells_.y() - corner.y() + p_.clusters * tableRow_));
  for (int i = 0; i < static_cast<int>(p_.blocks.size()); ++i) {
    const PictureBlock& b = p_.blocks[static_cast<size_t>(i)];
    const QRect cell(tableCells_ + QPoint((b.col - 1) * tableColumn_, (b.row - 1) * tableRow_),
                     QSize(tableColumn_, tableRow_));
    labels_.push_back({i, cell, false, true, TablePixels});
  }
}

void PicturePainter::PlaceTypeLegend(int width) {
  const QFontMetrics fm(PictureFont(12));
  QString line = QStringLiteral("Block types:");
  for (size_t i = 0; i < p_.typeLegend.size(); ++i) {
    QString entry = Text(p_.typeLegend[i].code) + QLatin1Char(' ') + Text(p_.typeLegend[i].name);
    if (i + 1 < p_.typeLegend.size()) entry += QLatin1Char(',');
    if (fm.horizontalAdvance(line + QLatin1Char(' ') + entry) > width && !line.endsWith(':')) {
      typeLines_ << line;
      line = entry;
    } else {
      line += QLatin1Char(' ') + entry;
    }
  }
  if (!p_.typeLegend.empty()) typeLines_ << line;
}

int PicturePainter::LabelPixels() const { return p_.showNames ? std::min(12, cell_ - 3) : 10; }

QStringList PicturePainter::LegendTexts() const {
  QStringList texts;
  if (p_.shares && p_.largest > 0) {
    texts << QStringLiteral("tie (darker: larger share of ties, up to %1%)").arg(p_.largest);
  } else if (p_.largest > 1) {
    texts << QStringLiteral("tie (darker: larger value, up to %1)").arg(p_.largest);
  } else {
    texts << QStringLiteral("tie");
  }
  if (p_.smallest < 0) texts << QStringLiteral("negative value");
  if (p_.clusters > 0) {
    texts << QStringLiteral("misfit of a null or complete block")
          << QStringLiteral("block with a positive error");
  }
  return texts;
}

void PicturePainter::Paint(QPainter& painter) const {
  painter.save();
  painter.setFont(PictureFont(12));
  painter.fillRect(QRect(QPoint(0, 0), size_), Qt::white);
  PaintCaption(painter);
  PaintCells(painter);
  PaintLabels(painter);
  PaintClusters(painter);
  PaintBlocks(painter);
  PaintTable(painter);
  PaintLegend(painter);
  painter.restore();
}

void PicturePainter::PaintCaption(QPainter& painter) const {
  int y = Margin;
  painter.setPen(Ink);
  for (size_t i = 0; i < p_.caption.size(); ++i) {
    const QFont font = PictureFont(i == 0 ? 15 : 13, i == 0);
    const QFontMetrics fm(font);
    painter.setFont(font);
    painter.drawText(Margin, y + fm.ascent(), Text(p_.caption[i]));
    y += fm.lineSpacing();
  }
}

void PicturePainter::PaintCells(QPainter& painter) const {
  const int n = p_.units;
  if (n == 0) return;
  const int c = cell_;
  painter.setPen(Qt::NoPen);
  // Runs of equal value in a row are drawn as one rectangle, which keeps the SVG small.
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n;) {
      const int32_t v = p_.Value(a, b);
      int end = b + 1;
      while (end < n && p_.Value(a, end) == v) ++end;
      if (v != 0) {
        painter.fillRect(QRect(left_ + b * c, top_ + a * c, (end - b) * c, c),
                         Shade(v, p_.largest, p_.smallest));
      }
      b = end;
    }
  }
  if (c >= 10) {
    painter.setPen(QPen(GridLine, 1));
    for (int i = 1; i < n; ++i) {
      painter.drawLine(left_ + i * c, top_, left_ + i * c, top_ + n * c);
      painter.drawLine(left_, top_ + i * c, left_ + n * c, top_ + i * c);
    }
  }
  // The misfits: an inner square in the misfit colour, on a present tie and on a missing one.
  const int inset = std::max(1, c / 4);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Misfit);
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      if (p_.Misfit(a, b))
        painter.drawRect(
            QRect(left_ + b * c + inset, top_ + a * c + inset, c - 2 * inset, c - 2 * inset));
    }
  }
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(DiagonalLine, 1, Qt::DashLine));
  painter.drawLine(left_, top_, left_ + n * c, top_ + n * c);
}

void PicturePainter::PaintLabels(QPainter& painter) const {
  const int n = p_.units;
  const QFont font = PictureFont(LabelPixels());
  const QFontMetrics fm(font);
  painter.setFont(font);
  painter.setPen(Ink);
  for (int a = 0; a < n; ++a) {
    QString text;
    if (p_.showNames) {
      text = Text(p_.names[a]);
    } else if ((a + 1) % labelStep_ == 0 || labelStep_ == 1) {
      text = QString::number(p_.order[a]);
    } else {
      continue;
    }
    const int middle = a * cell_ + cell_ / 2;
    const int baseline = middle + (fm.ascent() - fm.descent()) / 2;
    const int x = left_ - 4 - fm.horizontalAdvance(text);
    painter.drawText(x, top_ + baseline, text);
    // The column labels: the same text turned a quarter to the left, ending at the matrix.
    painter.save();
    painter.translate(left_ + baseline, top_ - 4);
    painter.rotate(-90);
    painter.drawText(0, 0, text);
    painter.restore();
  }
}

void PicturePainter::PaintClusters(QPainter& painter) const {
  const int n = p_.units;
  const int side = n * cell_;
  if (p_.clusters > 0) {
    // The borders reach out through the unit labels to the cluster numbers.
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    for (int c = 0; c <= p_.clusters; ++c) {
      const int at = p_.start[c] * cell_;
      painter.drawLine(left_ - labelWidth_, top_ + at, left_, top_ + at);
      painter.drawLine(left_ + at, top_ - labelWidth_, left_ + at, top_);
    }
    painter.setPen(QPen(Ink, 2));
    for (int c = 1; c < p_.clusters; ++c) {
      const int at = p_.start[c] * cell_;
      painter.drawLine(left_ + at, top_, left_ + at, top_ + side);
      painter.drawLine(left_, top_ + at, left_ + side, top_ + at);
    }
    const QFont font = PictureFont(13, true);
    const QFontMetrics fm(font);
    painter.setFont(font);
    std::vector<double> centres;
    for (int c = 1; c <= p_.clusters; ++c)
      centres.push_back((p_.start[c - 1] + p_.start[c]) * cell_ / 2.0);
    const std::vector<double> across = Spread(centres, ClusterNumberWidth(fm), acrossLimit_);
    const std::vector<double> down = Spread(centres, fm.height(), downLimit_);
    const int bandLeft = left_ - labelWidth_ - clusterBand_;
    const int bandTop = top_ - labelWidth_ - clusterBand_;
    for (int c = 1; c <= p_.clusters; ++c) {
      const QString text = QString::number(c);
      const int w = fm.horizontalAdvance(text);
      painter.drawText(left_ + static_cast<int>(across[c - 1]) - w / 2,
                       bandTop + (clusterBand_ + fm.ascent() - fm.descent()) / 2, text);
      painter.drawText(bandLeft + (clusterBand_ - w) / 2,
                       top_ + static_cast<int>(down[c - 1]) + (fm.ascent() - fm.descent()) / 2,
                       text);
    }
  }
  painter.setPen(QPen(Ink, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(left_, top_, side, side));
}

void PicturePainter::PaintBlocks(QPainter& painter) const {
  for (int i = 0; i < static_cast<int>(p_.blocks.size()); ++i) {
    const QRect box = BlockBox(i);
    if (box.isEmpty() || !p_.blocks[static_cast<size_t>(i)].marked) continue;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Misfit, 3, Qt::DashLine));
    painter.drawRect(box.adjusted(3, 3, -3, -3));
  }
  for (const BlockLabel& label : labels_)
    if (label.inMatrix) PaintLabel(painter, label);
}

void PicturePainter::PaintLabel(QPainter& painter, const BlockLabel& label) const {
  const PictureBlock& b = p_.blocks[static_cast<size_t>(label.block)];
  const QString code = CodeText(b);
  const QString error = QString::number(b.error);
  const QFont font = PictureFont(label.pixels, true);
  const QFontMetrics fm(font);
  const QRect& ground = label.ground;
  if (label.inMatrix) {
    // A light ground, so that the label reads over dark cells.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRoundedRect(ground, 3, 3);
  } else if (b.marked) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Misfit, 2, Qt::DashLine));
    painter.drawRect(ground.adjusted(2, 2, -3, -3));
  }
  painter.setFont(font);
  const QColor errorColour = b.error > 0 || b.marked ? Misfit : Ink;
  const int lineHeight = fm.height();
  if (label.stacked) {
    const int top = ground.top() + (ground.height() - 2 * lineHeight) / 2;
    painter.setPen(Ink);
    painter.drawText(QRect(ground.left(), top, ground.width(), lineHeight), Qt::AlignCenter, code);
    painter.setPen(errorColour);
    painter.drawText(QRect(ground.left(), top + lineHeight, ground.width(), lineHeight),
                     Qt::AlignCenter, error);
  } else {
    const int codeWidth = fm.horizontalAdvance(code + QLatin1Char(' '));
    painter.setPen(Ink);
    painter.drawText(ground.left() + 3, ground.top() + 1 + fm.ascent(), code);
    painter.setPen(errorColour);
    painter.drawText(ground.left() + 3 + codeWidth, ground.top() + 1 + fm.ascent(), error);
  }
}

void PicturePainter::PaintTable(QPainter& painter) const {
  if (table_.isEmpty()) return;
  const QFont font = PictureFont(TablePixels, true);
  const QFontMetrics fm(font);
  painter.setFont(font);
  painter.setPen(Ink);
  painter.drawText(table_.left(), table_.top() + fm.ascent(),
                   QStringLiteral("Blocks: type, error"));
  const int k = p_.clusters;
  const QRect cells(tableCells_, QSize(k * tableColumn_, k * tableRow_));
  for (int c = 1; c <= k; ++c) {
    const QString text = QString::number(c);
    painter.setPen(Ink);
    painter.drawText(QRect(cells.left() + (c - 1) * tableColumn_, cells.top() - fm.height() - 4,
                           tableColumn_, fm.height()),
                     Qt::AlignCenter, text);
    painter.drawText(QRect(table_.left(), cells.top() + (c - 1) * tableRow_,
                           cells.left() - table_.left() - 6, tableRow_),
                     Qt::AlignRight | Qt::AlignVCenter, text);
  }
  painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
  for (int c = 0; c <= k; ++c) {
    painter.drawLine(cells.left() + c * tableColumn_, cells.top(), cells.left() + c * tableColumn_,
                     cells.top() + k * tableRow_);
    painter.drawLine(cells.left(), cells.top() + c * tableRow_, cells.left() + k * tableColumn_,
                     cells.top() + c * tableRow_);
  }
  for (const BlockLabel& label : labels_)
    if (!label.inMatrix) PaintLabel(painter, label);
}

void PicturePainter::PaintLegend(QPainter& painter) const {
  const QFont font = PictureFont(12);
  const QFontMetrics fm(font);
  painter.setFont(font);
  const QStringList texts = LegendTexts();
  int x = Margin;
  const int box = fm.ascent();
  for (int i = 0; i < texts.size(); ++i) {
    const QRect swatch(x, legendTop_ + (fm.height() - box) / 2, box, box);
    painter.setPen(QPen(QColor(0, 0, 0, 80), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(swatch);
    const QString& text = texts[i];
    if (i == 0) {
      painter.fillRect(swatch.adjusted(1, 1, 0, 0), Shade(std::max(1, p_.largest), p_.largest, 0));
    } else if (p_.smallest < 0 && i == 1) {
      painter.fillRect(swatch.adjusted(1, 1, 0, 0), Shade(p_.smallest, 1, p_.smallest));
    } else if (text.startsWith(QStringLiteral("misfit"))) {
      const int inset = std::max(1, box / 4);
      painter.fillRect(swatch.adjusted(inset, inset, -inset + 1, -inset + 1), Misfit);
    } else {
      painter.setPen(QPen(Misfit, 2, Qt::DashLine));
      painter.drawRect(swatch.adjusted(2, 2, -1, -1));
    }
    painter.setPen(Ink);
    painter.drawText(x + box + 6, legendTop_ + fm.ascent(), text);
    x += 22 + fm.horizontalAdvance(text) + 16;
  }
  painter.setPen(Ink);
  int y = legendTop_ + fm.height();
  for (const QString& line : typeLines_) {
    painter.drawText(Margin, y + fm.ascent(), line);
    y += fm.lineSpacing();
  }
}

namespace {

// The picture scaled to fit `target`, its proportions kept, centred on white.
void PaintFitted(const PicturePainter& picture, QPainter& painter, QSize target) {
  if (target == picture.Size()) return picture.Paint(painter);
  painter.fillRect(QRect(QPoint(0, 0), target), Qt::white);
  const QSizeF own = picture.Size();
  const double f = std::min(target.width() / own.width(), target.height() / own.height());
  painter.translate((target.width() - f * own.width()) / 2,
                    (target.height() - f * own.height()) / 2);
  painter.scale(f, f);
  picture.Paint(painter);
}

}  // namespace

QImage PictureImage(const PictureLayout& layout) { return PictureImage(layout, QSize()); }

QImage PictureImage(const PictureLayout& layout, QSize size) {
  const PicturePainter picture(layout);
  if (size.isEmpty()) size = picture.Size();
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintFitted(picture, painter, size);
  painter.end();
  return image;
}

QByteArray PictureSvg(const PictureLayout& layout) { return PictureSvg(layout, QSize()); }

QByteArray PictureSvg(const PictureLayout& layout, QSize size) {
  const PicturePainter picture(layout);
  if (size.isEmpty()) size = picture.Size();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(size);
  svg.setResolution(96);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(QStringLiteral("Blockmodel"));
  svg.setDescription(layout.caption.empty() ? QString() : Text(layout.caption.front()));
  QPainter painter(&svg);
  PaintFitted(picture, painter, size);
  painter.end();
  return buffer.data();
}

QByteArray PicturePdf(const PictureLayout& layout, QSize size) {
  const PicturePainter picture(layout);
  if (size.isEmpty()) size = picture.Size();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&buffer);
    pdf.setResolution(96);
    pdf.setPageSize(
        QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(QStringLiteral("Blockmodel"));
    pdf.setCreator(QStringLiteral("KARVELT"));
    QPainter painter(&pdf);
    PaintFitted(picture, painter, size);
    painter.end();
  }
  QByteArray bytes = buffer.data();
  StampSourceDate(bytes);
  return bytes;
}

bool SavePicture(const PictureLayout& layout, const std::string& path, std::string& error) {
  return SavePicture(layout, path, QSize(), error);
}

bool SavePicture(const PictureLayout& layout, const std::string& path, QSize size,
                 std::string& error) {
  const QString name = Text(path);
  const QString suffix = QFileInfo(name).suffix().toLower();
  if (size != QSize() && (std::min(size.width(), size.height()) < SmallestPictureSide ||
                          std::max(size.width(), size.height()) > LargestPictureSide)) {
    error = "A picture's width and height are " + std::to_string(SmallestPictureSide) + " to " +
            std::to_string(LargestPictureSide) + " pixels (" + std::to_string(size.width()) + "x" +
            std::to_string(size.height()) + " for " + path + ").";
    return false;
  }
  QByteArray bytes;
  if (suffix == QLatin1String("svg")) {
    bytes = PictureSvg(layout, size);
  } else if (suffix == QLatin1String("pdf")) {
    bytes = PicturePdf(layout, size);
  } else if (suffix == QLatin1String("png")) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!PictureImage(layout, size).save(&buffer, "PNG")) {
      error = "The picture could not be made as PNG.";
      return false;
    }
  } else {
    error =
        "A picture is written as PNG, SVG or PDF: the file name must end in .png, .svg or "
        ".pdf (" +
        path + ").";
    return false;
  }
  try {
    ReplaceFile(path, bytes.toStdString());
  } catch (const OutputError& e) {
    error = "Cannot write the picture file " + path + ": " + e.Reason();
    return false;
  }
  return true;
}

}  // namespace karvelt
