// Paging of the list file: counts lines per page and writes the page header.
#pragma once

#include <cstdint>
#include <string>

namespace karvelt {

struct AnalysisState;

// n > 0: n lines follow; n < 0: keep |n| lines together; 100: always a new page.
void CheckPage(AnalysisState& s, int32_t n);

// The four header lines of page PageNo (the first begins with a form feed), as written.
std::string PageHeader(const AnalysisState& s);

}  // namespace karvelt
