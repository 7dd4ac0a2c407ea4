// How alike units are from their ties alone, before any model: structural equivalence as
// distances, regular equivalence as similarities, and a Ward hierarchy of either cut at k.
// Matrices are n x n, row by row. The standard library only: every layer may use it.
#pragma once

#include <string>
#include <vector>

namespace karvelt::equivalence {

// How the distance of units i and j treats the ties between them and their loops.
//   Switch:  i's tie to j is compared with j's tie to i, and i's loop with j's loop, as though
//            the two had swapped places (the corrected Euclidean distance of Burt and Minor).
//   Switch1: as Switch, but the pair's own ties are compared once, not twice, so that the
//            distance runs over 2n - 2 columns.
//   Ignore:  the loops are left out and the sum scaled up to the 2n columns it would have had.
//   None:    plain Euclidean distance of the rows joined to the columns.
enum class Interaction { Switch, Switch1, Ignore, None };
// "switch" (and its other name "switch2"), "switch1", "ignore", "none"; throws
// std::invalid_argument for any other text.
Interaction InteractionNamed(const std::string& name);

// The symmetric matrix of distances, zero on the diagonal. With Ignore and two units, where no
// column is left, the distance is NaN.
std::vector<double> StructuralDistances(const std::vector<double>& matrix, int n,
                                        Interaction interaction = Interaction::Switch);

// White's iterative regular-equivalence similarity (REGE) in its plain form: every pair is
// scored from the previous iteration's similarities (1 on the diagonal), starting from
// `initial` (n x n, or one value for all; empty: 1). At most `iterations` rounds; with
// `untilChange` the rounds end early once one leaves every similarity as it was. Without
// `useDiagonal` the loops are taken as 0. Pairs without any tie score 1.
struct RegeResult {
  std::vector<double> similarity;  // n x n, 1 on the diagonal
  int iterations = 0;              // rounds computed
};
RegeResult RegularSimilarities(const std::vector<double>& matrix, int n, int iterations = 3,
                               bool untilChange = true, bool useDiagonal = true,
                               const std::vector<double>& initial = {});

// Ward's agglomerative clustering of a symmetric dissimilarity matrix, cut at k clusters,
// merging as the usual nearest-neighbour-list algorithm does, so that ties go to the pair of
// lowest numbers. WardD updates the dissimilarities as given by Lance and Williams' formula;
// WardD2 squares them first (Ward's criterion for Euclidean distances). The clusters are
// numbered 1..k in the order of their first unit.
enum class Ward { WardD, WardD2 };
std::vector<int> WardClusters(const std::vector<double>& dissimilarity, int n, int k,
                              Ward method = Ward::WardD);

}  // namespace karvelt::equivalence
