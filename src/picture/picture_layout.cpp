#include "picture/picture_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "criterion/block_error.h"
#include "criterion/criterion.h"
#include "environment/format.h"
#include "environment/utf8.h"
#include "reports/top_ten_report.h"
#include "state/decl.h"
#include "valued/valued_criterion.h"

namespace karvelt {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string FileNameOnly(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// Cells of a null or complete block that its type does not have. On the diagonal the criterion
// counts the smaller of the loops present and missing (the present ones when they are as many),
// whichever of the two types the block has, so those loops are the misfits.
void MarkMisfits(const AnalysisState& s, PictureLayout& p, int r, int c, int type) {
  const int n = p.units;
  auto tie = [&](int a, int b) {
    return s.TieMatrix[static_cast<size_t>(p.order[a] - 1) * n + p.order[b]] != 0;
  };
  const int rowFirst = p.start[r - 1], rowEnd = p.start[r];
  const int colFirst = p.start[c - 1], colEnd = p.start[c];
  bool loopsMisfit = true;
  if (r == c) {
    int loops = 0;
    for (int a = rowFirst; a < rowEnd; ++a) loops += tie(a, a);
    loopsMisfit = 2 * loops <= rowEnd - rowFirst;
  }
  for (int a = rowFirst; a < rowEnd; ++a) {
    for (int b = colFirst; b < colEnd; ++b) {
      const bool present = tie(a, b);
      const bool misfit = a == b ? present == loopsMisfit : present == (type == TypeNull);
      p.misfits[static_cast<size_t>(a) * n + b] = misfit;
    }
  }
}

// The same for the approaches on tie values, by what each cell adds to the block's error. Valued:
// a null block misfits where a value is not 0, a complete one where a value falls short of m.
// Homogeneity: a null block misfits where a value is not 0; a complete block is all of one value
// whatever the value, so it misfits as a whole (marked by its error) and none of its cells alone.
// On the diagonal the loops are null or complete on their own, whichever the criterion took.
void MarkValuedMisfits(const AnalysisState& s, PictureLayout& p, int r, int c, int type) {
  const int n = p.units;
  auto value = [&](int a, int b) {
    return s.ValueMatrix[static_cast<size_t>(p.order[a] - 1) * n + p.order[b]];
  };
  const bool valued = s.Approach == ApproachValued;
  const double m = s.ValuedM;
  const int rowFirst = p.start[r - 1], rowEnd = p.start[r];
  const int colFirst = p.start[c - 1], colEnd = p.start[c];
  auto nullMisfit = [](double x) { return x != 0; };
  auto completeMisfit = [&](double x) { return valued && x < m; };
  // The loops' own choice: null when that costs no more than the alternative, as the criterion
  // takes the smaller of the two.
  bool loopsNull = true;
  if (r == c) {
    long double sum = 0, absolute = 0, squares = 0, shortfall = 0;
    std::vector<double> loops;
    for (int a = rowFirst; a < rowEnd; ++a) {
      const double x = value(a, a);
      sum += x;
      absolute += std::fabs(x);
      squares += static_cast<long double>(x) * x;
      shortfall += x < m ? m - x : 0;
      loops.push_back(x);
    }
    long double other = 0, own = 0;
    if (valued) {
      own = sum;
      other = shortfall;
    } else if (s.Homogeneity == HomogeneityDeviations) {
      own = absolute;
      std::sort(loops.begin(), loops.end());
      const double median = loops.empty() ? 0 : loops[(loops.size() - 1) / 2];
      for (double x : loops) other += std::fabs(x - median);
    } else {
      own = squares;
      const long double count = static_cast<long double>(loops.size());
      other = count > 0 ? squares - sum * sum / count : 0;
    }
    loopsNull = own <= other;
  }
  for (int a = rowFirst; a < rowEnd; ++a) {
    for (int b = colFirst; b < colEnd; ++b) {
      const double x = value(a, b);
      // Homogeneous loops of a complete block deviate only as the block's spread does.
      const bool asNull = a == b ? loopsNull && (valued || type == TypeNull) : type == TypeNull;
      p.misfits[static_cast<size_t>(a) * n + b] = asNull ? nullMisfit(x) : completeMisfit(x);
    }
  }
}

// The 10-byte name the listings show, as whole characters: a character that the cut at 10 bytes
// splits is left out rather than drawn as a broken glyph. The whole name tells a split character
// from bytes that were ill-formed in the file already (those are drawn as U+FFFD).
std::string ShownName(const AnalysisState& s, int u) {
  const std::string& whole = s.WholeUnitName[u];
  if (whole.empty()) return Trimmed(ValidUtf8(s.UnitName[u]));
  return Trimmed(ValidUtf8Prefix(whole, NameLength));
}

// Load gives a problem the network file's name as its title, or, once a clustering has been
// saved in this run of the program, the title saved with it: the previous problem's. So a title
// of the problem's own that says more than the network line is one shown when nothing was saved
// yet and that is not the network file's name.
bool OwnTitle(const AnalysisState& s) {
  const std::string title = Trimmed(s.MatrixTitle);
  return !title.empty() && s.SaveTitle.empty() && s.MatrixTitle != Cut(s.NetFileName, TitleLength);
}

std::string ClusterCountText(int k) { return IntText(k) + (k == 1 ? " cluster" : " clusters"); }

}  // namespace

PictureLayout LayoutOfState(const AnalysisState& s, bool clustered) {
  PictureLayout p;
  const int n = std::clamp(s.UnitCount, 0, static_cast<int32_t>(MaxUnits));
  const bool matrices = s.NetworkMatrix.size() >= static_cast<size_t>(n) * n + 1 &&
                        s.TieMatrix.size() >= static_cast<size_t>(n) * n + 1;
  p.units = matrices ? n : 0;
  p.showNames = p.units <= PictureLayout::NameLimit;
  for (int q = 1; q <= p.units; ++q) {
    const int u = clustered ? s.Order[q] : q;
    p.order.push_back(u >= 1 && u <= p.units ? u : q);
    p.names.push_back(ShownName(s, p.order.back()));
    const std::string& whole = s.WholeUnitName[p.order.back()];
    p.wholeNames.push_back(whole.empty() ? p.names.back() : Trimmed(ValidUtf8(whole)));
  }
  const size_t cells = static_cast<size_t>(p.units) * p.units;
  const bool values = s.ValueMatrix.size() >= static_cast<size_t>(p.units) * p.units + 1;
  p.values.resize(cells);
  p.misfits.assign(cells, 0);
  for (int a = 0; a < p.units; ++a) {
    for (int b = 0; b < p.units; ++b) {
      const int32_t v = s.NetworkMatrix[static_cast<size_t>(p.order[a] - 1) * n + p.order[b]];
      p.values[static_cast<size_t>(a) * p.units + b] = v;
      p.largest = std::max(p.largest, v);
      p.smallest = std::min(p.smallest, v);
    }
  }

  if (!FileNameOnly(s.NetFileName).empty()) {
    p.caption.push_back("Network: " + ValidUtf8(FileNameOnly(s.NetFileName)));
  }
  if (OwnTitle(s)) p.caption.push_back("Title: " + ValidUtf8(s.MatrixTitle));
  p.start.push_back(0);
  if (!clustered) {
    p.start.push_back(p.units);
    p.caption.push_back(IntText(p.units) + " units in the order of the network file, " +
                        "no clustering yet");
    return p;
  }

  // Order holds the clusters in turn, so each cluster's span ends where the next one's begins.
  p.clusters = std::clamp(s.ClusterCount, 0, static_cast<int32_t>(MaxClusters));
  std::vector<int> size(static_cast<size_t>(p.clusters) + 1, 0);
  for (int a = 0; a < p.units; ++a) {
    const int c = s.Clustering[p.order[a]];
    if (c >= 1 && c <= p.clusters) ++size[c];
  }
  for (int c = 1; c <= p.clusters; ++c) p.start.push_back(p.start.back() + size[c]);

  for (int r = 1; r <= p.clusters; ++r) {
    for (int c = 1; c <= p.clusters; ++c) {
      PictureBlock b;
      b.row = r;
      b.col = c;
      b.type = s.BlockTypeMatrix[r][c];
      b.error = s.BlockErrorMatrix[r][c];
      if (b.type < 0 || b.type >= TypeSlots) {
        b.type = -1;
        b.marked = true;
      } else {
        b.code = Trimmed(Cut(s.TypeCode[b.type], 3));
        if (ReadsTieValues(s) && values) {
          if (b.type == TypeNull || b.type == TypeComplete) MarkValuedMisfits(s, p, r, c, b.type);
          const bool byCells =
              b.type == TypeNull || (b.type == TypeComplete && s.Approach == ApproachValued);
          if (!byCells) b.marked = s.BlockRealErrorMatrix[r][c] > 0;
        } else if (b.type == TypeNull || b.type == TypeComplete) {
          MarkMisfits(s, p, r, c, b.type);
        } else {
          b.marked = b.error > 0;
        }
      }
      p.blocks.push_back(b);
    }
  }
  // The codes drawn, each with its type's name, in the order of the types.
  std::vector<bool> drawn(TypeSlots, false);
  for (const PictureBlock& b : p.blocks)
    if (b.type >= 0) drawn[b.type] = true;
  for (int t = 0; t < TypeSlots; ++t) {
    if (drawn[t])
      p.typeLegend.push_back({Trimmed(Cut(s.TypeCode[t], 3)), Trimmed(ValidUtf8(s.TypeName[t]))});
  }
  // Under the binary approach the caption reads as it always has.
  const std::string approach = ApproachText(s);
  p.caption.push_back(ClusterCountText(p.clusters) + (approach.empty() ? "" : ", " + approach) +
                      ", error type " + (s.ErrorType == 2 ? "size" : "constant") +
                      ", total error " + Trimmed(RealW(s.Error, 0, 3)));
  return p;
}

bool HasBestClustering(const AnalysisState& s) {
  return s.ReportDue && s.ClusterCount >= 1 && s.TopTen[1].Error < EmptyLimit;
}

PictureLayout LayoutOfBestClustering(const AnalysisState& s) {
  if (!HasBestClustering(s)) return LayoutOfState(s, false);
  AnalysisState copy = s.SearchCopy();
  // The copy has no list file to trace into.
  copy.TraceCriterion = false;
  copy.ComputeValues = false;
  ArrangeByBestClustering(copy);
  copy.Error = ApproachTotalError(copy);
  return LayoutOfState(copy, true);
}

}  // namespace karvelt
