// What a series' report adds under the rules that only the one-command run and the library set:
// a certified optimum, the rule that ended the series, and the warning that its best was found
// once. A series of the desktop program or a script has none of them.
#pragma once

#include <string>
#include <vector>

namespace karvelt {

struct AnalysisState;

// The warning of a series whose best was found once.
std::string FoundOnceWarning();
// The warnings of the series just run (texts without a line end).
std::vector<std::string> SeriesWarnings(const AnalysisState& s);
// Writes the lines to the list file, after the counts of the report.
void ReportSeriesNotes(AnalysisState& s);

}  // namespace karvelt
