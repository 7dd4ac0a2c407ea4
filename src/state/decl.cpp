#include "state/decl.h"

#include "environment/ui_operations.h"

namespace karvelt {

namespace {
SilentUi& Silent() {
  static SilentUi silent;
  return silent;
}
}  // namespace

AnalysisState::AnalysisState() : ui_(&Silent()) {}

void AnalysisState::SetUi(UiOperations* ui) { ui_ = ui ? ui : &Silent(); }

std::string Cut(const std::string& text, size_t n) {
  return text.size() <= n ? text : text.substr(0, n);
}

}  // namespace karvelt
