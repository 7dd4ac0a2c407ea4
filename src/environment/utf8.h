// Texts from files and the command line made valid UTF-8 for readers that insist on it (JSON,
// the picture's fonts). Names and file names are bytes as the user wrote them; nothing refuses
// them, so the bytes that are not UTF-8 are shown as U+FFFD instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace karvelt {

// The character that begins at `text[at]`: its length in bytes and whether it is well formed.
// An ill-formed piece is the maximal subpart of a well-formed sequence there (at least one
// byte), so that each gets one U+FFFD as the Unicode standard recommends.
struct Utf8Piece {
  size_t length;
  bool valid;
};
Utf8Piece NextUtf8Piece(std::string_view text, size_t at);

// The text with every ill-formed piece replaced by U+FFFD; valid UTF-8 stays as it is.
std::string ValidUtf8(std::string_view text);

// The first `limit` bytes of the text as valid UTF-8: a well-formed character that the limit
// cuts in two is left out whole, ill-formed bytes before the limit become U+FFFD.
std::string ValidUtf8Prefix(std::string_view text, size_t limit);

}  // namespace karvelt
