#include "reports/series_notes.h"

#include <cstdio>

#include "environment/format.h"
#include "environment/list_paging.h"
#include "state/decl.h"

namespace karvelt {

namespace {

std::string Count(double x) {
  char text[32];
  std::snprintf(text, sizeof text, x < 1e15 ? "%.0f" : "%.3g", x);
  return text;
}

void Line(AnalysisState& s, const std::string& text) {
  CheckPage(s, 1);
  s.LstFile.WriteLn(text);
}

}  // namespace

std::string FoundOnceWarning() {
  return "the best clustering was found only once: it may not be the optimum; run more "
         "repetitions";
}

std::vector<std::string> SeriesWarnings(const AnalysisState& s) {
  std::vector<std::string> warnings;
  const bool random = s.StartLabel.rfind("RANDOM", 0) == 0;
  if (s.Rules.warnFoundOnce && random && s.Rules.leastFound == 1) {
    warnings.push_back(FoundOnceWarning());
  }
  return warnings;
}

void ReportSeriesNotes(AnalysisState& s) {
  const SeriesRules& r = s.Rules;
  if (r.exactResult && s.StartLabel.rfind("EXACT", 0) == 0) {
    const ExactSummary& e = *r.exactResult;
    const std::string what = Count(e.clusterings) +
                             (e.labelled ? " numbered clusterings" : " partitions") + " into " +
                             IntText(s.ClusterCount) + " non-empty clusters";
    if (e.certified) {
      Line(s, " CERTIFIED OPTIMUM     = " + RealW(e.error, 12, 3));
      Line(s, " every one of the " + what + " searched, " + Count(static_cast<double>(e.leaves)) +
                  " evaluated" + (e.pruned ? ", the others cut by a bound" : ""));
    } else {
      Line(s, " EXACT SEARCH STOPPED: the best is not certified (of the " + what + ")");
    }
    Line(s, " OPTIMAL CLUSTERINGS   = " + IntW(e.optimaCount, 6) +
                (static_cast<size_t>(e.optimaCount) > e.optima.size()
                     ? " (the first " + IntText(static_cast<int32_t>(e.optima.size())) + " listed)"
                     : ""));
  }
  if (r.endedBy == "until-found") {
    Line(s, " SERIES ENDED: the best was found " + IntText(static_cast<int32_t>(r.leastFound)) +
                " times (until-found " + IntText(r.untilFound) + ")");
  } else if (r.endedBy == "time-limit") {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", r.timeLimit);
    Line(s, std::string(" SERIES ENDED: the time limit of ") + seconds + " seconds was passed");
  }
  for (const std::string& w : SeriesWarnings(s)) Line(s, " WARNING: " + w + ".");
}

}  // namespace karvelt
