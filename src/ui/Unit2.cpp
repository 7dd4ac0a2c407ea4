#include "ui/Unit2.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace karvelt {

TForm2::TForm2(const QFont& fixedFont, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Analysis"));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setFont(fixedFont);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QPalette white = Memo1->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Text, Qt::black);
  Memo1->setPalette(white);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo1);
  // A fixed single border: the client area keeps its size.
  setFixedSize(DesignSize);
}

void TForm2::AddLine(const QString& text) { Memo1->appendPlainText(text); }

}  // namespace karvelt
