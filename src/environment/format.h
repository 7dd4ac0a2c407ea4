// Numbers as text: the field notation of the files (x:w and x:w:d) and the window texts.
#pragma once

#include <cstdint>
#include <string>

namespace karvelt {

// x:w — the integer right-aligned in w columns; a wider number takes the room it needs.
std::string IntW(int64_t x, int w);
// x:w:d — the real in fixed notation with d decimals, right-aligned in w columns.
std::string RealW(double x, int w, int d);
// A text right-aligned in w columns (never cut).
std::string PadLeft(const std::string& text, int w);
// A text padded with blanks on the right to w columns (never cut).
std::string PadRight(const std::string& text, int w);

std::string RealText(double x);                  // x:9:3
std::string IntText(int32_t n);                  // plain decimal
std::string IntTextWidth(int32_t n, int w);      // n:w
std::string WideIntText(int32_t n, int w);       // two blanks for every column short of w

}  // namespace karvelt
