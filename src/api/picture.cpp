#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>

#include "api/api_state.h"

#ifdef KARVELT_WITH_PICTURE
#include "picture/picture_file.h"
#endif

namespace karvelt::api {

namespace {

// The extension as the picture writer reads it: what follows the last dot of the file's name.
std::string Extension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  std::string suffix = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return suffix;
}

// One Gui application serves every caller, and its fonts are not shared between threads.
[[maybe_unused]] std::mutex& DrawingLock() {
  static std::mutex drawing;
  return drawing;
}

}  // namespace

bool CanDrawPictures() {
#ifdef KARVELT_WITH_PICTURE
  return true;
#else
  return false;
#endif
}

void WritePicture(const OptimizeResult& result, const std::string& path) {
  const std::string suffix = Extension(path);
  if (suffix != "png" && suffix != "svg" && suffix != "pdf") {
    throw InvalidInput(
        "A picture is written as PNG, SVG or PDF: the file name must end in .png, .svg or .pdf (" +
        path + ").");
  }
  if (!CanDrawPictures()) {
    throw Error("This build cannot draw pictures: it was built without Qt 6 Gui and Svg.");
  }
  if (!result.drawing) throw Error("The result holds no clustering to draw.");
#ifdef KARVELT_WITH_PICTURE
  const std::lock_guard<std::mutex> lock(DrawingLock());
  std::string error;
  if (!WriteLayoutPictureFile(result.drawing->layout, path, error)) throw Error(error);
#endif
}

void WriteKPlot(const std::vector<KSummaryRow>& rows, const std::string& path) {
  const std::string suffix = Extension(path);
  if (suffix != "png" && suffix != "svg" && suffix != "pdf") {
    throw InvalidInput(
        "A k plot is written as PNG, SVG or PDF: the file name must end in .png, .svg or .pdf (" +
        path + ").");
  }
  std::vector<int> ks;
  for (const KSummaryRow& r : rows) ks.push_back(r.clusters);
  std::sort(ks.begin(), ks.end());
  if (std::unique(ks.begin(), ks.end()) - ks.begin() < 2) {
    throw InvalidInput("A k plot needs two numbers of clusters at least.");
  }
  if (!CanDrawPictures()) {
    throw Error("This build cannot draw pictures: it was built without Qt 6 Gui and Svg.");
  }
#ifdef KARVELT_WITH_PICTURE
  std::vector<KPlotRow> plotted;
  for (const KSummaryRow& r : rows) plotted.push_back({r.clusters, r.bestError, r.relativeFit});
  const std::lock_guard<std::mutex> lock(DrawingLock());
  std::string error;
  if (!WriteKPlotFile(plotted, path, error)) throw Error(error);
#endif
}

PictureCells CellsOfPicture(const OptimizeResult& result) {
  if (!result.drawing) throw Error("The result holds no clustering to draw.");
  const PictureLayout& layout = result.drawing->layout;
  PictureCells cells;
  cells.order = layout.order;
  cells.start = layout.start;
  cells.misfits = layout.misfits;
  for (const PictureBlock& block : layout.blocks) cells.markedBlocks.push_back(block.marked);
  return cells;
}

}  // namespace karvelt::api
