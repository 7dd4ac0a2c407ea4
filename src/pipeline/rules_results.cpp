#include "pipeline/rules_results.h"

#include "reports/series_notes.h"
#include "state/decl.h"

namespace karvelt {

using nlohmann::json;

void AddRulesResults(json& series, const AnalysisState& s) {
  const SeriesRules& r = s.Rules;
  const bool exact = r.exactResult && s.StartLabel.rfind("EXACT", 0) == 0;
  series["certified"] = exact && r.exactResult->certified;
  series["ended_by"] = s.StoppedAfter > 0   ? "stop"
                       : !r.endedBy.empty() ? r.endedBy
                       : exact              ? "exact"
                                            : "repetitions";
  series["warnings"] = SeriesWarnings(s);
  if (!exact) return;
  const ExactSummary& e = *r.exactResult;
  series["start"] = "exact";
  series["optima"] = e.optima;
  series["optima_count"] = e.optimaCount;
  series["exact"] = {{"clusterings", e.clusterings},
                     {"numbered", e.labelled},
                     {"bound", e.pruned},
                     {"evaluated", e.leaves},
                     {"nodes", e.nodes}};
}

json RulesSettingsJson(const AnalysisState& s) {
  const char* const starts[] = {"mix", "profiles", "uniform"};
  const SeriesRules& r = s.Rules;
  return {{"starts", starts[static_cast<int>(r.starts)]},
          {"until_found", r.untilFound > 0 ? json(r.untilFound) : json(nullptr)},
          {"time_limit", r.timeLimit > 0.0 ? json(r.timeLimit) : json(nullptr)},
          {"exact", r.exact},
          {"exact_limit", r.exactLimit}};
}

}  // namespace karvelt
