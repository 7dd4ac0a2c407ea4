#include "picture/picture_painter.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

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

}  // namespace

PicturePainter::PicturePainter(const PictureLayout& layout) : p_(layout) {
  const int n = p_.units;
  if (n == 0) {
    cell_ = 0;
  } else if (p_.showNames) {
    cell_ = std::clamp(640 / n, 16, 32);
  } else {
    cell_ = std::max(4, 1000 / n);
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
  legendTop_ = top_ + downLimit_ + 14;
  const QFontMetrics legend(PictureFont(12));
  int legendWidth = 0;
  for (const QString& text : LegendTexts()) legendWidth += 22 + legend.horizontalAdvance(text) + 16;
  width = std::max({width, left_ - Margin + acrossLimit_, legendWidth});
  size_ = QSize(width + 2 * Margin, legendTop_ + legend.height() + Margin);
}

int PicturePainter::LabelPixels() const { return p_.showNames ? std::min(12, cell_ - 3) : 10; }

QStringList PicturePainter::LegendTexts() const {
  QStringList texts{p_.largest > 1
                        ? QStringLiteral("tie (darker: larger value, up to %1)").arg(p_.largest)
                        : QStringLiteral("tie")};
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
  for (const PictureBlock& b : p_.blocks) {
    const QRect box(left_ + p_.start[b.col - 1] * cell_, top_ + p_.start[b.row - 1] * cell_,
                    (p_.start[b.col] - p_.start[b.col - 1]) * cell_,
                    (p_.start[b.row] - p_.start[b.row - 1]) * cell_);
    if (box.isEmpty()) continue;
    if (b.marked) {
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(Misfit, 3, Qt::DashLine));
      painter.drawRect(box.adjusted(3, 3, -3, -3));
    }
    // The type code above the error count, or both on one line when the block is flat; the
    // largest font that fits, on a light ground so that it reads over dark cells.
    const QString code = b.type < 0 ? QStringLiteral("no type") : Text(b.code);
    const QString error = QString::number(b.error);
    for (int pixels = 15; pixels >= 7; --pixels) {
      const QFont font = PictureFont(pixels, true);
      const QFontMetrics fm(font);
      const int lineHeight = fm.height();
      // Grounds at least as wide as a three-letter code, so that a lone dash stands out too.
      const int stackedWidth = std::max({fm.horizontalAdvance(code), fm.horizontalAdvance(error),
                                         fm.horizontalAdvance(QStringLiteral("com"))});
      const int flatWidth = fm.horizontalAdvance(code + QLatin1Char(' ') + error);
      const bool stacked = stackedWidth + 8 <= box.width() && 2 * lineHeight + 4 <= box.height();
      const bool flat = flatWidth + 8 <= box.width() && lineHeight + 4 <= box.height();
      if (!stacked && !flat) continue;
      const QSize inner =
          stacked ? QSize(stackedWidth, 2 * lineHeight) : QSize(flatWidth, lineHeight);
      QRect ground(QPoint(0, 0), inner + QSize(6, 2));
      ground.moveCenter(box.center());
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(255, 255, 255, 220));
      painter.drawRoundedRect(ground, 3, 3);
      painter.setFont(font);
      const QColor errorColour = b.error > 0 || b.marked ? Misfit : Ink;
      if (stacked) {
        painter.setPen(Ink);
        painter.drawText(QRect(ground.left(), ground.top() + 1, ground.width(), lineHeight),
                         Qt::AlignCenter, code);
        painter.setPen(errorColour);
        painter.drawText(
            QRect(ground.left(), ground.top() + 1 + lineHeight, ground.width(), lineHeight),
            Qt::AlignCenter, error);
      } else {
        const int codeWidth = fm.horizontalAdvance(code + QLatin1Char(' '));
        painter.setPen(Ink);
        painter.drawText(ground.left() + 3, ground.top() + 1 + fm.ascent(), code);
        painter.setPen(errorColour);
        painter.drawText(ground.left() + 3 + codeWidth, ground.top() + 1 + fm.ascent(), error);
      }
      break;
    }
  }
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
}

QImage PictureImage(const PictureLayout& layout) {
  const PicturePainter picture(layout);
  QImage image(picture.Size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  picture.Paint(painter);
  painter.end();
  return image;
}

QByteArray PictureSvg(const PictureLayout& layout) {
  const PicturePainter picture(layout);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(picture.Size());
  svg.setResolution(96);
  svg.setViewBox(QRect(QPoint(0, 0), picture.Size()));
  svg.setTitle(QStringLiteral("Blockmodel"));
  svg.setDescription(layout.caption.empty() ? QString() : Text(layout.caption.front()));
  QPainter painter(&svg);
  picture.Paint(painter);
  painter.end();
  return buffer.data();
}

bool SavePicture(const PictureLayout& layout, const std::string& path, std::string& error) {
  const QString name = Text(path);
  const QString suffix = QFileInfo(name).suffix().toLower();
  QByteArray bytes;
  if (suffix == QLatin1String("svg")) {
    bytes = PictureSvg(layout);
  } else if (suffix == QLatin1String("png")) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!PictureImage(layout).save(&buffer, "PNG")) {
      error = "The picture could not be made as PNG.";
      return false;
    }
  } else {
    error = "A picture is written as PNG or SVG: the file name must end in .png or .svg (" + path +
            ").";
    return false;
  }
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    error = "Cannot write the picture file " + path + ": " + file.errorString().toStdString();
    return false;
  }
  return true;
}

}  // namespace karvelt
