#include "results/block_type_names.h"

#include <cctype>
#include <charconv>

namespace karvelt {

namespace {

const char* const TypeNames[] = {"null",         "complete",    "row-dominant", "col-dominant",
                                 "regular",      "row-regular", "col-regular",  "row-function",
                                 "col-function", "density",     "do-not-care",  "non-null",
                                 "symmetric"};
const char* const TypeCodes[] = {"-",   "com", "rdo", "cdo", "reg", "rre", "cre",
                                 "rfn", "cfn", "den", "dnc", "one", "sym"};
static_assert(std::size(TypeNames) == NamedBlockTypes && std::size(TypeCodes) == NamedBlockTypes);

std::string Lower(std::string text) {
  for (char& ch : text) {
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ch == ' ' || ch == '_') ch = '-';
  }
  return text;
}

}  // namespace

int BlockTypeNumber(const std::string& text) {
  int number = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec == std::errc() && end == text.data() + text.size()) {
    return number >= 0 && number < NamedBlockTypes ? number : -1;
  }
  const std::string t = Lower(text);
  for (int i = 0; i < NamedBlockTypes; ++i) {
    if (t == TypeNames[i] || t == TypeCodes[i]) return i;
  }
  return -1;
}

}  // namespace karvelt
