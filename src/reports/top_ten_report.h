// The report of a finished series.
#pragma once

namespace karvelt {

struct AnalysisState;

void ReportRun(AnalysisState& s);
void ReportTopTen(AnalysisState& s);

}  // namespace karvelt
