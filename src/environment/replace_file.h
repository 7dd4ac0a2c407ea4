// Files replaced whole: written to a temporary file in the same folder and renamed, so a reader
// or a crash never meets a half-written file and an existing one stays as it was on failure.
#pragma once

#include <string>

namespace karvelt {

// The text of an errno value.
std::string SystemReason(int err);
// Replaces the file by `bytes`; throws OutputError naming the file when it cannot.
void ReplaceFile(const std::string& path, const std::string& bytes);

}  // namespace karvelt
