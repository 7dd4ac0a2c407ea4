#include "search/run_driver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "environment/format.h"
#include "environment/list_paging.h"
#include "environment/messages.h"
#include "environment/ui_operations.h"
#include "exact/exact_search.h"
#include "exact/series_rules.h"
#include "files/clustering_files.h"
#include "reports/printers.h"
#include "search/local_optimisation.h"
#include "search/repetition_steps.h"
#include "search/series_criterion.h"
#include "search/starting_clusterings.h"
#include "state/decl.h"

namespace karvelt {

namespace {

constexpr int32_t MaxRepetitions = 2147483646;  // so the repetition count never overflows

// The first unit 1..n without a cluster from 1 to MaxClusters, or 0 when there is none.
int FirstUnclusteredUnit(const AnalysisState& s, const ByteArray& clustering) {
  for (int u = 1; u <= s.UnitCount; ++u) {
    if (clustering[u] < 1 || clustering[u] > MaxClusters) return u;
  }
  return 0;
}

std::string NeedsCluster(int unit, int cluster) {
  return "unit " + IntText(unit) + " has cluster " + IntText(cluster) +
         "; every unit needs a cluster from 1 to " + IntText(MaxClusters) + ".";
}

// Why the coming repetition cannot start, if it cannot.
std::optional<std::string> StartRefusal(const AnalysisState& s) {
  const int n = s.UnitCount;
  // A network without units loads, but there is nothing to optimise (the descent visits the
  // units cyclically and needs at least one).
  if (n < 1) return "The problem has no units: there is nothing to run.";
  if (s.ClustersWanted > 0) {
    const int most = std::min(n, MaxClusters);
    if (s.ClustersWanted > most) {
      return "A random start needs from 1 to " + IntText(most) + " clusters for " + IntText(n) +
             " units; the number of clusters is " + IntText(s.ClustersWanted) + ".";
    }
  } else if (int u = FirstUnclusteredUnit(s, s.GivenClustering)) {
    return "The starting clustering cannot be run: " + NeedsCluster(u, s.GivenClustering[u]);
  }
  return std::nullopt;
}

// Whether the repetition after Repetition would run (the first one unless debug level 0 stops).
bool NextRepetitionRuns(const AnalysisState& s) {
  return s.Repetition == 0 ? s.DebugLevel != 0 : s.Repetition + 1 <= s.Repetitions;
}

int32_t RepetitionsFromLabel(AnalysisState& s) {
  const std::string text = s.Ui().GetRepetitionsText();
  const size_t colon = text.find(':');
  const int64_t v = LeadingWholeNumber(colon == std::string::npos ? text : text.substr(colon + 1));
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, MaxRepetitions));
}

void SwitchAnalysisFileToAppend(AnalysisState& s) {
  s.AnaInput = false;
  s.AnaFile.Close();
  if (!s.AnaFile.OpenAppend(s.AnaFileName)) {
    const int err = errno;
    throw OutputError("analysis file", s.AnaFileName,
                      err ? std::strerror(err) : "cannot be opened for appending");
  }
  WriteHeldRecords(s);
}

// The cluster numbers of a record chosen for optimisation. Returns the reason when the record
// cannot be used; GivenClustering is changed only for a good record.
std::optional<std::string> ReadRecordClustering(AnalysisState& s) {
  TextFile& f = s.AnaFile;
  // A record written for another number of units does not describe this problem's units; its
  // cluster lines are passed over by the record search.
  if (s.AnaUnitCount != s.UnitCount) {
    return "the record is for " + IntText(s.AnaUnitCount) + " units, the problem has " +
           IntText(s.UnitCount) + ".";
  }
  ByteArray given = s.GivenClustering;
  int badUnit = 0;
  int32_t badCluster = 0;
  for (int u = 1; u <= s.UnitCount; ++u) {
    while (!f.Eof() && f.Peek() <= ' ') f.ReadChar();
    // The next record's star line (or the end) before the n-th number: the record is short.
    if (f.Eof() || f.Peek() == '*') {
      return "the record ends before the cluster of unit " + IntText(u) + ".";
    }
    const int32_t c = f.ReadInt();
    if (!badUnit && (c < 1 || c > MaxClusters)) {
      badUnit = u;
      badCluster = c;
    }
    given[u] = static_cast<uint8_t>(c);
  }
  while (!f.AtLineEnd() && (f.Peek() == ' ' || f.Peek() == '\t')) f.ReadChar();
  const int next = f.Peek();
  const bool more = (next >= '0' && next <= '9') || next == '-' || next == '+';
  f.SkipLine();
  if (more) return "the record has more than " + IntText(s.UnitCount) + " cluster numbers.";
  if (badUnit) return NeedsCluster(badUnit, badCluster);
  s.GivenClustering = given;
  return std::nullopt;
}

void ReportSkippedRecord(AnalysisState& s, const std::string& reason) {
  s.Ui().ShowMessage("Clustering record skipped: " + reason);
}

}  // namespace

int ProgressPercent(int32_t repetition, int32_t repetitions) {
  const long double p = 100.0L * repetition / repetitions;
  return static_cast<int>(std::nearbyintl(p));
}

void NoteStoppedRun(AnalysisState& s, int32_t after) {
  s.StoppedAfter = after;
  // The records of an analysis file give no limit to name.
  const std::string limit = s.AnaInput ? "" : " of " + IntText(s.Repetitions);
  // Not counted by the paging, so the pages fall where a Run limited at this repetition puts
  // them.
  s.LstFile.WriteLn("Run stopped after repetition " + IntText(after) + limit + ".");
}

void PrepareRepetition(AnalysisState& s) {
  const int n = s.UnitCount;
  s.ShowClusters = s.ReadStart || s.TraceMoves || s.TraceCriterion;
  if (s.ReportDue) {
    s.Ui().SetResultLine(11, IntTextWidth(s.Repetition, 7));
    if (s.Repetitions > 0) s.Ui().SetProgress(ProgressPercent(s.Repetition, s.Repetitions));
  }
  s.OrderPos = 0;
  s.Ui().ShowResultWindow();
  for (int q = 1; q <= s.ClusterCount; ++q) {
    if (s.ShowClusters) {
      CheckPage(s, 1);
      s.LstFile.WriteLn("CLUSTER " + IntText(q) + " / " + IntText(s.ClusterSize[q]));
    }
    s.LineUnits = 0;
    for (int u = 1; u <= n; ++u) {
      if (s.Clustering[u] != q) continue;
      s.Order[++s.OrderPos] = static_cast<uint8_t>(u);
      if (!s.ShowClusters) continue;
      ++s.LineUnits;
      s.LstFile.Write(IntW(u, 5) + " " + s.UnitName[u]);
      if (s.LineUnits % 5 == 0) {
        CheckPage(s, 1);
        s.LstFile.WriteLn();
      }
    }
    if (s.ShowClusters && s.LineUnits % 5 != 0) {
      CheckPage(s, 1);
      s.LstFile.WriteLn();
    }
  }
  s.CurrentClustering = s.Clustering;
  s.CurrentClusterCount = s.ClusterCount;
  s.CurrentClusterSize = s.ClusterSize;
  if (s.ShowClusters) PrintNetwork(s);
}

void FinishRepetition(AnalysisState& s) {
  if (s.AskSave) s.SaveThis = AskYesNo(s.Ui(), "Save clustering?");
  if (s.SaveThis) WriteClusteringRecord(s);
  NoteFiledRepetition(s);
  s.Ui().RunProgress();
}

void NextAnalysisRecord(AnalysisState& s) {
  TextFile& f = s.AnaFile;
  for (;;) {
    s.AnaChoice = 0;
    s.AnaTag.clear();
    do {
      if (f.Eof() || s.ClustersWanted == 0) {
        SwitchAnalysisFileToAppend(s);
        break;
      }
      // An empty line is passed over as one line, whatever its line end.
      s.Ch = f.AtLineEnd() ? ' ' : f.ReadChar();
      if (s.Ch == '*') s.AnaTag = f.ReadFixed(5);
      f.SkipLine();
    } while (s.AnaInput && s.AnaTag != s.ClusteringTag);
    if (s.AnaTag != s.ClusteringTag) break;

    s.Title = Cut(f.ReadLine(), TitleLength);
    try {
      f.ReadFixed(10);
      f.ReadFixed(10);
      s.AnaUnitCount = f.ReadInt();
      s.AnaClusterCount = f.ReadInt();
      f.SkipLine();
    } catch (const InputError& e) {
      f.SkipLine();
      ReportSkippedRecord(s, e.what());
      continue;
    }

    s.AnaChoice = 3;
    if (!AskInteger(s.Ui(), "1-optimize clustering, 2-skip, 3-stop", 1, 3, s.AnaChoice)) {
      s.AnaChoice = 3;
    }
    if (s.AnaChoice == 1) {
      std::optional<std::string> bad;
      try {
        bad = ReadRecordClustering(s);
      } catch (const InputError& e) {
        f.SkipLine();
        bad = e.what();
      }
      if (bad) {
        ReportSkippedRecord(s, *bad);
        continue;
      }
      s.ClustersWanted = -1;
      s.Repetitions = s.Repetition + 1;
      break;
    }
    if (s.AnaChoice == 2) continue;
    SwitchAnalysisFileToAppend(s);
    s.AnaChoice = 0;
    break;
  }
  CheckPage(s, 100);
}

void RunRepetitions(AnalysisState& s) {
  if (!s.AnaInput && s.DebugLevel != 0) {
    if (auto refusal = StartRefusal(s)) {
      s.Ui().ShowMessage(*refusal);
      return;
    }
  }
  const PreviousRun previous{s.ReportDue, s.Repetition};
  BeginRunRules(s);
  struct Running {
    RunStop& stop;
    explicit Running(RunStop& st) : stop(st) { stop.Begin(); }
    ~Running() { stop.End(); }
  } running(s.Stop);
  s.StoppedAfter = 0;
  for (int r = 0; r <= 11; ++r) s.Ui().SetResultLine(r, " ");
  if (s.ClustersWanted > 0) s.Repetitions = RepetitionsFromLabel(s);
  s.Repetition = 0;
  for (;;) {
    // A stop ends the Run as the repetition limit would have here.
    if (s.Repetition > 0 && s.Stop.Requested()) {
      if (s.AnaInput || s.Repetition < s.Repetitions) NoteStoppedRun(s, s.Repetition);
      ++s.Repetition;
      s.ReportDue = !s.AnaInput;
      return;
    }
    // A rule of the series ends it as its repetition limit would have here.
    if (s.Repetition > 0 && RuleEndsRun(s)) {
      ++s.Repetition;
      s.ReportDue = !s.AnaInput;
      return;
    }
    if (s.AnaInput) {
      NextAnalysisRecord(s);
      if (NextRepetitionRuns(s)) {
        if (auto refusal = StartRefusal(s)) {
          s.Ui().ShowMessage(*refusal);
          return;
        }
      }
    }
    if (s.Repetition == 0 && s.Rules.exact && s.ClustersWanted > 0 && s.DebugLevel != 0) {
      if (auto refusal = ExactRefusal(s, s.ClustersWanted, s.Rules.exactLimit)) {
        s.Ui().ShowMessage(*refusal);
        return;
      }
    }
    ++s.Repetition;
    s.ReportDue = !s.AnaInput;
    if (s.Repetition == 1) {
      if (s.DebugLevel == 0) return;
      KeepOneCriterionPerSeries(s, previous);
      s.TraceMoves = s.DebugLevel > 1;
      s.TraceCriterion = s.DebugLevel > 3;
      if (s.ClustersWanted > 0) {
        StartRandomSeries(s);
        if (s.Rules.exact) {
          RunExactSeries(s);
          return;
        }
        if (CanRunInParallel(s) && RunRandomRepetitions(s, WorkerThreads(s))) return;
      }
    } else if (s.Repetition > s.Repetitions) {
      return;
    }
    for (int u = 1; u <= s.UnitCount; ++u) s.ClusterSize[u] = 0;
    if (s.ClustersWanted <= 0) {
      TakeGivenClustering(s);
    } else {
      MakeRandomClustering(s);
    }
    PrepareRepetition(s);
    OptimizeClustering(s);
    FinishRepetition(s);
  }
}

}  // namespace karvelt
