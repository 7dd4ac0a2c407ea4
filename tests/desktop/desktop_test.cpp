// The desktop windows on the offscreen platform: controls and start texts, the handlers behind
// clicks and double clicks, the grid's editor, a Run's Result lines, closing, the modal boxes
// and pictures of the windows.
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

#include "environment/format.h"
#include "state/decl.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "picture/picture_painter.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_program.h"
#include "ui/qt_ui.h"
#include "ui/qt_window_placement.h"

namespace karvelt {
namespace {

// Answers the boxes from queues and records what they were asked.
class ScriptedDialogs : public QtDialogs {
 public:
  struct Query {
    std::string caption, prompt, text;
  };
  std::deque<std::optional<std::string>> inputs;  // nullopt or an empty queue: Cancel
  std::deque<std::string> files;                  // an empty queue: Cancel
  std::vector<std::string> messages;
  std::vector<Query> queries;
  std::vector<std::string> filters;

  std::vector<std::pair<std::string, std::vector<std::string>>> warningBoxes;  // file, lines

  std::function<void()> onYesNo;  // runs when the yes/no question is asked

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool AskYesNo(const std::string&) override {
    if (onYesNo) onYesNo();
    return false;
  }
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& text) override {
    queries.push_back({caption, prompt, text});
    if (inputs.empty()) return false;
    const std::optional<std::string> answer = inputs.front();
    inputs.pop_front();
    if (!answer) return false;
    text = *answer;
    return true;
  }
  void ShowWarnings(const std::string& file, const std::vector<std::string>& lines) override {
    warningBoxes.emplace_back(file, lines);
  }
  bool ChooseFile(std::string& name, const std::string& filter) override {
    filters.push_back(filter);
    if (files.empty()) return false;
    name = files.front();
    files.pop_front();
    return true;
  }
};

std::string CrLf(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

void WriteFile(const QString& name, const std::string& bytes) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

QByteArray ReadFile(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A temporary folder that is the current directory for its lifetime, where Load looks for the
// information file.
class WorkFolder {
 public:
  WorkFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
  ~WorkFolder() { QDir::setCurrent(previous_); }
  QStringList Entries() const {
    return QDir(dir_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
  }
  // Two groups of two units tied within, and a model of two clusters.
  void WriteProblem() const {
    WriteFile("p.net", CrLf({"*Vertices 4", "1 \"a\"", "2 \"b\"", "3 \"c\"", "4 \"d\"", "*Matrix",
                             "0 1 0 0", "1 0 0 0", "0 0 0 1", "0 0 1 0"}));
    WriteFile("p.mdl", CrLf({"two clusters", "2", " 0 3 1 0 1"}));
    WriteFile("PELMA.INF", "p.env\r\n");
  }

 private:
  QTemporaryDir dir_;
  QString previous_;
};

// The program with scripted boxes, its windows shown.
struct Program {
  ScriptedDialogs dialogs;
  DesktopProgram program{&dialogs};
  TForm1& form = program.Form1();
  AnalysisState& s = program.State();

  Program() {
    program.Show();
    if (!QTest::qWaitForWindowExposed(&form)) qWarning("main window not exposed");
  }
  void Load() {
    for (const char* name : {"p.env", "p.lst", "p.net", "p.mdl", "p.clu", "p.ana"})
      dialogs.files.push_back(name);
    form.Load1->trigger();
  }
  void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
  void DoubleClick(QListWidget* list, int row) {
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }
};

QStringList Items(const QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

QStringList RadioTexts(const QGroupBox* group) {
  QStringList texts;
  for (const QRadioButton* b : group->findChildren<QRadioButton*>()) texts << b->text();
  return texts;
}

// Room for the caption in a title bar: the text in a bold font a quarter larger than the box's,
// and the window's icon and buttons.
int TitleNeeds(const QString& caption, const QWidget* box) {
  QFont font = box->font();
  font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() * 5 / 4 : 16);
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(caption) + 100;
}

// The distinct advances of the characters a trace line is made of.
std::set<int> Advances(const QFont& font) {
  const QFontMetrics fm(font);
  std::set<int> advances;
  for (const QChar c : QStringLiteral("0123456789 -.=iWmovetranspseuncl"))
    advances.insert(fm.horizontalAdvance(c));
  return advances;
}

// The files a session leaves.
QList<QByteArray> SessionFiles() {
  return {ReadFile("p.lst"), ReadFile("p.clu"), ReadFile("p.ana"), ReadFile("p.env"),
          ReadFile("PELMA.INF")};
}

// Runs `act` on the next modal box once it shows.
void WhenModal(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      act(modal);
    }
  });
  timer->start(10);
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void ControlsAndStartTexts();
  void EqualAdvancesMeasuresTheFont_data();
  void EqualAdvancesMeasuresTheFont();
  void LayoutClipsNothing();
  void MainLayoutTakesTallerControls_data();
  void MainLayoutTakesTallerControls();
  void LabelClicksDriveTheHandlers_data();
  void LabelClicksDriveTheHandlers();
  void ListDoubleClicksDriveTheHandlers();
  void GridEditStoresAsTheUserTypes();
  void RunFillsTheResultWindowAndRepaints();
  void CommandsNeverOverlap();
  void ClosingBeforeAnyLoadWritesNothing();
  void ClosingAfterARunWritesTheReport();
  void FatalErrorShowsItsMessageAndEndsWithStatus1();
  void MessageAndYesNoBoxes();
  void PlacementFitsTheScreen_data();
  void PlacementFitsTheScreen();
  void PlacementScalesWithTheDesign();
  void WindowsOpenInsideTheScreen();
  void ModelWarningsComeInOneBoxPerLoad();
  void WarningsBoxListsEveryWarning();
  void InputQueryBox();
  void FileBoxStartsAtTheNameAndTakesANewOne();
  void FileFilters_data();
  void FileFilters();
  void PictureWindowFollowsLoadAndRun();
  void PictureWindowSavesPngAndSvg();
  void PictureCellTooltipNamesItsUnitsAndValue();
  void InputDuringARunIsDropped_data();
  void InputDuringARunIsDropped();
  void StopEndsTheRunAfterTheRepetitionInProgress_data();
  void StopEndsTheRunAfterTheRepetitionInProgress();
  void BoxesShowTheirWholeCaption_data();
  void BoxesShowTheirWholeCaption();
  void KeyboardReachesMenusAndSettings();
  void DroppedClickLeavesTheFocus();
  void AFileThatCannotBeWrittenIsNamedWithItsRole_data();
  void AFileThatCannotBeWrittenIsNamedWithItsRole();
  void EnterOrSpaceOnAListItemActsAsADoubleClick_data();
  void EnterOrSpaceOnAListItemActsAsADoubleClick();
  void LoadAndRunFromEveryWindow_data();
  void LoadAndRunFromEveryWindow();
  void ControlsShowTheValuesInEffect();
  void PicturesOfTheWindows();
  void ApproachChoiceSetsTheCriterionOfTheRun();
};

void DesktopTest::ControlsAndStartTexts() {
  Program p;
  TForm1& f = p.form;
  QCOMPARE(f.windowTitle(), QStringLiteral("Karvelt"));
  QStringList menus;
  for (QAction* a : f.menuBar()->actions()) menus << a->text().remove(QLatin1Char('&'));
  QCOMPARE(menus, (QStringList{"Files", "Run", "About", "Picture"}));
  QCOMPARE(f.Load1->text().remove(QLatin1Char('&')), QStringLiteral("Load"));
  QVERIFY(f.menuBar()->actions()[0]->menu()->actions() == QList<QAction*>{f.Load1});
  QVERIFY(f.title1->isReadOnly());
  QVERIFY(f.title1->text().isEmpty());
  QCOMPARE(f.ListBox1->count(), 0);
  QCOMPARE(Items(f.ListBox2), (QStringList{"  1", "  2", "  3", "  4", "  5", "  6", "  7", "  8",
                                           "  9", "10", "11", "12", "13"}));
  QCOMPARE(f.Priorities->text(), QStringLiteral("Priorities"));
  QVERIFY(f.StringGrid1->isHidden());
  const std::tuple<QGroupBox*, QButtonGroup*, QString, QStringList> groups[] = {
      {f.RadioGroup1, f.RadioButtons1, "Error Type", {"Constant", "Size"}},
      {f.RadioGroup2, f.RadioButtons2, "Values", {"Without", "Averages"}},
      {f.RadioGroup4, f.RadioButtons4, "Save", {"No", "Ask", "Opt", "All"}},
      {f.RadioGroup5, f.RadioButtons5, "Approach", {"Binary", "Valued", "Hom ss", "Hom ad"}}};
  for (const auto& [group, buttons, caption, items] : groups) {
    QCOMPARE(group->title(), caption);
    QCOMPARE(RadioTexts(group), items);
    QCOMPARE(buttons->checkedId(), 0);
  }
  const std::pair<ClickLabel*, QString> labels[] = {
      {f.Label1, "Minimal dom/fun/reg size: 1"}, {f.Label2, "Debug: 1"},
      {f.Label3, "Number of clusters: 2"}, {f.Label4, "Number of repetitions: 50"}};
  for (const auto& [label, text] : labels) {
    QCOMPARE(label->text(), text);
    QCOMPARE(label->toolTip(), QStringLiteral("Click to change"));
  }
  QCOMPARE(f.CheckBox1->text(), QStringLiteral("Trace"));
  QVERIFY(!f.CheckBox1->isChecked());
  QCOMPARE(f.CheckBox1->layoutDirection(), Qt::RightToLeft);

  TForm2& analysis = p.program.Form2();
  TForm3& result = p.program.Form3();
  QCOMPARE(analysis.windowTitle(), QStringLiteral("Analysis"));
  QVERIFY(analysis.isVisible());
  QVERIFY(analysis.Memo1->toPlainText().isEmpty());
  QCOMPARE(analysis.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(result.windowTitle(), QStringLiteral("Result"));
  QVERIFY(result.isVisible());
  // Over the main window only: a tool window of it, not one that stays over every window.
  QCOMPARE(result.windowType(), Qt::Tool);
  QVERIFY(result.windowHandle());
  QCOMPARE(result.windowHandle()->transientParent(), f.windowHandle());
  QVERIFY(!(result.windowFlags() & Qt::WindowStaysOnTopHint));
  QCOMPARE(result.Memo1->document()->blockCount(), 12);
  QVERIFY(result.Memo1->toPlainText().trimmed().isEmpty());
  QCOMPARE(result.ScrollBar1->value(), 0);
  QCOMPARE(result.ScrollBar1->minimum(), 0);
  QCOMPARE(result.ScrollBar1->maximum(), 100);
  QCOMPARE(result.Stop1->text(), QStringLiteral("Stop"));
  QVERIFY(!result.Stop1->isEnabled());
  QVERIFY(result.rect().contains(result.Stop1->geometry()));

  // The numbers padded with two blanks per missing digit stand in line in the lists, the grid
  // and the Result window; the Analysis log takes the fixed-pitch font.
  for (QWidget* w : {static_cast<QWidget*>(f.ListBox1), static_cast<QWidget*>(f.ListBox2),
                     static_cast<QWidget*>(f.StringGrid1), static_cast<QWidget*>(result.Memo1)}) {
    const QFontMetrics fm(w->font());
    const int width = fm.horizontalAdvance(QString::fromStdString(WideIntText(7, 5)));
    for (int n : {10, 99, 250, 12345})
      QVERIFY2(fm.horizontalAdvance(QString::fromStdString(WideIntText(n, 5))) == width,
               qPrintable(w->objectName()));
    QCOMPARE(fm.horizontalAdvance("  1"), fm.horizontalAdvance("13"));
    QVERIFY(BlanksPadDigits(w->font()));
  }
  // The log's characters all advance alike, whatever the font says of its pitch; a system
  // monospace font that does so is the one taken.
  QCOMPARE(Advances(analysis.Memo1->font()).size(), size_t{1});
  QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  system.setPixelSize(13);
  if (Advances(system).size() == 1)
    QCOMPARE(QFontInfo(analysis.Memo1->font()).family(), QFontInfo(system).family());
  for (QWidget* w : {static_cast<QWidget*>(f.Label1), static_cast<QWidget*>(f.title1),
                     static_cast<QWidget*>(f.RadioGroup1), static_cast<QWidget*>(f.CheckBox1),
                     static_cast<QWidget*>(f.ListBox1), static_cast<QWidget*>(result.Memo1)}) {
    QVERIFY2(Advances(w->font()).size() > 1, qPrintable(w->objectName()));
    QCOMPARE(w->font().pixelSize(), 13);
  }
}

// Fonts whose pitch flag Qt reports wrongly or rightly are told apart by their advances. The
// fonts come with scripts/install-deps (fonts-dejavu-core, fonts-noto-mono).
void DesktopTest::EqualAdvancesMeasuresTheFont_data() {
  QTest::addColumn<QString>("family");
  QTest::addColumn<bool>("equal");
  QTest::newRow("Noto Sans Mono") << "Noto Sans Mono" << true;
  QTest::newRow("DejaVu Sans Mono") << "DejaVu Sans Mono" << true;
  QTest::newRow("DejaVu Sans") << "DejaVu Sans" << false;
}

void DesktopTest::EqualAdvancesMeasuresTheFont() {
  QFETCH(QString, family);
  QFETCH(bool, equal);
  QFont font(family);
  font.setPixelSize(13);
  QCOMPARE(QFontInfo(font).family(), family);
  QCOMPARE(Advances(font).size() == 1, equal);
  QCOMPARE(EqualAdvances(font), equal);
}

// No control of the main window is cut, and none reaches into another, with the widest texts
// its labels can take and the grid shown.
void CheckMainLayout(TForm1& f) {
  f.ShowClusteringGrid(250);
  f.SetLabelText(SettingLabel::MinimalSize, "Minimal dom/fun/reg size: 250");
  f.SetLabelText(SettingLabel::Debug, "Debug: 4");
  f.SetLabelText(SettingLabel::Clusters, "Number of clusters: 50");
  f.SetLabelText(SettingLabel::Repetitions, "Number of repetitions: 2147483646");
  const QList<QWidget*> controls = {f.title1,      f.ListBox1,    f.Priorities,  f.ListBox2,
                                    f.StringGrid1, f.RadioGroup1, f.RadioGroup2, f.RadioGroup4,
                                    f.Label1,      f.Label2,      f.CheckBox1,   f.Label3,
                                    f.Label4,      f.RadioGroup5};
  const QRect client = f.centralWidget()->rect();
  for (int i = 0; i < controls.size(); ++i) {
    QWidget* a = controls[i];
    QVERIFY2(client.contains(a->geometry()), qPrintable(a->objectName()));
    QVERIFY2(a->width() >= a->minimumSizeHint().width(), qPrintable(a->objectName()));
    QVERIFY2(a->height() >= a->minimumSizeHint().height(), qPrintable(a->objectName()));
    for (int j = i + 1; j < controls.size(); ++j)
      QVERIFY2(!a->geometry().intersects(controls[j]->geometry()),
               qPrintable(a->objectName() + " overlaps " + controls[j]->objectName()));
  }
  for (QLabel* label : {f.Label1, f.Label2, f.Label3, f.Label4})
    QVERIFY(label->width() >= label->sizeHint().width());
  // The grid shows a whole unit number and cluster; the lists a whole weight and priority text.
  const QFontMetrics fixed(f.StringGrid1->font());
  QVERIFY(f.StringGrid1->verticalHeader()->width() >=
          fixed.horizontalAdvance(QString::fromStdString(WideIntText(250, 5))));
  QVERIFY(f.StringGrid1->columnWidth(0) >=
          fixed.horizontalAdvance(QString::fromStdString(IntTextWidth(0, 10))));
  QVERIFY(f.ListBox1->viewport()->width() >=
          fixed.horizontalAdvance("10    1.000  density =     0.750    0.500"));
  QVERIFY(f.ListBox2->viewport()->height() >=
          13 * f.ListBox2->visualItemRect(f.ListBox2->item(0)).height());
}

void DesktopTest::LayoutClipsNothing() {
  Program p;
  CheckMainLayout(p.form);
  if (QTest::currentTestFailed()) return;
  // The Result window shows its twelve lines whole, even a long count with a long error.
  TForm3& result = p.program.Form3();
  const QString widest = QString::fromStdString(WideIntText(2147483646, 5) + RealText(1234567.891));
  const QFontMetrics resultFont(result.Memo1->font());
  QVERIFY(result.Memo1->viewport()->width() > resultFont.horizontalAdvance(widest));
  QVERIFY(result.Memo1->viewport()->height() >= 12 * resultFont.lineSpacing());
  QVERIFY(result.rect().contains(result.ScrollBar1->geometry()));
  QVERIFY(!result.Memo1->geometry().intersects(result.ScrollBar1->geometry()));
}

// A style whose check boxes and radio buttons are as tall as a finger.
class TallIndicators : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_IndicatorHeight || metric == PM_ExclusiveIndicatorHeight) return 40;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// Controls taller than the design's, from larger fonts than the program's or from a style: they
// grow and the rows below them make room.
void DesktopTest::MainLayoutTakesTallerControls_data() {
  QTest::addColumn<int>("pixels");
  QTest::addColumn<bool>("tall");  // with TallIndicators
  QTest::newRow("22 pixels") << 22 << false;
  QTest::newRow("tall radio buttons") << 13 << true;
}

void DesktopTest::MainLayoutTakesTallerControls() {
  QFETCH(int, pixels);
  QFETCH(bool, tall);
  const QString style = QApplication::style()->name();
  if (tall) QApplication::setStyle(new TallIndicators(style));
  const auto restore = qScopeGuard([&] {
    if (tall) QApplication::setStyle(style);
  });
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixels);
  AnalysisState state;
  MainCommands commands(state);
  TForm1 form(commands, font, font);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  if (tall) QVERIFY(form.RadioGroup4->height() >= 4 * 40);
  CheckMainLayout(form);
}

void DesktopTest::LabelClicksDriveTheHandlers_data() {
  QTest::addColumn<int>("label");
  QTest::addColumn<QStringList>("answers");  // "-" cancels
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("prompt");
  QTest::addColumn<QStringList>("editTexts");  // the edit text of each showing
  QTest::addColumn<QString>("text");           // the label afterwards
  QTest::addColumn<int>("value");              // the state afterwards
  QTest::newRow("minimal size") << 1 << QStringList{"13", "5"}
                                << "Minimal dom/fun/reg size " << "Number between 1 and 12"
                                << QStringList{"1", "13"} << "Minimal dom/fun/reg size: 5" << 5;
  QTest::newRow("debug") << 2 << QStringList{"3"} << "0 - stop,  1 - short list,  2 - list all "
                         << "Number between 0 and 4" << QStringList{"1"} << "Debug: 3" << 3;
  QTest::newRow("clusters") << 3 << QStringList{"0"} << "Number of clusters 0=Read Clustering"
                            << "Number between 0 and 4" << QStringList{"2"}
                            << "Number of clusters: 0" << 0;
  QTest::newRow("repetitions") << 4 << QStringList{"0", "2147483647", " 1000"}
                               << "Number of repetitions " << "Number between 1 and 2147483646"
                               << QStringList{"50", "0", "2147483647"}
                               << "Number of repetitions: 1000" << 1000;
  QTest::newRow("repetitions cancelled")
      << 4 << QStringList{"-"} << "Number of repetitions " << "Number between 1 and 2147483646"
      << QStringList{"50"} << "Number of repetitions: 50" << 50;
}

void DesktopTest::LabelClicksDriveTheHandlers() {
  QFETCH(int, label);
  QFETCH(QStringList, answers);
  QFETCH(QString, caption);
  QFETCH(QString, prompt);
  QFETCH(QStringList, editTexts);
  QFETCH(QString, text);
  QFETCH(int, value);
  Program p;
  p.s.UnitCount = 12;
  p.s.ModelClusterCount = 4;
  p.s.MinimalSize = 1;
  p.s.DebugLevel = 1;
  for (const QString& a : answers)
    p.dialogs.inputs.push_back(a == "-" ? std::nullopt
                                        : std::optional<std::string>(a.toStdString()));
  ClickLabel* labels[] = {p.form.Label1, p.form.Label2, p.form.Label3, p.form.Label4};
  p.Click(labels[label - 1]);
  QCOMPARE(static_cast<int>(p.dialogs.queries.size()), editTexts.size());
  for (int i = 0; i < editTexts.size(); ++i) {
    QCOMPARE(QString::fromStdString(p.dialogs.queries[i].caption), caption);
    QCOMPARE(QString::fromStdString(p.dialogs.queries[i].prompt), prompt);
    QCOMPARE(QString::fromStdString(p.dialogs.queries[i].text), editTexts[i]);
  }
  QCOMPARE(labels[label - 1]->text(), text);
  const int state[] = {p.s.MinimalSize, p.s.DebugLevel, p.s.ClustersWanted, p.s.Repetitions};
  QCOMPARE(state[label - 1], value);
  if (label == 3) {
    // 0 clusters: the grid for a given clustering, one row per unit under the headings.
    QVERIFY(p.form.StringGrid1->isVisible());
    QCOMPARE(p.form.GridRowCount(), 13);
    QCOMPARE(p.form.Cell(0, 0), QStringLiteral("Unit"));
    QCOMPARE(p.form.Cell(1, 0), QStringLiteral("Cluster"));
    QCOMPARE(p.form.Cell(0, 9), QStringLiteral("        9"));
    QCOMPARE(p.form.Cell(0, 12), QStringLiteral("      12"));
    QCOMPARE(p.form.Cell(1, 12), QStringLiteral("        0"));
  }
}

void DesktopTest::ListDoubleClicksDriveTheHandlers() {
  WorkFolder folder;
  folder.WriteProblem();
  Program p;
  p.Load();
  QVERIFY2(p.dialogs.messages.empty(), p.dialogs.messages.empty() ? "" : p.dialogs.messages[0].c_str());
  QVERIFY(p.s.ProblemLoaded);
  QCOMPARE(p.form.ListBox1->count(), 13);
  QCOMPARE(p.form.title1->text(), QStringLiteral("p.net"));
  QCOMPARE(p.program.Form2().Memo1->toPlainText(), QStringLiteral("p.net"));

  // A new weight for type 2.
  p.dialogs.inputs = {"1234.5"};
  p.DoubleClick(p.form.ListBox1, 2);
  QCOMPARE(p.dialogs.queries.size(), size_t{1});
  QCOMPARE(p.dialogs.queries[0].caption, std::string("New weight "));
  QCOMPARE(p.dialogs.queries[0].text, std::string("   1.00000"));
  QCOMPARE(p.s.TypeWeight[2], 1234.5);
  QCOMPARE(p.form.ListBox1->item(2)->text(), QStringLiteral("  3 1234.500  row-dominant"));

  // The density type asks for its densities too, also when the weight is cancelled.
  p.dialogs.queries.clear();
  p.dialogs.inputs = {std::nullopt, "0.6", "0.25"};
  p.DoubleClick(p.form.ListBox1, 9);
  QCOMPARE(p.dialogs.queries.size(), size_t{3});
  QCOMPARE(p.dialogs.queries[1].caption, std::string("dia-density = "));
  QCOMPARE(p.dialogs.queries[2].caption, std::string("out-density = "));
  QCOMPARE(p.s.DiaDensity, 0.6);
  QCOMPARE(p.s.OutDensity, 0.25);
  QVERIFY(p.form.ListBox1->item(9)->text().endsWith(QStringLiteral(" =     0.600    0.250")));

  // Priority 5 for type 2 trades places with type 4, which had 5.
  p.dialogs.queries.clear();
  p.dialogs.inputs = {"5"};
  p.DoubleClick(p.form.ListBox2, 2);
  QCOMPARE(p.dialogs.queries.size(), size_t{1});
  QCOMPARE(p.dialogs.queries[0].caption, std::string("Priority"));
  QCOMPARE(p.dialogs.queries[0].prompt, std::string("Number between 0 and 13"));
  QCOMPARE(int{p.s.TypePriority[2]}, 5);
  QCOMPARE(int{p.s.TypePriority[4]}, 3);
  QCOMPARE(p.form.ListBox2->item(2)->text(), QStringLiteral("  5"));
  QCOMPARE(p.form.ListBox2->item(4)->text(), QStringLiteral("  3"));
  QVERIFY(p.dialogs.messages.empty());

  // A double click with nothing selected asks nothing.
  p.dialogs.queries.clear();
  for (QListWidget* list : {p.form.ListBox1, p.form.ListBox2}) {
    list->clearSelection();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       QPoint(4, list->viewport()->height() - 2));
  }
  QVERIFY(p.dialogs.queries.empty());
}

void DesktopTest::GridEditStoresAsTheUserTypes() {
  Program p;
  p.s.UnitCount = 12;
  p.s.ModelClusterCount = 4;
  p.dialogs.inputs = {"0"};
  p.Click(p.form.Label3);
  QTableWidget* grid = p.form.StringGrid1;
  QVERIFY(grid->isVisible());
  grid->setFocus();
  grid->setCurrentCell(4, 0);  // unit 5
  QTest::keyClick(grid, Qt::Key_3);
  QLineEdit* editor = grid->viewport()->findChild<QLineEdit*>();
  QVERIFY(editor);
  QCOMPARE(editor->text(), QStringLiteral("3"));
  QCOMPARE(int{p.s.GivenClustering[5]}, 3);
  QTest::keyClicks(editor, "00");
  QCOMPARE(int{p.s.GivenClustering[5]}, 44);  // 300 as a byte
  QTest::keyClick(editor, Qt::Key_Return);
  QTRY_COMPARE(p.form.Cell(1, 5), QStringLiteral("300"));  // committed once the editor closes

  // Editing starts from the cell's number in ten columns.
  grid->setFocus();
  grid->setCurrentCell(4, 0);
  QTest::keyClick(grid, Qt::Key_F2);
  editor = grid->viewport()->findChild<QLineEdit*>();
  QVERIFY(editor);
  QCOMPARE(editor->text(), QStringLiteral("       300"));
  QTest::keyClick(editor, Qt::Key_Escape);
  QCOMPARE(int{p.s.GivenClustering[5]}, 44);
  QCOMPARE(int{p.s.GivenClustering[4]}, 0);
}

void DesktopTest::RunFillsTheResultWindowAndRepaints() {
  WorkFolder folder;
  folder.WriteProblem();
  Program p;
  p.Load();
  QVERIFY(p.s.ProblemLoaded);
  p.dialogs.inputs = {"200"};
  p.Click(p.form.Label4);
  QCOMPARE(p.s.Repetitions, 200);

  // The Result window is painted while the Run goes on, not only when it has ended.
  TForm3& result = p.program.Form3();
  p.program.Ui().SetRepaintInterval(0);
  struct PaintCounter : QObject {
    TForm1* form;
    int paintsDuringRun = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint && form->Busy()) ++paintsDuringRun;
      return false;
    }
  } counter;
  counter.form = &p.form;
  result.Memo1->viewport()->installEventFilter(&counter);
  p.form.Run1->trigger();
  QVERIFY2(p.dialogs.messages.empty(), p.dialogs.messages.empty() ? "" : p.dialogs.messages[0].c_str());
  QVERIFY(counter.paintsDuringRun > 1);

  // Lines 0 to 9: the best ten of the series; line 11: the repetition count.
  int shown = 0;
  for (int e = 1; e <= 10; ++e) {
    const TopTenEntry& entry = p.s.TopTen[e];
    const std::string expected = entry.Error < EmptyLimit
                                     ? WideIntText(entry.Count, 5) + RealText(entry.Error)
                                     : std::string(" ");
    QCOMPARE(result.Line(e - 1).toStdString(), expected);
    if (entry.Error < EmptyLimit) ++shown;
  }
  QVERIFY(shown >= 1);
  QCOMPARE(result.Line(10), QStringLiteral(" "));
  QCOMPARE(result.Line(11).toStdString(), IntTextWidth(200, 7));
  QCOMPARE(result.ScrollBar1->value(), 100);
  QCOMPARE(result.Memo1->document()->blockCount(), 12);
  QCOMPARE(result.Memo1->document()->findBlockByNumber(11).text(), result.Line(11));
}

void DesktopTest::CommandsNeverOverlap() {
  Program p;
  bool inner = false;
  bool stillVisible = false;
  p.form.Handle([&] {
    p.form.Handle([&] { inner = true; });
    p.form.close();  // the window system's close while a command runs
    stillVisible = p.form.isVisible();
  });
  QVERIFY(!inner);
  QVERIFY(stillVisible);
  QVERIFY(!p.form.ExitStatus());
  // A failure that is no file error is shown and the program goes on.
  p.form.Handle([] { throw std::runtime_error("out of room"); });
  QCOMPARE(p.dialogs.messages, std::vector<std::string>{"out of room"});
  QVERIFY(!p.form.Busy());
}

void DesktopTest::ClosingBeforeAnyLoadWritesNothing() {
  WorkFolder folder;
  Program p;
  QSignalSpy exits(&p.form, &TForm1::exitRequested);
  QVERIFY(p.form.close());
  QCOMPARE(exits.count(), 1);
  QCOMPARE(exits[0][0].toInt(), 0);
  QCOMPARE(p.form.ExitStatus(), std::optional<int>(0));
  QVERIFY(folder.Entries().isEmpty());
  QVERIFY(p.dialogs.messages.empty());
}

void DesktopTest::ClosingAfterARunWritesTheReport() {
  WorkFolder folder;
  folder.WriteProblem();
  Program p;
  p.Load();
  p.form.Run1->trigger();
  QVERIFY(p.s.ReportDue);
  const QByteArray listBefore = ReadFile("p.lst");
  QVERIFY(ReadFile("p.clu").isEmpty());
  QVERIFY(p.form.close());
  QCOMPARE(p.form.ExitStatus(), std::optional<int>(0));
  QVERIFY(p.dialogs.messages.empty());
  // The report went to the list file, the best clustering to the partition file, and the
  // environment was written.
  QVERIFY(ReadFile("p.lst").size() > listBefore.size());
  QVERIFY(!ReadFile("p.clu").isEmpty());
  QVERIFY(!ReadFile("p.env").isEmpty());
}

void DesktopTest::FatalErrorShowsItsMessageAndEndsWithStatus1() {
  WorkFolder folder;
  WriteFile("PELMA.INF", "");
  Program p;
  QSignalSpy exits(&p.form, &TForm1::exitRequested);
  p.form.Load1->trigger();
  QCOMPARE(p.dialogs.messages, std::vector<std::string>{"Error bad PELMA.INF file"});
  QCOMPARE(exits.count(), 1);
  QCOMPARE(p.form.ExitStatus(), std::optional<int>(1));
  QVERIFY(p.dialogs.filters.empty());
  // Nothing runs after the end has been decided, not even the closing.
  p.dialogs.inputs = {"7"};
  p.Click(p.form.Label4);
  QVERIFY(p.dialogs.queries.empty());
  p.form.close();
  QCOMPARE(exits.count(), 1);
  QCOMPARE(folder.Entries(), QStringList{"PELMA.INF"});
}

// The outer sizes of the windows under a window manager whose frames have a 21-pixel title
// bar and 1-pixel borders, the main window with the fonts of a common desktop.
WindowSizes FramedSizes(int factor = 1) {
  const auto framed = [factor](int w, int h) { return QSize(w + 2, h + 22) * factor; };
  WindowSizes sizes;
  sizes.main = framed(722, 659);
  sizes.analysis = framed(389, 680);
  sizes.analysisMinimum = framed(260, 240);
  sizes.result = framed(190, 278);
  sizes.picture = framed(760, 820);
  sizes.pictureMinimum = framed(400, 400);
  sizes.scale = factor;
  return sizes;
}

// The windows stand apart, inside the screen: the Picture window covers none of the others.
void CheckPlacement(const QRect& available, const WindowPlacement& place,
                    const WindowSizes& sizes) {
  const std::pair<const char*, QRect> windows[] = {{"main", place.main},
                                                   {"analysis", place.analysis},
                                                   {"result", place.result},
                                                   {"picture", place.picture}};
  for (const auto& [name, rect] : windows) QVERIFY2(available.contains(rect), name);
  QVERIFY(!place.main.intersects(place.analysis));
  QVERIFY(!place.main.intersects(place.result));
  QVERIFY(!place.analysis.intersects(place.result));
  QVERIFY(!place.picture.intersects(place.main));
  QVERIFY(!place.picture.intersects(place.analysis));
  QVERIFY(!place.picture.intersects(place.result));
  QCOMPARE(place.main.size(), sizes.main);
  QCOMPARE(place.result.size(), sizes.result);
  QVERIFY(place.analysis.width() >= sizes.analysisMinimum.width());
  QVERIFY(place.analysis.height() >= sizes.analysisMinimum.height());
  QVERIFY(place.analysis.width() <= sizes.analysis.width());
  QVERIFY(place.analysis.height() <= sizes.analysis.height());
  QVERIFY(place.picture.width() <= sizes.picture.width());
  QVERIFY(place.picture.height() <= sizes.picture.height());
}

void DesktopTest::PlacementFitsTheScreen_data() {
  QTest::addColumn<QRect>("available");
  QTest::addColumn<QPoint>("mainAt");
  QTest::addColumn<bool>("analysisWhole");
  QTest::addColumn<bool>("pictureAbove");  // above the Analysis window rather than beside it
  QTest::addColumn<QSize>("picture");
  QTest::newRow("1280x800") << QRect(0, 0, 1280, 800) << QPoint(0, 0) << false << true
                            << QSize(548, 422);
  QTest::newRow("1366x768") << QRect(0, 0, 1366, 768) << QPoint(0, 0) << false << true
                            << QSize(634, 422);
  // A panel of 27 pixels at the top.
  QTest::newRow("1366x768, panel") << QRect(0, 27, 1366, 741) << QPoint(0, 27) << false << true
                                   << QSize(634, 422);
  QTest::newRow("1280x1024") << QRect(0, 0, 1280, 1024) << QPoint(0, 0) << false << true
                             << QSize(548, 422);
  QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << QPoint(196, 60) << true << false
                             << QSize(593, 842);
  // A panel at the top and a second screen to the left.
  QTest::newRow("1920x1080, panel")
      << QRect(1280, 32, 1920, 1048) << QPoint(1476, 70) << true << false << QSize(593, 842);
}

void DesktopTest::PlacementFitsTheScreen() {
  QFETCH(QRect, available);
  QFETCH(QPoint, mainAt);
  QFETCH(bool, analysisWhole);
  QFETCH(bool, pictureAbove);
  QFETCH(QSize, picture);
  const WindowSizes sizes = FramedSizes();
  const WindowPlacement place = PlaceWindows(available, sizes);
  CheckPlacement(available, place, sizes);
  QCOMPARE(place.main.topLeft(), mainAt);
  QCOMPARE(place.analysis.size() == sizes.analysis, analysisWhole);
  QCOMPARE(place.picture.bottom() < place.analysis.top(), pictureAbove);
  QCOMPARE(place.picture.left() > place.analysis.right(), !pictureAbove);
  QCOMPARE(place.picture.size(), picture);
  // Where the Analysis window is cut short, it reaches down to the screen's bottom, and so does
  // the Result window under it or beside it.
  if (!analysisWhole) {
    QCOMPARE(place.analysis.bottom(), available.bottom());
    QVERIFY(place.result.bottom() <= available.bottom());
  }
}

void DesktopTest::PlacementScalesWithTheDesign() {
  // A screen of 3840x2160 with everything drawn twice as large places the windows as one of
  // 1920x1080 at the design's size does, twice as far.
  const WindowPlacement once = PlaceWindows(QRect(0, 0, 1920, 1080), FramedSizes(1));
  const WindowPlacement twice = PlaceWindows(QRect(0, 0, 3840, 2160), FramedSizes(2));
  CheckPlacement(QRect(0, 0, 3840, 2160), twice, FramedSizes(2));
  const auto doubled = [](const QRect& r) { return QRect(r.topLeft() * 2, r.size() * 2); };
  QCOMPARE(twice.main, doubled(once.main));
  QCOMPARE(twice.analysis, doubled(once.analysis));
  QCOMPARE(twice.result, doubled(once.result));
  QCOMPARE(twice.picture, doubled(once.picture));
}

// Run with a screen of a known size (the desktop_screen_* tests). Every screen of 1280x768 and
// up must take the windows apart; a smaller one has nothing to check.
void DesktopTest::WindowsOpenInsideTheScreen() {
  Program p;
  const QRect available = p.form.screen()->availableGeometry();
  const WindowSizes sizes = p.program.Sizes(p.program.Frame());
  if (available.width() < 1280 || available.height() < 768)
    QSKIP("the screen is smaller than 1280x768");
  p.form.Picture1->trigger();
  TForm4& picture = p.program.Form4();
  QVERIFY(QTest::qWaitForWindowExposed(&picture));
  const WindowPlacement shown{p.form.frameGeometry(), p.program.Form2().frameGeometry(),
                              p.program.Form3().frameGeometry(), picture.frameGeometry()};
  const WindowPlacement planned = p.program.Placement();
  QCOMPARE(shown.main, planned.main);
  QCOMPARE(shown.analysis, planned.analysis);
  QCOMPARE(shown.result, planned.result);
  QCOMPARE(shown.picture, planned.picture);
  CheckPlacement(available, shown, sizes);
  // The picture is drawn to the window it has.
  QCOMPARE(picture.View->size(), picture.centralWidget()->size());
  QVERIFY(picture.View->width() <= picture.width());
}

// A model of two clusters whose 19 definition lines each name a block beyond them.
std::string ModelOfOddLines(int odd) {
  std::string text = "two clusters\r\n2\r\n 0 3 1 0 1\r\n";
  for (int i = 0; i < odd; ++i) text += " 1 " + std::to_string(3 + i) + " 1 1\r\n";
  return text;
}

void DesktopTest::ModelWarningsComeInOneBoxPerLoad() {
  WorkFolder folder;
  folder.WriteProblem();
  WriteFile("p.mdl", ModelOfOddLines(19));
  Program p;
  for (size_t load = 1; load <= 2; ++load) {
    p.Load();
    QVERIFY(p.s.ProblemLoaded);
    QCOMPARE(p.dialogs.warningBoxes.size(), load);
    const auto& [file, lines] = p.dialogs.warningBoxes.back();
    QCOMPARE(file, std::string("p.mdl"));
    QCOMPARE(lines.size(), size_t{19});
    QCOMPARE(lines.front(), std::string("p.mdl, line 4: block (1, 3) is outside the model's 2 "
                                        "clusters, so the line changes nothing"));
    QCOMPARE(lines.back().substr(0, 22), std::string("p.mdl, line 22: block "));
    for (const std::string& message : p.dialogs.messages)
      QVERIFY2(message.find("outside") == std::string::npos, message.c_str());
  }
  // A model without odd lines shows no box.
  WriteFile("p.mdl", ModelOfOddLines(0));
  p.Load();
  QCOMPARE(p.dialogs.warningBoxes.size(), size_t{2});
}

// Every warning in one box with the warning icon, split into its line and what it says; a
// long warning wraps in its row, and a list longer than the box scrolls.
void DesktopTest::WarningsBoxListsEveryWarning() {
  QtModalDialogs dialogs;
  const std::string runsOn =
      "the definition runs on into line 5 (1 2 read from there), so it was read as r = 1, "
      "s = 2, p = 1, types 1 2; end each definition line right after its last number";
  std::vector<std::string> warnings{"p.mdl, line 4: " + runsOn};
  for (int i = 0; i < 48; ++i)
    warnings.push_back("p.mdl, line " + std::to_string(6 + i) + ": block (1, " +
                       std::to_string(3 + i) + ") is outside the model's 2 clusters");
  warnings.push_back("p.mdl: a warning of no line");
  int rows = 0, boxes = 0, scrollRange = 0, longRow = 0, shortRow = 0;
  bool icon = false;
  QStringList lines, texts;
  WhenModal([&](QWidget* box) {
    ++boxes;
    QTest::qWait(20);  // the rows take their heights once the box is laid out
    auto* list = box->findChild<QTableWidget*>(QStringLiteral("WarningList"));
    auto* iconLabel = box->findChild<QLabel*>(QStringLiteral("Icon"));
    icon = iconLabel && !iconLabel->pixmap().isNull();
    if (list) {
      rows = list->rowCount();
      for (int r : {0, 48, 49}) {
        lines << list->item(r, 0)->text();
        texts << list->item(r, 1)->text();
      }
      scrollRange = list->verticalScrollBar()->maximum();
      longRow = list->rowHeight(0);
      shortRow = list->rowHeight(1);
    }
    // For the eye: the box as it shows.
    box->grab().save(QDir(KARVELT_BINARY_DIR).filePath("desktop_warnings.png"));
    if (auto* buttons = box->findChild<QDialogButtonBox*>())
      buttons->button(QDialogButtonBox::Ok)->click();
  });
  dialogs.ShowWarnings("p.mdl", warnings);
  QCOMPARE(boxes, 1);
  QVERIFY(icon);
  QCOMPARE(rows, 50);
  QCOMPARE(lines, (QStringList{"4", "53", ""}));
  QCOMPARE(texts, (QStringList{QString::fromStdString(runsOn),
                               "block (1, 50) is outside the model's 2 clusters",
                               "a warning of no line"}));
  // The long warning takes more than one line of text.
  QVERIFY2(longRow > shortRow + shortRow / 3,
           qPrintable(QString("%1 %2").arg(longRow).arg(shortRow)));
  QVERIFY(scrollRange > 0);
}

void DesktopTest::MessageAndYesNoBoxes() {
  QtModalDialogs dialogs;
  QString caption, text;
  int width = 0, needs = 0;
  WhenModal([&](QWidget* box) {
    caption = box->windowTitle();
    width = box->width();
    needs = TitleNeeds(caption, box);
    static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
  });
  dialogs.ShowMessage("OK");
  QCOMPARE(caption, QStringLiteral("Karvelt"));
  QVERIFY2(width >= needs, qPrintable(QString::number(width)));  // a short text: a wide box
  WhenModal([&](QWidget* box) {
    caption = box->windowTitle();
    text = static_cast<QMessageBox*>(box)->text();
    static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
  });
  dialogs.ShowMessage("Error bad PELMA.INF file");
  QCOMPARE(caption, QStringLiteral("Karvelt"));
  QCOMPARE(text, QStringLiteral("Error bad PELMA.INF file"));

  for (const bool yes : {true, false}) {
    QStringList buttons;
    WhenModal([&, yes](QWidget* box) {
      caption = box->windowTitle();
      width = box->width();
      needs = TitleNeeds(caption, box);
      auto* message = static_cast<QMessageBox*>(box);
      text = message->text();
      QCOMPARE(message->icon(), QMessageBox::Information);
      for (QAbstractButton* b : message->buttons()) buttons << b->text();
      if (yes)
        message->buttons()[buttons.indexOf("&Yes")]->click();
      else
        message->reject();  // closing the box counts as No
    });
    QCOMPARE(dialogs.AskYesNo("Save clustering?"), yes);
    QCOMPARE(caption, QStringLiteral("Information"));
    QVERIFY(width >= needs);
    QCOMPARE(text, QStringLiteral("Save clustering?"));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"&No", "&Yes"}));
  }
}

void DesktopTest::InputQueryBox() {
  QtModalDialogs dialogs;
  for (const bool ok : {true, false}) {
    QString caption, prompt, start;
    WhenModal([&, ok](QWidget* box) {
      caption = box->windowTitle();
      prompt = box->findChild<QLabel*>("Prompt")->text();
      auto* edit = box->findChild<QLineEdit*>("Edit");
      start = edit->text();
      edit->setText(" 7");
      if (ok)
        static_cast<QDialog*>(box)->accept();
      else
        static_cast<QDialog*>(box)->reject();
    });
    std::string text = "51";
    QCOMPARE(dialogs.InputQuery("Number of clusters 0=Read Clustering",
                                "Number between     0.000 and     1.000", text),
             ok);
    QCOMPARE(caption, QStringLiteral("Number of clusters 0=Read Clustering"));
    QCOMPARE(prompt, QStringLiteral("Number between     0.000 and     1.000"));
    QCOMPARE(start, QStringLiteral("51"));
    QCOMPARE(text, std::string(ok ? " 7" : "51"));
  }
}

void DesktopTest::FileBoxStartsAtTheNameAndTakesANewOne() {
  WorkFolder folder;
  WriteFile("p.net", "*Vertices 0\r\n");
  QtModalDialogs dialogs;
  QString directory, filter, title;
  QStringList selected;
  WhenModal([&](QWidget* box) {
    auto* dialog = static_cast<QFileDialog*>(box);
    title = dialog->windowTitle();
    directory = dialog->directory().absolutePath();
    filter = dialog->nameFilters().join(";;");
    selected = dialog->selectedFiles();
    // The folder is listed in the background; once it is, the start name is selected in the
    // list. Then the user types the name of a file that does not exist yet.
    const bool listed = QTest::qWaitFor(
        [dialog] {
          for (const QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
            if (view->selectionModel() && view->selectionModel()->hasSelection()) return true;
          return false;
        },
        5000);
    QVERIFY(listed);
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit);
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "fresh.lst");
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept checks the name
  });
  std::string name = "p.net";
  QVERIFY(dialogs.ChooseFile(name, "Network data files (*.net)|*.net"));
  QCOMPARE(directory, QDir::current().absolutePath());
  QCOMPARE(title, QStringLiteral("Network data files (*.net)"));  // each box says what it asks for
  QCOMPARE(filter, QStringLiteral("Network data files (*.net)"));
  QCOMPARE(selected, QStringList{QDir::current().absoluteFilePath("p.net")});
  QCOMPARE(QString::fromStdString(name), QDir::current().absoluteFilePath("fresh.lst"));

  WhenModal([&](QWidget* box) {
    title = box->windowTitle();
    static_cast<QDialog*>(box)->reject();
  });
  QVERIFY(!dialogs.ChooseFile(name, "List files (*.lst)|*.lst"));
  QCOMPARE(title, QStringLiteral("List files (*.lst)"));
  QCOMPARE(QString::fromStdString(name), QDir::current().absoluteFilePath("fresh.lst"));
}

void DesktopTest::FileFilters_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("qt");
  QTest::newRow("shown pattern") << "Network data files (*.net)|*.net"
                                 << "Network data files (*.net)";
  QTest::newRow("pattern not shown") << "Zolta partition|*.clu" << "Zolta partition (*.clu)";
  QTest::newRow("two patterns") << "Texts (*.lst;*.txt)|*.lst;*.txt" << "Texts (*.lst *.txt)";
  QTest::newRow("two filters") << "Models (*.mdl)|*.mdl|All files (*.*)|*.*"
                               << "Models (*.mdl);;All files (*.*)";
  QTest::newRow("no description") << "|*.env" << "*.env (*.env)";
}

void DesktopTest::FileFilters() {
  QFETCH(QString, filter);
  QFETCH(QString, qt);
  QCOMPARE(QtFileFilter(filter.toStdString()), qt);
}

void DesktopTest::PictureWindowFollowsLoadAndRun() {
  WorkFolder folder;
  folder.WriteProblem();
  Program p;
  TForm4& picture = p.program.Form4();
  QVERIFY(!picture.isVisible());
  p.form.Picture1->trigger();
  QVERIFY(QTest::qWaitForWindowExposed(&picture));
  QCOMPARE(picture.windowTitle(), QStringLiteral("Picture"));
  QCOMPARE(picture.Layout().units, 0);

  // Loaded: the network in file order, without clusters.
  p.Load();
  QCOMPARE(picture.Layout().units, 4);
  QCOMPARE(picture.Layout().clusters, 0);
  QCOMPARE(picture.Layout().order, (std::vector<int>{1, 2, 3, 4}));

  // After the Run: the best clustering, as the layout of the state draws it.
  p.form.Run1->trigger();
  QVERIFY(p.dialogs.messages.empty());
  const PictureLayout expected = LayoutOfBestClustering(p.s);
  QCOMPARE(picture.Layout().clusters, 2);
  QCOMPARE(picture.Layout().order, expected.order);
  QCOMPARE(picture.Layout().start, expected.start);
  QCOMPARE(picture.Layout().caption, expected.caption);

  // A new first place is drawn at once when the last drawing is old enough, and a burst of
  // them is drawn once more when the interval has passed.
  QTest::qWait(TForm4::RefreshInterval + 50);
  const int before = picture.Refreshes();
  p.program.Ui().SetResultLine(0, "    1    0.000");
  QCOMPARE(picture.Refreshes(), before + 1);
  for (int i = 0; i < 50; ++i) p.program.Ui().SetResultLine(0, "    1    0.000");
  QCOMPARE(picture.Refreshes(), before + 1);
  QTRY_COMPARE_WITH_TIMEOUT(picture.Refreshes(), before + 2, 5000);
}

void DesktopTest::PictureWindowSavesPngAndSvg() {
  WorkFolder folder;
  folder.WriteProblem();
  Program p;
  p.Load();
  p.form.Run1->trigger();
  // Load and Run came while the window was closed: it draws the Run's best when it opens.
  TForm4& picture = p.program.Form4();
  p.form.Picture1->trigger();
  QVERIFY(QTest::qWaitForWindowExposed(&picture));
  QCOMPARE(picture.Layout().clusters, 2);
  QCOMPARE(picture.SavePicture1->text(), QStringLiteral("Save picture..."));

  QString asked;
  picture.SetAskName([&asked] { return asked; });
  asked = QDir::current().filePath("best.png");
  picture.SavePicture1->trigger();
  const QImage png(asked);
  QCOMPARE(png.size(), PicturePainter(picture.Layout()).Size());
  asked = QDir::current().filePath("best.SVG");
  picture.SavePicture1->trigger();
  const QByteArray svg = ReadFile(asked);
  QVERIFY(svg.startsWith("<?xml"));
  QVERIFY(svg.contains("<svg"));

  // A name without a picture's extension or in a folder that does not exist writes nothing.
  for (const QString& bad : {QDir::current().filePath("best.bmp"),
                             QDir::current().filePath("missing/best.png")}) {
    QString error;
    QVERIFY(!picture.SavePicture(bad, error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(bad));
  }
}

void DesktopTest::PictureCellTooltipNamesItsUnitsAndValue() {
  WorkFolder folder;
  folder.WriteProblem();
  // Names longer than the ten characters drawn, and tie values other than 1.
  WriteFile("p.net", CrLf({"*Vertices 4", "1 \"Department of Sociology\"",
                           "2 \"Department of Economics\"",
                           "3 \"M\u00fcller-L\u00fcdenscheidt\"", "4 \"d\"", "*Matrix",
                           "0 5 0 0", "7 0 0 0", "0 0 0 2", "0 0 3 0"}));
  Program p;
  p.Load();
  p.form.Run1->trigger();
  TForm4& picture = p.program.Form4();
  p.form.Picture1->trigger();
  QVERIFY(QTest::qWaitForWindowExposed(&picture));
  PictureView* view = picture.View;
  const int n = p.s.UnitCount;
  // Every cell of the view names its pair of units in full with the value of their tie; the
  // corner outside the matrix names none.
  const QRegularExpression tip(QStringLiteral("^(\\d+) (.*) \u2192 (\\d+) (.*): (-?\\d+)$"));
  std::vector<bool> seen(static_cast<size_t>(n * n), false);
  QPoint overCell;
  for (int y = 0; y < view->height(); y += 2) {
    for (int x = 0; x < view->width(); x += 2) {
      const QString text = view->ToolTipAt(QPoint(x, y));
      if (text.isEmpty()) continue;
      overCell = QPoint(x, y);
      const QRegularExpressionMatch m = tip.match(text);
      QVERIFY2(m.hasMatch(), qPrintable(text));
      const int i = m.captured(1).toInt(), j = m.captured(3).toInt();
      QVERIFY(i >= 1 && i <= n && j >= 1 && j <= n);
      QCOMPARE(m.captured(2), ToQt(p.s.WholeUnitName[i]));
      QCOMPARE(m.captured(4), ToQt(p.s.WholeUnitName[j]));
      QCOMPARE(m.captured(5).toInt(), p.s.NetworkMatrix[(i - 1) * n + j]);
      seen[static_cast<size_t>((i - 1) * n + (j - 1))] = true;
    }
  }
  QVERIFY(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
  QVERIFY(view->ToolTipAt(QPoint(1, 1)).isEmpty());
  // The window shows it on a help event over a cell.
  const QString first = view->ToolTipAt(overCell);
  QHelpEvent help(QEvent::ToolTip, overCell, view->mapToGlobal(overCell));
  QApplication::sendEvent(view, &help);
  QTRY_COMPARE(QToolTip::text(), first);
}

void DesktopTest::InputDuringARunIsDropped_data() {
  QTest::addColumn<int>("repaintInterval");
  QTest::newRow("windows repainted during the Run") << 0;
  QTest::newRow("no repaint before the Run ends") << 1000000;
}

// A click on a setting label and a key for another, queued while the Run computes (at its save
// questions), are not acted on: neither during the Run nor once it has ended.
void DesktopTest::InputDuringARunIsDropped() {
  QFETCH(int, repaintInterval);
  WorkFolder folder;
  folder.WriteProblem();
  Program p;
  p.Load();
  QVERIFY(p.s.ProblemLoaded);
  p.form.RadioButtons4->button(1)->setChecked(true);  // Ask: a question after each repetition
  p.form.SetLabelText(SettingLabel::Repetitions, "Number of repetitions: 3");
  p.program.Ui().SetRepaintInterval(repaintInterval);
  int asked = 0;
  p.dialogs.onYesNo = [&] {
    ++asked;
    ClickLabel* label = p.form.Label4;
    const QPointF at(label->rect().center());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QCoreApplication::postEvent(
          label, new QMouseEvent(type, at, label->mapToGlobal(at), Qt::LeftButton,
                                 type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                 Qt::NoModifier));
    }
    QCoreApplication::postEvent(p.form.Label2,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
  };
  p.form.Run1->trigger();
  QCOMPARE(asked, 3);
  QVERIFY(p.dialogs.messages.empty());
  QTest::qWait(50);
  QVERIFY(p.dialogs.queries.empty());
  // After the Run the windows take input as ever.
  p.Click(p.form.Label4);
  QCOMPARE(p.dialogs.queries.size(), size_t{1});
}

void DesktopTest::StopEndsTheRunAfterTheRepetitionInProgress_data() {
  QTest::addColumn<int>("threads");
  QTest::addColumn<QString>("how");
  QTest::newRow("Stop, one thread") << 1 << "Stop";
  QTest::newRow("Stop, four threads") << 4 << "Stop";
  QTest::newRow("Esc, one thread") << 1 << "Esc";
  QTest::newRow("closing, four threads") << 4 << "close";
}

// Stop, Esc or closing the window while a Run of 100000 repetitions goes on: the Run ends after
// the repetition in progress and leaves the files of a Run whose limit was that repetition.
void DesktopTest::StopEndsTheRunAfterTheRepetitionInProgress() {
  QFETCH(int, threads);
  QFETCH(QString, how);
  WorkFolder folder;
  qputenv("SOURCE_DATE_EPOCH", "1700000000");
  // Leaves the number of repetitions run in `ran`.
  const auto session = [&](int repetitions, const std::function<void(Program&)>& during,
                           int32_t& ran) {
    folder.WriteProblem();
    Program p;
    p.s.FixedSeed = 9;
    p.s.Threads = threads;
    p.form.RadioButtons4->button(3)->setChecked(true);  // All: each repetition leaves a record
    p.Load();
    QVERIFY(p.s.ProblemLoaded);
    p.form.SetLabelText(SettingLabel::Repetitions,
                        QStringLiteral("Number of repetitions: %1").arg(repetitions));
    p.program.Ui().SetRepaintInterval(0);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (p.form.Running()) during(p);
    });
    timer.start(0);
    p.form.Run1->trigger();
    timer.stop();
    QVERIFY(p.dialogs.messages.empty());
    QVERIFY(!p.program.Form3().Stop1->isEnabled());
    if (!p.form.ExitStatus()) QVERIFY(p.form.close());
    QCOMPARE(p.form.ExitStatus(), std::optional<int>(0));
    ran = p.s.Repetition - 1;
  };
  bool asked = false, enabled = false;
  int32_t last = 0;
  session(100000, [&](Program& p) {
    TForm3& result = p.program.Form3();
    if (asked || result.Line(11).trimmed().toInt() < 5) return;
    asked = true;
    enabled = result.Stop1->isEnabled();
    if (how == "Stop")
      QTest::mouseClick(result.Stop1, Qt::LeftButton);
    else if (how == "Esc")
      QTest::keyClick(&p.form, Qt::Key_Escape);
    else
      p.form.close();
  }, last);
  if (QTest::currentTestFailed()) return;
  QVERIFY(asked);
  QVERIFY(enabled);
  QVERIFY2(last >= 5 && last < 100, qPrintable(QString::number(last)));
  QList<QByteArray> stopped = SessionFiles();
  QVERIFY(stopped[2].contains("*CLUSTERING"));
  // The list file says where the Run was stopped; the rest is what the limit there gives.
  const QByteArray stopLine = QStringLiteral("Run stopped after repetition %1 of 100000.\r\n")
                                  .arg(last)
                                  .toUtf8();
  QCOMPARE(stopped[0].count(stopLine), 1);
  stopped[0].replace(stopLine, "");
  for (const QString& name : folder.Entries()) QVERIFY(QFile::remove(name));
  int32_t ran = 0;
  session(last, [](Program&) {}, ran);
  QCOMPARE(ran, last);
  QCOMPARE(SessionFiles(), stopped);
  qunsetenv("SOURCE_DATE_EPOCH");
}

void DesktopTest::BoxesShowTheirWholeCaption_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("prompt");
  QTest::newRow("debug") << "0 - stop,  1 - short list,  2 - list all "
                         << "Number between 0 and 4";
  QTest::newRow("clusters") << "Number of clusters 0=Read Clustering" << "Number between 0 and 4";
  QTest::newRow("record") << "1-optimize clustering, 2-skip, 3-stop" << "Number between 1 and 3";
  QTest::newRow("density") << "dia-density = "
                           << "Number between     0.000 and     1.000";
}

// The caption stands whole inside the box as well as in its title bar, and the prompt whole.
void DesktopTest::BoxesShowTheirWholeCaption() {
  QFETCH(QString, caption);
  QFETCH(QString, prompt);
  QtModalDialogs dialogs;
  QString inside, shownPrompt;
  bool whole = false;
  int width = 0, needs = 0;
  WhenModal([&](QWidget* box) {
    auto* heading = box->findChild<QLabel*>("Caption");
    auto* label = box->findChild<QLabel*>("Prompt");
    QVERIFY(heading && label);
    inside = heading->text();
    shownPrompt = label->text();
    const QFontMetrics headingFont(heading->font());
    whole = heading->contentsRect().width() >= headingFont.horizontalAdvance(inside) &&
            label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(shownPrompt) &&
            box->rect().contains(heading->geometry()) && box->rect().contains(label->geometry());
    width = box->width();
    needs = TitleNeeds(caption, box);
    static_cast<QDialog*>(box)->reject();
  });
  std::string text = "1";
  QVERIFY(!dialogs.InputQuery(caption.toStdString(), prompt.toStdString(), text));
  QCOMPARE(inside, caption);
  QCOMPARE(shownPrompt, prompt);
  QVERIFY(whole);
  QVERIFY2(width >= needs, qPrintable(QString("%1 < %2").arg(width).arg(needs)));
}

// Tab reaches the setting labels, which show the focus and open their dialogs on Enter or
// Space; Alt+F and F10 open the menu; Ctrl+L loads and Ctrl+R runs.
void DesktopTest::KeyboardReachesMenusAndSettings() {
  WorkFolder folder;
  folder.WriteProblem();
  Program p;
  TForm1& f = p.form;
  p.s.UnitCount = 12;
  p.s.ModelClusterCount = 4;
  f.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&f));
  // The window counts as active while the Result window, transient for it, is: wait for the
  // activation itself.
  QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&f));

  f.ListBox1->setFocus();
  const QList<QWidget*> row = {f.Label1, f.Label2, f.CheckBox1, f.Label3, f.Label4};
  QList<QWidget*> reached;
  for (int i = 0; i < 40 && reached.size() < row.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (row.contains(now) && !reached.contains(now)) reached << now;
  }
  QCOMPARE(reached, row);

  f.Label4->setFocus();
  const QImage focused = f.Label4->grab().toImage();
  f.ListBox1->setFocus();
  QVERIFY(f.Label4->grab().toImage() != focused);

  const std::tuple<ClickLabel*, Qt::Key, std::string> keys[] = {
      {f.Label1, Qt::Key_Return, "Minimal dom/fun/reg size "},
      {f.Label2, Qt::Key_Space, "0 - stop,  1 - short list,  2 - list all "},
      {f.Label3, Qt::Key_Enter, "Number of clusters 0=Read Clustering"},
      {f.Label4, Qt::Key_Space, "Number of repetitions "}};
  for (const auto& [label, key, caption] : keys) {
    p.dialogs.queries.clear();
    label->setFocus();
    QTest::keyClick(label, key);
    QCOMPARE(p.dialogs.queries.size(), size_t{1});
    QCOMPARE(p.dialogs.queries[0].caption, caption);
  }
  QTest::keyClick(f.Label4, Qt::Key_A);
  QCOMPARE(p.dialogs.queries.size(), size_t{1});  // other keys do nothing

  for (const char* name : {"p.env", "p.lst", "p.net", "p.mdl", "p.clu", "p.ana"})
    p.dialogs.files.push_back(name);
  QTest::keyClick(&f, Qt::Key_L, Qt::ControlModifier);
  QVERIFY(p.s.ProblemLoaded);
  QVERIFY(!p.s.ReportDue);
  QTest::keyClick(&f, Qt::Key_R, Qt::ControlModifier);
  QVERIFY(p.s.ReportDue);

  QMenu* files = f.menuBar()->actions()[0]->menu();
  for (const auto& [key, modifiers] :
       {std::pair{Qt::Key_F, Qt::AltModifier}, std::pair{Qt::Key_F10, Qt::NoModifier}}) {
    f.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&f));
    QTest::keyClick(&f, key, modifiers);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(files));
    QTest::keyClick(files, Qt::Key_Escape);
    QTest::keyClick(f.menuBar(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
  }
}

// A click on a setting label that comes while a Run computes is dropped, and the focus stays on
// the control that had it: Enter afterwards opens that control's box, not the clicked one's.
void DesktopTest::DroppedClickLeavesTheFocus() {
  WorkFolder folder;
  folder.WriteProblem();
  Program p;
  TForm1& f = p.form;
  p.Load();
  QVERIFY(p.s.ProblemLoaded);
  f.RadioButtons4->button(1)->setChecked(true);  // Ask: a question after each repetition
  f.SetLabelText(SettingLabel::Repetitions, "Number of repetitions: 2");
  p.program.Ui().SetRepaintInterval(0);
  f.activateWindow();
  QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&f));
  f.Label1->setFocus();
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Label1));
  int clicks = 0;
  p.dialogs.onYesNo = [&] {
    // Delivered while the Run repaints its windows, as a click the window system brings.
    QTimer::singleShot(0, &f, [&] {
      ++clicks;
      QTest::mouseClick(f.Label4, Qt::LeftButton, {}, f.Label4->rect().center());
    });
  };
  f.Run1->trigger();
  QVERIFY(clicks >= 1);
  QVERIFY(p.dialogs.queries.empty());
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Label1));
  p.dialogs.inputs = {std::nullopt};
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(p.dialogs.queries.size(), size_t{1});
  QCOMPARE(p.dialogs.queries[0].caption.substr(0, 7), std::string("Minimal"));
}

void DesktopTest::AFileThatCannotBeWrittenIsNamedWithItsRole_data() {
  QTest::addColumn<QStringList>("files");  // the names the file boxes give, in turn
  QTest::addColumn<QString>("message");
  QTest::newRow("partition file in a missing folder")
      << QStringList{"p.env", "p.lst", "p.net", "p.mdl", "out/p.clu"}
      << "The partition file out/p.clu cannot be written: No such file or directory";
  // The partition file box cancelled before any partition file was named.
  QTest::newRow("partition file without a name")
      << QStringList{"p.env", "p.lst", "p.net", "p.mdl"}
      << "The partition file cannot be written: no file name was given";
  QTest::newRow("partition file that is a folder")
      << QStringList{"p.env", "p.lst", "p.net", "p.mdl", "."}
      << "The partition file . cannot be written: Is a directory";
}

// A Load whose files cannot be written is abandoned with a message that names the file and
// what it serves as; the program goes on.
void DesktopTest::AFileThatCannotBeWrittenIsNamedWithItsRole() {
  QFETCH(QStringList, files);
  QFETCH(QString, message);
  WorkFolder folder;
  folder.WriteProblem();
  Program p;
  for (const QString& name : files) p.dialogs.files.push_back(name.toStdString());
  p.form.Load1->trigger();
  QVERIFY(!p.s.ProblemLoaded);
  QVERIFY(!p.form.ExitStatus());
  QCOMPARE(p.dialogs.messages, std::vector<std::string>{message.toStdString()});
}

void DesktopTest::EnterOrSpaceOnAListItemActsAsADoubleClick_data() {
  QTest::addColumn<bool>("weights");
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("selected");  // the item selected before, or only current
  QTest::newRow("weight, Enter") << true << int{Qt::Key_Return} << true;
  QTest::newRow("weight, keypad Enter") << true << int{Qt::Key_Enter} << true;
  QTest::newRow("weight, Space, only current") << true << int{Qt::Key_Space} << false;
  QTest::newRow("priority, Space") << false << int{Qt::Key_Space} << true;
  QTest::newRow("priority, Enter, only current") << false << int{Qt::Key_Return} << false;
}

void DesktopTest::EnterOrSpaceOnAListItemActsAsADoubleClick() {
  QFETCH(bool, weights);
  QFETCH(int, key);
  QFETCH(bool, selected);
  WorkFolder folder;
  folder.WriteProblem();
  Program p;
  p.Load();
  QVERIFY(p.s.ProblemLoaded);
  QListWidget* list = weights ? p.form.ListBox1 : p.form.ListBox2;
  list->setFocus();
  if (selected)
    list->setCurrentRow(2);
  else
    list->setCurrentRow(2, QItemSelectionModel::NoUpdate);
  p.dialogs.inputs = {weights ? "1234.5" : "5"};
  QTest::keyClick(list, static_cast<Qt::Key>(key),
                  key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
  QCOMPARE(p.dialogs.queries.size(), size_t{1});
  QCOMPARE(p.dialogs.queries[0].caption, std::string(weights ? "New weight " : "Priority"));
  if (weights) {
    QCOMPARE(p.s.TypeWeight[2], 1234.5);
  } else {
    QCOMPARE(int{p.s.TypePriority[2]}, 5);
  }
  // Another key, and Enter with a modifier, act on nothing.
  p.dialogs.queries.clear();
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
  QVERIFY(p.dialogs.queries.empty());
}

void DesktopTest::LoadAndRunFromEveryWindow_data() {
  QTest::addColumn<QString>("window");
  for (const char* name : {"Analysis", "Result", "Picture"}) QTest::newRow(name) << name;
}

// Ctrl+L loads and Ctrl+R runs with any window of the program active.
void DesktopTest::LoadAndRunFromEveryWindow() {
  QFETCH(QString, window);
  WorkFolder folder;
  folder.WriteProblem();
  Program p;
  p.form.Picture1->trigger();
  QWidget* w = window == "Analysis" ? static_cast<QWidget*>(&p.program.Form2())
               : window == "Result" ? static_cast<QWidget*>(&p.program.Form3())
                                    : static_cast<QWidget*>(&p.program.Form4());
  w->activateWindow();
  QTRY_COMPARE(QApplication::activeWindow(), w);
  for (const char* name : {"p.env", "p.lst", "p.net", "p.mdl", "p.clu", "p.ana"})
    p.dialogs.files.push_back(name);
  QTest::keyClick(w, Qt::Key_L, Qt::ControlModifier);
  QVERIFY(p.s.ProblemLoaded);
  QVERIFY(p.dialogs.files.empty());
  p.form.SetLabelText(SettingLabel::Repetitions, "Number of repetitions: 2");
  w->activateWindow();
  QTRY_COMPARE(QApplication::activeWindow(), w);
  QVERIFY(!p.s.ReportDue);
  QTest::keyClick(w, Qt::Key_R, Qt::ControlModifier);
  QVERIFY(p.s.ReportDue);
  QVERIFY(p.dialogs.messages.empty());
}

// A second Load resets the model parameters and the debug level, and the controls show the
// defaults again; a record chosen from the analysis file shows in the clusters label; the grid
// names each unit.
void DesktopTest::ControlsShowTheValuesInEffect() {
  WorkFolder folder;
  folder.WriteProblem();
  WriteFile("p.ana", CrLf({"*CLUSTERING         2026-12-22", "record",
                           "KARVELT   READ          4    2    0    0      0.0000000",
                           "   1   1   2   2"}));
  Program p;
  TForm1& f = p.form;
  p.Load();
  QVERIFY(p.s.ProblemLoaded);
  const QStringList priorities = Items(f.ListBox2);
  f.RadioButtons1->button(1)->click();
  f.RadioButtons2->button(1)->click();
  p.dialogs.inputs = {"3", "2", "5"};
  p.Click(f.Label1);
  p.Click(f.Label2);
  p.DoubleClick(f.ListBox2, 2);
  QCOMPARE(p.s.ErrorType, 2);
  QCOMPARE(p.s.AveragingRule, 1);
  QCOMPARE(p.s.MinimalSize, 3);
  QCOMPARE(int{p.s.DebugLevel}, 2);
  QVERIFY(Items(f.ListBox2) != priorities);

  p.Load();
  QVERIFY(p.s.ProblemLoaded);
  QCOMPARE(p.s.ErrorType, 1);
  QCOMPARE(f.RadioButtons1->checkedId(), 0);
  QCOMPARE(p.s.AveragingRule, 0);
  QCOMPARE(f.RadioButtons2->checkedId(), 0);
  QCOMPARE(Items(f.ListBox2), priorities);
  QCOMPARE(f.Label1->text(), QStringLiteral("Minimal dom/fun/reg size: 1"));
  QCOMPARE(f.Label2->text(), QStringLiteral("Debug: 1"));

  p.dialogs.inputs = {"1"};
  f.Run1->trigger();
  QCOMPARE(p.dialogs.queries.back().caption, std::string("1-optimize clustering, 2-skip, 3-stop"));
  QCOMPARE(p.s.ClustersWanted, -1);
  QCOMPARE(f.Label3->text(), QStringLiteral("Number of clusters: -1"));

  p.dialogs.inputs = {"0"};
  p.Click(f.Label3);
  QCOMPARE(f.GridRowCount(), 5);
  const char* const names[] = {"a", "b", "c", "d"};
  for (int r = 1; r <= 4; ++r) {
    QCOMPARE(f.Cell(0, r).toStdString(), WideIntText(r, 5));
    QCOMPARE(f.StringGrid1->verticalHeaderItem(r - 1)->toolTip(),
             QStringLiteral("Unit %1: %2").arg(r).arg(names[r - 1]));
  }
}

// The approach beside the error type: valued asks for m (a cancel keeps the approach in
// effect), the homogeneity buttons choose the measure; a Run lists the approach, and a Load keeps
// it as it keeps the console script's approach.
void DesktopTest::ApproachChoiceSetsTheCriterionOfTheRun() {
  WorkFolder folder;
  WriteFile("p.net", CrLf({"*Vertices 4", "1 \"a\"", "2 \"b\"", "3 \"c\"", "4 \"d\"",
                           "*Matrix", "0 2.5 0 0.5", "1.5 0 0 0", "0 0 0 3", "0 0.25 2 0"}));
  WriteFile("p.mdl", CrLf({"two clusters", "2", " 0 3 1 0 1"}));
  WriteFile("PELMA.INF", "p.env\r\n");
  Program p;
  TForm1& f = p.form;
  p.Load();
  QVERIFY(p.s.ProblemLoaded);
  QCOMPARE(f.RadioButtons5->checkedId(), 0);
  QCOMPARE(p.s.Approach, ApproachBinary);

  p.dialogs.inputs = {"2.5"};
  f.RadioButtons5->button(1)->click();
  QCOMPARE(p.dialogs.queries.back().caption, std::string("m, the value a tie must reach "));
  QCOMPARE(p.s.Approach, ApproachValued);
  QCOMPARE(p.s.ValuedM, 2.5);
  f.RadioButtons5->button(3)->click();
  QCOMPARE(p.s.Approach, ApproachHomogeneity);
  QCOMPARE(p.s.Homogeneity, HomogeneityDeviations);
  // Cancelled: homogeneity with absolute deviations stays, and its button is checked again.
  p.dialogs.inputs = {std::nullopt};
  f.RadioButtons5->button(1)->click();
  QCOMPARE(p.s.Approach, ApproachHomogeneity);
  QCOMPARE(f.RadioButtons5->checkedId(), 3);
  f.RadioButtons5->button(2)->click();
  QCOMPARE(p.s.Homogeneity, HomogeneitySquares);
  f.RadioButtons5->button(0)->click();
  QCOMPARE(p.s.Approach, ApproachBinary);
  p.dialogs.inputs = {"2"};
  f.RadioButtons5->button(1)->click();
  QCOMPARE(p.s.Approach, ApproachValued);
  QCOMPARE(p.s.ValuedM, 2.0);
  p.Load();
  QCOMPARE(p.s.Approach, ApproachValued);
  QCOMPARE(f.RadioButtons5->checkedId(), 1);

  f.Run1->trigger();
  QVERIFY(p.s.ReportDue);
  QVERIFY(p.dialogs.messages.empty());
  // The valued criterion of the best clustering: {1, 2} and {3, 4} complete where values reach
  // 2, the rest null: 1.5 lacks 0.5, and 0.5 and 0.25 cost what they are.
  QCOMPARE(p.s.TopTen[1].Error, 1.25);
  QVERIFY(p.form.close());
  QVERIFY(ReadFile("p.lst").contains(" APPROACH              = valued, m = 2\r\n"));
}

void DesktopTest::PicturesOfTheWindows() {
  WorkFolder folder;
  folder.WriteProblem();
  Program p;
  p.form.Picture1->trigger();
  p.Load();
  p.form.CheckBox1->setChecked(true);
  p.form.Run1->trigger();
  QVERIFY(p.dialogs.messages.empty());
  p.dialogs.inputs = {"0"};
  p.Click(p.form.Label3);
  p.form.ListBox1->setCurrentRow(9);
  const std::pair<QWidget*, const char*> windows[] = {{&p.form, "desktop_main_window.png"},
                                                      {&p.program.Form2(), "desktop_analysis.png"},
                                                      {&p.program.Form3(), "desktop_result.png"},
                                                      {&p.program.Form4(), "desktop_picture.png"}};
  for (const auto& [window, file] : windows) {
    const QString path = QDir(KARVELT_BINARY_DIR).filePath(file);
    QVERIFY(window->grab().save(path));
    QImage saved(path);
    QCOMPARE(saved.size(), window->size() * window->devicePixelRatio());
  }
}

}  // namespace karvelt

QTEST_MAIN(karvelt::DesktopTest)
#include "desktop_test.moc"
