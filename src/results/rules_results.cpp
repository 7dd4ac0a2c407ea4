/*
 * Writes into a reported series' JSON, in place, how it ended and whether its result is certified.
 * AddRulesResults takes a series held in the analysis state and passes an exact one to
 * AddExactResults, while AddRandomRulesResults serves a series run without the state. Each path
 * sets the same three keys.
 */
#include "results/rules_results.h"

#include "reports/series_notes.h"
#include "results/results.h"
#include "state/decl.h"

namespace karvelt {

using nlohmann::json;

void AddRulesResults(json& series, const AnalysisState& s) {
  const SeriesRules& r = s.Rules;
  // A summary alone is not enough: the start label must also begin with EXACT.
  const bool exact = r.exactResult && s.StartLabel.rfind("EXACT", 0) == 0;
  if (exact) return AddExactResults(series, *r.exactResult, s.StoppedAfter > 0);
  series["certified"] = false;
  series["ended_by"] = s.StoppedAfter > 0 ? "stop" : !r.endedBy.empty() ? r.endedBy : "repetitions";
  series["warnings"] = SeriesWarnings(s);
}

void AddExactResults(json& series, const ExactSummary& e, bool stopped) {
  series["certified"] = e.certified;
  series["ended_by"] = stopped ? "stop" : "exact";
  // The warning is of a random series.
  series["warnings"] = json::array();
  series["start"] = "exact";
  series["optima"] = e.optima;
  series["optima_count"] = e.optimaCount;
  // Comes after "optima" is set, because the agreement covers those clusterings too.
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
