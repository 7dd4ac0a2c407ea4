// What the rules of a series (an exact search, a stopping rule, the warning) add to its JSON.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace karvelt {

struct AnalysisState;
struct ExactSummary;

// Adds "certified", "ended_by" and "warnings" to a reported series, and for an exact series
// "start" "exact", "optima", "optima_count" and "exact".
void AddRulesResults(nlohmann::json& series, const AnalysisState& s);
// The same for an exact series of the summary `e`, stopped or not.
void AddExactResults(nlohmann::json& series, const ExactSummary& e, bool stopped);
// The same for a series run without the state: the rule that ended it ("stop", "until-found",
// "time-limit" or "repetitions"), and the warning of a random series whose best was found once
// (`leastFound`: its repetitions within the program's zero of the least error).
void AddRandomRulesResults(nlohmann::json& series, const std::string& endedBy, int64_t leastFound,
                           bool random);

}  // namespace karvelt
