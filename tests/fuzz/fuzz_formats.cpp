// The readers of other tools' network formats on arbitrary bytes; the first byte picks the format.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "environment/text_file.h"
#include "formats/network_formats.h"
#include "state/decl.h"

using namespace karvelt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const paths[] = {"fuzz.graphml", "fuzz.gml", "fuzz.dl", "fuzz.ncol",
                                      "fuzz.csv"};
  const std::string path = paths[data[0] % 5];
  const std::string weight = data[0] & 0x80 ? "w" : "";
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    const ForeignNetwork net = ReadForeignNetwork(text, path, weight);
    // What the readers promise: at most the Load's units, one name each, no two alike, n x n
    // finite values.
    const size_t n = net.names.size();
    if (n > static_cast<size_t>(MaxUnits) || net.values.size() != n * n) abort();
    std::set<std::string> names(net.names.begin(), net.names.end());
    if (names.size() != n) abort();
    for (const double v : net.values) {
      if (!std::isfinite(v)) abort();
    }
  } catch (const FileError&) {
  }
  // The reading of every form: two modes (rows x columns values) and missing cells (NaN).
  try {
    const ForeignNetwork net =
        ReadNetworkOfAnyForm(text, path, weight, MaxUnits, (data[0] & 0x40) != 0);
    const size_t n = net.names.size();
    const size_t rows = net.rows > 0 ? static_cast<size_t>(net.rows) : n;
    if (n > static_cast<size_t>(MaxUnits) || net.rows < 0 || rows > n ||
        (net.rows > 0 && rows == n) || net.values.size() != rows * (net.rows > 0 ? n - rows : n)) {
      abort();
    }
    std::set<std::string> names(net.names.begin(), net.names.end());
    if (names.size() != n) abort();
    for (const double v : net.values) {
      if (std::isinf(v)) abort();
    }
  } catch (const FileError&) {
  }
  return 0;
}
