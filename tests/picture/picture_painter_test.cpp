// The picture as Qt draws it: a golden SVG of a tiny problem, nothing drawn outside the image for
// large, small, long-named and many-clustered problems, and the files by extension.
#include "picture/picture_painter.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cstdlib>
#include <filesystem>

#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>

#include "picture/large_layout.h"
#include "picture/picture_layout.h"
#include "picture_fixture.h"
#include "test_files.h"

namespace karvelt {
namespace {

std::string Single(int u) { return std::string(1, static_cast<char>('a' + u - 1)); }
std::string Long(int u) { return "WWWWWWWW" + std::to_string(u % 100); }
std::string Numbered(int u) { return "u" + std::to_string(u); }

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Three units in two clusters {1 3} and {2}: a complete block with its two ties, a null block
// with one misfit (2 -> 1, value 2) and a negative value (3 -> 2).
PictureLayout TinyLayout() {
  AnalysisState s;
  test::PictureProblem(s, 3, 2, {1, 2, 1}, Single);
  test::SetTie(s, 1, 3, 1);
  test::SetTie(s, 3, 1, 1);
  test::SetTie(s, 2, 1, 2);
  test::SetTie(s, 3, 2, -1);
  return LayoutOfBestClustering(s);
}

// The SVG writer's own parts (its size in millimetres, title and description) left out and
// runs of white space made one blank.
std::string Normalised(const QByteArray& svg) {
  QString text = QString::fromUtf8(svg);
  text.remove(QRegularExpression(QStringLiteral("width=\"[0-9.]+mm\" height=\"[0-9.]+mm\"")));
  text.remove(QRegularExpression(QStringLiteral("<title>.*</title>")));
  text.remove(QRegularExpression(QStringLiteral("<desc>.*</desc>")));
  text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
  return text.trimmed().toStdString();
}

TEST(PicturePainter, GoldenSvgOfATinyProblem) {
  const PictureLayout layout = TinyLayout();
  ASSERT_EQ(layout.Block(2, 1).code, "-");
  ASSERT_EQ(layout.Block(2, 1).error, 1);
  const QByteArray svg = PictureSvg(layout);
  const std::string golden = test::ReadData("picture_tiny.svg");
  if (Normalised(svg) != Normalised(QByteArray::fromStdString(golden))) {
    const std::string actual = std::string(KARVELT_BINARY_DIR) + "/picture_tiny.svg";
    test::WriteBytes(actual, svg.toStdString());
    FAIL() << "the SVG differs from tests/data/picture_tiny.svg; it is in " << actual;
  }
}

// Painted into a larger image filled with a colour the picture never uses: the margin keeps it
// and the picture's own corners are white.
TEST(PicturePainter, NothingIsDrawnOutsideThePicture) {
  struct Case {
    const char* name;
    int n, k;
    std::string (*name_of)(int);
    bool series;
  };
  const Case cases[] = {
      {"n 250, k 10", 250, 10, Numbered, true},
      {"long names", 3, 2, Long, true},
      {"network as loaded", 20, 2, Numbered, false},
      {"120 units in 50 clusters, most of them empty", 120, 50, Long, true},
  };
  for (const Case& c : cases) {
    AnalysisState s;
    std::vector<int> cluster;
    for (int u = 1; u <= c.n; ++u) cluster.push_back(1 + (u * 7) % std::min(c.k, 12));
    test::PictureProblem(s, c.n, c.k, cluster, c.name_of);
    s.ReportDue = c.series;
    for (int i = 1; i <= c.n; ++i)
      for (int j = 1; j <= c.n; ++j)
        if ((i * 31 + j * 17) % 5 == 0) test::SetTie(s, i, j, 1 + (i + j) % 9);
    const PictureLayout layout = LayoutOfBestClustering(s);
    const PicturePainter picture(layout);
    const QSize size = picture.Size();
    const int pad = 40;
    const QColor outside(255, 0, 255);
    QImage image(size + QSize(2 * pad, 2 * pad), QImage::Format_RGB32);
    image.fill(outside);
    {
      QPainter painter(&image);
      painter.translate(pad, pad);
      picture.Paint(painter);
    }
    int strays = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const bool inside =
            x >= pad && y >= pad && x < pad + size.width() && y < pad + size.height();
        if (!inside && image.pixelColor(x, y) != outside) ++strays;
      }
    }
    EXPECT_EQ(strays, 0) << c.name;
    for (const QPoint corner : {QPoint(pad, pad), QPoint(pad + size.width() - 1, pad),
                                QPoint(pad, pad + size.height() - 1),
                                QPoint(pad + size.width() - 1, pad + size.height() - 1)})
      EXPECT_EQ(image.pixelColor(corner), QColor(Qt::white)) << c.name;
  }
}

// A problem of n units whose clusters have the given sizes, ties scattered over the matrix.
PictureLayout SizedClusters(const std::vector<int>& sizes) {
  std::vector<int> cluster;
  for (size_t c = 0; c < sizes.size(); ++c) cluster.insert(cluster.end(), sizes[c], int(c) + 1);
  const int n = static_cast<int>(cluster.size());
  AnalysisState s;
  test::PictureProblem(s, n, static_cast<int>(sizes.size()), cluster, Numbered);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if ((i * 31 + j * 17) % 3 == 0) test::SetTie(s, i, j, 1 + (i + j) % 4);
  return LayoutOfBestClustering(s);
}

// A label goes into its block only when the block is three times its size each way, and then
// stays inside it; every other label is in the table beside the matrix, clear of it. A block
// without a label of its own in the matrix (the 2 x 2 block of the example) shows every cell.
TEST(PicturePainter, LabelsHideNoCellOfASmallBlock) {
  struct Case {
    const char* name;
    std::vector<int> sizes;
  };
  const Case cases[] = {
      {"three units", {2, 1}},
      {"a 2 x 2 block beside large ones", {2, 9, 9}},
      {"all blocks large", {20, 20}},
      {"250 units, small and empty clusters", {2, 0, 100, 1, 147}},
      {"120 units in 40 clusters", std::vector<int>(40, 3)},
  };
  for (const Case& c : cases) {
    const PictureLayout layout = SizedClusters(c.sizes);
    const PicturePainter picture(layout);
    const QRect matrix(picture.MatrixOrigin(),
                       QSize(layout.units * picture.Cell(), layout.units * picture.Cell()));
    std::vector<int> inMatrix(layout.blocks.size(), 0), inTable(layout.blocks.size(), 0);
    for (const BlockLabel& label : picture.Labels()) {
      const QRect box = picture.BlockBox(label.block);
      if (label.inMatrix) {
        ++inMatrix[label.block];
        EXPECT_TRUE(box.contains(label.ground)) << c.name << " " << label.block;
        EXPECT_GE(box.width(), 3 * label.ground.width()) << c.name << " " << label.block;
        EXPECT_GE(box.height(), 3 * label.ground.height()) << c.name << " " << label.block;
        for (size_t other = 0; other < layout.blocks.size(); ++other) {
          if (static_cast<int>(other) == label.block) continue;
          EXPECT_FALSE(picture.BlockBox(int(other)).intersects(label.ground))
              << c.name << " " << label.block << " over " << other;
        }
      } else {
        ++inTable[label.block];
        EXPECT_FALSE(label.ground.intersects(matrix)) << c.name << " " << label.block;
        EXPECT_TRUE(picture.Table().contains(label.ground)) << c.name << " " << label.block;
        EXPECT_TRUE(QRect(QPoint(0, 0), picture.Size()).contains(label.ground)) << c.name;
      }
    }
    const bool table = !picture.Table().isEmpty();
    for (size_t b = 0; b < layout.blocks.size(); ++b) {
      EXPECT_LE(inMatrix[b], 1) << c.name << " " << b;
      EXPECT_EQ(inTable[b], table ? 1 : 0) << c.name << " " << b;
      EXPECT_TRUE(inMatrix[b] == 1 || inTable[b] == 1) << c.name << " " << b;
    }
    EXPECT_FALSE(picture.Table().intersects(matrix)) << c.name;

    // The cells of the blocks without a label in the matrix, off the diagonal's dashed line: a
    // misfit is red, a missing tie white, a present one a shade of neither.
    const QImage image = PictureImage(layout);
    const QColor misfit(214, 40, 40);
    const int cell = picture.Cell();
    for (size_t b = 0; b < layout.blocks.size(); ++b) {
      if (inMatrix[b]) continue;
      const PictureBlock& block = layout.blocks[b];
      for (int p = layout.start[block.row - 1]; p < layout.start[block.row]; ++p) {
        for (int q = layout.start[block.col - 1]; q < layout.start[block.col]; ++q) {
          if (p == q) continue;
          const QColor at = image.pixelColor(picture.MatrixOrigin() +
                                             QPoint(q * cell + cell / 2, p * cell + cell / 2));
          if (layout.Misfit(p, q)) {
            EXPECT_EQ(at, misfit) << c.name << " cell " << p << ", " << q;
          } else if (layout.Value(p, q) == 0) {
            EXPECT_EQ(at, QColor(Qt::white)) << c.name << " cell " << p << ", " << q;
          } else {
            EXPECT_TRUE(at != misfit && at != QColor(Qt::white))
                << c.name << " cell " << p << ", " << q;
          }
        }
      }
    }
  }
}

// The cell under a point, for the window's tooltips: every cell's inside, nothing off the matrix.
TEST(PicturePainter, TheCellUnderAPoint) {
  for (const PictureLayout& layout : {TinyLayout(), SizedClusters({2, 0, 100, 1, 147})}) {
    const PicturePainter picture(layout);
    const int c = picture.Cell();
    const QPointF origin = picture.MatrixOrigin();
    for (int p = 0; p < layout.units; p += 7) {
      for (int q = 0; q < layout.units; q += 5) {
        for (const QPointF inside : {QPointF(0.5, 0.5), QPointF(c - 0.5, c - 0.5)}) {
          int row = -1, column = -1;
          ASSERT_TRUE(picture.CellAt(origin + QPointF(q * c, p * c) + inside, row, column));
          EXPECT_EQ(row, p);
          EXPECT_EQ(column, q);
        }
      }
    }
    const double side = layout.units * c;
    int row = -1, column = -1;
    for (const QPointF off : {QPointF(-0.5, 1), QPointF(1, -0.5), QPointF(side + 0.5, 1),
                              QPointF(1, side), QPointF(side, side)})
      EXPECT_FALSE(picture.CellAt(origin + off, row, column)) << off.x() << ", " << off.y();
  }
}

// The legend's lines under the matrix name every code the blocks show with its type.
TEST(PicturePainter, TheLegendExplainsEveryCodeDrawn) {
  PictureLayout layout = TinyLayout();
  layout.typeLegend = {{"-", "null"},           {"com", "complete"},     {"reg", "regular"},
                       {"rdo", "row-dominant"}, {"cdo", "col-dominant"}, {"rre", "row-regular"},
                       {"cre", "col-regular"},  {"rfn", "row-function"}, {"cfn", "col-function"},
                       {"den", "density"}};
  const PicturePainter picture(layout);
  const QString lines = picture.TypeLegendLines().join(QLatin1Char(' '));
  for (const PictureLayout::TypeEntry& e : layout.typeLegend)
    EXPECT_TRUE(lines.contains(QString::fromStdString(e.code + " " + e.name))) << e.code;
  // Ten entries are more than the tiny picture's width: wrapped, and the picture holds them.
  EXPECT_GT(picture.TypeLegendLines().size(), 1);
  const QString svg = QString::fromUtf8(PictureSvg(layout));
  for (const QString& line : picture.TypeLegendLines()) {
    EXPECT_TRUE(svg.contains(line.toHtmlEscaped())) << line.toStdString();
  }
  EXPECT_TRUE(QString::fromUtf8(PictureSvg(TinyLayout()))
                  .contains(QStringLiteral("Block types: - null, com complete")));
}

// The first legend entry says what a cell's shade stands for: the tie's value, or in a density
// image the share of ties in percent.
TEST(PicturePainter, TheTieLegendSaysWhatTheShadeMeans) {
  PictureLayout binary = TinyLayout();
  binary.largest = 1;
  // 1,000 units, three to a position: each cell a share of ties.
  const int n = 1000;
  std::vector<double> values(static_cast<size_t>(n) * n, 0.0);
  std::vector<int> partition;
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) {
    partition.push_back(1 + i % 2);
    names.push_back(Numbered(i));
    for (int j = 1; j <= n; ++j) {
      if (i % 2 == j % 2 && (i + j) % 3 != 0) values[static_cast<size_t>(i - 1) * n + j - 1] = 1;
    }
  }
  AnalysisState model;
  ResetModelParameters(model);
  const PictureLayout density =
      LargeLayout(model, n, names, values, partition, 2,
                  {TypeComplete, TypeNull, TypeNull, TypeComplete}, {0, 0, 0, 0}, 0.0);
  ASSERT_TRUE(density.shares);
  const struct {
    const char* name;
    PictureLayout layout;
    QString legend;
  } cases[] = {
      {"values up to 2", TinyLayout(), QStringLiteral("tie (darker: larger value, up to 2)")},
      {"ties alone", binary, QStringLiteral("tie")},
      {"shares of ties", density,
       QStringLiteral("tie (darker: larger share of ties, up to %1%)").arg(density.largest)},
  };
  for (const auto& c : cases) {
    const PicturePainter picture(c.layout);
    ASSERT_FALSE(picture.LegendTexts().isEmpty()) << c.name;
    EXPECT_EQ(picture.LegendTexts()[0], c.legend) << c.name;
    EXPECT_TRUE(QString::fromUtf8(PictureSvg(c.layout)).contains(c.legend.toHtmlEscaped()))
        << c.name;
  }
}

// At any n a cell has at least 8 pixels and the names are drawn: the PNG of 250 units is at
// least 2,000 pixels wide, and no narrower than the one of 100.
TEST(PicturePainter, LargeNetworksAtEightPixelsACell) {
  int widthOf100 = 0;
  for (int n : {100, 121, 250}) {
    AnalysisState s;
    std::vector<int> cluster;
    for (int u = 1; u <= n; ++u) cluster.push_back(1 + u % 10);
    test::PictureProblem(s, n, 10, cluster, Numbered);
    const PictureLayout layout = LayoutOfBestClustering(s);
    EXPECT_TRUE(layout.showNames) << n;
    const PicturePainter picture(layout);
    EXPECT_GE(picture.Cell(), 8) << n;
    const QImage image = PictureImage(layout);
    EXPECT_EQ(image.size(), picture.Size()) << n;
    if (n == 100) widthOf100 = image.width();
    if (n == 250) {
      EXPECT_GE(image.width(), 2000);
      EXPECT_GE(image.width(), widthOf100);
    }
  }
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The picture PDF rendered by pdftoppm at 96 pixels an inch; an empty image when it cannot be.
QImage RenderedPdf(const std::string& pdf, const std::string& prefix) {
  const std::string command =
      "pdftoppm -r 96 -png -singlefile " + Quoted(pdf) + " " + Quoted(prefix) + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  return QImage(QString::fromStdString(prefix + ".png"));
}

bool HasPdftoppm() { return std::system("pdftoppm -v >/dev/null 2>&1") == 0; }

// The share of pixels that differ by more than a quarter of the scale in some channel.
double Differing(const QImage& a, const QImage& b) {
  const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
  long long differing = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      if (std::abs(p.red() - q.red()) > 64 || std::abs(p.green() - q.green()) > 64 ||
          std::abs(p.blue() - q.blue()) > 64)
        ++differing;
    }
  }
  return static_cast<double>(differing) / (static_cast<double>(w) * h);
}

// The PDF opens in another program and shows the same picture as the PNG, at its own size and
// at a size given.
TEST(PicturePainter, PdfShowsTheSamePicture) {
  if (!HasPdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const PictureLayout layout = SizedClusters({2, 9, 9});
  test::TempDir dir;
  for (const QSize size : {QSize(), QSize(900, 700)}) {
    const std::string pdf = dir.File("p.pdf");
    std::string error;
    ASSERT_TRUE(SavePicture(layout, pdf, size, error)) << error;
    EXPECT_EQ(test::ReadBytes(pdf).rfind("%PDF", 0), 0u);
    const QImage rendered = RenderedPdf(pdf, dir.File("rendered"));
    ASSERT_FALSE(rendered.isNull());
    const QImage png = PictureImage(layout, size);
    EXPECT_LE(std::abs(rendered.width() - png.width()), 1) << size.width();
    EXPECT_LE(std::abs(rendered.height() - png.height()), 1) << size.width();
    EXPECT_LT(Differing(rendered, png), 0.02) << size.width();
  }
}

// Under SOURCE_DATE_EPOCH two writes of one picture are the same bytes, dated that time.
TEST(PicturePainter, PdfTakesTheDateOfSourceDateEpoch) {
  const PictureLayout layout = TinyLayout();
  const QByteArray now = PicturePdf(layout, QSize());
  ASSERT_EQ(setenv("SOURCE_DATE_EPOCH", "1700000000", 1), 0);
  const QByteArray first = PicturePdf(layout, QSize());
  QThread::msleep(1100);
  const QByteArray second = PicturePdf(layout, QSize());
  unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_TRUE(first.contains("/CreationDate (D:20231114221320Z)"));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.size(), now.size());
}

// A size scales the picture to fit it, its proportions kept: the PNG is of that size, the SVG's
// view box too, and the picture fills the size's width or its height. Sides out of range are
// refused and write nothing.
TEST(PicturePainter, FilesOfAGivenSize) {
  const PictureLayout layout = TinyLayout();
  test::TempDir dir;
  std::string error;
  ASSERT_TRUE(SavePicture(layout, dir.File("s.png"), QSize(600, 800), error)) << error;
  const QImage png(QString::fromStdString(dir.File("s.png")));
  ASSERT_EQ(png.size(), QSize(600, 800));
  EXPECT_EQ(PictureImage(layout, QSize(600, 800)), png);
  // The tiny picture is wider than the size: it fills the width, centred in the height.
  const QSize own = PicturePainter(layout).Size();
  ASSERT_GT(own.width() * 800, own.height() * 600);
  QRect drawn;
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x)
      if (png.pixelColor(x, y) != QColor(Qt::white)) drawn |= QRect(x, y, 1, 1);
  const double height = own.height() * 600.0 / own.width();
  EXPECT_GE(drawn.width(), 600 * 0.8);
  EXPECT_GE(drawn.top(), (800 - height) / 2 - 1);
  EXPECT_LE(drawn.bottom(), (800 + height) / 2 + 1);
  EXPECT_NEAR(drawn.center().y(), 400, height * 0.2);
  ASSERT_TRUE(SavePicture(layout, dir.File("s.svg"), QSize(800, 600), error)) << error;
  EXPECT_TRUE(Has(test::ReadBytes(dir.File("s.svg")), "viewBox=\"0 0 800 600\""));

  for (const QSize bad : {QSize(10, 600), QSize(800, 0), QSize(-5, 600), QSize(9000, 600)}) {
    error.clear();
    EXPECT_FALSE(SavePicture(layout, dir.File("bad.png"), bad, error)) << bad.width();
    EXPECT_NE(error.find("bad.png"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.File("bad.png")));
  }
}

TEST(PicturePainter, FilesByExtension) {
  const PictureLayout layout = TinyLayout();
  test::TempDir dir;
  test::WriteBytes(dir.File("plain.txt"), "text");
  test::WriteBytes(dir.File("keep.bmp"), "old");
  struct Case {
    std::string name;
    const char* starts;  // nullptr: refused
  };
  const Case cases[] = {{"p.png", "\x89PNG"},       {"p2.PNG", "\x89PNG"},
                        {"p.svg", "<?xml"},         {"p2.Svg", "<?xml"},
                        {"p.pdf", "%PDF"},          {"p2.PDF", "%PDF"},
                        {"keep.bmp", nullptr},      {"noextension", nullptr},
                        {"missing/p.png", nullptr}, {"plain.txt/p.svg", nullptr}};
  for (const Case& c : cases) {
    const std::string path = dir.File(c.name);
    const std::string before = std::filesystem::exists(path) ? test::ReadBytes(path) : "";
    std::string error;
    const bool written = SavePicture(layout, path, error);
    EXPECT_EQ(written, c.starts != nullptr) << c.name;
    if (c.starts) {
      EXPECT_EQ(test::ReadBytes(path).rfind(c.starts, 0), 0u) << c.name;
    } else {
      EXPECT_NE(error.find(c.name), std::string::npos) << c.name << ": " << error;
      EXPECT_EQ(std::filesystem::exists(path) ? test::ReadBytes(path) : "", before) << c.name;
    }
  }
  EXPECT_EQ(QImage(QString::fromStdString(dir.File("p.png"))).size(),
            PicturePainter(layout).Size());
}

}  // namespace
}  // namespace karvelt

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
