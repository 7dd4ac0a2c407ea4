#include "console/console_ui.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>

#include "console/console_interrupt.h"
#include "environment/format.h"
#include "state/decl.h"
#include "ui/main_commands.h"

namespace karvelt {

int ScriptLines::Get() {
  // Standard input may wait for a line that never comes: a session that is to end reads no
  // more of it (a dialog asking then is answered as cancelled).
  const bool waits = &in_ == &std::cin;
  for (;;) {
    if (waits && EndingSignal()) broken_ = true;
    if (broken_) return std::char_traits<char>::eof();
    errno = 0;
    const int c = in_.get();
    // A signal broke off the wait for input: the session ends, or the wait goes on.
    if (c != std::char_traits<char>::eof() || errno != EINTR) return c;
    if (EndingSignal()) {
      broken_ = true;
      return c;
    }
    in_.clear();
    if (waits) clearerr(stdin);
  }
}

bool ScriptLines::Next(std::string& line) {
  line.clear();
  if (broken_) return false;
  // The LF of a CR LF is taken when the next line is asked for, so that a lone CR at the end of
  // what a terminal or pipe has sent does not wait for more input.
  int c = Get();
  if (afterCr_ && c == '\n') c = Get();
  afterCr_ = false;
  if (c == std::char_traits<char>::eof()) return false;
  while (c != std::char_traits<char>::eof() && c != '\n' && c != '\r') {
    line += static_cast<char>(c);
    c = Get();
  }
  // A line broken off by a signal is not taken as whole.
  if (broken_) return false;
  afterCr_ = c == '\r';
  // A script saved with a UTF-8 byte-order mark.
  if (number_ == 0 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  ++number_;
  return true;
}

ConsoleUi::ConsoleUi(ScriptLines& lines, std::ostream& out, std::ostream* progress)
    : lines_(lines), out_(out), progress_(progress) {
  labels_ = {MainCommands::Label1Text(1), MainCommands::Label2Text(1), MainCommands::Label3Text(2),
             MainCommands::Label4Text(50)};
  // The priority list shows the default priorities from the start.
  for (int t = 0; t <= 12; ++t) priorities_.push_back((t < 9 ? "  " : "") + IntText(t + 1));
}

bool ConsoleUi::Answer(const std::string& caption, const std::string& prompt, std::string& line) {
  out_.flush();
  if (hooks_.dialog) hooks_.dialog(caption, prompt);
  return lines_.Next(line);
}

void ConsoleUi::ShowMessage(const std::string& text) {
  EndProgress();
  out_ << text << '\n';
  out_.flush();
  if (hooks_.message) hooks_.message(text);
}

bool ConsoleUi::AskYesNo(const std::string& question) {
  EndProgress();
  for (;;) {
    out_ << question << " (y/n)\n";
    std::string line;
    if (!Answer(question, "", line)) return false;
    if (line == "y" || line == "yes" || line == "Y" || line == "Yes") return true;
    if (line == "n" || line == "no" || line == "N" || line == "No") return false;
    out_ << "Answer y or n.\n";
  }
}

bool ConsoleUi::InputQuery(const std::string& caption, const std::string& prompt,
                           std::string& text) {
  EndProgress();
  out_ << caption << '\n' << "  " << prompt << " [" << text << "]\n";
  std::string line;
  if (!Answer(caption, prompt, line) || line == "cancel") return false;
  if (!line.empty()) text = line;
  return true;
}

bool ConsoleUi::ChooseFile(std::string& name, const std::string& filter) {
  EndProgress();
  const size_t bar = filter.find('|');
  out_ << "Open file: " << filter.substr(0, bar) << '\n' << "  [" << name << "]\n";
  std::string line;
  if (!Answer(filter, name, line) || line == "cancel") return false;
  if (!line.empty()) name = line;
  return true;
}

void ConsoleUi::AddAnalysisLine(const std::string& text) { analysis_.push_back(text); }

void ConsoleUi::SetResultLine(int line, const std::string& text) {
  if (line >= 0 && line < static_cast<int>(result_.size())) result_[line] = text;
}

void ConsoleUi::SetProgress(int position) { position_ = position; }

void ConsoleUi::RunProgress() {
  if (state_ && hooks_.repetitionFiled) hooks_.repetitionFiled(*state_);
  if (!progress_ || !state_) return;
  const int32_t done = state_->Repetition;
  const int32_t total = state_->Repetitions;
  // A terminal redrawn after every short repetition would slow the Run: ten times a second,
  // and at the last repetition.
  const auto now = std::chrono::steady_clock::now();
  if (progressShown_ && done != total && now - lastDraw_ < std::chrono::milliseconds(100)) return;
  lastDraw_ = now;
  *progress_ << "\rRepetition " << done << "  " << position_ << "%  best error ";
  if (state_->BestError < EmptyLimit) {
    *progress_ << RealW(state_->BestError, 0, 3);
  } else {
    *progress_ << "-";
  }
  if (state_->ReportDue && total > 0) {
    constexpr int Cells = 20;
    const int filled = std::clamp(position_, 0, 100) * Cells / 100;
    *progress_ << "  [" << std::string(static_cast<size_t>(filled), '#')
               << std::string(static_cast<size_t>(Cells - filled), '.') << "]";
  }
  if (state_->ReportDue && done > 0 && total > done) {
    const double elapsed = std::chrono::duration<double>(now - runStart_).count();
    const auto left = static_cast<int64_t>(elapsed / done * (total - done) + 0.5);
    auto two = [](int64_t x) { return (x < 10 ? "0" : "") + std::to_string(x); };
    *progress_ << "  time left " << left / 3600 << ":" << two(left / 60 % 60) << ":"
               << two(left % 60);
  }
  *progress_ << "    ";
  progress_->flush();
  progressShown_ = true;
}

void ConsoleUi::SeriesReported() {
  if (state_ && hooks_.seriesReported) hooks_.seriesReported(*state_);
}

void ConsoleUi::ClusteringEvaluated() {
  if (state_ && hooks_.clusteringEvaluated) hooks_.clusteringEvaluated(*state_);
}

void ConsoleUi::StartProgress() { runStart_ = std::chrono::steady_clock::now(); }

void ConsoleUi::EndProgress() {
  if (!progressShown_) return;
  *progress_ << '\n';
  progress_->flush();
  progressShown_ = false;
}

void ConsoleUi::SetLabelText(SettingLabel label, const std::string& text) {
  const int i = static_cast<int>(label) - 1;
  if (i >= 0 && i < static_cast<int>(labels_.size())) labels_[i] = text;
}

void ConsoleUi::ShowClusteringGrid(int units) {
  gridVisible_ = true;
  gridCells_.assign(units > 0 ? static_cast<size_t>(units) : 0, WideIntText(0, 5));
}

void ConsoleUi::HideClusteringGrid() { gridVisible_ = false; }

int ConsoleUi::SelectedItem(ListKind list) {
  return list == ListKind::Weights ? selectedWeight_ : selectedPriority_;
}

void ConsoleUi::Select(ListKind list, int index) {
  (list == ListKind::Weights ? selectedWeight_ : selectedPriority_) = index;
}

size_t ConsoleUi::ListSize(ListKind list) const {
  return list == ListKind::Weights ? weights_.size() : priorities_.size();
}

void ConsoleUi::SetGridCell(int row, const std::string& text) {
  if (row >= 1 && row <= GridRows()) gridCells_[row - 1] = text;
}

void ConsoleUi::PrintAnalysis() {
  EndProgress();
  out_ << "Analysis:\n";
  for (const std::string& line : analysis_) out_ << line << '\n';
}

void ConsoleUi::PrintResult() {
  EndProgress();
  out_ << "Result:\n";
  for (size_t i = 0; i < result_.size(); ++i)
    out_ << IntW(static_cast<int64_t>(i), 2) << ": " << result_[i] << '\n';
  out_ << "progress: " << position_ << '\n';
}

void ConsoleUi::PrintSettings() {
  EndProgress();
  static const char* const errorTypes[] = {"Constant", "Size"};
  static const char* const values[] = {"Without", "Averages"};
  static const char* const saves[] = {"No", "Ask", "Opt", "All"};
  out_ << "Title: " << title_ << '\n';
  for (const std::string& label : labels_) out_ << label << '\n';
  out_ << "Error Type: " << errorTypes[errorTypeIndex_ & 1] << '\n';
  out_ << "Values: " << values[valuesIndex_ & 1] << '\n';
  out_ << "Save: " << saves[saveMode_ & 3] << '\n';
  out_ << "Trace: " << (trace_ ? "on" : "off") << '\n';
  out_ << "Weights:\n";
  for (size_t i = 0; i < weights_.size(); ++i)
    out_ << IntW(static_cast<int64_t>(i), 4) << "  " << weights_[i] << '\n';
  out_ << "Priorities:\n";
  for (size_t i = 0; i < priorities_.size(); ++i)
    out_ << IntW(static_cast<int64_t>(i), 4) << "  " << priorities_[i] << '\n';
  if (gridVisible_) {
    out_ << "Grid:\n"
         << "  Unit  Cluster\n";
    for (int r = 1; r <= GridRows(); ++r) {
      out_ << WideIntText(r, 5) << "  " << gridCells_[r - 1] << '\n';
    }
  } else {
    out_ << "Grid: hidden\n";
  }
}

}  // namespace karvelt
