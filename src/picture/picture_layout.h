// What the picture of a blockmodel shows, free of any toolkit: the units in the order of the
// final listing, the clusters' spans, each block's chosen type and error count, the cells that
// misfit their block's type and the caption. A painter only has to draw it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace karvelt {

struct AnalysisState;

struct PictureBlock {
  int row = 0, col = 0;  // cluster numbers 1..k
  int type = -1;         // the chosen type, -1 when none could be chosen
  std::string code;      // its three-letter code; empty without a type
  int32_t error = 0;     // the error count of the chosen type
  // The block as a whole misfits: no type could be chosen, or a type other than null and
  // complete (whose misfits are single cells) has a positive error count.
  bool marked = false;
};

struct PictureLayout {
  int units = 0;                        // n
  std::vector<int> order;               // [p]: the unit at position p (0-based), 1..n
  std::vector<std::string> names;       // [p]: its name, trailing blanks cut
  std::vector<std::string> wholeNames;  // [p]: its name as the network file writes it
  // Above NameLimit units the names are left out (the unit numbers are shown at intervals);
  // every network that can be loaded has its names drawn.
  static constexpr int NameLimit = 250;
  bool showNames = true;

  // The clusters: k = 0 for the network as loaded (one span, no blocks). Cluster c (1..k)
  // covers positions start[c - 1] .. start[c] - 1; an empty cluster has start[c - 1] == start[c].
  int clusters = 0;
  std::vector<int> start;  // k + 1 entries: 0, ..., n

  std::vector<int32_t> values;       // [p * n + q]: the tie value from order[p] to order[q]
  int32_t largest = 0;               // the largest value of the network (0 when none is positive)
  int32_t smallest = 0;              // the smallest (0 when none is negative)
  std::vector<uint8_t> misfits;      // [p * n + q]: 1 where the cell misfits its block's type
  std::vector<PictureBlock> blocks;  // [(r - 1) * k + (s - 1)]
  // The values are shares of ties in percent, of the cells a position of several units covers.
  bool shares = false;

  // Lines: the network file's name (none for a network made in memory), the problem's own title
  // (when it has one besides the file's name, and not one inherited from the problem before),
  // clusters, error type, total error.
  std::vector<std::string> caption;
  // Each type code the blocks show with its type's name ("com", "complete"), in type order.
  struct TypeEntry {
    std::string code, name;
  };
  std::vector<TypeEntry> typeLegend;

  const PictureBlock& Block(int r, int s) const {
    return blocks[static_cast<size_t>((r - 1) * clusters + (s - 1))];
  }
  bool Misfit(int p, int q) const { return misfits[static_cast<size_t>(p) * units + q] != 0; }
  int32_t Value(int p, int q) const { return values[static_cast<size_t>(p) * units + q]; }
};

// The layout of the state as it stands: Order, Clustering, ClusterCount and the block matrices
// of its last evaluation of the criterion. With `clustered` false, the network in Order without
// clusters.
PictureLayout LayoutOfState(const AnalysisState& s, bool clustered);
// A text without its leading and trailing blanks; a path's file name without its folders (they
// only lengthen a caption).
std::string Trimmed(const std::string& text);
std::string FileNameOnly(const std::string& path);

// True when the state holds a series whose best clustering can be drawn.
bool HasBestClustering(const AnalysisState& s);

// The picture of the best clustering of the current series, arranged and evaluated as the final
// listing does, on a copy of the state (the state itself is not touched); without a series, the
// network as loaded. The state must hold a loaded network.
PictureLayout LayoutOfBestClustering(const AnalysisState& s);

}  // namespace karvelt
