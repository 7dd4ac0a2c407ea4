// The picture as Qt draws it: a golden SVG of a tiny problem, nothing drawn outside the image for
// large, small, long-named and many-clustered problems, and the files by extension.
#include "picture/picture_painter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>

#include "picture/picture_layout.h"
#include "picture_fixture.h"
#include "test_files.h"

namespace karvelt {
namespace {

std::string Single(int u) { return std::string(1, static_cast<char>('a' + u - 1)); }
std::string Long(int u) { return "WWWWWWWW" + std::to_string(u % 100); }
std::string Numbered(int u) { return "u" + std::to_string(u); }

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
