// The k plot's files: a PNG of the plot's size, an SVG that parses and holds a mark per point in
// the order of k at the height of its value, a PDF; the extension in any case; others refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <QImage>
#include <QXmlStreamReader>

#include "picture/k_plot_painter.h"
#include "test_files.h"

namespace karvelt {
namespace {

struct Mark {
  double x, y;
};

// The circles (error points) and the 8-pixel squares (RF points) of an SVG.
void Marks(const std::string& svg, std::vector<Mark>& circles, std::vector<Mark>& squares) {
  QXmlStreamReader xml(QByteArray::fromStdString(svg));
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    if (xml.name() == QLatin1String("circle")) {
      circles.push_back({a.value("cx").toDouble(), a.value("cy").toDouble()});
    } else if (xml.name() == QLatin1String("rect") && a.value("width").toDouble() == 8) {
      squares.push_back({a.value("x").toDouble(), a.value("y").toDouble()});
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

// The pixels near the RF colour.
int RfPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += std::abs(c.red() - 214) < 12 && std::abs(c.green() - 110) < 12 && c.blue() < 40;
    }
  return n;
}

TEST(KPlotFiles, PngSvgPdfByTheExtension) {
  test::TempDir dir(true);
  const KPlotLayout withRf = LayoutKPlot({{4, 41, 0.44}, {2, 57, 0.32}, {3, 49, 0.37}});
  const KPlotLayout withoutRf = LayoutKPlot({{4, 41, {}}, {2, 57, {}}, {3, 49, {}}});
  std::string error;
  ASSERT_TRUE(SaveKPlot(withRf, "k.PNG", error)) << error;
  ASSERT_TRUE(SaveKPlot(withRf, "k.svg", error)) << error;
  ASSERT_TRUE(SaveKPlot(withRf, "k.Pdf", error)) << error;
  ASSERT_TRUE(SaveKPlot(withoutRf, "plain.png", error)) << error;
  ASSERT_TRUE(SaveKPlot(withoutRf, "plain.svg", error)) << error;

  const QImage png(QStringLiteral("k.PNG"), "PNG");
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), KPlotSize(withRf));
  EXPECT_GT(RfPixels(png), 100);
  EXPECT_EQ(RfPixels(QImage(QStringLiteral("plain.png"), "PNG")), 0);
  EXPECT_EQ(test::ReadBytes("k.Pdf").rfind("%PDF", 0), 0u);

  std::vector<Mark> circles, squares;
  Marks(test::ReadBytes("k.svg"), circles, squares);
  ASSERT_EQ(circles.size(), 3u);
  ASSERT_EQ(squares.size(), 3u);
  // k = 2, 3, 4 evenly spaced left to right; the larger error higher, the larger RF higher.
  EXPECT_LT(circles[0].x, circles[1].x);
  EXPECT_NEAR(circles[1].x - circles[0].x, circles[2].x - circles[1].x, 0.01);
  EXPECT_LT(circles[0].y, circles[1].y);
  EXPECT_LT(circles[1].y, circles[2].y);
  EXPECT_GT(squares[0].y, squares[1].y);
  EXPECT_GT(squares[1].y, squares[2].y);
  circles.clear();
  squares.clear();
  Marks(test::ReadBytes("plain.svg"), circles, squares);
  EXPECT_EQ(circles.size(), 3u);
  EXPECT_TRUE(squares.empty());

  EXPECT_FALSE(SaveKPlot(withRf, "k.gif", error));
  EXPECT_NE(error.find("PNG, SVG or PDF"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists("k.gif"));
  EXPECT_FALSE(SaveKPlot(withRf, "missing/k.png", error));
  EXPECT_NE(error.find("missing/k.png"), std::string::npos) << error;
}

// Under SOURCE_DATE_EPOCH the PDF carries that date, whenever it is written, and every object
// is still where the cross-reference table says.
TEST(KPlotFiles, PdfTakesTheDateOfSourceDateEpoch) {
  const KPlotLayout layout = LayoutKPlot({{2, 57, 0.31}, {3, 47, 0.38}, {4, 39, 0.46}});
  const std::string now = KPlotPdf(layout).toStdString();
  ASSERT_EQ(setenv("SOURCE_DATE_EPOCH", "1700000000", 1), 0);
  const std::string fixed = KPlotPdf(layout).toStdString();
  unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_NE(fixed.find("/CreationDate (D:20231114221320Z)"), std::string::npos);
  EXPECT_EQ(fixed.size(), now.size());
  const size_t start = fixed.rfind("startxref\n");
  ASSERT_NE(start, std::string::npos);
  const size_t table = std::stoul(fixed.substr(start + 10));
  ASSERT_EQ(fixed.compare(table, 4, "xref"), 0);
  std::istringstream xref(fixed.substr(table + 4));
  int first = 0, count = 0;
  xref >> first >> count;
  ASSERT_GT(count, 2);
  for (int i = first; i < first + count; ++i) {
    std::string offset, generation, kind;
    xref >> offset >> generation >> kind;
    if (kind != "n") continue;
    const std::string object = std::to_string(i) + " 0 obj";
    EXPECT_EQ(fixed.compare(std::stoul(offset), object.size(), object), 0) << object;
  }
}

}  // namespace
}  // namespace karvelt
