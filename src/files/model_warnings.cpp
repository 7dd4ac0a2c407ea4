#include "files/model_warnings.h"

#include "environment/text_file.h"

namespace karvelt {

namespace {

std::string Numbers(const std::vector<int32_t>& numbers) {
  std::string out;
  for (int32_t n : numbers) out += (out.empty() ? "" : " ") + std::to_string(n);
  return out;
}

}  // namespace

DefinitionLineCheck::DefinitionLineCheck(TextFile& in) : in_(in), line_(in.LineNumber()) {}

int32_t DefinitionLineCheck::ReadInt() {
  // The blanks and line ends ReadInt would skip are skipped here first, so the line of the token
  // is known; what is read does not change.
  while (in_.Peek() >= 0 && in_.Peek() <= ' ') in_.ReadChar();
  if (in_.Eof()) {
    readEnd_ = true;
    return in_.ReadInt();
  }
  int line = in_.LineNumber();
  int32_t value = in_.ReadInt();
  if (line != line_) runOn_.emplace_back(line, value);
  return value;
}

std::vector<std::string> DefinitionLineCheck::Messages(uint16_t r, int32_t s, int32_t p,
                                                       int k) const {
  std::vector<std::string> out;
  const std::string where = in_.Name() + ", line " + std::to_string(line_) + ": ";
  if (!runOn_.empty() || readEnd_) {
    std::string text = where + "the definition runs on";
    if (!runOn_.empty()) {
      int first = runOn_.front().first, last = runOn_.back().first;
      std::vector<int32_t> taken;
      for (const auto& [line, value] : runOn_) taken.push_back(value);
      text += first == last
                  ? " into line " + std::to_string(first)
                  : " into lines " + std::to_string(first) + " to " + std::to_string(last);
      text += " (" + Numbers(taken) + " read from there)";
    }
    if (readEnd_)
      text += (runOn_.empty() ? "" : " and") + std::string(" to the end of the file (read as 0)");
    text += ", so it was read as r = " + std::to_string(r) + ", s = " + std::to_string(s) +
            ", p = " + std::to_string(p) + ", " +
            (types_.empty() ? std::string("no types") : "types " + Numbers(types_)) +
            "; end each definition line right after its last number";
    out.push_back(text);
  }
  for (int32_t t : types_) {
    if (t >= 0 && t <= 12) continue;
    uint8_t b = static_cast<uint8_t>(t);
    out.push_back(where + "block type " + std::to_string(t) + " is outside 0 to 12 and " +
                  (b <= 12 ? "was read as block type " + std::to_string(b) : "adds nothing"));
  }
  if (r > 0 && (r > k || s < 1 || s > k)) {
    out.push_back(where + "block (" + std::to_string(r) + ", " + std::to_string(s) +
                  ") is outside the model's " + std::to_string(k) +
                  " clusters, so the line changes nothing");
  } else if (r == 0 && (s < 0 || s > 3)) {
    out.push_back(where + "r = 0 with s = " + std::to_string(s) +
                  " names no blocks (s is 0 diagonal, 1 above, 2 below or 3 all), so the line "
                  "changes nothing");
  }
  return out;
}

}  // namespace karvelt
