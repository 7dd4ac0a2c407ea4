#include "environment/utf8.h"

#include <cstdint>

namespace karvelt {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

}  // namespace

Utf8Piece NextUtf8Piece(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return {1, true};
  // The length of the sequence and the range of its second byte, which excludes overlong
  // forms, surrogates and code points above U+10FFFF; later bytes are 80..BF.
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  size_t i = 1;
  for (; i < length && at + i < text.size(); ++i) {
    const uint8_t b = byte(at + i);
    if (b < low || b > high) break;
    low = 0x80;
    high = 0xBF;
  }
  return {i, i == length};
}

std::string ValidUtf8(std::string_view text) { return ValidUtf8Prefix(text, text.size()); }

std::string ValidUtf8Prefix(std::string_view text, size_t limit) {
  if (limit > text.size()) limit = text.size();
  std::string out;
  out.reserve(limit);
  for (size_t at = 0; at < limit;) {
    const Utf8Piece piece = NextUtf8Piece(text, at);
    if (piece.valid) {
      if (at + piece.length > limit) break;
      out.append(text.substr(at, piece.length));
    } else {
      out.append(Replacement);
    }
    at += piece.length;
  }
  return out;
}

}  // namespace karvelt
