// Shared by the fuzz targets: a state whose list file goes nowhere and whose user interface
// answers from a fixed script, and a private working folder so that nothing lands in the tree.
#pragma once

#include <sanitizer/common_interface_defs.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>

#include "environment/messages.h"
#include "environment/ui_operations.h"
#include "state/decl.h"

namespace karvelt::fuzz {

// Every input box is answered with `answer`; yes/no questions with No; file boxes keep the name.
class AnsweringUi : public SilentUi {
 public:
  std::string answer = "1";
  bool InputQuery(const std::string&, const std::string&, std::string& text) override {
    text = answer;
    return true;
  }
  bool ChooseFile(std::string&, const std::string&) override { return true; }
};

// Input boxes answered from a script, then cancelled; yes/no questions from a second script,
// then No. A finite script keeps the re-showing input loops finite.
class ScriptUi : public AnsweringUi {
 public:
  std::deque<std::string> inputs;
  std::deque<bool> yesNo;
  bool InputQuery(const std::string&, const std::string&, std::string& text) override {
    if (inputs.empty()) return false;
    text = inputs.front();
    inputs.pop_front();
    return true;
  }
  bool AskYesNo(const std::string&) override {
    if (yesNo.empty()) return false;
    bool answer = yesNo.front();
    yesNo.pop_front();
    return answer;
  }
};

// A fresh folder under the system's temporary folder, entered for the life of the process and
// removed at exit (libFuzzer ends a run through exit()) or when a sanitizer stops the run.
inline void RemoveWorkFolder();

inline const std::filesystem::path& WorkFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "karvelt-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    std::filesystem::current_path(pattern);
    return std::filesystem::path(pattern);
  }();
  // Registered once the folder is made, so that it runs before the folder's name is destroyed.
  static const bool registered = [] {
    std::atexit(RemoveWorkFolder);
    __sanitizer_set_death_callback(RemoveWorkFolder);
    return true;
  }();
  (void)registered;
  return folder;
}

inline void RemoveWorkFolder() {
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(WorkFolder(), ec);
}

// A state ready for a reader: error texts set, the list file open on /dev/null.
inline void Prepare(AnalysisState& s, UiOperations& ui) {
  s.SetUi(&ui);
  SetErrorTexts(s);
  s.LstFileName = "/dev/null";
  if (!s.LstFile.OpenAppend(s.LstFileName)) abort();
}

}  // namespace karvelt::fuzz
