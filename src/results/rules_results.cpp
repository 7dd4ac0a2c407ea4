#include "results/rules_results.h"

#include "reports/series_notes.h"
#include "results/results.h"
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
  AddAgreementWithBest(series);
  series["exact"] = {{"clusterings", e.clusterings},
                     {"numbered", e.labelled},
                     {"bound", e.pruned},
                     {"evaluated", e.leaves},
                     {"nodes", e.nodes}};
}

void AddRandomRulesResults(json& series, const std::string& endedBy, int64_t leastFound,
                           bool random) {
  series["certified"] = false;
  series["ended_by"] = endedBy;
  series["warnings"] = json::array();
  if (random && leastFound == 1) {
    series["warnings"].push_back(FoundOnceWarning());
  }
}

}  // namespace karvelt
