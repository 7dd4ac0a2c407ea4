#include "console/console_script.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "console/console_interrupt.h"
#include "console/console_ui.h"
#include "environment/environment_file.h"
#include "environment/format.h"
#include "environment/messages.h"
#include "files/file_roles.h"
#include "reports/top_ten_report.h"
#include "search/indirect_start.h"
#include "state/decl.h"
#include "ui/main_commands.h"

namespace karvelt {

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The text after the first `skip` words of the line, leading blanks dropped.
std::string RestAfterWords(const std::string& line, int skip) {
  size_t i = 0;
  for (int w = 0; w < skip; ++w) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(i);
}

PictureWriter& RegisteredPictureWriter() {
  static PictureWriter writer;
  return writer;
}

SizedPictureWriter& RegisteredSizedPictureWriter() {
  static SizedPictureWriter writer;
  return writer;
}

int IndexOf(const std::string& word, std::initializer_list<const char*> choices) {
  int i = 0;
  for (const char* c : choices) {
    if (word == c) return i;
    ++i;
  }
  return -1;
}

class Session {
 public:
  Session(std::istream& in, std::ostream& out, const ConsoleOptions& options,
          std::ostream* progress)
      : lines_(in), out_(out), ui_(lines_, out, progress), commands_(s_) {
    s_.SetUi(&ui_);
    ui_.SetState(&s_);
    ui_.SetHooks(options.hooks);
    s_.FixedSeed = options.seed;
    s_.Threads = options.threads;
    SetInterruptTarget(&s_.Stop);
    s_.TieThreshold = options.tieThreshold;
    tieThreshold_ = options.tieThreshold;
    hooks_ = options.hooks;
    if (options.hooks.started) options.hooks.started(s_);
    writePicture_ = RegisteredPictureWriter();
    writeSizedPicture_ = RegisteredSizedPictureWriter();
  }
  ~Session() { SetInterruptTarget(nullptr); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  int Run() {
    try {
      std::string line;
      // A signal that ends the session lets the command in progress finish and begins no other.
      while (!EndingSignal() && lines_.Next(line)) {
        if (!Execute(line)) break;
      }
      {
        SignalHold closing;
        commands_.FormClose();
      }
      ui_.EndProgress();
      out_.flush();
      // A problem still loaded after closing: its report or files could not be written.
      if (s_.ProblemLoaded) return 1;
      return StatusAfterSignals(badLine_ ? 2 : 0);
    } catch (const ProgramExit& exit) {
      ui_.EndProgress();
      out_.flush();
      return exit.status;
    }
  }

 private:
  void Bad(const std::string& why) {
    ui_.ShowMessage("Line " + std::to_string(lines_.LineNumber()) + ": " + why);
    badLine_ = true;
  }

  // False when the session ends.
  bool Execute(const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.empty() || w[0][0] == '#') return true;
    const std::string& c = w[0];
    const size_t args = w.size() - 1;
    auto plain = [&](auto&& action) {
      if (args != 0) return Bad("\"" + c + "\" takes no argument: " + line);
      action();
    };
    if (c == "close" || c == "quit") {
      if (args != 0) {
        Bad("\"" + c + "\" takes no argument: " + line);
        return true;
      }
      return false;
    }
    // The commands that write files finish writing them before a signal ends the program.
    SignalHold writing(c == "load" || c == "run" || c == "picture");
    try {
      if (c == "load") {
        plain([&] {
          s_.TieThreshold = tieThreshold_;
          s_.EdgeWeightName = edgeWeight_;
          commands_.Load1Click();
        });
      } else if (c == "run") {
        plain([&] {
          ui_.StartProgress();
          commands_.Run1Click();
          ui_.EndProgress();
          if (s_.Stop.Requested()) {
            ui_.ShowMessage("Run stopped after repetition " + IntText(s_.Repetition - 1) + ".");
          }
        });
      } else if (c == "about") {
        plain([&] { commands_.About1Click(); });
      } else if (c == "minimal-size") {
        plain([&] { commands_.Label1Click(); });
      } else if (c == "debug") {
        plain([&] { commands_.Label2Click(); });
      } else if (c == "clusters") {
        plain([&] { commands_.Label3Click(); });
      } else if (c == "repetitions") {
        plain([&] { commands_.Label4Click(); });
      } else if (c == "error-type") {
        Choice(w, {"constant", "size"}, [&](int i) {
          ui_.SetErrorTypeIndex(i);
          commands_.RadioGroup1Click(i);
        });
      } else if (c == "values") {
        Choice(w, {"without", "averages"}, [&](int i) {
          ui_.SetValuesIndex(i);
          commands_.RadioGroup2Click(i);
        });
      } else if (c == "save") {
        Choice(w, {"no", "ask", "opt", "all"}, [&](int i) { ui_.SetSaveMode(i); });
      } else if (c == "trace") {
        Choice(w, {"off", "on"}, [&](int i) { ui_.SetTrace(i == 1); });
      } else if (c == "weight" || c == "priority") {
        ListItem(w, c == "weight" ? ListKind::Weights : ListKind::Priorities, line);
      } else if (c == "grid") {
        GridCell(w, line);
      } else if (c == "picture") {
        Picture(line);
      } else if (c == "evaluate") {
        plain([&] {
          if (auto refusal = EvaluateGivenClustering(s_)) ui_.ShowMessage(*refusal);
        });
      } else if (c == "folder") {
        Folder(line);
      } else if (c == "information-folder") {
        // The rest of the line, so that a folder's name may hold blanks.
        const std::string path = RestAfterWords(line, 1);
        if (path.empty()) {
          Bad("\"information-folder\" needs a folder name");
        } else {
          s_.InfoFolder = path;
        }
      } else if (c == "seed") {
        uint64_t seed = 0;
        if (args == 1 && ParseNumber(w[1], seed)) {
          s_.FixedSeed = seed;
        } else {
          Bad("\"seed\" needs a whole number from 0 to 18446744073709551615: " + line);
        }
      } else if (c == "tie-threshold") {
        int32_t threshold = 0;
        if (args == 1 && ParseNumber(w[1], threshold)) {
          tieThreshold_ = threshold;
        } else {
          Bad("\"tie-threshold\" needs a whole number: " + line);
        }
      } else if (c == "starts") {
        if (w.size() != 2 || !engine::ParseStartRule(w[1], s_.Rules.starts, s_.Rules.indirect)) {
          Bad("\"starts\" needs one of mix|profiles|uniform, each also with +indirect, or "
              "indirect: " +
              line);
        }
      } else if (c == "until-found") {
        int32_t times = 0;
        if (args == 1 && ParseNumber(w[1], times) && times >= 0) {
          s_.Rules.untilFound = times;
        } else {
          Bad("\"until-found\" needs a whole number, 0 for none: " + line);
        }
      } else if (c == "time-limit" || c == "exact-limit") {
        double value = 0.0;
        if (args == 1 && ParseNumber(w[1], value) && value >= 0.0) {
          (c == "time-limit" ? s_.Rules.timeLimit : s_.Rules.exactLimit) = value;
        } else {
          Bad("\"" + c + "\" needs a number of at least 0: " + line);
        }
      } else if (c == "found-once-warning") {
        Choice(w, {"off", "on"}, [&](int i) { s_.Rules.warnFoundOnce = i == 1; });
      } else if (c == "exact") {
        Choice(w, {"off", "on"}, [&](int i) { s_.Rules.exact = i == 1; });
      } else if (c == "approach") {
        Approach(w, line);
      } else if (c == "edge-weight") {
        // The rest of the line, so that an attribute's name may hold blanks.
        const size_t at = line.find_first_not_of(" \t", line.find("edge-weight") + 11);
        if (args >= 1 && at != std::string::npos) {
          edgeWeight_ = line.substr(at, line.find_last_not_of(" \t\r") + 1 - at);
        } else {
          Bad("\"edge-weight\" needs the name of an edge attribute: " + line);
        }
      } else if (c == "show") {
        Choice(w, {"analysis", "result", "settings"}, [&](int i) {
          if (i == 0) ui_.PrintAnalysis();
          if (i == 1) ui_.PrintResult();
          if (i == 2) ui_.PrintSettings();
        });
      } else {
        Bad("not a command: " + line);
      }
    } catch (const std::exception& e) {
      // The handlers report their own failures; this only keeps a stray one from ending the
      // session.
      ui_.ShowMessage(e.what());
    }
    return true;
  }

  template <typename Action>
  void Choice(const std::vector<std::string>& w, std::initializer_list<const char*> choices,
              Action&& action) {
    const int i = w.size() == 2 ? IndexOf(w[1], choices) : -1;
    if (i < 0) {
      std::string expected;
      for (const char* c : choices) expected += (expected.empty() ? "" : "|") + std::string(c);
      return Bad("\"" + w[0] + "\" needs one of " + expected);
    }
    action(i);
  }

  // approach binary | valued M | homogeneity ss|ad: the criterion of the coming Runs and
  // evaluations.
  void Approach(const std::vector<std::string>& w, const std::string& line) {
    double m = 0.0;
    if (w.size() == 2 && w[1] == "binary") {
      s_.Approach = ApproachBinary;
    } else if (w.size() == 3 && w[1] == "valued" && ParseNumber(w[2], m) && m > 0 &&
               std::isfinite(m)) {
      s_.Approach = ApproachValued;
      s_.ValuedM = m;
    } else if (w.size() == 3 && w[1] == "homogeneity" && (w[2] == "ss" || w[2] == "ad")) {
      s_.Approach = ApproachHomogeneity;
      s_.Homogeneity = w[2] == "ss" ? HomogeneitySquares : HomogeneityDeviations;
    } else {
      Bad("\"approach\" needs binary, valued M (M above 0) or homogeneity ss|ad: " + line);
    }
  }

  void ListItem(const std::vector<std::string>& w, ListKind list, const std::string& line) {
    int item = -1;
    if (w.size() != 2 || !ParseNumber(w[1], item)) {
      return Bad("\"" + w[0] + "\" needs the number of a list item: " + line);
    }
    const size_t size = ui_.ListSize(list);
    if (item < 0 || static_cast<size_t>(item) >= size) {
      return Bad("the " + std::string(list == ListKind::Weights ? "weight" : "priority") +
                 " list has no item " + std::to_string(item) +
                 (size ? " (items 0 to " + std::to_string(size - 1) + ")" : " (it is empty)"));
    }
    ui_.Select(list, item);
    if (list == ListKind::Weights) {
      commands_.ListBox1DblClick();
    } else {
      commands_.ListBox2DblClick();
    }
  }

  void GridCell(const std::vector<std::string>& w, const std::string& line) {
    int row = 0;
    if (w.size() < 3 || !ParseNumber(w[1], row)) {
      return Bad("\"grid\" needs a unit and a cluster: " + line);
    }
    if (!ui_.GridVisible()) return Bad("the grid is not shown (set the number of clusters to 0)");
    if (row < 1 || row > ui_.GridRows()) {
      return Bad("the grid has no row " + std::to_string(row) + " (rows 1 to " +
                 std::to_string(ui_.GridRows()) + ")");
    }
    const std::string text = RestAfterWords(line, 2);
    ui_.SetGridCell(row, text);
    commands_.StringGrid1SetEditText(1, row, text);
  }

  void Picture(const std::string& line) {
    std::string path = RestAfterWords(line, 1);
    // A last word of the form WxH after the name is the size; a picture's name ends in its
    // extension, so no name is taken for a size.
    int width = 0, height = 0;
    bool sized = false;
    const size_t blank = path.find_last_of(" \t");
    if (blank != std::string::npos) {
      const std::string word = path.substr(blank + 1);
      const size_t x = word.find_first_of("xX");
      if (x != std::string::npos && ParseNumber(word.substr(0, x), width) &&
          ParseNumber(word.substr(x + 1), height)) {
        path = path.substr(0, path.find_last_not_of(" \t", blank) + 1);
        sized = true;
      }
    }
    if (path.empty()) return Bad("\"picture\" needs a file name ending in .png, .svg or .pdf");
    if (!writePicture_) {
      return ui_.ShowMessage(
          "This karvelt-console was built without Qt 6 Gui and Svg: it cannot draw pictures.");
    }
    if (!s_.ProblemLoaded) {
      return ui_.ShowMessage("No problem is loaded: load one with Files, Load first.");
    }
    // The picture must not replace a file of the loaded problem.
    try {
      ProblemFiles files("Nothing is written.");
      files.Add("information file", InfoFilePath(s_), true);
      files.Add("environment file", s_.EnvFileName, true);
      files.Add("list file", s_.LstFileName, true);
      files.Add("network file", s_.NetFileName, false);
      files.Add("model file", s_.MdlFileName, false);
      files.Add("partition file", s_.CluFileName, true);
      files.Add("analysis file", s_.AnaFileName, true);
      files.Add("picture file", path, true);
    } catch (const FileError& e) {
      return ui_.ShowMessage(e.what());
    }
    std::string error;
    if (sized && !writeSizedPicture_)
      return ui_.ShowMessage("This karvelt-console cannot draw pictures at a size.");
    const bool written =
        sized ? writeSizedPicture_(s_, path, width, height, error) : writePicture_(s_, path, error);
    if (!written) return ui_.ShowMessage(error);
    out_ << "Picture written to " << path << "\n";
    if (hooks_.pictureWritten) hooks_.pictureWritten(path);
  }

  // Files of later Loads may be named in a folder that does not exist yet.
  void Folder(const std::string& line) {
    const std::string path = RestAfterWords(line, 1);
    if (path.empty()) return Bad("\"folder\" needs a folder name");
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec || !std::filesystem::is_directory(path)) {
      ui_.ShowMessage("The folder " + path + " could not be created" +
                      (ec ? ": " + ec.message() : "") + ".");
    }
  }

  AnalysisState s_;
  ScriptLines lines_;
  std::ostream& out_;
  ConsoleUi ui_;
  MainCommands commands_;
  PictureWriter writePicture_;
  SizedPictureWriter writeSizedPicture_;
  ConsoleHooks hooks_;
  int32_t tieThreshold_ = 1;  // applied at the next Load
  std::string edgeWeight_;    // applied at the next Load
  bool badLine_ = false;
};

}  // namespace

void SetPictureWriter(PictureWriter writer) { RegisteredPictureWriter() = std::move(writer); }

bool HasPictureWriter() { return static_cast<bool>(RegisteredPictureWriter()); }

namespace {

KPlotWriter& KPlotWriterSlot() {
  static KPlotWriter writer;
  return writer;
}

}  // namespace

void SetKPlotWriter(KPlotWriter writer) { KPlotWriterSlot() = std::move(writer); }

const KPlotWriter& RegisteredKPlotWriter() { return KPlotWriterSlot(); }

void SetSizedPictureWriter(SizedPictureWriter writer) {
  RegisteredSizedPictureWriter() = std::move(writer);
}

int RunConsole(std::istream& in, std::ostream& out, const ConsoleOptions& options,
               std::ostream* progress) {
  Session session(in, out, options, progress);
  return session.Run();
}

}  // namespace karvelt
