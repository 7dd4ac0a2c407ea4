// Block types and the error of one block under each allowed type.
#pragma once

#include <array>
#include <cstdint>

namespace karvelt {

using BlockCounts = std::array<int32_t, 15>;  // error count e[t] per type
using BlockErrors = std::array<double, 15>;   // weighted error E[t] per type

enum BlockType : int32_t {
  TypeNull = 0,
  TypeComplete = 1,
  TypeRowDominant = 2,
  TypeColDominant = 3,
  TypeRegular = 4,
  TypeRowRegular = 5,
  TypeColRegular = 6,
  TypeRowFunction = 7,
  TypeColFunction = 8,
  TypeDensity = 9,
  TypeDoNotCare = 10,
  TypeNonNull = 11,
  TypeSymmetric = 12,
};

// Names and codes of the thirteen defined types.
extern const std::array<const char*, 13> DefaultTypeName;
extern const std::array<const char*, 13> DefaultTypeCode;

}  // namespace karvelt
