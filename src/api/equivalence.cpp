#include "equivalence/equivalence.h"

#include <stdexcept>

#include "karvelt/karvelt.h"

namespace karvelt::api {

namespace {

// The equivalences compare a unit's row with its column: a two-mode network has neither.
void RequireOneMode(const Network& network, const std::string& what) {
  if (network.IsTwoMode()) {
    throw InvalidInput("Cannot compute " + what + " of a two-mode network: it compares units "
                       "by their ties to and from the same units.");
  }
}

}  // namespace

std::vector<double> StructuralEquivalence(const Network& network,
                                          const std::string& interaction) {
  RequireOneMode(network, "structural equivalence");
  try {
    return equivalence::StructuralDistances(network.RealValues(), network.Units(),
                                            equivalence::InteractionNamed(interaction));
  } catch (const std::invalid_argument& e) {
    throw InvalidInput(std::string("Cannot compute structural equivalence: ") + e.what() + ".");
  }
}

RegularEquivalence RegularSimilarities(const Network& network, int iterations, bool untilChange,
                                       bool useDiagonal, const std::vector<double>& initial) {
  RequireOneMode(network, "regular equivalence");
  try {
    equivalence::RegeResult r = equivalence::RegularSimilarities(
        network.RealValues(), network.Units(), iterations, untilChange, useDiagonal, initial);
    return {std::move(r.similarity), r.iterations};
  } catch (const std::invalid_argument& e) {
    throw InvalidInput(std::string("Cannot compute regular equivalence: ") + e.what() + ".");
  }
}

std::vector<int> WardClusters(const std::vector<double>& dissimilarity, int units, int k,
                              const std::string& method) {
  if (method != "ward.D" && method != "ward.D2") {
    throw InvalidInput("Cannot cluster by \"" + method + "\": the methods are ward.D and ward.D2.");
  }
  try {
    return equivalence::WardClusters(dissimilarity, units, k,
                                     method == "ward.D" ? equivalence::Ward::WardD
                                                        : equivalence::Ward::WardD2);
  } catch (const std::invalid_argument& e) {
    throw InvalidInput(std::string("Cannot cluster: ") + e.what() + ".");
  }
}

}  // namespace karvelt::api
