#include "reports/top_ten_report.h"

#include <algorithm>
#include <optional>
#include <string>

#include "criterion/criterion.h"
#include "environment/format.h"
#include "environment/list_paging.h"
#include "environment/ui_operations.h"
#include "files/clustering_files.h"
#include "reports/printers.h"
#include "reports/series_notes.h"
#include "state/decl.h"
#include "valued/valued_criterion.h"

namespace karvelt {

namespace {

// With `list`, the clusters of `sets` are listed five units a line while they are arranged.
void ArrangeClusters(AnalysisState& s, const ClusterSetArray& sets, bool list) {
  TextFile& out = s.LstFile;
  const int n = std::clamp(s.UnitCount, 0, static_cast<int32_t>(MaxUnits));
  const int k = std::clamp(s.CurrentClusterCount, 0, static_cast<int32_t>(MaxClusters));
  s.ClusterSets = sets;
  s.OrderPos = 0;
  for (int c = 1; c <= k; ++c) {
    if (list) {
      CheckPage(s, 1);
      out.WriteLn("CLUSTER " + std::to_string(c));
    }
    s.CurrentClusterSize[c] = 0;
    s.LineUnits = 0;
    for (int u = 1; u <= n; ++u) {
      if (!s.ClusterSets[c][u]) continue;
      // A unit held in two sets would overrun Order; only its first place is kept.
      if (s.OrderPos < UnitSlots) s.Order[++s.OrderPos] = static_cast<uint8_t>(u);
      s.CurrentClustering[u] = static_cast<uint8_t>(c);
      ++s.LineUnits;
      if (!list) continue;
      out.Write(IntW(u, 5) + " " + s.UnitName[u]);
      if (s.LineUnits % 5 == 0) {
        // Called mid-line: a page header joins this line and the line end follows it.
        CheckPage(s, 1);
        out.WriteLn();
      }
    }
    if (list && s.LineUnits % 5 != 0) {
      CheckPage(s, 1);
      out.WriteLn();
    }
  }
  for (int u = 1; u <= n; ++u) ++s.CurrentClusterSize[s.CurrentClustering[u]];
  s.Clustering = s.CurrentClustering;
  s.ClusterSize = s.CurrentClusterSize;
}

// The clustering listed, the network arranged by it, its block types, errors and values and its
// error: one print for the report's best clustering and for an evaluated one.
void ReportClustering(AnalysisState& s, const ClusterSetArray& sets) {
  TextFile& out = s.LstFile;
  ArrangeClusters(s, sets, true);
  PrintNetwork(s);

  s.ComputeValues = true;
  try {
    s.Error = ApproachTotalError(s);
    PrintBlockTypes(s);
    PrintBlockErrors(s);
    if (s.AveragingRule == 1) PrintBlockValues(s);
    out.WriteLn("final error =" + RealW(s.Error, 12, 3));
  } catch (...) {
    s.ComputeValues = false;
    throw;
  }
  s.ComputeValues = false;
}

// The approach on tie values the errors below are of; nothing under the binary approach.
void WriteApproachLine(AnalysisState& s) {
  if (!ReadsTieValues(s)) return;
  CheckPage(s, 1);
  s.LstFile.WriteLn(" APPROACH              = " + ApproachText(s));
}

// The clusterings of a state and their error, put back when it goes out of scope.
class KeptClusterings {
 public:
  explicit KeptClusterings(AnalysisState& s)
      : s_(s),
        clusterCount_(s.ClusterCount),
        currentCount_(s.CurrentClusterCount),
        clustering_(s.Clustering),
        current_(s.CurrentClustering),
        size_(s.ClusterSize),
        currentSize_(s.CurrentClusterSize),
        order_(s.Order),
        orderPos_(s.OrderPos),
        sets_(s.ClusterSets),
        error_(s.Error) {}
  ~KeptClusterings() {
    s_.ClusterCount = clusterCount_;
    s_.CurrentClusterCount = currentCount_;
    s_.Clustering = clustering_;
    s_.CurrentClustering = current_;
    s_.ClusterSize = size_;
    s_.CurrentClusterSize = currentSize_;
    s_.Order = order_;
    s_.OrderPos = orderPos_;
    s_.ClusterSets = sets_;
    s_.Error = error_;
  }
  KeptClusterings(const KeptClusterings&) = delete;
  KeptClusterings& operator=(const KeptClusterings&) = delete;

 private:
  AnalysisState& s_;
  const int32_t clusterCount_, currentCount_;
  const ByteArray clustering_, current_, size_, currentSize_, order_;
  const int32_t orderPos_;
  const ClusterSetArray sets_;
  const double error_;
};

}  // namespace

void ArrangeByBestClustering(AnalysisState& s) { ArrangeClusters(s, s.TopTen[1].Sets, false); }

void ReportRun(AnalysisState& s) {
  CheckPage(s, -5);
  CheckPage(s, 5);
  s.LstFile.WriteLn();
  s.LstFile.WriteLn(" NUMBER OF UNITS       = " + IntW(s.UnitCount, 6));
  s.LstFile.WriteLn(" NUMBER OF CLUSTERS    = " + IntW(s.ClusterCount, 6));
  s.LstFile.WriteLn(" NUMBER OF CLUSTERINGS = " + IntW(static_cast<int64_t>(s.Repetition) - 1, 6));
  WriteApproachLine(s);
  ReportSeriesNotes(s);
  ReportTopTen(s);
  s.Ui().SeriesReported();
}

void ReportTopTen(AnalysisState& s) {
  TextFile& out = s.LstFile;
  CheckPage(s, -15);
  CheckPage(s, 4);
  out.WriteLn();
  out.WriteLn(" T O P   T E N");
  out.WriteLn();
  for (int e = 1; e <= 10; ++e) {
    const TopTenEntry& entry = s.TopTen[e];
    if (!(entry.Error < EmptyLimit)) continue;
    CheckPage(s, 1);
    out.Write(IntW(entry.Count, 6) + ":");
    PrintPartition(s, entry.Sets);
    out.WriteLn("P = " + RealW(entry.Error, 8, 3));
  }
  out.WriteLn();
  ReportClustering(s, s.TopTen[1].Sets);
  WritePartition(s);
}

std::optional<std::string> EvaluateGivenClustering(AnalysisState& s) {
  const int n = s.UnitCount;
  if (!s.ProblemLoaded) return "No problem is loaded: load one with Files, Load first.";
  if (n < 1) return "The problem has no units: there is nothing to evaluate.";
  if (s.ClustersWanted > 0) {
    return "The clustering to evaluate is typed into the grid: set the number of clusters to 0 "
           "first.";
  }
  int k = 0;
  for (int u = 1; u <= n; ++u) {
    const int c = s.GivenClustering[u];
    if (c < 1 || c > MaxClusters) {
      return "The clustering cannot be evaluated: unit " + IntText(u) + " has cluster " +
             IntText(c) + "; every unit needs a cluster from 1 to " + IntText(MaxClusters) + ".";
    }
    k = std::max(k, c);
  }
  // The series in progress, if any, is reported at its close as if nothing had been evaluated,
  // also when the list file fails.
  const KeptClusterings kept(s);
  ClusterSetArray sets{};
  for (int u = 1; u <= n; ++u) sets[s.GivenClustering[u]].set(static_cast<size_t>(u));
  s.ClusterCount = k;
  s.CurrentClusterCount = k;
  TextFile& out = s.LstFile;
  CheckPage(s, -15);
  CheckPage(s, 6);
  out.WriteLn();
  out.WriteLn(" E V A L U A T I O N");
  out.WriteLn();
  out.WriteLn(" NUMBER OF UNITS       = " + IntW(n, 6));
  out.WriteLn(" NUMBER OF CLUSTERS    = " + IntW(k, 6));
  WriteApproachLine(s);
  out.WriteLn();
  ReportClustering(s, sets);
  s.Ui().ClusteringEvaluated();
  return std::nullopt;
}

}  // namespace karvelt
