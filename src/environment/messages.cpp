#include "environment/messages.h"

#include <charconv>
#include <cmath>

#include "environment/format.h"
#include "environment/ui_operations.h"
#include "state/decl.h"

namespace karvelt {

void SetErrorTexts(AnalysisState& s) {
  s.ErrorText[1] = "bad or unexistent file";
  s.ErrorText[2] = "error 2";
  s.ErrorText[3] = "bad PELMA.INF file";
  s.ErrorText[4] = "bad VARNO environment file";
  s.ErrorText[5] = "VARNO  -  research: # of units <= " + IntW(MaxUnits, 4);
  s.ErrorText[6] = "unsupported form of input data";
  s.ErrorText[7] = "error 7";
  s.ErrorText[8] = "error 8";
  s.ErrorText[9] = "error 9";
}

void FatalError(AnalysisState& s, int n) {
  std::string text = (n >= 1 && n <= 9) ? s.ErrorText[n] : std::string();
  s.Ui().ShowMessage(Cut("Error " + text, 46));
  throw ProgramExit{1};
}

namespace {
size_t SkipBlanks(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i;
}
}  // namespace

bool ParseWholeNumber(const std::string& text, int32_t& value) {
  size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool ParseRealNumber(const std::string& text, double& value) {
  size_t i = SkipBlanks(text);
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') number += text[i++], ++digits;
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') number += text[i++], ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    number += text[i++];
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    size_t exponent = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') number += text[i++], ++exponent;
    if (exponent == 0) return false;
  }
  if (i != text.size()) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(v)) {
    return false;
  }
  value = v;
  return true;
}

int64_t LeadingWholeNumber(const std::string& text) {
  size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (v < 100000000000LL) v = v * 10 + (text[i] - '0');
  }
  return negative ? -v : v;
}

bool AskInteger(UiOperations& ui, const std::string& caption, int32_t lo, int32_t hi,
                int32_t& value) {
  std::string text = IntText(value);
  const std::string prompt = "Number between " + IntText(lo) + " and " + IntText(hi);
  for (;;) {
    if (!ui.InputQuery(caption, prompt, text)) return false;
    int32_t v = 0;
    if (!ParseWholeNumber(text, v)) continue;
    value = v;
    if (v >= lo && v <= hi) return true;
  }
}

bool AskReal(UiOperations& ui, const std::string& caption, double& value, double lo, double hi) {
  std::string text = RealW(value, 10, 5);
  const std::string prompt = "Number between " + RealText(lo) + " and " + RealText(hi);
  for (;;) {
    if (!ui.InputQuery(caption, prompt, text)) return false;
    double v = 0;
    if (!ParseRealNumber(text, v)) continue;
    value = v;
    if (v >= lo && v <= hi) return true;
  }
}

bool AskYesNo(UiOperations& ui, const std::string& question) { return ui.AskYesNo(question); }

}  // namespace karvelt
