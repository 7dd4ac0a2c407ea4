// The parts of the results document that come from a search on the problem sized at run time:
// the series engine::RunSeries gives, its best clustering's block model and the criterion's
// settings. The state's forms of the same parts (results.h) are built through these.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "problem/problem.h"
#include "results/results.h"
#include "search/engine_search.h"

namespace karvelt {

// The settings that make errors comparable between runs.
nlohmann::json ProblemSettingsJson(const problem::CriterionSettings& c, int32_t tieThreshold);

// A clustering's block model: k x k matrices row by row of each block's type code (null for no
// type), error and, under the averaging rule, value. `realErrors` (when not empty) are the
// errors of approaches that read tie values, in place of the whole counts.
nlohmann::json BlockModelJson(double error, const std::vector<int>& clustering, int k,
                              const std::vector<int32_t>& types,
                              const std::vector<int32_t>& counts,
                              const std::vector<double>& realErrors,
                              const std::vector<double>& values, bool averages);

// Feeds a collector from RunSeries' `filed` callback: each repetition with the tenth best error
// as the best ten stands after it is filed.
class EngineSeriesFiler {
 public:
  explicit EngineSeriesFiler(SeriesCollector& collector) : collector_(collector) {}
  void operator()(const engine::Entry& e);

 private:
  SeriesCollector& collector_;
  std::vector<double> top_;
};

// The best ten's JSON entries.
nlohmann::json BestTenJson(const std::vector<engine::Entry>& bestTen);

// The series object of a random ("random") or given-start ("analysis") series run by
// RunSeries, whose repetitions were filed into `collector`: what SeriesCollector gives, the
// stop, and the rules' fields (the rule that ended it; the warning of a random series whose best
// was found once). `averages` says whether block values are given.
nlohmann::json EngineSeriesJson(SeriesCollector& collector, const engine::SeriesResult& series,
                                bool random, bool averages);

}  // namespace karvelt
