// The network file's reading of every form (two modes, missing cells) on arbitrary bytes.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "environment/text_file.h"
#include "files/network_text.h"

using namespace karvelt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader takes a path: the bytes go to a file of this process's own.
  static const std::string path = "/tmp/fuzz_network_forms." + std::to_string(getpid()) + ".net";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  try {
    const files::NetworkText net = files::ReadNetworkFile(path);
    // What the reader promises: its names, rows x columns (or n x n) values, the whole values 0
    // where a cell is missing.
    const size_t n = static_cast<size_t>(net.units);
    if (net.names.size() != n || net.rows < 0 ||
        static_cast<size_t>(net.rows) >= n + (net.rows == 0)) {
      abort();
    }
    const size_t cells = net.rows > 0 ? static_cast<size_t>(net.rows) * (n - net.rows) : n * n;
    if (net.realValues.size() != cells || net.values.size() != cells) abort();
    for (size_t p = 0; p < cells; ++p) {
      if (std::isinf(net.realValues[p]) || (std::isnan(net.realValues[p]) && net.values[p] != 0)) {
        abort();
      }
    }
  } catch (const FileError&) {
  } catch (const std::runtime_error&) {
  }
  return 0;
}
