#include "picture/k_plot_painter.h"

#include <cmath>
#include <functional>

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "environment/replace_file.h"
#include "environment/text_file.h"
#include "picture/pdf_date.h"

namespace karvelt {

namespace {

constexpr int Width = 640, Height = 400;
constexpr int Left = 80, Top = 40, Bottom = 56;
const QColor Ink(34, 34, 34);
const QColor ErrorColour(31, 84, 160);
const QColor RfColour(214, 110, 20);

QFont PlotFont(int pixels) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  return font;
}

QString Text(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }

// A tick's value as few digits as it needs.
QString TickText(double v) { return QString::number(v, 'g', 6); }

int RightOf(const KPlotLayout& layout) { return layout.rf ? 80 : 24; }

void Paint(const KPlotLayout& layout, QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRect(0, 0, Width, Height), Qt::white);
  const QRectF area(Left, Top, Width - Left - RightOf(layout), Height - Top - Bottom);
  auto x = [&](double k) {
    return area.left() + (k - layout.k.low) / (layout.k.high - layout.k.low) * area.width();
  };
  auto y = [&](const KPlotAxis& a, double v) {
    return area.bottom() - (v - a.low) / (a.high - a.low) * area.height();
  };
  const QFont font = PlotFont(12);
  const QFontMetrics fm(font);
  painter.setFont(font);
  painter.setPen(QPen(QColor(0, 0, 0, 28), 1));
  for (double t : layout.error.ticks) painter.drawLine(QPointF(area.left(), y(layout.error, t)),
                                                       QPointF(area.right(), y(layout.error, t)));
  painter.setPen(QPen(Ink, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(area);
  for (double k : layout.k.ticks) {
    painter.drawLine(QPointF(x(k), area.bottom()), QPointF(x(k), area.bottom() + 4));
    const QString t = TickText(k);
    painter.drawText(QPointF(x(k) - fm.horizontalAdvance(t) / 2.0, area.bottom() + 6 + fm.ascent()),
                     t);
  }
  auto valueTicks = [&](const KPlotAxis& a, bool right) {
    for (double v : a.ticks) {
      const double at = y(a, v);
      const QString t = TickText(v);
      const double edge = right ? area.right() : area.left();
      painter.drawLine(QPointF(edge, at), QPointF(edge + (right ? 4 : -4), at));
      const double tx = right ? edge + 6 : edge - 6 - fm.horizontalAdvance(t);
      painter.drawText(QPointF(tx, at + fm.ascent() / 2.0 - 1), t);
    }
  };
  valueTicks(layout.error, false);
  if (layout.rf) valueTicks(*layout.rf, true);
  const QString kTitle = Text(layout.k.title);
  painter.drawText(QPointF(area.center().x() - fm.horizontalAdvance(kTitle) / 2.0,
                           Height - 12), kTitle);
  auto sideTitle = [&](const KPlotAxis& a, double at, double angle, const QColor& colour) {
    painter.save();
    painter.setPen(colour);
    painter.translate(at, area.center().y());
    painter.rotate(angle);
    const QString t = Text(a.title);
    painter.drawText(QPointF(-fm.horizontalAdvance(t) / 2.0, 0), t);
    painter.restore();
  };
  sideTitle(layout.error, 20, -90, ErrorColour);
  if (layout.rf) sideTitle(*layout.rf, Width - 16, 90, RfColour);
  auto series = [&](const std::vector<KPlotPoint>& points, const KPlotAxis& a,
                    const QColor& colour, bool square, Qt::PenStyle style) {
    if (points.empty()) return;
    QPainterPath line;
    for (size_t i = 0; i < points.size(); ++i) {
      const QPointF p(x(points[i].clusters), y(a, points[i].value));
      if (i == 0) line.moveTo(p); else line.lineTo(p);
    }
    painter.setPen(QPen(colour, 2, style));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(Qt::white);
    for (const KPlotPoint& point : points) {
      const QRectF mark(x(point.clusters) - 4, y(a, point.value) - 4, 8, 8);
      if (square) painter.drawRect(mark); else painter.drawEllipse(mark);
    }
  };
  series(layout.errors, layout.error, ErrorColour, false, Qt::SolidLine);
  if (layout.rf) series(layout.rfs, *layout.rf, RfColour, true, Qt::DashLine);
  // The legend, above the plot.
  painter.setPen(ErrorColour);
  painter.drawText(QPointF(Left, Top - 14), QStringLiteral("\u25CF best error"));
  if (layout.rf) {
    painter.setPen(RfColour);
    painter.drawText(QPointF(Left + 140, Top - 14), QStringLiteral("\u25A0 RF"));
  }
}

QByteArray Buffered(const std::function<void(QBuffer&)>& write) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  write(buffer);
  return buffer.data();
}

}  // namespace

QSize KPlotSize(const KPlotLayout&) { return QSize(Width, Height); }

QImage KPlotImage(const KPlotLayout& layout) {
  QImage image(KPlotSize(layout), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  Paint(layout, painter);
  painter.end();
  return image;
}

QByteArray KPlotSvg(const KPlotLayout& layout) {
  return Buffered([&](QBuffer& buffer) {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(KPlotSize(layout));
    svg.setResolution(96);
    svg.setViewBox(QRect(QPoint(0, 0), KPlotSize(layout)));
    svg.setTitle(QStringLiteral("Best error against k"));
    QPainter painter(&svg);
    Paint(layout, painter);
    painter.end();
  });
}

QByteArray KPlotPdf(const KPlotLayout& layout) {
  QByteArray bytes = Buffered([&](QBuffer& buffer) {
    QPdfWriter pdf(&buffer);
    pdf.setResolution(96);
    pdf.setPageSize(QPageSize(QSizeF(KPlotSize(layout)) * 72.0 / 96.0, QPageSize::Point,
                              QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(QStringLiteral("Best error against k"));
    pdf.setCreator(QStringLiteral("KARVELT"));
    QPainter painter(&pdf);
    Paint(layout, painter);
    painter.end();
  });
  StampSourceDate(bytes);
  return bytes;
}

bool SaveKPlot(const KPlotLayout& layout, const std::string& path, std::string& error) {
  const QString suffix = QFileInfo(Text(path)).suffix().toLower();
  QByteArray bytes;
  if (suffix == QLatin1String("svg")) {
    bytes = KPlotSvg(layout);
  } else if (suffix == QLatin1String("pdf")) {
    bytes = KPlotPdf(layout);
  } else if (suffix == QLatin1String("png")) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!KPlotImage(layout).save(&buffer, "PNG")) {
      error = "The k plot could not be made as PNG.";
      return false;
    }
  } else {
    error = "A k plot is written as PNG, SVG or PDF: the file name must end in .png, .svg or "
            ".pdf (" + path + ").";
    return false;
  }
  try {
    ReplaceFile(path, bytes.toStdString());
  } catch (const OutputError& e) {
    error = "Cannot write the k plot file " + path + ": " + e.Reason();
    return false;
  }
  return true;
}

}  // namespace karvelt
