// The model parameters' defaults, their listing and the texts of the weight and priority lists.
#pragma once

#include <string>
#include <vector>

namespace karvelt {

struct AnalysisState;

void SetModelDefaults(AnalysisState& s);
std::vector<std::string> WeightListTexts(const AnalysisState& s);
std::vector<std::string> PriorityListTexts(const AnalysisState& s);

}  // namespace karvelt
