// The environment file, the information file that names it, and the opening of data files.
#pragma once

#include <string>

#include "state/decl.h"

namespace karvelt {

void SetEnvironmentDefaults(AnalysisState& s);
void ReadEnvironment(AnalysisState& s);
void WriteEnvironment(AnalysisState& s);
// Lets the user choose (FileDialogMode above 0) and opens the file in the mode; a missing file
// is created when createMissing is set, otherwise FatalError 1.
void OpenDataFile(AnalysisState& s, TextFile& file, OpenMode mode, std::string& name,
                  const std::string& filter, bool& createMissing);
// RunDate and RunTime: now, or SOURCE_DATE_EPOCH when it is set.
void TakeRunClock(AnalysisState& s);

}  // namespace karvelt
