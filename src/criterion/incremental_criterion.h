// The criterion of Clustering, kept up to date from one call to the next: the same contract and
// the same results, to the bit, as Criterion::TotalError, at a cost proportional to what changed
// since the last call (one or two units in a trial of the search).
//
// It holds the binary criterion of the state's network over byte totals (one implementation
// with the engine's), brought to Clustering by moving the units whose cluster differs from the
// clustering it evaluated last. The pair results of a base clustering (the one the trials are
// made from) are kept, and only the pairs of the clusters that units left or joined since are
// evaluated again; when the last evaluated clustering is nearer, as after an accepted trial, it
// becomes the base. It starts afresh when many units changed or the number of units or clusters
// changed. The model and the parameters (types, weights, priorities, error type, minimal size,
// densities, allowed types and penalties of the blocks 1..k) are compared on every call with a
// few block copies, so changing them needs nothing else; cluster sizes that are not those of
// Clustering, and units outside the clusters 1..k, are left to the direct evaluator, as is every
// call under TraceCriterion or ComputeValues, so that trace lines and values are its own.
//
// Invalidate() must be called by whoever changes NetworkMatrix or TieMatrix while the object
// lives. Only a matrix of another size or in other storage is noticed on its own: a Load of a
// network with as many units refills the same storage, so an object must not outlive a Load
// (the search makes one for every descent).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "criterion/binary_criterion.h"
#include "criterion/block_statistics.h"
#include "criterion/criterion.h"
#include "state/decl.h"

namespace karvelt {

class IncrementalCriterion {
 public:
  explicit IncrementalCriterion(AnalysisState& state) : s_(state), direct_(state) {}

  double TotalError();
  // Forgets the kept statistics: the next call evaluates from scratch.
  void Invalidate() { valid_ = false; }

  // The state's network as the criterion reads it: its ties, and the tables made of them.
  struct Network;

 private:
  // The parameters the pair results were formed with.
  struct Parameters {
    int32_t errorType = 0, minimalSize = 0, lastTypeIndex = 0;
    double diaDensity = 0.0, outDensity = 0.0;
    std::array<double, TypeSlots> weight{};
    std::array<int32_t, TypeSlots + 1> sequence{};
    int clusters = -1;  // k when they were taken
    BlockMatrix<uint16_t> allowed{};
    BlockMatrix<int32_t> penalty{};
  };

  bool ParametersChanged(int k) const;
  void TakeParameters(int k);
  double Fresh(int n, int k);  // a criterion made anew, or the direct evaluator's total
  double Total();              // the matrices, the penalty and the total of the clustering held

  AnalysisState& s_;
  Criterion direct_;
  bool valid_ = false;
  int n_ = 0, k_ = 0;
  const uint8_t* tieData_ = nullptr;
  size_t tieSize_ = 0;
  std::shared_ptr<const Network> network_;
  std::unique_ptr<engine::BinaryCriterionOf<uint8_t>> criterion_;
  Parameters parameters_;
  std::array<int, UnitSlots + 1> changed_{};  // units whose cluster changed in this call
  ByteArray changedTo_{};                      // and the clusters they joined
};

}  // namespace karvelt
