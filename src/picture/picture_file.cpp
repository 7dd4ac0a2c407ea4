#include "picture/picture_file.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QGuiApplication>

#include "picture/k_plot_painter.h"
#include "picture/picture_layout.h"
#include "picture/picture_painter.h"

namespace karvelt {

namespace {

// Fonts and painting need a Gui application; the console makes one the first time it draws and
// keeps it to the end of the program, when it is destroyed before Qt's own statics (it is made
// after them), so that the font libraries are let go of.
bool EnsureGuiApplication(std::string& error) {
  if (QCoreApplication::instance()) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
    error = "Pictures need a Qt Gui application, and another kind is running.";
    return false;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt's own notes (a missing runtime folder, the platform's remarks) are no business of the
  // console's user; its failures come back as messages.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
  });
  static int argc = 1;
  static char name[] = "karvelt-console";
  static char* argv[] = {name, nullptr};
  static const std::unique_ptr<QGuiApplication> application =
      std::make_unique<QGuiApplication>(argc, argv);
  return application != nullptr;
}

}  // namespace

bool WritePictureFile(const AnalysisState& s, const std::string& path, std::string& error) {
  return WriteSizedPictureFile(s, path, 0, 0, error);
}

bool WriteSizedPictureFile(const AnalysisState& s, const std::string& path, int width, int height,
                           std::string& error) {
  if (!EnsureGuiApplication(error)) return false;
  const QSize size = width == 0 && height == 0 ? QSize() : QSize(width, height);
  return SavePicture(LayoutOfBestClustering(s), path, size, error);
}

bool WriteLayoutPictureFile(const PictureLayout& layout, const std::string& path,
                            std::string& error) {
  if (!EnsureGuiApplication(error)) return false;
  return SavePicture(layout, path, error);
}

bool WriteKPlotFile(const std::vector<KPlotRow>& rows, const std::string& path,
                    std::string& error) {
  if (!EnsureGuiApplication(error)) return false;
  return SaveKPlot(LayoutKPlot(rows), path, error);
}

}  // namespace karvelt
