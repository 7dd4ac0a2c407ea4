// The model reader and its echo on arbitrary bytes; when the criterion is there, the model it
// leaves is evaluated on a small network, so every block and constraint index it stored is used.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/model_file.h"
#include "fuzz_support.h"
#ifdef KARVELT_FUZZ_CRITERION
#include "criterion/criterion.h"
#include "criterion/model_defaults.h"
#endif

using namespace karvelt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnalysisState s;
  fuzz::AnsweringUi ui;
  fuzz::Prepare(s, ui);
  s.MdlFileName = "fuzz.mdl";
  try {
    s.MdlFile.OpenText(std::string(reinterpret_cast<const char*>(data), size), s.MdlFileName,
                       TextKind::Model);
    ReadModel(s);
  } catch (const ProgramExit&) {
    return 0;
  } catch (const FileError&) {
    return 0;
  }
  if (s.ModelClusterCount < 2 || s.ModelClusterCount > MaxClusters) abort();
  if (s.ConstraintCount < 0 || s.ConstraintCount > MaxConstraints) abort();
#ifdef KARVELT_FUZZ_CRITERION
  // Six units in three clusters, ties from the bytes of the file.
  const int n = 6;
  s.UnitCount = n;
  s.CellCount = n * n + 1;
  s.NetworkMatrix.assign(s.CellCount, 0);
  s.TieMatrix.assign(s.CellCount, 0);
  for (int p = 1; p <= n * n; ++p) {
    s.NetworkMatrix[p] = size ? data[p % size] % 3 : 0;
    s.TieMatrix[p] = s.NetworkMatrix[p] > 0;
  }
  SetModelDefaults(s);
  s.ClusterCount = 3;
  for (int u = 1; u <= n; ++u) {
    s.Clustering[u] = static_cast<uint8_t>((u - 1) % 3 + 1);
    ++s.ClusterSize[s.Clustering[u]];
  }
  Criterion c(s);
  c.RebuildSequence();
  c.TotalError();
#endif
  return 0;
}
