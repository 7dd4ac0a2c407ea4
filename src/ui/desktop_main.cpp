#include <QApplication>

#include "ui/Unit1.h"
#include "ui/qt_program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The program ends when the main window closes, whatever became of the other two.
  app.setQuitOnLastWindowClosed(false);
  karvelt::DesktopProgram program;
  QObject::connect(&program.Form1(), &karvelt::TForm1::exitRequested, &app,
                   [](int status) { QCoreApplication::exit(status); });
  program.Show();
  const int status = app.exec();
  return program.Form1().ExitStatus().value_or(status);
}
