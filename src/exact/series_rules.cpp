#include "exact/series_rules.h"

#include <chrono>
#include <iterator>

#include "state/decl.h"

namespace karvelt {

namespace {

bool RandomSeries(const AnalysisState& s) { return s.ClustersWanted > 0 && !s.AnaInput; }

}  // namespace

void BeginRunRules(AnalysisState& s) {
  s.Rules.endedBy.clear();
  s.Rules.begun = std::chrono::steady_clock::now();
}

void BeginSeriesRules(AnalysisState& s) {
  s.Rules.least = EmptyError;
  s.Rules.leastFound = 0;
  s.Rules.nearLeast.clear();
  s.Rules.exactResult.reset();
  s.Rules.indirectStarts.clear();
}

void NoteNearLeast(double error, double& least, std::map<double, int64_t>& nearLeast,
                   int64_t& found) {
  // Counted as the results count the equivalent optima: within the program's zero of the least.
  auto near = [&](double e) { return least + ZeroError >= e; };
  if (error < least) {
    least = error;
    while (!nearLeast.empty() && !near(nearLeast.rbegin()->first)) {
      nearLeast.erase(std::prev(nearLeast.end()));
    }
  }
  if (near(error)) ++nearLeast[error];
  found = 0;
  for (const auto& [e, count] : nearLeast) found += count;
}

const char* RuleEnding(int32_t untilFound, int64_t found, double timeLimit,
                       std::chrono::steady_clock::time_point begun) {
  if (untilFound > 0 && found >= untilFound) return "until-found";
  if (timeLimit > 0.0) {
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begun;
    if (spent.count() >= timeLimit) return "time-limit";
  }
  return nullptr;
}

void NoteFiledRepetition(AnalysisState& s) {
  SeriesRules& r = s.Rules;
  if (!RandomSeries(s) || r.exact) return;
  NoteNearLeast(s.Error, r.least, r.nearLeast, r.leastFound);
  if (s.Repetition >= s.Repetitions || !r.endedBy.empty()) return;
  if (const char* rule = RuleEnding(r.untilFound, r.leastFound, r.timeLimit, r.begun)) {
    r.endedBy = rule;
  }
}

bool RuleEndsRun(const AnalysisState& s) {
  // A series of the starts from equivalence alone ends with the last of them, as its limit of
  // repetitions would end it.
  const SeriesRules& r = s.Rules;
  if (r.indirect == IndirectRule::Only && RandomSeries(s) && !r.exact &&
      s.Repetition >= static_cast<int32_t>(r.indirectStarts.size())) {
    return true;
  }
  return !r.endedBy.empty();
}

}  // namespace karvelt
