// The console's script reader and the commands it drives, on arbitrary scripts. Every input
// starts in an emptied private folder holding a small problem. Slashes in the script are taken
// as underscores, so that every file a script names lies in that folder; numbers are cut to
// three digits, so that no Run is longer than a few hundred repetitions.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/console_script.h"
#include "fuzz_support.h"

using namespace karvelt;

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void ResetFolder() {
  const auto& folder = fuzz::WorkFolder();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
  Write("p.net",
        "*Vertices 5\r\n1 \"a\"\r\n2 \"b\"\r\n3 \"c\"\r\n4 \"d\"\r\n5 \"e\"\r\n*Matrix\r\n"
        "0 1 1 0 0\r\n1 0 1 0 0\r\n1 1 0 0 1\r\n0 0 0 0 1\r\n0 0 1 1 0\r\n");
  Write("p.mdl", "model\r\n2\r\n 0 3 1 0 1 4\r\n*Constraints\r\n 3 10 1 2\r\n 5 2 2 1\r\n");
  Write("p.ana",
        "*CLUSTERING         2026-01-01\r\ntitle\r\nKARVELT   READ          5    2    0    0"
        "      1.0000000\r\n   1   1   1   2   2\r\n*CLUSTERING\r\nshort\r\nKARVELT   READ     "
        "     5    2\r\n   1   2\r\n");
}

std::string Confined(const uint8_t* data, size_t size) {
  std::string script;
  int digits = 0;
  for (size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '/') c = '_';
    if (c >= '0' && c <= '9') {
      if (++digits > 3) continue;
    } else {
      digits = 0;
    }
    script += c;
  }
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetFolder();
  std::istringstream in(Confined(data, size));
  std::ostringstream out;
  ConsoleOptions options;
  options.seed = 1;
  options.threads = 1;
  const int status = RunConsole(in, out, options);
  if (status < 0 || status > 2) abort();
  return 0;
}
