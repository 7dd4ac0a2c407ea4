// The Analysis window: a growing log of the loaded problems and the traced changes.
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace karvelt {

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  // The trace lines keep their fields in line in the fixed-pitch font.
  TForm2(const QFont& fixedFont, QWidget* parent = nullptr);

  void AddLine(const QString& text);

  QPlainTextEdit* Memo1;
};

}  // namespace karvelt
