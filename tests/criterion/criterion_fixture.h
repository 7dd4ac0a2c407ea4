// A small problem for the criterion tests: a network written as rows of digits, a clustering,
// the model defaults, and a list file in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "criterion/criterion.h"
#include "criterion/model_defaults.h"
#include "state/decl.h"
#include "test_files.h"

namespace karvelt::test {

class CriterionProblem {
 public:
  // rows[i][j] is the value of the tie from unit i + 1 to unit j + 1: a digit, or 'm' for -1.
  // Every block allows every type, with penalty 1.
  CriterionProblem(const std::vector<std::string>& rows, const std::vector<int>& clustering) {
    const int n = static_cast<int>(rows.size());
    path_ = dir_.File("criterion.lst");
    EXPECT_TRUE(s.LstFile.OpenRewrite(path_));
    s.PageLength = 60;
    s.PageLine = 0;
    s.UnitCount = n;
    s.CellCount = n * n + 1;
    s.NetworkMatrix.assign(s.CellCount, 0);
    s.TieMatrix.assign(s.CellCount, 0);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const char ch = rows[i][j];
        const int v = ch == 'm' ? -1 : ch - '0';
        s.NetworkMatrix[i * n + j + 1] = v;
        s.TieMatrix[i * n + j + 1] = v > 0;
      }
    }
    SetModelDefaults(s);
    Restart();  // the listing of the defaults is not what these tests look at
    SetClustering(clustering);
    for (auto& row : s.AllowedTypes) row.fill(0x1FFF);
    for (auto& row : s.BlockPenalty) row.fill(1);
  }

  void SetClustering(const std::vector<int>& clustering) {
    s.Clustering.fill(0);
    s.ClusterSize.fill(0);
    int k = 0;
    for (size_t u = 0; u < clustering.size(); ++u) {
      s.Clustering[u + 1] = static_cast<uint8_t>(clustering[u]);
      ++s.ClusterSize[clustering[u]];
      k = std::max(k, clustering[u]);
    }
    s.ClusterCount = k;
  }

  // Sets the priorities and rebuilds the search order.
  void SetPriorities(const std::vector<int>& priorities) {
    for (size_t t = 0; t < priorities.size(); ++t) {
      s.TypePriority[t] = static_cast<uint8_t>(priorities[t]);
    }
    Criterion(s).RebuildSequence();
  }

  // What has been written to the list file since the last call.
  std::string Listing() {
    s.LstFile.Close();
    std::string text = ReadBytes(path_);
    Restart();
    return text;
  }

  AnalysisState s;

 private:
  void Restart() {
    s.LstFile.Close();
    EXPECT_TRUE(s.LstFile.OpenRewrite(path_));
  }
  TempDir dir_;
  std::string path_;
};

}  // namespace karvelt::test
