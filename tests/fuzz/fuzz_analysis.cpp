// The search for clustering records in an analysis file and their reading, on arbitrary bytes.
// The first byte gives the number of units, the second the answers to the record questions
// (two bits each: optimise, skip, stop, or a text that is no answer); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "search/run_driver.h"

using namespace karvelt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  AnalysisState s;
  fuzz::ScriptUi ui;
  fuzz::Prepare(s, ui);
  s.UnitCount = data[0] % (MaxUnits + 1);
  static const char* const answers[] = {"1", "2", "3", "0"};
  for (int i = 0; i < 12; ++i) ui.inputs.push_back(answers[(data[1] >> (2 * (i % 4))) & 3]);
  s.PageLength = 60;
  s.PageWidth = 80;
  s.PageLine = 100;
  s.ClustersWanted = 2;
  s.ClusteringTag = "CLUST";
  s.AnaInput = true;
  // Reopened for appending when the records are done: nowhere.
  s.AnaFileName = "/dev/null";
  try {
    s.AnaFile.OpenText(std::string(reinterpret_cast<const char*>(data) + 2, size - 2), "fuzz.ana",
                       TextKind::Analysis);
    for (int call = 0; call < 20 && s.AnaInput; ++call) {
      NextAnalysisRecord(s);
      // A record taken for optimisation gives every unit a cluster the search can hold.
      if (s.AnaChoice == 1) {
        if (s.ClustersWanted != -1) abort();
        for (int u = 1; u <= s.UnitCount; ++u) {
          if (s.GivenClustering[u] < 1 || s.GivenClustering[u] > MaxClusters) abort();
        }
      }
    }
  } catch (const ProgramExit&) {
  } catch (const FileError&) {
  }
  return 0;
}
