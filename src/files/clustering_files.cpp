#include "files/clustering_files.h"

#include <algorithm>

#include "environment/format.h"
#include "state/decl.h"

namespace karvelt {

namespace {

int Units(const AnalysisState& s) {
  return std::clamp(s.UnitCount, 0, static_cast<int32_t>(UnitSlots));
}

// While records are still being read the file cannot take one.
bool AnalysisFileAppending(const AnalysisState& s) {
  return !s.AnaInput && s.AnaFile.GetState() == TextFile::State::Writing;
}

}  // namespace

std::string ClusteringRecordText(AnalysisState& s) {
  s.SaveTitle = Cut(s.AskSave ? s.Title : s.ProblemTitle, TitleLength);
  const int n = Units(s);
  std::string text = "*CLUSTERING" + std::string(9, ' ') + s.RunDate + "\r\n";
  text += s.SaveTitle + "\r\n";
  text += PadLeft(s.ProgramField, 10) + PadLeft(s.StartLabel, 10) + IntW(s.UnitCount, 5) +
          IntW(s.CurrentClusterCount, 5) + IntW(0, 5) + IntW(0, 5) + RealW(s.Error, 15, 7) +
          "\r\n";
  for (int u = 1; u <= n; ++u) {
    text += IntW(s.CurrentClustering[u], 4);
    if (u % 20 == 0) text += "\r\n";
  }
  text += "\r\n";
  return text;
}

void WriteClusteringRecord(AnalysisState& s) {
  std::string text = ClusteringRecordText(s);
  if (!AnalysisFileAppending(s)) {
    s.HeldRecords.push_back(std::move(text));
    return;
  }
  s.AnaFile.Write(text);
  s.AnaFile.Flush();
}

void WriteHeldRecords(AnalysisState& s) {
  if (s.HeldRecords.empty() || !AnalysisFileAppending(s)) return;
  size_t written = 0;
  try {
    for (const std::string& text : s.HeldRecords) {
      s.AnaFile.Write(text);
      s.AnaFile.Flush();
      ++written;
    }
  } catch (...) {
    // Records that reached the file leave the list; the rest wait for another try.
    s.HeldRecords.erase(s.HeldRecords.begin(), s.HeldRecords.begin() + written);
    throw;
  }
  s.HeldRecords.clear();
}

void WritePartition(AnalysisState& s) {
  const int n = Units(s);
  s.CluFile.WriteLn("*Vertices" + IntW(s.UnitCount, 10));
  for (int u = 1; u <= n; ++u) s.CluFile.WriteLn(IntW(s.CurrentClustering[u], 4));
}

}  // namespace karvelt
