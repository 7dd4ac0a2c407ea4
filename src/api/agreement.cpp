#include <stdexcept>

#include "karvelt/karvelt.h"
#include "results/agreement.h"

namespace karvelt::api {

Agreement Compare(const std::vector<int>& a, const std::vector<int>& b) {
  try {
    const karvelt::Agreement g = ComparePartitions(a, b);
    return {g.ari, g.rand, g.nmi, g.vi};
  } catch (const std::invalid_argument& e) {
    throw InvalidInput(std::string("Cannot compare ") + e.what() + ".");
  }
}

}  // namespace karvelt::api
