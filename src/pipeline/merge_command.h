// karvelt-console merge: run documents of one problem read, checked and combined into one.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "pipeline/command_line.h"

namespace karvelt {

// Deeper documents are refused: no run or merge writes more than a few levels.
constexpr int MaxJsonDepth = 64;
// The most bytes merge reads from one input; a run document of 5,000 units and 49 series holds
// less than a tenth of it.
constexpr uint64_t MaxMergeInput = uint64_t{1} << 30;

// Parses a JSON document, refusing one nested deeper than MaxJsonDepth; throws
// std::runtime_error naming `file` and where the document goes wrong.
nlohmann::json ParseBoundedJson(const std::string& text, const std::string& file);

// Merges the options' inputs into their JSON output; returns the exit status. Messages go to
// standard error, the summary to standard output.
int Merge(const MergeOptions& o);

}  // namespace karvelt
