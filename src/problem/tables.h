// The network of a problem as every criterion reads it: its values, its ties, and the ties as
// lists, built once for a number of units known only at run time.
//
// Units are numbered 1..n, as everywhere in the program; a dense table has cell (i, j) at
// (i - 1) * n + j and its entry 0 unused, as the analysis state lays out its matrices, so that
// a criterion reads either alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace karvelt::problem {

// The default threshold 1 makes every positive value a tie, any other threshold T the values of
// at least T; for whole values both are "at least T".
bool IsTie(double value, int32_t threshold);
// The whole value that the list file prints and block values weigh for a real value: the
// nearest whole number, a half to the even one (a value read as a whole number is itself).
int32_t WholeValue(double value);

// The ties of a network as lists. The other units tied to unit u come in three runs: both ways,
// to u only, from u only; run x of unit u is units[start[3u + x] .. start[3u + x + 1]), each in
// increasing order. A loop is no entry of a run but loop[u].
struct TieLists {
  std::vector<uint32_t> start;  // 3 (n + 1) + 1 entries; unit 0's runs are empty
  std::vector<int32_t> units;
  std::vector<uint8_t> loop;  // [1..n]
  bool operator==(const TieLists&) const = default;
};

// The values, the ties and their lists: nine bytes a cell and four for each entry of the lists
// (two for each tie between two units). The whole values are taken from the values when read.
class Tables {
 public:
  // `values` holds n * n + 1 entries laid out as above; a value decides a tie at `tieThreshold`.
  // Throws std::invalid_argument for another number of entries, std::length_error for more units
  // than the lists' 32-bit offsets can hold.
  Tables(int n, std::vector<double> values, int32_t tieThreshold);

  int Units() const { return n_; }
  int32_t TieThreshold() const { return threshold_; }
  size_t Cell(int i, int j) const { return static_cast<size_t>(i - 1) * n_ + j; }
  // The value as read, a real.
  double Value(int i, int j) const { return values_[Cell(i, j)]; }
  int32_t Whole(int i, int j) const { return WholeValue(Value(i, j)); }
  bool Tie(int i, int j) const { return ties_[Cell(i, j)] != 0; }
  const std::vector<double>& Values() const { return values_; }
  const std::vector<uint8_t>& Ties() const { return ties_; }  // 1 for a tie
  const TieLists& Lists() const { return lists_; }
  // The cells that hold a tie.
  int64_t TieCount() const;
  // What the tables hold in memory.
  size_t Bytes() const;

  bool operator==(const Tables&) const = default;

 private:
  int n_ = 0;
  int32_t threshold_ = 1;
  std::vector<double> values_;
  std::vector<uint8_t> ties_;
  TieLists lists_;
};

}  // namespace karvelt::problem
