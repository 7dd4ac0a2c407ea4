#include "ui/qt_ui.h"

#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/qt_input_guard.h"
#include "ui/qt_dialogs.h"

namespace karvelt {

QtUi::QtUi(TForm1& form1, TForm2& form2, TForm3& form3, QtDialogs& dialogs, InputGuard& guard)
    : form1_(form1), form2_(form2), form3_(form3), dialogs_(dialogs), guard_(guard) {
  sincePaint_.start();
}

void QtUi::ShowMessage(const std::string& text) { dialogs_.ShowMessage(text); }

bool QtUi::AskYesNo(const std::string& question) { return dialogs_.AskYesNo(question); }

bool QtUi::InputQuery(const std::string& caption, const std::string& prompt, std::string& text) {
  return dialogs_.InputQuery(caption, prompt, text);
}

bool QtUi::ChooseFile(std::string& name, const std::string& filter) {
  return dialogs_.ChooseFile(name, filter);
}

void QtUi::ShowWarnings(const std::string& file, const std::vector<std::string>& warnings) {
  dialogs_.ShowWarnings(file, warnings);
}

void QtUi::AddAnalysisLine(const std::string& text) {
  form2_.AddLine(ToQt(text));
  KeepPainted();
}

void QtUi::SetResultLine(int line, const std::string& text) {
  form3_.SetLine(line, ToQt(text));
  if (line == 0 && newBest_ && text != " ") newBest_();
  KeepPainted();
}

void QtUi::SetProgress(int position) {
  form3_.SetProgress(position);
  KeepPainted();
}

void QtUi::ShowResultWindow() {
  // A Run asks for this at every repetition; bringing the window forward once a command is
  // enough and spares the window system.
  if (form3_.isVisible() && raisedForCommand_ == form1_.CommandSerial()) return;
  raisedForCommand_ = form1_.CommandSerial();
  form3_.show();
  form3_.raise();
}

void QtUi::SetLabelText(SettingLabel label, const std::string& text) {
  form1_.SetLabelText(label, ToQt(text));
}

std::string QtUi::GetRepetitionsText() {
  return FromQt(form1_.LabelText(SettingLabel::Repetitions));
}

void QtUi::SetTitleText(const std::string& text) { form1_.SetTitleText(text); }

void QtUi::ShowClusteringGrid(int units) { form1_.ShowClusteringGrid(units); }

void QtUi::HideClusteringGrid() { form1_.HideClusteringGrid(); }

void QtUi::FillWeightList(const std::vector<std::string>& items) {
  form1_.FillList(ListKind::Weights, items);
}

void QtUi::FillPriorityList(const std::vector<std::string>& items) {
  form1_.FillList(ListKind::Priorities, items);
}

int QtUi::SelectedItem(ListKind list) { return form1_.SelectedItem(list); }

bool QtUi::TraceChecked() { return form1_.TraceChecked(); }

int QtUi::SaveModeIndex() { return form1_.SaveModeIndex(); }

void QtUi::RunProgress() { KeepPainted(); }

void QtUi::RunWaiting() { KeepPainted(); }

void QtUi::SetChoice(ChoiceGroup group, int index) { form1_.SetChoice(group, index); }

void QtUi::KeepPainted() {
  if (sincePaint_.elapsed() < repaintInterval_) return;
  guard_.Pump();
  sincePaint_.restart();
}

}  // namespace karvelt
