#include "environment/format.h"

#include <cstdio>

namespace karvelt {

std::string PadLeft(const std::string& text, int w) {
  if (static_cast<int>(text.size()) >= w) return text;
  return std::string(w - text.size(), ' ') + text;
}

std::string PadRight(const std::string& text, int w) {
  if (static_cast<int>(text.size()) >= w) return text;
  return text + std::string(w - text.size(), ' ');
}

std::string IntW(int64_t x, int w) { return PadLeft(std::to_string(x), w); }

std::string RealW(double x, int w, int d) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%*.*f", w, d, x);
  return buf;
}

std::string RealText(double x) { return RealW(x, 9, 3); }

std::string IntText(int32_t n) { return std::to_string(n); }

std::string IntTextWidth(int32_t n, int w) { return IntW(n, w); }

std::string WideIntText(int32_t n, int w) {
  std::string t = std::to_string(n);
  int length = static_cast<int>(t.size());
  if (w >= length + 1) {
    t.insert(0, static_cast<size_t>(2 * (w - length)), ' ');
  }
  return t;
}

}  // namespace karvelt
