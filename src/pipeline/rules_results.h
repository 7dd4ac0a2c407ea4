// What the rules of a series (an exact search, a stopping rule, the warning) add to its JSON.
#pragma once

#include <nlohmann/json.hpp>

namespace karvelt {

struct AnalysisState;

// Adds "certified", "ended_by" and "warnings" to a reported series, and for an exact series
// "start" "exact", "optima", "optima_count" and "exact".
void AddRulesResults(nlohmann::json& series, const AnalysisState& s);
// The rules of the settings: "starts", "until_found", "time_limit", "exact", "exact_limit".
nlohmann::json RulesSettingsJson(const AnalysisState& s);

}  // namespace karvelt
