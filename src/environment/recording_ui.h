// A user interface that keeps the messages a procedure shows and answers every question as a
// user who asks for nothing would: for the readers of files run without a window.
#pragma once

#include <string>
#include <vector>

#include "environment/ui_operations.h"

namespace karvelt {

class RecordingUi : public SilentUi {
 public:
  explicit RecordingUi(std::vector<std::string>& messages) : messages_(messages) {}
  void ShowMessage(const std::string& text) override { messages_.push_back(text); }

 private:
  std::vector<std::string>& messages_;
};

}  // namespace karvelt
