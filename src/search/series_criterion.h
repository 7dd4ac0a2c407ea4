// One criterion per series: a Run that would continue the series after a setting that changes
// the criterion's value has changed begins a new series instead, so that the best ten never
// rank errors of two criteria against each other.
#pragma once

#include <cstdint>

namespace karvelt {

struct AnalysisState;
struct CriterionSettings;

CriterionSettings CriterionSettingsOf(const AnalysisState& s);
void ApplyCriterionSettings(AnalysisState& s, const CriterionSettings& c);

// What the previous Run left: whether its series is due to be reported, and its repetition
// counter, whose value less one the report gives as the number of clusterings.
struct PreviousRun {
  bool reportDue = false;
  int32_t repetition = 0;
};

// At the first repetition of a Run, before its series is continued or begun: when the coming
// start would continue the series (the same number of clusters) but the criterion's settings
// differ from those the series was run under, the series is closed (reported under its own
// settings, when a report is due, and the list file flushed) and the start begins a new one.
// The current settings then become the series' own.
void KeepOneCriterionPerSeries(AnalysisState& s, const PreviousRun& previous);

}  // namespace karvelt
