// karvelt-console merge: run documents of one problem read, checked and combined into one.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "pipeline/command_line.h"

namespace karvelt {

// Deeper documents are refused: no run or merge writes more than a few levels.
constexpr int MaxJsonDepth = 64;

// Parses a JSON document, refusing one nested deeper than MaxJsonDepth; throws
// std::runtime_error naming `file` and where the document goes wrong.
nlohmann::json ParseBoundedJson(const std::string& text, const std::string& file);

// Merges the options' inputs into their JSON output; returns the exit status. Messages go to
// standard error, the summary to standard output.
int Merge(const MergeOptions& o);

}  // namespace karvelt
