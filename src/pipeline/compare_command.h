// karvelt-console compare, and run --compare: how far partitions agree.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "results/agreement.h"

namespace karvelt {

struct CompareOptions {
  std::string first, second;  // partition files
  bool json = false;          // the measures as JSON on standard output
};

// The four measures as JSON fields.
nlohmann::json AgreementJson(const Agreement& g);

// Compares the two partition files; returns the exit status (1 when a file cannot be read or
// the files partition different numbers of units).
int Compare(const CompareOptions& o, std::ostream& out, std::ostream& err);

// Each series' best compared with `partition` (read from `file`): its "compare" object, which
// the summary shows. Series without a best, or of another number of units, get none.
void AddComparisons(nlohmann::json& results, const std::vector<int>& partition,
                    const std::string& file);

}  // namespace karvelt
