#include "search/local_optimisation.h"

#include <algorithm>
#include <string>

#include "environment/format.h"
#include "environment/list_paging.h"
#include "environment/ui_operations.h"
#include "reports/printers.h"
#include "search/search_engine.h"
#include "state/decl.h"
#include "valued/valued_criterion.h"

namespace karvelt {

namespace {

std::string ErrorField(double e) { return "  error =" + RealW(e, 12, 3); }

std::string MemberLine(const AnalysisState& s, int u) { return IntW(u, 5) + " " + s.UnitName[u]; }

std::string ClusterHeading(int q, int size) {
  return "CLUSTER " + IntText(q) + " / " + IntText(size);
}

// The clusters of CurrentClustering after an accepted change, not counted by the paging.
void TraceClusters(AnalysisState& s) {
  for (int q = 1; q <= s.CurrentClusterCount; ++q) {
    s.LstFile.WriteLn(ClusterHeading(q, s.CurrentClusterSize[q]));
    for (int u = 1; u <= s.UnitCount; ++u) {
      if (s.CurrentClustering[u] == q) s.LstFile.WriteLn(MemberLine(s, u));
    }
  }
}

void InsertInTopTen(AnalysisState& s) {
  auto& top = s.TopTen;
  top[0].Count = s.Repetition;
  top[0].Error = s.Error;
  top[0].Sets = s.ClusterSets;
  int e = 10;
  while (top[e - 1].Error > s.Error) {
    top[e] = top[e - 1];
    if (top[e].Error < EmptyLimit && s.ReportDue) s.Ui().SetResultLine(e - 1, TopTenLineText(s, e));
    --e;
  }
  top[e] = top[0];
  if (s.ReportDue) s.Ui().SetResultLine(e - 1, TopTenLineText(s, e));
}

}  // namespace

namespace search_detail {

void StartListing(AnalysisState& s) {
  PrintBlockTypes(s);
  PrintBlockErrors(s);
  s.LstFile.WriteLn("error =" + RealW(s.Error, 12, 3));
  s.LstFile.WriteLn();
  if (s.AnaInput && s.AveragingRule == 1) PrintBlockValues(s);
}

void MoveTrialLine(AnalysisState& s, int i, int c, int j) {
  PrintBlockTypes(s);
  s.LstFile.WriteLn("try " + IntW(i, 3) + " : " + IntW(c, 3) + " --> " + IntW(j, 2) +
                    ErrorField(s.TrialError));
}

void AcceptedMove(AnalysisState& s, int i, int c, int j) {
  if (s.TraceMoves) {
    s.LstFile.WriteLn("move unit " + IntW(i, 2) + " from " + IntW(c, 3) + " to " + IntW(j, 2) +
                      ErrorField(s.Error));
  }
  if (s.Ui().TraceChecked()) {
    s.Ui().AddAnalysisLine("move unit " + IntText(i) + " from " + IntText(c) + " to " + IntText(j) +
                           "      error =" + RealText(s.Error));
  }
  if (s.TraceCriterion) TraceClusters(s);
}

void ExchangeTrialLine(AnalysisState& s, int i, int ci, int j, int cj) {
  PrintBlockTypes(s);
  s.LstFile.WriteLn("try " + IntW(i, 3) + "/" + IntW(ci, 1) + " <--> " + IntW(j, 2) + "/" +
                    IntW(cj, 1) + ErrorField(s.TrialError));
}

void AcceptedExchange(AnalysisState& s, int i, int ci, int j, int cj) {
  if (s.TraceMoves) {
    s.LstFile.WriteLn("transpose units " + IntW(i, 3) + "/" + IntW(ci, 1) + " and " + IntW(j, 3) +
                      "/" + IntW(cj, 1) + ErrorField(s.Error));
  }
  if (s.Ui().TraceChecked()) {
    s.Ui().AddAnalysisLine("transpose units " + IntText(i) + "/" + IntText(ci) + " and " +
                           IntText(j) + "/" + IntText(cj) + "      error =" + RealText(s.Error));
  }
  if (s.TraceCriterion) TraceClusters(s);
}

}  // namespace search_detail

bool CriterionCannotFallBelowZero(const AnalysisState& s) {
  // Every count is at least 0, so a block's error is at least 0 when its weight and penalty
  // are; a sum of such errors too.
  for (double w : s.TypeWeight) {
    if (w < 0.0) return false;
  }
  // The valued approach counts the values themselves: a negative one can give a negative error.
  if (s.Approach == ApproachValued) {
    for (size_t p = 1; p < s.ValueMatrix.size(); ++p) {
      if (s.ValueMatrix[p] < 0.0) return false;
    }
  }
  for (const auto& row : s.BlockPenalty) {
    for (int32_t p : row) {
      if (p < 0) return false;
    }
  }
  const int count = std::clamp(s.ConstraintCount, 0, 255);
  for (int i = 1; i <= count; ++i) {
    const int32_t w = s.ConstraintWeight[i];
    switch (s.ConstraintKind[i]) {
      case 1:
      case 2:
      case 3:
      case 4:
        if (w < 0) return false;
        break;
      case 5:
      case 6:  // a product that may wrap
        if (w != 0) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

std::string TopTenLineText(const AnalysisState& s, int entry) {
  return WideIntText(s.TopTen[entry].Count, 5) + RealText(s.TopTen[entry].Error);
}

void DescendClustering(AnalysisState& s) {
  if (ReadsTieValues(s)) {
    ValuedCriterion eval(s, !s.DirectTrials);
    Descend(s, eval);
    return;
  }
  if (s.DirectTrials) {
    Criterion eval(s);
    Descend(s, eval);
    return;
  }
  TrialCriterion eval(s);
  Descend(s, eval);
}

void ListFinalClustering(AnalysisState& s) {
  const int n = s.UnitCount;
  const int k = s.CurrentClusterCount;
  // Final listing; Order and ClusterSets describe the result.
  for (int q = 1; q <= k; ++q) s.ClusterSets[q].reset();
  s.OrderPos = 0;
  for (int q = 1; q <= k; ++q) {
    if (s.ShowClusters) {
      CheckPage(s, 1);
      s.LstFile.WriteLn(ClusterHeading(q, s.CurrentClusterSize[q]));
    }
    for (int u = 1; u <= n; ++u) {
      if (s.CurrentClustering[u] != q) continue;
      s.Order[++s.OrderPos] = static_cast<uint8_t>(u);
      if (s.ShowClusters) {
        CheckPage(s, 1);
        s.LstFile.WriteLn(MemberLine(s, u));
      }
      s.ClusterSets[q].set(u);
    }
  }

  s.Clustering = s.CurrentClustering;
  s.ClusterSize = s.CurrentClusterSize;
  if (s.ShowClusters) PrintNetwork(s);
}

void RecordResult(AnalysisState& s) {
  if (s.ShowClusters) {
    PrintBlockTypes(s);
    PrintBlockErrors(s);
    if (s.AveragingRule == 1) PrintBlockValues(s);
  }

  if (!s.ReportDue) {
    CheckPage(s, 1);
    s.LstFile.WriteLn("final error =" + RealW(s.Error, 12, 3));
  } else if (s.TraceMoves) {
    CheckPage(s, 1);
    s.LstFile.WriteLn(IntW(s.Repetition, 6) + ":" + PartitionText(s, s.ClusterSets) +
                      "P = " + RealW(s.Error, 8, 3));
  }

  if (s.Error < s.TopTen[10].Error) InsertInTopTen(s);

  if (s.Error < ZeroError) {
    if (!s.EquivHeaderDone) {
      s.EquivHeaderDone = true;
      CheckPage(s, -15);
      CheckPage(s, 3);
      s.LstFile.WriteLn();
      s.LstFile.WriteLn(" E Q U I V A L E N C E S");
      s.LstFile.WriteLn();
    }
    CheckPage(s, 1);
    s.LstFile.WriteLn(IntW(s.Repetition, 6) + ":" + PartitionText(s, s.ClusterSets));
  }

  if (s.SaveMode == 2) s.SaveThis = s.BestError + ZeroError >= s.Error;
  if (s.Error < s.BestError) s.BestError = s.Error;
}

void FileResult(AnalysisState& s) {
  ListFinalClustering(s);
  // Values are worked out only under the averaging rule; without it the trial evaluator gives
  // the same error and matrices.
  if (s.Approach != ApproachBinary || s.AveragingRule == 1 || s.DirectTrials) {
    s.ComputeValues = true;
    s.Error = ApproachTotalError(s);
    s.ComputeValues = false;
  } else {
    s.Error = TrialCriterion(s).TotalError();
  }
  RecordResult(s);
}

void OptimizeClustering(AnalysisState& s) {
  DescendClustering(s);
  FileResult(s);
}

}  // namespace karvelt
