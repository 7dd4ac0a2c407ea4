#include "criterion/criterion.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "criterion/block_statistics.h"
#include "environment/format.h"
#include "environment/ui_operations.h"
#include "state/decl.h"

namespace karvelt {

namespace {

bool IsUnit(const AnalysisState& s, int x) { return x >= 1 && x <= s.UnitCount; }
bool IsCluster(const AnalysisState& s, int x) {
  return x >= 1 && x <= std::min(s.ClusterCount, MaxClusters);
}
bool IsBlock(int r, int c) { return r >= 1 && r <= MaxClusters && c >= 1 && c <= MaxClusters; }

int EvaluatedClusters(const AnalysisState& s) { return std::clamp(s.ClusterCount, 0, MaxClusters); }

// The network matrices must cover n * n cells before anything is read from them.
void CheckMatrices(const AnalysisState& s) {
  const size_t cells = static_cast<size_t>(s.UnitCount) * static_cast<size_t>(s.UnitCount) + 1;
  if (s.UnitCount < 0 || s.UnitCount > UnitSlots || s.TieMatrix.size() < cells ||
      s.NetworkMatrix.size() < cells) {
    throw std::logic_error("the network matrices do not match the number of units");
  }
}

// Two's-complement product of two 32-bit integers, as the constraint penalties are formed.
int32_t WrappingProduct(int32_t x, int32_t y) {
  return static_cast<int32_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(y));
}

// The statistics of block (r, c) from a scan of the clustering and the tie matrix.
BlockStats GatherBlock(const AnalysisState& s, int r, int c) {
  const int n = s.UnitCount;
  const uint8_t* tie = s.TieMatrix.data();
  BlockStats st;
  st.c = static_cast<int32_t>(s.ClusterSize[r]) * s.ClusterSize[c];
  for (int i = 1; i <= n; ++i) {
    if (s.Clustering[i] == r) ++st.nr;
    if (s.Clustering[i] == c) ++st.ns;
  }
  for (int i = 1; i <= n; ++i) {
    if (s.Clustering[i] != r) continue;
    int32_t total = 0;
    for (int j = 1; j <= n; ++j) {
      if (s.Clustering[j] != c) continue;
      const int32_t b = tie[(i - 1) * n + j];
      total += b;
      st.A += b != tie[(j - 1) * n + i];
    }
    st.T += total;
    st.pr += total > 0;
    st.mr = std::max(st.mr, total);
    st.minRow = std::min(st.minRow, total);
    if (r == c) st.D += tie[(i - 1) * n + i];
  }
  for (int j = 1; j <= n; ++j) {
    if (s.Clustering[j] != c) continue;
    int32_t total = 0;
    for (int i = 1; i <= n; ++i) {
      if (s.Clustering[i] == r) total += tie[(i - 1) * n + j];
    }
    st.pc += total > 0;
    st.mc = std::max(st.mc, total);
    st.minCol = std::min(st.minCol, total);
  }
  if (r == c) st.A /= 2;
  return st;
}

ValueStats GatherValues(const AnalysisState& s, int r, int c) {
  const int n = s.UnitCount;
  ValueStats v;
  for (int i = 1; i <= n; ++i) {
    if (s.Clustering[i] == r) ++v.nr;
    if (s.Clustering[i] == c) ++v.ns;
  }
  for (int i = 1; i <= n; ++i) {
    if (s.Clustering[i] != r) continue;
    for (int j = 1; j <= n; ++j) {
      if (s.Clustering[j] != c) continue;
      const int32_t x = s.NetworkMatrix[(i - 1) * n + j];
      v.V += x;
      v.P += x > 0;
      if (i == j && x > 0) v.loop = true;
    }
  }
  return v;
}

void Record(AnalysisState& s, int r, int c, const PairResult& p) {
  s.BlockTypeMatrix[r][c] = p.type1;
  s.BlockErrorMatrix[r][c] = p.count1;
  if (r != c) {
    s.BlockTypeMatrix[c][r] = p.type2;
    s.BlockErrorMatrix[c][r] = p.count2;
  }
}

std::string ErrorLine(int r, int c, double best, int32_t type) {
  return " error[ " + IntW(r, 2) + ", " + IntW(c, 2) + " ] = " + RealW(best, 10, 3) +
         IntW(type, 5);
}

// The values of every block (r, c), r, c in 1..k, for the types just recorded, in one pass.
void AllValues(AnalysisState& s, int k) {
  const int n = s.UnitCount;
  const int K = k + 1;
  std::vector<ValueStats> v(static_cast<size_t>(K) * K);
  std::vector<int32_t> size(K, 0);
  auto cluster = [&](int u) { return s.Clustering[u] <= k ? s.Clustering[u] : 0; };
  for (int u = 1; u <= n; ++u) ++size[cluster(u)];
  for (int i = 1; i <= n; ++i) {
    const int ci = cluster(i);
    for (int j = 1; j <= n; ++j) {
      const int32_t x = s.NetworkMatrix[(i - 1) * n + j];
      ValueStats& b = v[ci * K + cluster(j)];
      b.V += x;
      b.P += x > 0;
      if (i == j && x > 0) b.loop = true;
    }
  }
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      ValueStats& b = v[r * K + c];
      b.nr = size[r];
      b.ns = size[c];
      if (r != c) b.loop = false;
      s.BlockValueMatrix[r][c] = BlockValueOf(s, r, c, s.BlockTypeMatrix[r][c], b);
    }
  }
}

}  // namespace

PairResult EvaluatePair(AnalysisState& s, int r, int c, const BlockStats& rs, const BlockStats& sr,
                        const TypeSentinels& sentinels) {
  BlockCounts e1{}, e2{};
  BlockErrors E1{}, E2{};
  EvaluateBlock(s, r, c, rs, e1, E1, sentinels.notAllowed);
  double best1 = 0.0;
  int32_t t1 = ChooseType(s, E1, best1, sentinels.noType);
  if (s.TraceCriterion) s.LstFile.WriteLn(ErrorLine(r, c, best1, t1));
  PairResult p;
  if (r == c) {
    p.error = best1;
    p.type1 = t1;
    p.count1 = t1 >= 0 ? e1[t1] : -1;
    return p;
  }
  EvaluateBlock(s, c, r, sr, e2, E2, sentinels.notAllowed);
  double best2 = 0.0;
  int32_t t2 = ChooseType(s, E2, best2, sentinels.noType);
  // "symmetric" in (r, s) takes both orientations when twice its error beats the pair's.
  if (2.0L * E1[TypeSymmetric] <
      static_cast<long double>(best1) + static_cast<long double>(best2)) {
    t1 = t2 = TypeSymmetric;
  }
  const double final1 = t1 >= 0 ? E1[t1] : sentinels.noType;
  const double final2 = t2 >= 0 ? E2[t2] : sentinels.noType;
  p.error = AddErrors(final1, final2);
  p.type1 = t1;
  p.count1 = t1 >= 0 ? e1[t1] : -1;
  p.type2 = t2;
  p.count2 = t2 >= 0 ? e2[t2] : -1;
  if (s.TraceCriterion) s.LstFile.WriteLn(ErrorLine(c, r, best2, t2));
  return p;
}

double ConstraintPenaltyFor(const AnalysisState& s) {
  double total = 0.0;
  const int count = std::clamp(s.ConstraintCount, 0, 255);
  const auto& C = s.Clustering;
  const auto& Z = s.ClusterSize;
  for (int i = 1; i <= count; ++i) {
    const int a = s.ConstraintFirst[i];
    const int b = s.ConstraintSecond[i];
    const int32_t w = s.ConstraintWeight[i];
    switch (s.ConstraintKind[i]) {
      case 1:
        if (IsUnit(s, a) && IsCluster(s, b) && C[a] != b) total += w;
        break;
      case 2:
        if (IsUnit(s, a) && IsCluster(s, b) && C[a] == b) total += w;
        break;
      case 3:
        if (IsUnit(s, a) && IsUnit(s, b) && C[a] != C[b]) total += w;
        break;
      case 4:
        if (IsUnit(s, a) && IsUnit(s, b) && C[a] == C[b]) total += w;
        break;
      case 5:
        if (IsCluster(s, b) && Z[b] < a) total += WrappingProduct(a - Z[b], w);
        break;
      case 6:
        if (IsCluster(s, b) && Z[b] > a) total += WrappingProduct(Z[b] - a, w);
        break;
      default:  // 0 and 7..255: no constraint
        break;
    }
  }
  return total;
}

double Criterion::TotalError() {
  CheckMatrices(s_);
  const int n = s_.UnitCount;
  const int k = EvaluatedClusters(s_);
  const int K = k + 1;
  cluster_.assign(n + 1, 0);
  size_.assign(K, 0);
  loops_.assign(K, 0);
  rowTotal_.assign(static_cast<size_t>(n + 1) * K, 0);
  colTotal_.assign(static_cast<size_t>(n + 1) * K, 0);
  asymmetric_.assign(static_cast<size_t>(K) * K, 0);
  rowPairs_.resize(K);
  blocks_.assign(static_cast<size_t>(K) * K, BlockStats{});
  for (int u = 1; u <= n; ++u) {
    const int c = s_.Clustering[u];
    cluster_[u] = static_cast<uint8_t>(c <= k ? c : 0);
    ++size_[cluster_[u]];
  }

  // One pass over the cells: every unit's totals toward every cluster, loops, asymmetric pairs.
  const uint8_t* tie = s_.TieMatrix.data();
  const uint8_t* cl = cluster_.data();
  int32_t* colTotal = colTotal_.data();
  for (int i = 1; i <= n; ++i) {
    const int ci = cl[i];
    const uint8_t* row = tie + static_cast<size_t>(i - 1) * n;
    int32_t* rowTotal = rowTotal_.data() + static_cast<size_t>(i) * K;
    for (int j = 1; j <= n; ++j) {
      const int32_t b = row[j];
      rowTotal[cl[j]] += b;
      colTotal[static_cast<size_t>(j) * K + ci] += b;
    }
    loops_[ci] += row[i];
    // Each unordered pair once, gathered per column cluster (branch-free: the ties are random).
    int32_t* pairs = rowPairs_.data();
    std::fill(pairs, pairs + K, 0);
    for (int j = i + 1; j <= n; ++j) {
      pairs[cl[j]] += row[j] != tie[static_cast<size_t>(j - 1) * n + i];
    }
    for (int c = 0; c < K; ++c) {
      asymmetric_[ci * K + c] += pairs[c];
      asymmetric_[c * K + ci] += pairs[c];
    }
  }

  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      BlockStats& b = blocks_[r * K + c];
      b.nr = size_[r];
      b.ns = size_[c];
      b.c = static_cast<int32_t>(s_.ClusterSize[r]) * s_.ClusterSize[c];
      b.D = r == c ? loops_[r] : 0;
      b.A = r == c ? asymmetric_[r * K + c] / 2 : asymmetric_[r * K + c];
    }
  }
  for (int u = 1; u <= n; ++u) {
    const int cu = cl[u];
    if (cu == 0) continue;
    const int32_t* rowTotal = rowTotal_.data() + static_cast<size_t>(u) * K;
    const int32_t* columnTotal = colTotal_.data() + static_cast<size_t>(u) * K;
    for (int c = 1; c <= k; ++c) {
      BlockStats& asRow = blocks_[cu * K + c];
      const int32_t t = rowTotal[c];
      asRow.T += t;
      asRow.pr += t > 0;
      asRow.mr = std::max(asRow.mr, t);
      asRow.minRow = std::min(asRow.minRow, t);
      BlockStats& asColumn = blocks_[c * K + cu];
      const int32_t v = columnTotal[c];
      asColumn.pc += v > 0;
      asColumn.mc = std::max(asColumn.mc, v);
      asColumn.minCol = std::min(asColumn.minCol, v);
    }
  }

  double sum = 0.0;
  for (int r = 1; r <= k; ++r) {
    for (int c = r; c <= k; ++c) {
      const PairResult p = EvaluatePair(s_, r, c, blocks_[r * K + c], blocks_[c * K + r]);
      Record(s_, r, c, p);
      sum = AddErrors(sum, p.error);
    }
  }
  if (s_.ComputeValues && s_.AveragingRule == 1) AllValues(s_, k);
  s_.ConstraintPenalty = ConstraintPenaltyFor(s_);
  return AddErrors(sum, s_.ConstraintPenalty);
}

double Criterion::BlockPairError(int r, int c) {
  CheckMatrices(s_);
  if (!IsBlock(r, c)) return 2 * NoTypeError;
  const PairResult p = EvaluatePair(s_, r, c, GatherBlock(s_, r, c), GatherBlock(s_, c, r));
  Record(s_, r, c, p);
  if (s_.ComputeValues) {
    BlockValue(r, c, p.type1);
    if (r != c) BlockValue(c, r, p.type2);
  }
  return p.error;
}

void Criterion::BlockError(int r, int c, BlockCounts& counts, BlockErrors& errors) {
  counts.fill(0);
  if (!IsBlock(r, c)) {
    std::fill(errors.begin(), errors.begin() + TypeSymmetric + 1, NotAllowed);
    return;
  }
  CheckMatrices(s_);
  EvaluateBlock(s_, r, c, GatherBlock(s_, r, c), counts, errors);
}

void Criterion::BlockValue(int r, int c, int t) {
  if (s_.AveragingRule != 1 || !IsBlock(r, c)) return;
  CheckMatrices(s_);
  s_.BlockValueMatrix[r][c] = BlockValueOf(s_, r, c, t, GatherValues(s_, r, c));
}

void Criterion::RebuildSequence() {
  const int last = std::clamp(s_.LastTypeIndex, -1, TypeSlots - 1);
  for (int p = 0; p <= last + 1; ++p) s_.TypeSequence[p] = -1;
  bool conflict = false;
  for (int t = 0; t <= last; ++t) {
    const int p = s_.TypePriority[t];
    if (p <= 0 || p >= static_cast<int>(s_.TypeSequence.size())) continue;
    if (s_.TypeSequence[p] == -1) {
      s_.TypeSequence[p] = t;
    } else {
      s_.TypeSequence[p] = 99;
      conflict = true;
    }
  }
  if (conflict) s_.Ui().ShowMessage("Priorities are not OK!");
}

double Criterion::ConstraintPenaltyOf() { return ConstraintPenaltyFor(s_); }

}  // namespace karvelt
