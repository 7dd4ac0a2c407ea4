// A small loaded problem for the search tests: a tie matrix given as rows of 0/1 digits, null
// and complete allowed in every block, the model defaults, and list, partition and analysis
// files in a fresh folder.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "criterion/model_defaults.h"
#include "environment/format.h"
#include "scripted_ui.h"
#include "state/decl.h"
#include "test_files.h"

namespace karvelt::test {

// "1123" for units 1..4 in clusters 1, 1, 2, 3.
inline std::string ClusteringKey(const AnalysisState& s, const ByteArray& c) {
  std::string key;
  for (int u = 1; u <= s.UnitCount; ++u) key += std::to_string(c[u]);
  return key;
}

inline void SetClustering(AnalysisState& s, const std::string& key) {
  s.Clustering.fill(0);
  s.ClusterSize.fill(0);
  int k = 0;
  for (size_t i = 0; i < key.size(); ++i) {
    const int c = key[i] - '0';
    s.Clustering[i + 1] = static_cast<uint8_t>(c);
    ++s.ClusterSize[c];
    k = std::max(k, c);
  }
  s.CurrentClustering = s.Clustering;
  s.CurrentClusterSize = s.ClusterSize;
  s.ClusterCount = s.CurrentClusterCount = k;
}

class Problem {
 public:
  // rows[i][j] is the tie from unit i + 1 to unit j + 1; a digit, its value in the network.
  explicit Problem(const std::vector<std::string>& rows, int modelClusters = 5) {
    s.SetUi(&ui);
    const int n = static_cast<int>(rows.size());
    s.UnitCount = n;
    s.CellCount = n * n + 1;
    s.NetworkMatrix.assign(s.CellCount, 0);
    s.TieMatrix.assign(s.CellCount, 0);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        const int v = rows[i - 1][j - 1] - '0';
        s.NetworkMatrix[(i - 1) * n + j] = v;
        s.TieMatrix[(i - 1) * n + j] = v > 0 ? 1 : 0;
      }
      s.UnitName[i] = PadRight("u" + std::to_string(i), 10);
      s.Order[i] = static_cast<uint8_t>(i);
    }
    s.LstFile.OpenRewrite(dir.File("defaults.lst"));  // the defaults are listed
    SetModelDefaults(s);
    s.ModelClusterCount = modelClusters;
    for (int r = 1; r <= MaxClusters; ++r) {
      for (int c = 1; c <= MaxClusters; ++c) {
        s.AllowedTypes[r][c] = r <= modelClusters && c <= modelClusters ? 0b11 : 0;
        s.BlockPenalty[r][c] = 1;
      }
    }
    s.DebugLevel = 1;
    s.PageLength = 60;
    s.PageWidth = 80;
    s.PageNo = 1;
    s.PageLine = 0;
    s.ProgramLabel = "KARVELT";
    s.ProgramBanner = "K A R V E L Tg";
    s.StartLabel = std::string(10, ' ');
    s.ProgramField = "KARVELT   ";
    s.ClusteringTag = "CLUST";
    s.RunDate = "2026-12-22";
    s.Title = s.MatrixTitle = s.ProblemTitle = "test.net";
    s.LstFileName = dir.File("run.lst");
    s.CluFileName = dir.File("run.clu");
    s.AnaFileName = dir.File("run.ana");
    s.LstFile.OpenRewrite(s.LstFileName);
    s.CluFile.OpenRewrite(s.CluFileName);
    s.AnaFile.OpenAppend(s.AnaFileName);
    s.Random.Seed(20261222);
  }

  // The analysis file holds `text` and is read for starting clusterings.
  void ReadRecordsFrom(const std::string& text) {
    s.AnaFile.Close();
    WriteBytes(s.AnaFileName, text);
    s.AnaFile.OpenRead(s.AnaFileName);
    s.AnaInput = true;
  }

  // The bytes of a file written so far.
  std::string Bytes(TextFile& f, const std::string& name) {
    if (f.GetState() == TextFile::State::Writing) f.Flush();
    return ReadBytes(name);
  }
  std::string List() { return Bytes(s.LstFile, s.LstFileName); }
  std::string Analysis() { return Bytes(s.AnaFile, s.AnaFileName); }
  std::string Partition() { return Bytes(s.CluFile, s.CluFileName); }

  TempDir dir;
  ScriptedUi ui;
  AnalysisState s;
};

// The lines of a text written with CR LF.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(text.substr(start, at - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace karvelt::test
