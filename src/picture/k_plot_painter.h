// The plot of best error (and RF) against k painted with Qt, and written as PNG, SVG or PDF.
#pragma once

#include <string>

#include <QByteArray>
#include <QImage>
#include <QSize>

#include "picture/k_plot_layout.h"

namespace karvelt {

// The plot's own size in pixels.
QSize KPlotSize(const KPlotLayout& layout);
QImage KPlotImage(const KPlotLayout& layout);
QByteArray KPlotSvg(const KPlotLayout& layout);
// Its creation date is SOURCE_DATE_EPOCH's when that is set.
QByteArray KPlotPdf(const KPlotLayout& layout);
// Writes the plot by the extension of `path` (.png, .svg, .pdf in any case) through ReplaceFile.
// False with a message in `error`.
bool SaveKPlot(const KPlotLayout& layout, const std::string& path, std::string& error);

}  // namespace karvelt
