// The network reader on arbitrary bytes: header, names, matrix, as Load runs them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/network_file.h"
#include "fuzz_support.h"

using namespace karvelt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnalysisState s;
  fuzz::AnsweringUi ui;
  fuzz::Prepare(s, ui);
  s.NetFileName = "fuzz.net";
  try {
    s.NetFile.OpenText(std::string(reinterpret_cast<const char*>(data), size), s.NetFileName,
                       TextKind::Network);
    ReadNetworkHeader(s);
    ReadNames(s);
    AllocateNetwork(s);
    ReadNetwork(s);
    // What the reader promises: names of exactly 10 characters, ties 0 or 1 in step with the
    // values (every positive one a tie), the whole values the nearest to them, the identity order.
    const int n = s.UnitCount > 0 ? s.UnitCount : 0;
    for (int i = 1; i <= n; ++i) {
      if (s.UnitName[i].size() != NameLength || s.Order[i] != i) abort();
    }
    for (int p = 1; p <= n * n; ++p) {
      if (s.TieMatrix[p] != (s.ValueMatrix[p] > 0 ? 1 : 0)) abort();
      if (s.NetworkMatrix[p] != WholeValue(s.ValueMatrix[p])) abort();
    }
  } catch (const ProgramExit&) {
  } catch (const FileError&) {
  }
  return 0;
}
