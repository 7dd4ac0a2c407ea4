// The environment file, the information file that names it, and the opening of data files.
#pragma once

#include <string>

#include "state/decl.h"

namespace karvelt {

// The information file, in the current directory unless the state names its folder.
inline constexpr const char* InfoFileName = "PELMA.INF";
std::string InfoFilePath(const AnalysisState& s);

void SetEnvironmentDefaults(AnalysisState& s);
void ReadEnvironment(AnalysisState& s);
void WriteEnvironment(AnalysisState& s);
// Lets the user choose (FileDialogMode above 0) and opens the file in the mode; a missing file
// is created when createMissing is set, otherwise FatalError 1. A file read is bounded and
// checked as a file of `kind`.
void OpenDataFile(AnalysisState& s, TextFile& file, OpenMode mode, std::string& name,
                  const std::string& filter, bool& createMissing, TextKind kind = TextKind::Text);
// The two halves of OpenDataFile: the choice (FileDialogMode above 0), and the opening.
void ChooseDataFile(AnalysisState& s, std::string& name, const std::string& filter);
void OpenChosenDataFile(AnalysisState& s, TextFile& file, OpenMode mode, const std::string& name,
                        bool& createMissing, TextKind kind = TextKind::Text);
// RunDate and RunTime: now, or SOURCE_DATE_EPOCH when it is set.
void TakeRunClock(AnalysisState& s);

}  // namespace karvelt
