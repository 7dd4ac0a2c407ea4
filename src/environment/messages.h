// Numbered fatal errors and the validating input dialogs, built once above the raw primitives
// of the user-interface operations.
#pragma once

#include <cstdint>
#include <string>

namespace karvelt {

struct AnalysisState;
class UiOperations;

// Ends the program with the given status: thrown by FatalError and the network reader's
// messages, caught by the front end's main, which then exits.
struct ProgramExit {
  int status;
};

// Fills the nine error texts.
void SetErrorTexts(AnalysisState& s);

// Shows "Error " and text n (cut to 46 characters), then ends the program with status 1.
[[noreturn]] void FatalError(AnalysisState& s, int n);

// Asks for a whole number lo..hi; re-shows the box with the rejected text until a valid entry
// or Cancel. True when confirmed (value holds it).
bool AskInteger(UiOperations& ui, const std::string& caption, int32_t lo, int32_t hi,
                int32_t& value);
// The same for a real number with a decimal point (locale-independent) and optional exponent.
bool AskReal(UiOperations& ui, const std::string& caption, double& value, double lo, double hi);
bool AskYesNo(UiOperations& ui, const std::string& question);

// The parsers behind the dialogs: leading blanks, an optional sign, then the number and nothing
// else. False when the text is no such number (or is outside the 32-bit range).
bool ParseWholeNumber(const std::string& text, int32_t& value);
bool ParseRealNumber(const std::string& text, double& value);
// The leading whole number of a text (leading blanks skipped), 0 if there is none.
int64_t LeadingWholeNumber(const std::string& text);

}  // namespace karvelt
