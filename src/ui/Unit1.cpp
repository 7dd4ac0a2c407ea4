#include "ui/Unit1.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "environment/format.h"
#include "environment/messages.h"
#include "state/decl.h"
#include "ui/qt_input_guard.h"
#include "ui/main_commands.h"
#include "ui/qt_dialogs.h"

namespace karvelt {

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Room for the focus frame around the text.
  setMargin(2);
}

void ClickLabel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (event->modifiers() & ~Qt::KeypadModifier) break;
      event->accept();
      emit clicked();
      return;
    default:
      break;
  }
  QLabel::keyPressEvent(event);
}

void ClickLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  QPen pen(palette().color(QPalette::Highlight));
  pen.setWidth(1);
  pen.setStyle(Qt::DotLine);
  painter.setPen(pen);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (click) emit clicked();
}

// The editor of the grid's cluster column: it starts with the text the handler gives and
// hands every change the user types to the handler at once.
class GridDelegate : public QStyledItemDelegate {
 public:
  GridDelegate(TForm1& form) : QStyledItemDelegate(&form), form_(form) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      const int row = index.row() + 1;
      QObject::connect(edit, &QLineEdit::textEdited, edit, [this, row](const QString& text) {
        form_.GridSetEditText(row, FromQt(text));
      });
    }
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) {
      QStyledItemDelegate::setEditorData(editor, index);
      return;
    }
    const std::string cell = FromQt(index.data(Qt::DisplayRole).toString());
    edit->setText(ToQt(form_.GridEditText(index.row() + 1, cell)));
    // A typed key replaces the whole text.
    edit->selectAll();
  }

 private:
  TForm1& form_;
};

namespace {

QGroupBox* RadioGroup(QWidget* parent, const char* name, const QString& caption,
                      const QStringList& items, QButtonGroup*& buttons,
                      Qt::Orientation orientation = Qt::Vertical) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  QBoxLayout* layout = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(box))
                                                   : new QHBoxLayout(box);
  layout->setContentsMargins(8, 2, 8, 4);
  layout->setSpacing(0);
  buttons = new QButtonGroup(box);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], box);
    buttons->addButton(button, i);
    layout->addWidget(button);
  }
  buttons->button(0)->setChecked(true);
  return box;
}

ClickLabel* SettingLabelWidget(QWidget* parent, const char* name, const std::string& text) {
  auto* label = new ClickLabel(ToQt(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setToolTip(QStringLiteral("Click to change"));
  label->setCursor(Qt::PointingHandCursor);
  return label;
}

int Scaled(int pixels, double scale) { return static_cast<int>(std::lround(pixels * scale)); }

}  // namespace

TForm1::TForm1(MainCommands& commands, const QFont& font, const QFont& columnFont,
               QWidget* parent)
    : QMainWindow(parent), commands_(commands) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(ProgramName));
  setFont(font);
  BuildMenu();
  BuildControls(columnFont);
  Layout(columnFont);
}

void TForm1::BuildMenu() {
  // Alt and the underlined letter open or start each entry; F10 opens the menu.
  QMenu* files = menuBar()->addMenu(QStringLiteral("&Files"));
  files->setObjectName(QStringLiteral("Files1"));
  Load1 = files->addAction(QStringLiteral("&Load"));
  Load1->setObjectName(QStringLiteral("Load1"));
  Load1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  Run1 = menuBar()->addAction(QStringLiteral("&Run"));
  Run1->setObjectName(QStringLiteral("Run1"));
  Run1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  About1 = menuBar()->addAction(QStringLiteral("&About"));
  About1->setObjectName(QStringLiteral("About1"));
  // Opens the Picture window, which the program's start connects; no command of its own.
  Picture1 = menuBar()->addAction(QStringLiteral("&Picture"));
  Picture1->setObjectName(QStringLiteral("Picture1"));
  // The shortcuts of a top-level entry work from anywhere in the window; Load and Run from every
  // window of the program.
  addAction(Run1);
  Load1->setShortcutContext(Qt::ApplicationShortcut);
  Run1->setShortcutContext(Qt::ApplicationShortcut);
  connect(Load1, &QAction::triggered, this,
          [this] { LongCommand([this] { commands_.Load1Click(); }, false); });
  connect(Run1, &QAction::triggered, this,
          [this] { LongCommand([this] { commands_.Run1Click(); }, true); });
  connect(About1, &QAction::triggered, this,
          [this] { Handle([this] { commands_.About1Click(); }); });
  auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
  connect(menuKey, &QShortcut::activated, this, [this, files] {
    if (!busy_) menuBar()->setActiveAction(files->menuAction());
  });
}

void TForm1::BuildControls(const QFont& columnFont) {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);

  title1 = new QLineEdit(client);
  title1->setObjectName(QStringLiteral("title1"));
  title1->setReadOnly(true);
  // Shown, not worked with: the keyboard starts elsewhere.
  title1->setFocusPolicy(Qt::ClickFocus);

  ListBox1 = new QListWidget(client);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setFont(columnFont);

  Priorities = new QLabel(QStringLiteral("Priorities"), client);
  Priorities->setObjectName(QStringLiteral("Priorities"));

  ListBox2 = new QListWidget(client);
  ListBox2->setObjectName(QStringLiteral("ListBox2"));
  ListBox2->setFont(columnFont);
  for (int p = 1; p <= 13; ++p)
    ListBox2->addItem(ToQt(p < 10 ? "  " + IntText(p) : IntText(p)));

  for (QListWidget* list : {ListBox1, ListBox2}) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A double click anywhere in the list acts on the selected item, as the user sees it; so do
    // Enter and Space.
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
  }

  StringGrid1 = new QTableWidget(0, 1, client);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setFont(columnFont);
  StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Cluster")});
  StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid1->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed |
                               QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
  StringGrid1->setItemDelegate(new GridDelegate(*this));
  StringGrid1->setCornerButtonEnabled(false);
  // The heading of the fixed column sits in the grid's corner.
  corner_ = StringGrid1->findChild<QAbstractButton*>();
  if (corner_) corner_->installEventFilter(this);
  StringGrid1->hide();

  RadioGroup1 = RadioGroup(client, "RadioGroup1", QStringLiteral("Error Type"),
                           {QStringLiteral("Constant"), QStringLiteral("Size")}, RadioButtons1);
  RadioGroup2 = RadioGroup(client, "RadioGroup2", QStringLiteral("Values"),
                           {QStringLiteral("Without"), QStringLiteral("Averages")}, RadioButtons2);
  RadioGroup4 = RadioGroup(
      client, "RadioGroup4", QStringLiteral("Save"),
      {QStringLiteral("No"), QStringLiteral("Ask"), QStringLiteral("Opt"), QStringLiteral("All")},
      RadioButtons4);
  RadioGroup5 = RadioGroup(client, "RadioGroup5", QStringLiteral("Approach"),
                           {QStringLiteral("Binary"), QStringLiteral("Valued"),
                            QStringLiteral("Hom ss"), QStringLiteral("Hom ad")},
                           RadioButtons5);
  connect(RadioButtons5, &QButtonGroup::idClicked, this,
          [this](int id) { Handle([this, id] { commands_.RadioGroup5Click(id); }); });
  connect(RadioButtons1, &QButtonGroup::idClicked, this,
          [this](int id) { Handle([this, id] { commands_.RadioGroup1Click(id); }); });
  connect(RadioButtons2, &QButtonGroup::idClicked, this,
          [this](int id) { Handle([this, id] { commands_.RadioGroup2Click(id); }); });

  const AnalysisState& s = commands_.State();
  // The minimal size and the debug level show the values a Load gives them.
  Label1 = SettingLabelWidget(client, "Label1", MainCommands::Label1Text(1));
  Label2 = SettingLabelWidget(client, "Label2", MainCommands::Label2Text(1));
  Label3 = SettingLabelWidget(client, "Label3", MainCommands::Label3Text(s.ClustersWanted));
  Label4 = SettingLabelWidget(client, "Label4", MainCommands::Label4Text(s.Repetitions));
  connect(Label1, &ClickLabel::clicked, this, [this] { Handle([this] { commands_.Label1Click(); }); });
  connect(Label2, &ClickLabel::clicked, this, [this] { Handle([this] { commands_.Label2Click(); }); });
  connect(Label3, &ClickLabel::clicked, this, [this] { Handle([this] { commands_.Label3Click(); }); });
  connect(Label4, &ClickLabel::clicked, this, [this] { Handle([this] { commands_.Label4Click(); }); });

  CheckBox1 = new QCheckBox(QStringLiteral("Trace"), client);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  // The text stands left of the box.
  CheckBox1->setLayoutDirection(Qt::RightToLeft);
  // Tab goes through the controls row by row, as they stand.
  setTabOrder(Label1, Label2);
  setTabOrder(Label2, CheckBox1);
  setTabOrder(CheckBox1, Label3);
  setTabOrder(Label3, Label4);
}

void TForm1::Layout(const QFont& columnFont) {
  const QFontMetrics column(columnFont);
  const int digit = column.horizontalAdvance(QLatin1Char('0'));
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int listFrame = 2 * ListBox1->frameWidth() + 8;

  // The grid's two columns take the widest unit number and the editor's ten-column text.
  const int headerWidth = column.horizontalAdvance(ToQt(WideIntText(250, 5))) + 16;
  const int columnWidth = column.horizontalAdvance(ToQt(IntTextWidth(0, 10))) + 16;
  StringGrid1->verticalHeader()->setFixedWidth(headerWidth);
  StringGrid1->setColumnWidth(0, columnWidth);
  const int gridWidth = 2 * StringGrid1->frameWidth() + headerWidth + columnWidth + scrollBar;

  // The texts set the scale: each must fit its design width. Heights do not: a check box or a
  // label a few pixels taller than its design would stretch the whole window down off a
  // 1280x800 screen. Every control grows beyond its scaled design size where it needs to, and a
  // row that would then reach into the next pushes the rows below it down.
  const std::vector<std::pair<QWidget*, int>> texts = {
      {title1, 585},      {Label1, 165},      {Label3, 124},      {Label4, 147},
      {CheckBox1, 65},    {Priorities, 49},   {RadioGroup1, 100}, {RadioGroup2, 100},
      {RadioGroup4, 100}, {RadioGroup5, 85}};
  double scale = 1.0;
  for (const auto& [widget, design] : texts) {
    const QSize need = widget->sizeHint().expandedTo(widget->minimumSizeHint());
    scale = std::max(scale, static_cast<double>(need.width()) / design);
  }
  scale_ = std::min(scale, 2.5);

  const int listRow = column.lineSpacing() + 2;
  const auto place = [this](QWidget* w, int left, int top, int width, int height,
                            QSize need = QSize()) {
    need = need.expandedTo(w->minimumSizeHint());
    w->setGeometry(Scaled(left, scale_), Scaled(top, scale_),
                   std::max(Scaled(width, scale_), need.width()),
                   std::max(Scaled(height, scale_), need.height()));
  };
  place(title1, 8, 32, 585, 24, title1->sizeHint());
  // The density item is the longest weight text; room is left for weights of six digits. The
  // priority list shows its 13 items whole.
  const int weightText =
      column.horizontalAdvance(QStringLiteral("10    1.000  density =     0.750    0.500"));
  place(ListBox1, 24, 88, 353, 217,
        {weightText + digit * 6 + scrollBar + listFrame, listRow * 13 + listFrame});
  place(ListBox2, 384, 88, 49, 217, {digit * 3 + scrollBar + listFrame, listRow * 13 + listFrame});
  Priorities->adjustSize();
  Priorities->move(ListBox2->x(), ListBox2->y() - Priorities->height());
  const int rowHeight = std::max(Scaled(24, scale_), column.height() + 6);
  StringGrid1->verticalHeader()->setMinimumSectionSize(1);
  StringGrid1->verticalHeader()->setDefaultSectionSize(rowHeight);
  StringGrid1->horizontalHeader()->setFixedHeight(rowHeight);
  place(StringGrid1, 448, 88, 137, 425, {gridWidth, 0});
  StringGrid1->setColumnWidth(0, StringGrid1->width() - 2 * StringGrid1->frameWidth() -
                                     headerWidth - scrollBar);
  // The Approach group joins the row of the other three, which close up to make room for it, so
  // that the window is no taller than the design: the four span the width of the two lists.
  for (const auto& [group, left, top, width, height] :
       {std::tuple{RadioGroup1, 24, 344, 100, 73}, std::tuple{RadioGroup2, 132, 344, 100, 81},
        std::tuple{RadioGroup4, 240, 336, 100, 89}, std::tuple{RadioGroup5, 348, 336, 85, 89}}) {
    place(group, left, top, width, height, group->minimumSizeHint());
  }
  place(CheckBox1, 344, 472, 65, 17, CheckBox1->sizeHint());
  const std::pair<ClickLabel*, QPoint> labels[] = {
      {Label1, {16, 472}}, {Label2, {224, 472}}, {Label3, {24, 512}}, {Label4, {224, 512}}};
  for (const auto& [label, at] : labels) {
    label->move(Scaled(at.x(), scale_), Scaled(at.y(), scale_));
    label->adjustSize();
  }
  // The rows of the left side from the top; the grid stands beside them.
  const std::vector<std::vector<QWidget*>> rows = {
      {title1},
      {Priorities, ListBox1, ListBox2},
      {RadioGroup1, RadioGroup2, RadioGroup4, RadioGroup5},
      {Label1, Label2, CheckBox1},
      {Label3, Label4}};
  int shift = 0;
  int above = 0;
  for (const std::vector<QWidget*>& row : rows) {
    int top = row.front()->y() + shift;
    for (QWidget* w : row) top = std::min(top, w->y() + shift);
    if (above > 0) shift += std::max(0, above + Scaled(8, scale_) - top);
    above = 0;
    for (QWidget* w : row) {
      w->move(w->x(), w->y() + shift);
      above = std::max(above, w->geometry().bottom() + 1);
    }
  }
  // The client area reaches the design's right and bottom margins beyond the last control.
  int right = StringGrid1->geometry().right();
  int bottom = StringGrid1->geometry().bottom();
  for (const std::vector<QWidget*>& row : rows)
    for (QWidget* w : row) {
      right = std::max(right, w->geometry().right());
      bottom = std::max(bottom, w->geometry().bottom());
    }
  centralWidget()->setMinimumSize(std::max(Scaled(617, scale_), right + Scaled(24, scale_)),
                                  std::max(Scaled(545, scale_), bottom + Scaled(16, scale_)));
  adjustSize();
}

ClickLabel* TForm1::SettingLabelControl(SettingLabel label) const {
  switch (label) {
    case SettingLabel::MinimalSize: return Label1;
    case SettingLabel::Debug: return Label2;
    case SettingLabel::Clusters: return Label3;
    case SettingLabel::Repetitions: return Label4;
  }
  return Label1;
}

void TForm1::SetLabelText(SettingLabel label, const QString& text) {
  ClickLabel* control = SettingLabelControl(label);
  control->setText(text);
  control->adjustSize();
}

QString TForm1::LabelText(SettingLabel label) const { return SettingLabelControl(label)->text(); }

void TForm1::SetTitleText(const std::string& text) {
  title1->setText(ToQt(text));
  title1->setCursorPosition(0);
  // The title keeps the bytes it was given, not the field's shown form of them.
  commands_.title1Change(text);
}

void TForm1::ShowClusteringGrid(int units) {
  units = std::max(units, 0);
  StringGrid1->setRowCount(units);
  const AnalysisState& s = commands_.State();
  for (int r = 1; r <= units; ++r) {
    // The unit's name goes with its number: the column keeps the number alone.
    const QString name =
        r <= UnitSlots ? ToQt(s.UnitName[static_cast<size_t>(r)]).trimmed() : QString();
    const QString tip = QStringLiteral("Unit ") + QString::number(r) +
                        (name.isEmpty() ? QString() : QStringLiteral(": ") + name);
    auto* heading = new QTableWidgetItem(ToQt(WideIntText(r, 5)));
    heading->setToolTip(tip);
    StringGrid1->setVerticalHeaderItem(r - 1, heading);
    auto* cell = new QTableWidgetItem(ToQt(WideIntText(0, 5)));
    cell->setToolTip(tip);
    StringGrid1->setItem(r - 1, 0, cell);
  }
  StringGrid1->show();
}

void TForm1::HideClusteringGrid() { StringGrid1->hide(); }

QString TForm1::Cell(int col, int row) const {
  if (row == 0) return col == 0 ? QStringLiteral("Unit") : QStringLiteral("Cluster");
  if (row < 0 || row > StringGrid1->rowCount()) return QString();
  if (col == 0) {
    const QTableWidgetItem* heading = StringGrid1->verticalHeaderItem(row - 1);
    return heading ? heading->text() : QString();
  }
  const QTableWidgetItem* item = StringGrid1->item(row - 1, 0);
  return item ? item->text() : QString();
}

int TForm1::GridRowCount() const { return StringGrid1->rowCount() + 1; }

void TForm1::FillList(ListKind list, const std::vector<std::string>& items) {
  QListWidget* control = list == ListKind::Weights ? ListBox1 : ListBox2;
  const int selected = SelectedItem(list);
  control->clear();
  for (const std::string& item : items) control->addItem(ToQt(item));
  if (selected >= 0 && selected < control->count()) control->setCurrentRow(selected);
}

int TForm1::SelectedItem(ListKind list) const {
  const QListWidget* control = list == ListKind::Weights ? ListBox1 : ListBox2;
  const QList<QListWidgetItem*> selected = control->selectedItems();
  return selected.isEmpty() ? -1 : control->row(selected.first());
}

bool TForm1::TraceChecked() const { return CheckBox1->isChecked(); }

int TForm1::SaveModeIndex() const { return std::max(RadioButtons4->checkedId(), 0); }

void TForm1::SetChoice(ChoiceGroup group, int index) {
  QButtonGroup* buttons = group == ChoiceGroup::ErrorType ? RadioButtons1 : RadioButtons2;
  if (group == ChoiceGroup::Approach) buttons = RadioButtons5;
  if (QAbstractButton* button = buttons->button(index)) button->setChecked(true);
}

std::string TForm1::GridEditText(int row, const std::string& cellText) {
  std::string text = cellText;
  Handle([&] { text = commands_.StringGrid1GetEditText(1, row, cellText); });
  return text;
}

void TForm1::GridSetEditText(int row, const std::string& text) {
  Handle([&] { commands_.StringGrid1SetEditText(1, row, text); });
}

// A double click on a weight or priority item, or Enter or Space on it.
void TForm1::ActOnListItem(bool weights) {
  Handle([this, weights] {
    if (weights)
      commands_.ListBox1DblClick();
    else
      commands_.ListBox2DblClick();
  });
}

void TForm1::Handle(const std::function<void()>& handler) {
  if (busy_ || exitStatus_) return;
  busy_ = true;
  ++commandSerial_;
  try {
    handler();
  } catch (const ProgramExit& exit) {
    busy_ = false;
    RequestExit(exit.status);
    return;
  } catch (const std::exception& error) {
    commands_.State().Ui().ShowMessage(error.what());
  } catch (...) {
    commands_.State().Ui().ShowMessage("The command failed.");
  }
  busy_ = false;
}

void TForm1::LongCommand(const std::function<void()>& handler, bool run) {
  if (busy_ || exitStatus_) return;
  if (run) {
    running_ = true;
    emit runGoing(true);
  }
  Handle(handler);
  if (run) {
    running_ = false;
    emit runGoing(false);
  }
  // Nothing clicked or typed while the command ran is acted on once it has ended.
  if (guard_) guard_->DropPending();
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    close();
  }
}

void TForm1::RequestExit(int status) {
  exitStatus_ = status;
  emit exitRequested(status);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A command in progress (a Run repainting, a dialog open) finishes first; a Run is asked to
  // stop, and the window closes once it has.
  if (busy_) {
    if (running_) {
      closeAfterRun_ = true;
      emit stopRequested();
    }
    event->ignore();
    return;
  }
  if (!exitStatus_) {
    Handle([this] { commands_.FormClose(); });
    if (!exitStatus_) RequestExit(0);
  }
  event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == ListBox1 || watched == ListBox2)) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool act = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                      key->key() == Qt::Key_Space) &&
                     !(key->modifiers() & ~Qt::KeypadModifier);
    auto* list = static_cast<QListWidget*>(watched);
    const bool weights = list == ListBox1;
    const ListKind kind = weights ? ListKind::Weights : ListKind::Priorities;
    // The item the keyboard stands on is the one acted on, selected first if it is not yet.
    if (act && SelectedItem(kind) < 0 && list->currentRow() >= 0)
      list->setCurrentRow(list->currentRow(), QItemSelectionModel::ClearAndSelect);
    if (act && SelectedItem(kind) >= 0) {
      ActOnListItem(weights);
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonDblClick) {
    const bool weights = watched == ListBox1->viewport();
    if (weights || watched == ListBox2->viewport()) {
      const ListKind list = weights ? ListKind::Weights : ListKind::Priorities;
      // Without a selected item there is nothing to act on.
      if (SelectedItem(list) >= 0) ActOnListItem(weights);
      return true;
    }
  }
  if (watched == corner_ && event->type() == QEvent::Paint) {
    auto* corner = static_cast<QWidget*>(watched);
    QPainter painter(corner);
    QStyleOptionHeader option;
    option.initFrom(corner);
    // The corner takes no clicks, but its heading reads like the other headings.
    option.state |= QStyle::State_Enabled;
    option.palette.setCurrentColorGroup(QPalette::Active);
    option.rect = corner->rect();
    option.text = QStringLiteral("Unit");
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.position = QStyleOptionHeader::OnlyOneSection;
    corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace karvelt
