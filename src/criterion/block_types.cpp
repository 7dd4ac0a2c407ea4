#include "criterion/block_error.h"

namespace karvelt {

const std::array<const char*, 13> DefaultTypeName = {
    "null",       "complete",     "row-dominant", "col-dominant", "regular",
    "row-regular", "col-regular", "row-function", "col-function", "density",
    "do not care", "non-null",    "symmetric"};

const std::array<const char*, 13> DefaultTypeCode = {" - ", "com", "rdo", "cdo", "reg",
                                                     "rre", "cre", "rfn", "cfn", "den",
                                                     "dnc", "one", "sym"};

}  // namespace karvelt
