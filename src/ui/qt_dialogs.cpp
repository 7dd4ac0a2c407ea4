#include "ui/qt_dialogs.h"

#include <algorithm>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringDecoder>
#include <QStringList>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace karvelt {

QString ToQt(const std::string& text) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (!utf8.hasError()) return decoded;
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQt(const QString& text) { return text.toStdString(); }

QString QtFileFilter(const std::string& filter) {
  const QStringList parts = ToQt(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    if (i + 1 >= parts.size()) {
      if (!description.isEmpty()) filters << description;
      break;
    }
    const QString pattern = parts[i + 1].trimmed();
    QString qtPattern = pattern;
    qtPattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt takes the patterns from the last parentheses of the description, so a description
    // that already shows its pattern keeps it (in Qt's blank-separated form).
    const QString shown = QStringLiteral("(") + pattern + QStringLiteral(")");
    if (description.endsWith(shown)) {
      description.chop(shown.size());
      description = description.trimmed();
    }
    if (description.isEmpty()) description = qtPattern;
    filters << description + QStringLiteral(" (") + qtPattern + QStringLiteral(")");
  }
  return filters.join(QStringLiteral(";;"));
}

int TitleBarRoom(const QString& title, const QWidget& box) {
  // The window manager's title font is not known here: a bold font a quarter larger than the
  // box's own stands for it, and the room for the window's icon and buttons is added.
  QFont font = box.font();
  if (font.pixelSize() > 0) {
    font.setPixelSize(font.pixelSize() * 5 / 4);
  } else {
    font.setPointSizeF(font.pointSizeF() * 1.25);
  }
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title) + 200;
}

QString FileBoxTitle(const std::string& filter) {
  const QString description = ToQt(filter.substr(0, filter.find('|'))).trimmed();
  return description.isEmpty() ? QStringLiteral("Open") : description;
}

std::pair<QString, QString> WarningParts(const std::string& file, const std::string& warning) {
  const std::string prefix = file + ", line ";
  if (warning.compare(0, prefix.size(), prefix) == 0) {
    size_t end = prefix.size();
    while (end < warning.size() && warning[end] >= '0' && warning[end] <= '9') ++end;
    if (end > prefix.size() && warning.compare(end, 2, ": ") == 0)
      return {ToQt(warning.substr(prefix.size(), end - prefix.size())),
              ToQt(warning.substr(end + 2))};
  }
  const std::string filePrefix = file + ": ";
  if (warning.compare(0, filePrefix.size(), filePrefix) == 0)
    return {QString(), ToQt(warning.substr(filePrefix.size()))};
  return {QString(), ToQt(warning)};
}

namespace {

// A message box is made wide enough for its whole caption in the title bar.
void WidenForTitle(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  grid->addItem(new QSpacerItem(TitleBarRoom(box.windowTitle(), box), 0, QSizePolicy::Fixed,
                                QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

void QtModalDialogs::ShowMessage(const std::string& text) {
  QMessageBox box(parent_);
  box.setWindowTitle(QString::fromLatin1(ProgramName));
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQt(text));
  box.setStandardButtons(QMessageBox::Ok);
  WidenForTitle(box);
  box.exec();
}

void QtModalDialogs::ShowWarnings(const std::string& file,
                                  const std::vector<std::string>& warnings) {
  QDialog dialog(parent_);
  dialog.setObjectName(QStringLiteral("Warnings"));
  dialog.setWindowTitle(QString::fromLatin1(ProgramName));
  auto* layout = new QVBoxLayout(&dialog);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(&dialog);
  icon->setObjectName(QStringLiteral("Icon"));
  const int iconSize = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
  icon->setPixmap(dialog.style()
                      ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &dialog)
                      .pixmap(iconSize, iconSize));
  icon->setAlignment(Qt::AlignTop);
  auto* heading = new QLabel(&dialog);
  heading->setObjectName(QStringLiteral("Heading"));
  heading->setTextFormat(Qt::PlainText);
  heading->setWordWrap(true);
  const QString count = warnings.size() == 1
                            ? QStringLiteral("1 warning")
                            : QString::number(warnings.size()) + QStringLiteral(" warnings");
  heading->setText(QStringLiteral("Reading ") + ToQt(file) + QStringLiteral(" gave ") + count +
                   QStringLiteral(":"));
  top->addWidget(icon);
  top->addWidget(heading, 1);
  layout->addLayout(top);
  auto* list = new QTableWidget(static_cast<int>(warnings.size()), 2, &dialog);
  list->setObjectName(QStringLiteral("WarningList"));
  list->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("What was read and "
                                                                          "what it means")});
  list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list->horizontalHeader()->setStretchLastSection(true);
  list->verticalHeader()->hide();
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setWordWrap(true);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int row = 0; row < list->rowCount(); ++row) {
    const auto [line, text] = WarningParts(file, warnings[static_cast<size_t>(row)]);
    auto* lineItem = new QTableWidgetItem(line);
    lineItem->setTextAlignment(Qt::AlignRight | Qt::AlignTop);
    list->setItem(row, 0, lineItem);
    auto* textItem = new QTableWidgetItem(text);
    textItem->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    textItem->setToolTip(text);
    list->setItem(row, 1, textItem);
  }
  const QFontMetrics fm(list->font());
  list->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("00000")) + 12);
  layout->addWidget(list, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  // Wide enough for a warning in a few lines, tall enough for several; a longer list scrolls.
  dialog.resize(std::max(640, TitleBarRoom(dialog.windowTitle(), dialog)),
                std::min(480, 180 + 4 * fm.lineSpacing() * std::max<int>(1, list->rowCount())));
  // The rows take the height of their wrapped text once the columns have their widths: when
  // the box has been laid out to show, and whenever a column is resized.
  QObject::connect(list->horizontalHeader(), &QHeaderView::sectionResized, list,
                   [list] { list->resizeRowsToContents(); });
  QTimer::singleShot(0, list, [list] { list->resizeRowsToContents(); });
  buttons->button(QDialogButtonBox::Ok)->setFocus();
  dialog.exec();
}

bool QtModalDialogs::AskYesNo(const std::string& question) {
  QMessageBox box(parent_);
  box.setWindowTitle(QStringLiteral("Information"));
  box.setIcon(QMessageBox::Information);
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQt(question));
  QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  WidenForTitle(box);
  box.exec();
  return box.clickedButton() == yes;
}

bool QtModalDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                std::string& text) {
  QDialog dialog(parent_);
  dialog.setObjectName(QStringLiteral("InputQuery"));
  dialog.setWindowTitle(ToQt(caption));
  auto* layout = new QVBoxLayout(&dialog);
  // The caption is the question for several boxes: it stands whole inside the box too, in
  // case the title bar cuts it.
  auto* heading = new QLabel(ToQt(caption), &dialog);
  heading->setObjectName(QStringLiteral("Caption"));
  heading->setTextFormat(Qt::PlainText);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  auto* label = new QLabel(ToQt(prompt), &dialog);
  label->setObjectName(QStringLiteral("Prompt"));
  label->setTextFormat(Qt::PlainText);
  auto* edit = new QLineEdit(ToQt(text), &dialog);
  edit->setObjectName(QStringLiteral("Edit"));
  edit->selectAll();
  label->setBuddy(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(heading);
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  // Wide enough for the caption in the title bar, and for the caption and prompt inside.
  const QMargins margins = layout->contentsMargins();
  dialog.setMinimumWidth(std::max({300, TitleBarRoom(dialog.windowTitle(), dialog),
                                   heading->sizeHint().width() + margins.left() + margins.right(),
                                   label->sizeHint().width() + margins.left() + margins.right()}));
  edit->setFocus();
  if (dialog.exec() != QDialog::Accepted) return false;
  text = FromQt(edit->text());
  return true;
}

bool QtModalDialogs::ChooseFile(std::string& name, const std::string& filter) {
  // Six boxes in a row at a Load: each says which file it asks for.
  QFileDialog dialog(parent_, FileBoxTitle(filter));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A list or analysis file may not exist yet: the user can type a new name.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QtFileFilter(filter));
  const QFileInfo start(ToQt(name));
  if (!name.empty()) {
    dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  name = FromQt(dialog.selectedFiles().first());
  return true;
}

}  // namespace karvelt
