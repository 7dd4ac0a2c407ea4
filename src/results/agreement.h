// How far two partitions of the same units agree: the adjusted Rand index (Hubert and Arabie),
// the Rand index, normalised mutual information and the variation of information.
#pragma once

#include <vector>

namespace karvelt {

struct Agreement {
  double ari = 0;   // adjusted Rand index; 1 for identical partitions, about 0 by chance
  double rand = 0;  // share of unit pairs both partitions put together or both apart
  double nmi = 0;   // 2 I(A;B) / (H(A) + H(B)) (Danon et al. 2005); 1 when both are one cluster
  double vi = 0;    // H(A) + H(B) - 2 I(A;B), natural logarithm; 0 for identical partitions
};

// The cluster labels are any numbers: only which units share one counts. Throws
// std::invalid_argument for partitions of different lengths or of no units.
//
// Where the adjusted Rand index is 0/0 (both partitions one cluster, or both all singletons, or a
// single unit: then they are the same partition) it is 1, the value of identical partitions; so
// is the Rand index of a single unit, which has no pairs.
Agreement ComparePartitions(const std::vector<int>& a, const std::vector<int>& b);
double AdjustedRandIndex(const std::vector<int>& a, const std::vector<int>& b);

}  // namespace karvelt
