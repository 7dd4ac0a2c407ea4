// The output files of run, merge and convert: standard output for "-", or a file replaced whole.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace karvelt {

// Writes `text` to `path`; false, with the message on `err` naming the file in its `role`
// ("JSON file"), when it cannot.
bool WriteOutput(const std::string& text, const std::string& path, std::ostream& err,
                 const std::string& role);
// The document as indented JSON text, invalid UTF-8 written as U+FFFD.
bool WriteJson(const nlohmann::json& doc, const std::string& path, std::ostream& err);

}  // namespace karvelt
