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

// The results document of a search, as run --json writes it, from its series and the network's
// JSON.
std::string ResultDocument(const AnalysisState& s, nlohmann::json network, const Network& net,
                           const Model& m, const OptimizeOptions& o, uint64_t seed,
                           nlohmann::json series);

// Networks beyond the state's units, through the large engine: `s` is the loaded state of the
// model and the parameters.
Evaluation EvaluateLarge(const AnalysisState& s, const Network& network, const Model& model,
                         const std::vector<int>& partition, int clusters);
OptimizeResult OptimizeLarge(const AnalysisState& s, const Network& network, const Model& model,
                             const OptimizeOptions& options, const std::atomic<bool>& stop);

}  // namespace karvelt::api::detail
