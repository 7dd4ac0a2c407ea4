#include "results/engine_results.h"

#include <algorithm>
#include <utility>

#include "criterion/block_error.h"
#include "results/rules_results.h"
#include "state/decl.h"

namespace karvelt {

using nlohmann::json;

namespace {

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

json TypeCode(int32_t t) {
  return t >= 0 && t < problem::TypeCount ? json(Trim(DefaultTypeCode[static_cast<size_t>(t)]))
                                          : json(nullptr);
}

}  // namespace

json ProblemSettingsJson(const problem::CriterionSettings& c, int32_t tieThreshold) {
  json weights = json::object(), priorities = json::object();
  for (int t = 0; t < problem::TypeCount; ++t) {
    weights[DefaultTypeName[static_cast<size_t>(t)]] = c.weight[static_cast<size_t>(t)];
    priorities[DefaultTypeName[static_cast<size_t>(t)]] = c.priority[static_cast<size_t>(t)];
  }
  json settings = {{"error_type", c.errorType == problem::ErrorType::Size ? "size" : "constant"},
                   {"values", c.averages ? "averages" : "without"},
                   {"minimal_size", c.minimalSize},
                   {"weights", weights},
                   {"priorities", priorities},
                   {"dia_density", c.diaDensity},
                   {"out_density", c.outDensity},
                   {"tie_threshold", tieThreshold}};
  // Under the binary approach the document stays as it always was.
  if (c.approach == problem::Approach::Valued) {
    settings["approach"] = "valued";
    settings["m"] = c.m;
  } else if (c.approach == problem::Approach::Homogeneity) {
    settings["approach"] = "homogeneity";
    settings["homogeneity"] =
        c.homogeneity == problem::Homogeneity::AbsoluteDeviations ? "ad" : "ss";
  }
  return settings;
}

json BlockModelJson(double error, const std::vector<int>& clustering, int k,
                    const std::vector<int32_t>& types, const std::vector<int32_t>& counts,
                    const std::vector<double>& realErrors, const std::vector<double>& values,
                    bool averages) {
  json typeRows = json::array(), errorRows = json::array(), valueRows = json::array();
  for (int r = 0; r < k; ++r) {
    json typeRow = json::array(), errorRow = json::array(), valueRow = json::array();
    for (int c = 0; c < k; ++c) {
      const size_t b = static_cast<size_t>(r) * static_cast<size_t>(k) + static_cast<size_t>(c);
      typeRow.push_back(TypeCode(types[b]));
      if (realErrors.empty()) {
        errorRow.push_back(counts[b]);
      } else {
        errorRow.push_back(realErrors[b]);
      }
      if (averages) valueRow.push_back(values[b]);
    }
    typeRows.push_back(std::move(typeRow));
    errorRows.push_back(std::move(errorRow));
    valueRows.push_back(std::move(valueRow));
  }
  return {{"error", error},
          {"clustering", clustering},
          {"block_types", std::move(typeRows)},
          {"block_errors", std::move(errorRows)},
          {"block_values", averages ? std::move(valueRows) : json(nullptr)}};
}

void EngineSeriesFiler::operator()(const engine::Entry& e) {
  top_.insert(std::upper_bound(top_.begin(), top_.end(), e.error), e.error);
  if (top_.size() > 10) top_.pop_back();
  collector_.RepetitionFiled(e.error, top_.size() < 10 ? EmptyError : top_[9],
                             e.partition);
}

json BestTenJson(const std::vector<engine::Entry>& bestTen) {
  json entries = json::array();
  for (const engine::Entry& e : bestTen) {
    entries.push_back(
        {{"repetition", e.repetition}, {"error", e.error}, {"clustering", e.partition}});
  }
  return entries;
}

json EngineSeriesJson(SeriesCollector& collector, const engine::SeriesResult& series, bool random,
                      bool averages) {
  json bestTen = BestTenJson(series.bestTen);
  json best = nullptr;
  if (!series.bestTen.empty()) {
    const engine::Evaluation& b = series.best;
    best = BlockModelJson(b.error, series.bestTen.front().partition, series.clusters, b.types,
                          b.counts, b.realErrors, b.values, averages);
  }
  json s = collector.SeriesReported(random ? "random" : "analysis", series.clusters,
                                    series.repetitions, std::move(bestTen), std::move(best));
  s["stopped"] = series.stopped;
  AddRandomRulesResults(s, series.endedBy, series.leastFound, random);
  return s;
}

}  // namespace karvelt
