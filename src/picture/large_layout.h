// The picture of a clustering of a network beyond the analysis state's units: above a few
// hundred units each position of the matrix stands for a run of units of one cluster, and its
// shade for the share of ties among the cells it covers (a density image), with the clusters'
// grid and the blocks' labels as for any picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/picture_layout.h"

namespace karvelt {

struct AnalysisState;

// Positions along each side of the matrix at most (each cluster takes at least one).
constexpr int LargePicturePositions = 400;

// `model` is the state of the model and the parameters (type codes and names, error type, tie
// threshold, the network file's name); `values` the n x n tie values as read, row by row;
// `partition` the cluster (1..k) of each unit; `types` and `counts` the k x k block results,
// row by row.
PictureLayout LargeLayout(const AnalysisState& model, int n, const std::vector<std::string>& names,
                          const std::vector<double>& values, const std::vector<int>& partition,
                          int k, const std::vector<int32_t>& types,
                          const std::vector<int32_t>& counts, double error);

}  // namespace karvelt
