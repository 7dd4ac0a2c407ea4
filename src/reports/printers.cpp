#include "reports/printers.h"

#include <algorithm>

#include "environment/format.h"
#include "environment/list_paging.h"
#include "valued/valued_criterion.h"

namespace karvelt {

namespace {

int ClampedClusters(const AnalysisState& s) {
  return std::clamp(s.ClusterCount, 0, static_cast<int32_t>(MaxClusters));
}

void Heading(AnalysisState& s, const char* heading) {
  s.LstFile.WriteLn();
  s.LstFile.WriteLn(heading + s.MatrixTitle);
  s.LstFile.WriteLn();
}

// The three block printers share one layout: heading, column numbers, rows labelled r:6 and a
// blank. Their column headers are deliberately offset differently.
template <typename Cell>
void PrintBlockMatrix(AnalysisState& s, const char* heading, int indent, int width, Cell cell) {
  int k = ClampedClusters(s);
  Heading(s, heading);
  CheckPage(s, 4);
  std::string line(indent, ' ');
  for (int c = 1; c <= k; ++c) line += IntW(c, width);
  s.LstFile.WriteLn(line);
  for (int r = 1; r <= k; ++r) {
    CheckPage(s, 1);
    line = IntW(r, 6) + " ";
    for (int c = 1; c <= k; ++c) line += cell(r, c);
    s.LstFile.WriteLn(line);
  }
  s.LstFile.WriteLn();
}

}  // namespace

void PrintNetwork(AnalysisState& s) {
  const int n = std::clamp(s.UnitCount, 0, static_cast<int32_t>(MaxUnits));
  const ByteArray order = s.Order;
  CheckPage(s, -(n + 3));
  CheckPage(s, 3);
  Heading(s, "MATRIX : ");
  std::string line(14, ' ');
  for (int q = 1; q <= n; ++q) line += IntW(order[q], 3);
  s.LstFile.WriteLn(line);
  for (int p = 1; p <= n; ++p) {
    int u = order[p];
    line = s.UnitName[u] + IntW(u, 3) + " ";
    for (int q = 1; q <= n; ++q) {
      size_t cell = static_cast<size_t>(u - 1) * n + order[q];
      // A unit number outside 1..n (Order not yet filled) has no row to show.
      bool inside = u >= 1 && u <= n && order[q] >= 1 && order[q] <= n &&
                    cell < s.NetworkMatrix.size();
      line += IntW(inside ? s.NetworkMatrix[cell] : 0, 3);
    }
    s.LstFile.WriteLn(line);
    CheckPage(s, 1);
  }
  s.LstFile.WriteLn();
}

void PrintBlockTypes(AnalysisState& s) {
  PrintBlockMatrix(s, "MODEL MATRIX : ", 6, 4, [&s](int r, int c) {
    int t = s.BlockTypeMatrix[r][c];
    if (t < 0 || t >= TypeSlots) return std::string(4, ' ');
    return PadLeft(Cut(s.TypeCode[t], 3), 4);
  });
}

void PrintBlockErrors(AnalysisState& s) {
  if (ReadsTieValues(s)) {
    PrintBlockMatrix(s, "ERROR MATRIX : ", 7, 10, [&s](int r, int c) {
      return " " + RealW(s.BlockRealErrorMatrix[r][c], 9, 3);
    });
    return;
  }
  PrintBlockMatrix(s, "ERROR MATRIX : ", 7, 5,
                   [&s](int r, int c) { return IntW(s.BlockErrorMatrix[r][c], 5); });
}

void PrintBlockValues(AnalysisState& s) {
  PrintBlockMatrix(s, "VALUE MATRIX : ", 7, 9,
                   [&s](int r, int c) { return " " + RealW(s.BlockValueMatrix[r][c], 8, 3); });
}

std::string PartitionText(const AnalysisState& s, const ClusterSetArray& sets) {
  int k = ClampedClusters(s);
  std::string text;
  for (int c = 1; c <= k; ++c) {
    text += " { ";
    for (size_t u = 0; u < sets[c].size(); ++u) {
      if (sets[c][u]) text += std::to_string(u) + " ";
    }
    text += "}";
  }
  text += "  ";
  return text;
}

void PrintPartition(AnalysisState& s, const ClusterSetArray& sets) {
  s.LstFile.Write(PartitionText(s, sets));
}

}  // namespace karvelt
