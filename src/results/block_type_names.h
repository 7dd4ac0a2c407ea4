// The block types as users name them on command lines and in the library: by number, by name
// ("row-dominant", "do-not-care") or by code ("rdo").
#pragma once

#include <string>

namespace karvelt {

// The types that can be named: 0 to 12.
constexpr int NamedBlockTypes = 13;

// The block type named by its number (0..12), its name or its code, in any case, with blanks or
// underscores for hyphens; -1 for none.
int BlockTypeNumber(const std::string& text);

}  // namespace karvelt
