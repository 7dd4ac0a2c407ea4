// The model parameters' defaults, their listing and the texts of the weight and priority lists.
#pragma once

#include <string>
#include <vector>

namespace karvelt {

struct AnalysisState;

// The defaults of the error type, minimal size, averaging rule, densities and block-type tables,
// without the listing.
void ResetModelParameters(AnalysisState& s);
// The same, listed to the list file, and the weight list refilled.
void SetModelDefaults(AnalysisState& s);
std::vector<std::string> WeightListTexts(const AnalysisState& s);
std::vector<std::string> PriorityListTexts(const AnalysisState& s);

}  // namespace karvelt
