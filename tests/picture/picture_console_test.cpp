// The console's picture command: the picture of the best clustering after a Run (the network as
// loaded before it), the messages for a bad name, for no problem and for a build without Qt.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "console/console_script.h"
#include "test_files.h"
#ifdef KARVELT_WITH_PICTURE
#include "picture/picture_file.h"
#endif

namespace karvelt {
namespace {

const char* const LoadExample =
    "load\nexample.env\nexample.lst\nbaker.net\nexample.mdl\nexample.clu\nexample.ana\n";

struct Outcome {
  int status;
  std::string out;
};

Outcome RunExample(const std::string& script, bool pictures) {
  std::filesystem::copy(KARVELT_EXAMPLES "/baker.net", "baker.net");
  std::filesystem::copy(KARVELT_EXAMPLES "/example.mdl", "example.mdl");
  ConsoleOptions options;
  options.seed = 1;
#ifdef KARVELT_WITH_PICTURE
  SetPictureWriter(pictures ? PictureWriter(WritePictureFile) : PictureWriter());
  SetSizedPictureWriter(pictures ? SizedPictureWriter(WriteSizedPictureFile)
                                 : SizedPictureWriter());
#else
  (void)pictures;
#endif
  std::istringstream in(script);
  std::ostringstream out;
  const int status = RunConsole(in, out, options);
  return {status, out.str()};
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

#ifdef KARVELT_WITH_PICTURE
TEST(ConsolePicture, LoadedNetworkThenTheBestClusteringOfTheRun) {
  test::TempDir dir(true);
  const Outcome o =
      RunExample(std::string(LoadExample) +
                     "picture loaded.svg\nclusters\n3\nrepetitions\n5\nrun\n"
                     "picture best with blanks.svg\npicture best.PNG\npicture best.gif\n"
                     "close\n",
                 true);
  EXPECT_EQ(o.status, 0) << o.out;
  for (const char* name : {"loaded.svg", "best with blanks.svg", "best.PNG"})
    EXPECT_TRUE(Has(o.out, std::string("Picture written to ") + name)) << o.out;
  EXPECT_TRUE(Has(o.out, "must end in .png, .svg or .pdf")) << o.out;
  EXPECT_FALSE(std::filesystem::exists("best.gif"));
  EXPECT_EQ(test::ReadBytes("best.PNG").rfind("\x89PNG", 0), 0u);

  EXPECT_TRUE(Has(test::ReadBytes("loaded.svg"), "no clustering yet"));
  // The caption of the picture after the Run has the final error of the listing.
  const std::string listing = test::ReadBytes("example.lst");
  const size_t at = listing.rfind("final error =");
  ASSERT_NE(at, std::string::npos);
  std::istringstream final(listing.substr(at + 13, 20));
  std::string error;
  final >> error;
  EXPECT_TRUE(Has(test::ReadBytes("best with blanks.svg"),
                  "3 clusters, error type constant, total error " + error));
}

// The width and height of a PNG from its header.
std::pair<int, int> PngSize(const std::string& bytes) {
  auto word = [&bytes](size_t at) {
    int v = 0;
    for (size_t i = at; i < at + 4; ++i) v = v * 256 + static_cast<unsigned char>(bytes.at(i));
    return v;
  };
  return {word(16), word(20)};
}

// A last word WxH is the size the picture is scaled to fit, the name before it blanks and all; a
// PDF is written by its extension; a size out of range writes nothing.
TEST(ConsolePicture, SizesAndPdf) {
  test::TempDir dir(true);
  const Outcome o = RunExample(std::string(LoadExample) +
                                   "clusters\n3\nrepetitions\n2\nrun\n"
                                   "picture own.png\npicture sized.png 640x480\n"
                                   "picture with blanks.png   300X200\npicture best.pdf\n"
                                   "picture small.png 4x4\npicture 640x480\nclose\n",
                               true);
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(PngSize(test::ReadBytes("sized.png")), std::make_pair(640, 480));
  EXPECT_EQ(PngSize(test::ReadBytes("with blanks.png")), std::make_pair(300, 200));
  const std::pair<int, int> own = PngSize(test::ReadBytes("own.png"));
  EXPECT_NE(own, std::make_pair(640, 480));
  EXPECT_TRUE(Has(o.out, "Picture written to with blanks.png\n")) << o.out;
  EXPECT_EQ(test::ReadBytes("best.pdf").rfind("%PDF", 0), 0u);
  EXPECT_TRUE(Has(o.out, "width and height are 16 to 8000 pixels (4x4 for small.png)")) << o.out;
  EXPECT_FALSE(std::filesystem::exists("small.png"));
  // A size alone is a name without a picture's extension.
  EXPECT_TRUE(Has(o.out, "must end in .png, .svg or .pdf (640x480)")) << o.out;
}

// After a saved clustering the next Load takes the saved title, the problem before's: the caption
// names the second network file without its folder and leaves that title out.
TEST(ConsolePicture, TheCaptionLeavesOutATitleInheritedFromTheProblemBefore) {
  test::TempDir dir(true);
  std::filesystem::create_directory("nets");
  std::filesystem::copy(KARVELT_EXAMPLES "/baker.net", "nets/second.net");
  const Outcome o = RunExample(std::string(LoadExample) +
                                   "clusters\n2\nrepetitions\n2\nsave all\nrun\n"
                                   "load\nexample.env\nsecond.lst\nnets/second.net\nexample.mdl\n"
                                   "second.clu\nsecond.ana\nclusters\n2\nrepetitions\n2\nrun\n"
                                   "picture second.svg\nclose\n",
                               true);
  EXPECT_EQ(o.status, 0) << o.out;
  // The inherited title: the second list file's prints carry the first network's name.
  EXPECT_TRUE(Has(test::ReadBytes("second.lst"), "MATRIX : baker.net"));
  const std::string svg = test::ReadBytes("second.svg");
  EXPECT_TRUE(Has(svg, "Network: second.net")) << svg.substr(0, 3000);
  EXPECT_FALSE(Has(svg, "nets/"));
  EXPECT_FALSE(Has(svg, "Title:"));
  EXPECT_FALSE(Has(svg, "baker.net"));
}

// A picture named as a file of the loaded problem would replace it: refused, naming both roles.
TEST(ConsolePicture, APictureOverAFileOfTheProblemIsRefused) {
  test::TempDir dir(true);
  std::filesystem::copy(KARVELT_EXAMPLES "/baker.net", "net.svg");
  const std::string network = test::ReadBytes("net.svg");
  std::filesystem::create_symlink("net.svg", "link.svg");
  const Outcome o = RunExample(
      "load\nexample.env\nlist.png\nnet.svg\nexample.mdl\nexample.clu\nexample.ana\n"
      "picture net.svg\npicture link.svg\npicture list.png\npicture fine.svg\nclose\n",
      true);
  EXPECT_EQ(o.status, 0) << o.out;
  for (const char* refused :
       {"The network file net.svg and the picture file net.svg are one file",
        "The network file net.svg and the picture file link.svg are one file",
        "The list file list.png and the picture file list.png are one file"}) {
    EXPECT_TRUE(Has(
        o.out, std::string(refused) + ": choose another file for one of them. Nothing is written."))
        << refused << "\n"
        << o.out;
  }
  EXPECT_EQ(test::ReadBytes("net.svg"), network);
  EXPECT_FALSE(Has(test::ReadBytes("list.png"), "PNG"));
  EXPECT_TRUE(Has(o.out, "Picture written to fine.svg"));
}
#endif

TEST(ConsolePicture, RefusalsWriteNothing) {
  struct Case {
    const char* name;
    std::string script;
    bool pictures;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"no file name", std::string(LoadExample) + "picture\nclose\n", true, 2, "needs a file name"},
      {"no problem loaded", "picture p.png\nclose\n", true, 0, "No problem is loaded"},
      {"built without pictures", std::string(LoadExample) + "picture p.png\nclose\n", false, 0,
       "built without Qt 6 Gui and Svg"},
  };
  for (const Case& c : cases) {
#ifndef KARVELT_WITH_PICTURE
    if (c.pictures) continue;
#endif
    test::TempDir dir(true);
    const Outcome o = RunExample(c.script, c.pictures);
    EXPECT_EQ(o.status, c.status) << c.name << "\n" << o.out;
    EXPECT_TRUE(Has(o.out, c.message)) << c.name << "\n" << o.out;
    EXPECT_FALSE(std::filesystem::exists("p.png")) << c.name;
  }
}

}  // namespace
}  // namespace karvelt
