// The move of one unit from a cluster to another in the tie totals that the incremental binary
// criterion keeps, for either width of its totals: bytes while the units allow it, 32 bits
// beyond. Only the units tied to or from the unit change their totals, and the counters of the
// blocks of its row and column.
//
// The totals of unit i toward cluster c are at c * stride + i: the ties from i to the cluster
// (row), from the cluster to i (column) and the other units of the cluster tied both ways with i
// (mutual). Blocks are indexed r * K + c, K = k + 1.
#pragma once

#include <cstddef>
#include <cstdint>

namespace karvelt {

// What a move reads and writes. Counters has the int32_t fields ties, mutual (cells (i, j),
// i != j, tied both ways), positiveRows and positiveCols.
template <class Total, class Counters>
struct TieTotals {
  Total* row = nullptr;
  Total* column = nullptr;
  Total* mutual = nullptr;
  size_t stride = 0;
  Counters* blocks = nullptr;
  int k = 0;
  uint8_t* cluster = nullptr;  // [unit]
  int32_t* size = nullptr;     // [cluster]: its units
  int32_t* loops = nullptr;    // [cluster]: its units with a loop
};

// Unit u, in cluster `from` and with a loop or not, is to join `to`: its row leaves the blocks of
// `from` and joins those of `to`, with the loop moved along; the ties of the other units to u,
// and the mutual cells with u, change block with u. With TrackPositive u's positive totals leave
// the counts of its old blocks. Called before any total changes.
template <bool TrackPositive, class Total, class Counters>
[[gnu::always_inline]] inline void MoveBlocksOf(const TieTotals<Total, Counters>& t, int u,
                                                int from, int to, int32_t loop) {
  const int k = t.k;
  const size_t K = static_cast<size_t>(k) + 1, stride = t.stride;
  const Total* rowTotal = t.row;
  const Total* colTotal = t.column;
  const Total* mutual = t.mutual;
  Counters* counters = t.blocks;
  auto block = [K](int r, int c) { return static_cast<size_t>(r) * K + c; };
  for (int c = 1; c <= k; ++c) {
    const size_t at = static_cast<size_t>(c) * stride + u;
    const int32_t row = rowTotal[at];
    counters[block(from, c)].ties -= row;
    counters[block(to, c)].ties += row - (c == from ? loop : 0) + (c == to ? loop : 0);
    const int32_t column = colTotal[at];
    const int32_t in = column - (c == from ? loop : 0);
    counters[block(c, from)].ties -= in;
    counters[block(c, to)].ties += in;
    const int32_t m = mutual[at];
    counters[block(from, c)].mutual -= m;
    counters[block(c, from)].mutual -= m;
    counters[block(to, c)].mutual += m;
    counters[block(c, to)].mutual += m;
    if constexpr (TrackPositive) {
      counters[block(from, c)].positiveRows -= row > 0;
      counters[block(c, from)].positiveCols -= column > 0;
    }
  }
}

// The totals of u's neighbours toward `from` and `to`, from the runs of its tie lists (both
// ways, to u only, from u only: list[run[x] .. run[x + 1])), and u's own for its loop. Each kind
// of neighbour has its own loop, so nothing branches on the ties. With TrackPositive a total
// that falls to 0 or rises from 0 changes its block's count of positive totals.
template <bool TrackPositive, class Total, class Counters, class Unit>
[[gnu::always_inline]] inline void MoveNeighbours(const TieTotals<Total, Counters>& t, int u,
                                                  int from, int to, int32_t loop, const Unit* list,
                                                  const uint32_t* run) {
  const size_t K = static_cast<size_t>(t.k) + 1, stride = t.stride;
  Total* rowFrom = t.row + static_cast<size_t>(from) * stride;
  Total* rowTo = t.row + static_cast<size_t>(to) * stride;
  Total* colFrom = t.column + static_cast<size_t>(from) * stride;
  Total* colTo = t.column + static_cast<size_t>(to) * stride;
  Total* mutualFrom = t.mutual + static_cast<size_t>(from) * stride;
  Total* mutualTo = t.mutual + static_cast<size_t>(to) * stride;
  const uint8_t* cluster = t.cluster;
  Counters* counters = t.blocks;
  for (uint32_t x = run[0]; x < run[1]; ++x) {  // ties both ways
    const size_t i = static_cast<size_t>(list[x]);
    --rowFrom[i];
    ++rowTo[i];
    --colFrom[i];
    ++colTo[i];
    --mutualFrom[i];
    ++mutualTo[i];
    if constexpr (TrackPositive) {
      const size_t ci = cluster[i];
      counters[ci * K + from].positiveRows -= rowFrom[i] == 0;
      counters[ci * K + to].positiveRows += rowTo[i] == 1;
      counters[from * K + ci].positiveCols -= colFrom[i] == 0;
      counters[to * K + ci].positiveCols += colTo[i] == 1;
    }
  }
  for (uint32_t x = run[1]; x < run[2]; ++x) {  // a tie to u only
    const size_t i = static_cast<size_t>(list[x]);
    --rowFrom[i];
    ++rowTo[i];
    if constexpr (TrackPositive) {
      const size_t ci = cluster[i];
      counters[ci * K + from].positiveRows -= rowFrom[i] == 0;
      counters[ci * K + to].positiveRows += rowTo[i] == 1;
    }
  }
  for (uint32_t x = run[2]; x < run[3]; ++x) {  // a tie from u only
    const size_t i = static_cast<size_t>(list[x]);
    --colFrom[i];
    ++colTo[i];
    if constexpr (TrackPositive) {
      const size_t ci = cluster[i];
      counters[from * K + ci].positiveCols -= colFrom[i] == 0;
      counters[to * K + ci].positiveCols += colTo[i] == 1;
    }
  }
  if (loop) {
    --rowFrom[u];
    ++rowTo[u];
    --colFrom[u];
    ++colTo[u];
  }
}

// Once u is in `to` with its totals changed: its positive totals join the counts of its new
// blocks.
template <class Total, class Counters>
[[gnu::always_inline]] inline void JoinPositive(const TieTotals<Total, Counters>& t, int u,
                                                int to) {
  const int k = t.k;
  const size_t K = static_cast<size_t>(k) + 1, stride = t.stride;
  for (int c = 1; c <= k; ++c) {
    const size_t at = static_cast<size_t>(c) * stride + u;
    t.blocks[static_cast<size_t>(to) * K + c].positiveRows += t.row[at] > 0;
    t.blocks[static_cast<size_t>(c) * K + to].positiveCols += t.column[at] > 0;
  }
}

// The whole move: the blocks of u, its neighbours' totals by `neighbours()` (MoveNeighbours, or
// a pass of the caller's own over dense rows), u's cluster, and its positive totals.
template <bool TrackPositive, class Total, class Counters, class Neighbours>
[[gnu::always_inline]] inline void MoveUnit(const TieTotals<Total, Counters>& t, int u, int from,
                                            int to, int32_t loop, Neighbours&& neighbours) {
  MoveBlocksOf<TrackPositive>(t, u, from, to, loop);
  neighbours();
  t.loops[from] -= loop;
  t.loops[to] += loop;
  --t.size[from];
  ++t.size[to];
  t.cluster[u] = static_cast<uint8_t>(to);
  if constexpr (TrackPositive) JoinPositive(t, u, to);
}

}  // namespace karvelt
