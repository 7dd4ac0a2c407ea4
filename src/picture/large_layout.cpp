#include "picture/large_layout.h"

#include <algorithm>
#include <cmath>

#include "criterion/block_error.h"
#include "environment/format.h"
#include "environment/utf8.h"
#include "files/network_file.h"
#include "state/decl.h"

namespace karvelt {

PictureLayout LargeLayout(const AnalysisState& model, int n, const std::vector<std::string>& names,
                          const std::vector<double>& values, const std::vector<int>& partition,
                          int k, const std::vector<int32_t>& types,
                          const std::vector<int32_t>& counts, double error) {
  PictureLayout p;
  // Units a position stands for; 1 draws every cell.
  const int width = std::max(1, (n + LargePicturePositions - 1) / LargePicturePositions);
  // The units cluster by cluster, ascending within each, as the final listing orders them; and
  // the positions of each cluster, none shared with the next.
  std::vector<std::vector<int>> members(static_cast<size_t>(k) + 1);
  for (int u = 1; u <= n; ++u) members[static_cast<size_t>(partition[u - 1])].push_back(u);
  std::vector<int> position(static_cast<size_t>(n) + 1, 0);  // [unit]
  std::vector<int> cover;                                    // [position]: its units
  p.start.push_back(0);
  for (int c = 1; c <= k; ++c) {
    const std::vector<int>& m = members[static_cast<size_t>(c)];
    for (size_t x = 0; x < m.size(); ++x) {
      if (x % width == 0) {
        cover.push_back(0);
        p.order.push_back(m[x]);
        const std::string whole = ValidUtf8(names[static_cast<size_t>(m[x] - 1)]);
        p.wholeNames.push_back(whole);
        p.names.push_back(
            Trimmed(ValidUtf8Prefix(names[static_cast<size_t>(m[x] - 1)], NameLength)));
      }
      position[static_cast<size_t>(m[x])] = static_cast<int>(cover.size()) - 1;
      ++cover.back();
    }
    p.start.push_back(static_cast<int>(cover.size()));
  }
  const int m = static_cast<int>(cover.size());
  p.units = m;
  p.showNames = width == 1 && n <= PictureLayout::NameLimit;
  p.clusters = k;
  const size_t cells = static_cast<size_t>(m) * m;
  std::vector<int64_t> ties(cells, 0);
  std::vector<int32_t> whole(width == 1 ? cells : 0, 0);
  for (int i = 1; i <= n; ++i) {
    const size_t a = static_cast<size_t>(position[static_cast<size_t>(i)]);
    for (int j = 1; j <= n; ++j) {
      const double v = values[static_cast<size_t>(i - 1) * n + (j - 1)];
      const size_t x = a * m + position[static_cast<size_t>(j)];
      if (IsTie(v, model.TieThreshold)) ++ties[x];
      if (width == 1) whole[x] = WholeValue(v);
    }
  }
  if (width == 1) {
    p.values = std::move(whole);
  } else {
    // The share of tied cells, in hundredths.
    p.shares = true;
    p.values.resize(cells);
    for (int a = 0; a < m; ++a) {
      for (int b = 0; b < m; ++b) {
        const double share = static_cast<double>(ties[static_cast<size_t>(a) * m + b]) /
                             (static_cast<double>(cover[a]) * cover[b]);
        p.values[static_cast<size_t>(a) * m + b] = static_cast<int32_t>(std::lround(100 * share));
      }
    }
  }
  for (int32_t v : p.values) {
    p.largest = std::max(p.largest, v);
    p.smallest = std::min(p.smallest, v);
  }
  p.misfits.assign(cells, 0);
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      PictureBlock b;
      b.row = r;
      b.col = c;
      const size_t x = static_cast<size_t>(r - 1) * k + (c - 1);
      b.type = types[x];
      b.error = counts[x];
      if (b.type < 0 || b.type >= TypeSlots) {
        b.type = -1;
        b.marked = true;
        p.blocks.push_back(b);
        continue;
      }
      b.code = Trimmed(Cut(model.TypeCode[b.type], 3));
      if (b.type != TypeNull && b.type != TypeComplete) {
        b.marked = b.error > 0;
        p.blocks.push_back(b);
        continue;
      }
      // Cells the type does not have; on the diagonal of a drawn cell by cell, the smaller of
      // the loops present and missing, as the criterion counts them.
      const int rowFirst = p.start[r - 1], rowEnd = p.start[r];
      const int colFirst = p.start[c - 1], colEnd = p.start[c];
      bool loopsMisfit = true;
      if (r == c && width == 1) {
        int loops = 0;
        for (int a = rowFirst; a < rowEnd; ++a) loops += ties[static_cast<size_t>(a) * m + a] > 0;
        loopsMisfit = 2 * loops <= rowEnd - rowFirst;
      }
      for (int a = rowFirst; a < rowEnd; ++a) {
        for (int q = colFirst; q < colEnd; ++q) {
          const size_t y = static_cast<size_t>(a) * m + q;
          const int64_t all = static_cast<int64_t>(cover[a]) * cover[q];
          const int64_t present = ties[y];
          if (width == 1 && a == q) {
            p.misfits[y] = (present > 0) == loopsMisfit;
          } else {
            // Most of the cells it covers misfit.
            p.misfits[y] = 2 * (b.type == TypeNull ? present : all - present) > all;
          }
        }
      }
      p.blocks.push_back(b);
    }
  }
  std::vector<bool> drawn(TypeSlots, false);
  for (const PictureBlock& b : p.blocks) {
    if (b.type >= 0) drawn[static_cast<size_t>(b.type)] = true;
  }
  for (int t = 0; t < TypeSlots; ++t) {
    if (drawn[static_cast<size_t>(t)]) {
      p.typeLegend.push_back(
          {Trimmed(Cut(model.TypeCode[t], 3)), Trimmed(ValidUtf8(model.TypeName[t]))});
    }
  }
  if (!FileNameOnly(model.NetFileName).empty()) {
    p.caption.push_back("Network: " + ValidUtf8(FileNameOnly(model.NetFileName)));
  }
  if (width > 1) {
    p.caption.push_back(IntText(n) + " units, " + IntText(width) +
                        " to a position: its shade is the share of ties in its cells");
  }
  p.caption.push_back(IntText(k) + (k == 1 ? " cluster" : " clusters") + ", error type " +
                      (model.ErrorType == 2 ? "size" : "constant") + ", total error " +
                      Trimmed(RealW(error, 0, 3)));
  return p;
}

}  // namespace karvelt
