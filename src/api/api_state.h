// The analysis state of a library problem: the core's procedures run on it as under the console,
// with the list and partition files sent nowhere and no dialog shown to anyone.
#pragma once

#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "environment/ui_operations.h"
#include "karvelt/karvelt.h"
#include "criterion/binary_criterion.h"
#include "picture/picture_layout.h"
#include "state/decl.h"

namespace karvelt::api {

// The picture of the best clustering as the console draws it from the state a search leaves
// before its report: the layout only, far smaller than the state.
struct Drawing {
  PictureLayout layout;
};

}  // namespace karvelt::api

namespace karvelt::api::detail {

// Records what the program shows and answers every question as a user who asks for nothing
// would; the one question a library caller has answered beforehand is whether to optimise the
// next starting clustering.
class RecordingUi : public SilentUi {
 public:
  explicit RecordingUi(std::vector<std::string>& messages) : messages_(messages) {}

  void ShowMessage(const std::string& text) override { messages_.push_back(text); }
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& text) override;
  std::string GetRepetitionsText() override { return repetitionsText; }
  void RunProgress() override {
    if (filed) filed();
  }
  void RunWaiting() override {
    if (waiting) waiting();
  }
  void SeriesReported() override {
    if (reported) reported();
  }

  std::string repetitionsText = "Number of repetitions: 50";
  std::function<void()> filed, waiting, reported;

 private:
  std::vector<std::string>& messages_;
};

// A state as a Load leaves it for the network, the model and the settings; the UI is set.
void LoadState(AnalysisState& s, const Network& network, const Model& model,
               const Settings& settings);
// Throws Error with the last message shown, or with `otherwise` when none was.
[[noreturn]] void FailWithMessages(const std::vector<std::string>& messages,
                                   const std::string& otherwise);
// Opens the list and partition files of a state onto nothing.
void OpenDiscardedOutputs(AnalysisState& s);
// The evaluation the state holds for k clusters.
Evaluation EvaluationOf(const AnalysisState& s, int k);
// The number of clusters of a partition of `units` units (clusters 0: its largest number);
// throws InvalidInput for a partition that does not fit.
int CheckedPartition(const std::vector<int>& partition, int units, int clusters);

// The results document of a search, as run --json writes it, from the criterion's settings, the
// network's JSON and the series.
std::string ResultDocument(nlohmann::json criterion, nlohmann::json network, const Network& net,
                           const Model& m, const OptimizeOptions& o, uint64_t seed,
                           nlohmann::json series);
// The same with the criterion's settings of a loaded state.
std::string ResultDocument(const AnalysisState& s, nlohmann::json network, const Network& net,
                           const Model& m, const OptimizeOptions& o, uint64_t seed,
                           nlohmann::json series);

// The library's evaluation of the engine's.
Evaluation EvaluationOfEngine(const engine::Evaluation& e, bool averages);
// The picture of a partition with its evaluation, as the console draws a series' best
// clustering (beyond the state's units: the density image).
PictureLayout LayoutOfPartition(const Network& network, const Model& model,
                                const Settings& settings, const std::vector<int>& partition,
                                const engine::Evaluation& evaluation);

// An evaluation on a state, as the console evaluates a clustering.
Evaluation EvaluateOnState(const Network& network, const Model& model, const Settings& settings,
                           const std::vector<int>& partition, int k,
                           std::vector<std::string>& messages);

// Whether the engine runs this search; the rest runs on a state until the engine has it.
bool OnEngine(const Settings& settings, const OptimizeOptions& o);
// A checked search (the model of its clusters) on the engine, and on a state through the Run
// driver; `messages` gets what the state's session showed.
OptimizeResult SearchOnEngine(const Network& network, const Model& model, const Settings& settings,
                              const OptimizeOptions& o, const std::atomic<bool>& stopRequested);
// An exact search: the enumeration on a state, its optima filed as the engine files a series.
OptimizeResult SearchExact(const Network& network, const Model& model, const Settings& settings,
                           const OptimizeOptions& o, std::vector<std::string>& messages,
                           const std::atomic<bool>& stopRequested);
OptimizeResult SearchOnState(const Network& network, const Model& model, const Settings& settings,
                             const OptimizeOptions& o, std::vector<std::string>& messages,
                             const std::atomic<bool>& stopRequested);

// Networks beyond the state's units, through the large engine: `s` is the loaded state of the
// model and the parameters.
Evaluation EvaluateLarge(const AnalysisState& s, const Network& network, const Model& model,
                         const std::vector<int>& partition, int clusters);
OptimizeResult OptimizeLarge(const AnalysisState& s, const Network& network, const Model& model,
                             const OptimizeOptions& options, const std::atomic<bool>& stop);

}  // namespace karvelt::api::detail
