/*
 * Scores a clustering block by block and keeps that score through trial moves. Reset builds the
 * core's tables and evaluates every block; a trial then moves one or two units in those tables,
 * saves the blocks of the clusters concerned and evaluates just these again. Keep adopts the
 * trial's error, while Undo restores sizes and blocks but only notes where the units belong. Those
 * owed moves are made by Settle, which has to run before the core's clustering is read as the one
 * held.
 */
#include "valued/values_criterion.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace karvelt::engine {

ValuesCriterion::ValuesCriterion(const problem::Problem& problem, int clusters)
    : p_(problem), n_(problem.tables.Units()), k_(clusters), K_(clusters + 1) {
  if (k_ < 1 || k_ > MaxClusters) throw std::invalid_argument("clusters outside 1..50");
  if (problem.settings.approach == problem::Approach::Binary) {
    throw std::invalid_argument("the binary approach reads no tie values");
  }
  blocks_.assign(static_cast<size_t>(K_) * K_, ValuesBlock{});
  // A trial touches two rows and two columns, at most 4k - 4 blocks, so these lists do not grow
  // during a search.
  saved_.reserve(4 * static_cast<size_t>(K_));
  savedAt_.reserve(4 * static_cast<size_t>(K_));
}

ValuesSetup ValuesCriterion::SetupOf(bool incremental) const {
  const problem::CriterionSettings& s = p_.settings;
  ValuesSetup setup;
  setup.units = n_;
  setup.values = p_.tables.Values().data();
  setup.valueCount = p_.tables.Values().size();
  setup.clusters = k_;
  setup.valued = s.approach == problem::Approach::Valued;
  setup.squares = s.homogeneity == problem::Homogeneity::SumsOfSquares;
  setup.m = s.m;
  setup.sizeError = s.errorType == problem::ErrorType::Size;
  setup.minimalSize = s.minimalSize;
  for (int t = 0; t < problem::TypeCount; ++t) setup.weight[t] = s.weight[t];
  // One slot more than there are types: the core reads the sequence up to slot lastType + 1, which
  // is TypeCount.
  for (int q = 0; q <= problem::TypeCount; ++q) setup.sequence[q] = s.sequence[q];
  setup.lastType = problem::TypeCount - 1;
  setup.allowed.assign(static_cast<size_t>(K_) * K_, 0);
  setup.penalty.assign(static_cast<size_t>(K_) * K_, 0);
  for (int r = 1; r <= k_; ++r) {
    for (int c = 1; c <= k_; ++c) {
      setup.allowed[Block(r, c)] = p_.model.Allowed(r, c);
      setup.penalty[Block(r, c)] = p_.model.Penalty(r, c);
    }
  }
  setup.sentinels = SentinelsFor(n_);
  setup.incremental = incremental;
  return setup;
}

double ValuesCriterion::Total(const std::vector<ValuesBlock>& blocks, const uint8_t* cluster,
                              const int32_t* size) const {
  // In the order of the state's criterion, that the sums round alike.
  double sum = 0.0;
  for (int r = 1; r <= k_; ++r) {
    for (int c = 1; c <= k_; ++c) sum = AddErrors(sum, blocks[Block(r, c)].error);
  }
  return AddErrors(sum, ConstraintPenalty(p_.constraints, n_, k_, cluster, size));
}

// An owed unit still stands in its trial cluster in the core, so the note of where it belongs
// comes first.
int ValuesCriterion::Cluster(int u) const {
  for (int x = 0; x < owed_; ++x) {
    if (owedUnit_[x] == u) return owedCluster_[x];
  }
  return core_.Cluster(u);
}

void ValuesCriterion::Place(int u, int c) const {
  const int now = core_.Cluster(u);
  if (now != c) core_.Move(u, now, c);
}

// Forgets the kept units' notes too, so a caller that keeps a unit must read its cluster
// beforehand and place it afterwards.
void ValuesCriterion::Settle(int keep1, int keep2) const {
  for (int x = 0; x < owed_; ++x) {
    const int u = owedUnit_[x];
    if (u != keep1 && u != keep2) Place(u, owedCluster_[x]);
  }
  owed_ = 0;
}

double ValuesCriterion::Reset(const std::vector<uint8_t>& clustering) {
  if (clustering.size() < static_cast<size_t>(n_) + 1) {
    throw std::invalid_argument("the clustering does not cover the units");
  }
  size_.assign(K_, 0);
  for (int u = 1; u <= n_; ++u) {
    if (clustering[u] < 1 || clustering[u] > k_) {
      throw std::invalid_argument("a unit outside the clusters 1..k");
    }
    ++size_[clustering[u]];
  }
  owed_ = 0;
  core_.Build(SetupOf(true), clustering.data());
  for (int r = 1; r <= k_; ++r) {
    for (int c = 1; c <= k_; ++c) {
      core_.EvaluateBlock(r, c, static_cast<int64_t>(size_[r]) * size_[c], blocks_[Block(r, c)]);
    }
  }
  moved_ = 0;
  error_ = Total(blocks_, core_.Clustering().data(), size_.data());
  return error_;
}

// Needs the units placed and size_ updated already. With k = 3 and clusters 1 and 2 touched, eight
// blocks are saved and evaluated and only (3, 3) stays as it was.
double ValuesCriterion::EvaluateTouched(int a, int b) {
  saved_.clear();
  savedAt_.clear();
  for (int r = 1; r <= k_; ++r) {
    const bool rowTouched = r == a || r == b;
    for (int c = 1; c <= k_; ++c) {
      if (!rowTouched && c != a && c != b) continue;
      const size_t x = Block(r, c);
      savedAt_.push_back(static_cast<uint32_t>(x));
      saved_.push_back(blocks_[x]);
      core_.EvaluateBlock(r, c, static_cast<int64_t>(size_[r]) * size_[c], blocks_[x]);
    }
  }
  trialError_ = Total(blocks_, core_.Clustering().data(), size_.data());
  return trialError_;
}

double ValuesCriterion::TryMove(int u, int to) {
  // Read before Settle drops the note; the core itself may still hold u in the cluster of an
  // undone trial.
  const int from = Cluster(u);
  Settle(u);
  movedUnit_[0] = u;
  movedFrom_[0] = from;
  moved_ = 1;
  Place(u, to);
  --size_[from];
  ++size_[to];
  return EvaluateTouched(from, to);
}

// An exchange leaves both cluster sizes as they are, so size_ is not touched here.
double ValuesCriterion::TryExchange(int i, int j) {
  const int ci = Cluster(i), cj = Cluster(j);
  Settle(i, j);
  movedUnit_[0] = i;
  movedFrom_[0] = ci;
  movedUnit_[1] = j;
  movedFrom_[1] = cj;
  moved_ = 2;
  Place(j, ci);
  Place(i, cj);
  return EvaluateTouched(ci, cj);
}

void ValuesCriterion::Keep() {
  if (moved_ == 0) return;
  error_ = trialError_;
  moved_ = 0;
}

// error_ needs no restoring, since a trial writes only trialError_. After an exchange the two size
// corrections cancel out.
void ValuesCriterion::Undo() {
  if (moved_ == 0) return;
  for (int x = 0; x < moved_; ++x) {
    const int u = movedUnit_[x], now = core_.Cluster(u);
    --size_[now];
    ++size_[movedFrom_[x]];
    owedUnit_[x] = u;
    owedCluster_[x] = movedFrom_[x];
  }
  owed_ = moved_;
  for (size_t q = 0; q < savedAt_.size(); ++q) blocks_[savedAt_[q]] = saved_[q];
  moved_ = 0;
}

Evaluation ValuesCriterion::Evaluate() {
  Settle();
  const int k = k_;
  Evaluation e;
  e.clusters = k;
  const size_t blocks = static_cast<size_t>(k) * k;
  e.types.assign(blocks, -1);
  e.counts.assign(blocks, -1);
  e.realErrors.assign(blocks, -1.0);
  if (p_.settings.averages) e.values.assign(blocks, 0.0);
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      const ValuesBlock& b = blocks_[Block(r, c)];
      // From clusters counted from 1, with an unused row and column 0, to a dense table from 0:
      // for k = 3, block (2, 3) goes from place 11 to place 5.
      const size_t at = static_cast<size_t>(r - 1) * k + (c - 1);
      e.types[at] = b.type;
      e.counts[at] = ValuesCore::Rounded(b);
      e.realErrors[at] = b.deviation;
      if (p_.settings.averages) e.values[at] = b.mean;
    }
  }
  e.constraintPenalty = ConstraintPenalty(p_.constraints, n_, k_, core_.Clustering().data(),
                                          size_.data());
  e.error = Total(blocks_, core_.Clustering().data(), size_.data());
  return e;
}

// Sizes are recounted and the core is built without the incremental medians, so only the
// clustering itself is taken from the kept state.
double ValuesCriterion::DirectError() {
  Settle();
  const std::vector<uint8_t>& clustering = core_.Clustering();
  std::vector<int32_t> size(K_, 0);
  for (int u = 1; u <= n_; ++u) ++size[clustering[u]];
  ValuesCore fresh;
  fresh.Build(SetupOf(false), clustering.data());
  std::vector<ValuesBlock> blocks(static_cast<size_t>(K_) * K_);
  for (int r = 1; r <= k_; ++r) {
    for (int c = 1; c <= k_; ++c) {
      fresh.EvaluateBlock(r, c, static_cast<int64_t>(size[r]) * size[c], blocks[Block(r, c)]);
    }
  }
  return Total(blocks, clustering.data(), size.data());
}

}  // namespace karvelt::engine
