// What the library keeps of the analysis state: a state loaded from its inputs checks them as a
// Load does and holds the problem for the file readers, the exact enumeration and the picture,
// with the list and partition files sent nowhere. The searches run on the engine.
#pragma once

#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "environment/recording_ui.h"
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

// What the readers of network and model files show, kept for the caller.
using karvelt::RecordingUi;

// A state as a Load leaves it for the network, the model and the settings (beyond the state's
// units: the model and the settings only).
void LoadState(AnalysisState& s, const Network& network, const Model& model,
               const Settings& settings);
// Throws Error with the last message shown, or with `otherwise` when none was.
[[noreturn]] void FailWithMessages(const std::vector<std::string>& messages,
                                   const std::string& otherwise);
// Opens the list and partition files of a state onto nothing.
void OpenDiscardedOutputs(AnalysisState& s);
// The number of clusters of a partition of `units` units (clusters 0: its largest number);
// throws InvalidInput for a partition that does not fit.
int CheckedPartition(const std::vector<int>& partition, int units, int clusters);

// The results document of a search, as run --json writes it, from the criterion's settings, the
// network's JSON and the series.
std::string ResultDocument(nlohmann::json criterion, nlohmann::json network, const Network& net,
                           const Model& m, const OptimizeOptions& o, uint64_t seed,
                           nlohmann::json series);

// The library's evaluation of the engine's.
Evaluation EvaluationOfEngine(const engine::Evaluation& e, bool averages);
// The picture of a partition with its evaluation, as the console draws a series' best
// clustering (beyond the state's units: the density image).
PictureLayout LayoutOfPartition(const Network& network, const Model& model,
                                const Settings& settings, const std::vector<int>& partition,
                                const engine::Evaluation& evaluation);

// A checked search (the model of its clusters) on the engine.
OptimizeResult SearchOnEngine(const Network& network, const Model& model, const Settings& settings,
                              const OptimizeOptions& o, const std::atomic<bool>& stopRequested);
// An exact search: the enumeration on a state, its optima filed as the engine files a series;
// `messages` gets its refusal.
OptimizeResult SearchExact(const Network& network, const Model& model, const Settings& settings,
                           const OptimizeOptions& o, std::vector<std::string>& messages,
                           const std::atomic<bool>& stopRequested);

}  // namespace karvelt::api::detail
