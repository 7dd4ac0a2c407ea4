// The environment file on arbitrary bytes, found through an information file that names it,
// read and then written back, in a private folder.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "environment/environment_file.h"
#include "fuzz_support.h"

using namespace karvelt;

namespace {
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
// Every field the environment file carries, the date and time of the save included.
std::vector<std::string> Fields(const AnalysisState& s) {
  std::vector<std::string> f = {s.Title, s.EnvDate, s.EnvTime, s.RawFileName, s.NetFileName,
                                s.NamFileName, s.VarFileName, s.MdlFileName, s.LstFileName,
                                s.DbgFileName, s.AnaFileName};
  for (int i = 1; i <= 9; ++i) f.push_back(s.DisFileName[i]);
  for (long v : {long(s.EnvNumber1), long(s.EnvNumber2), long(s.EnvNumber3), long(s.EnvNumber4),
                 long(s.EnvNumber5), long(s.EnvNumber6), long(s.EnvNumber7), long(s.PageLength),
                 long(s.PageWidth), long(s.EnvNumber10), long(s.DebugLevel), long(s.EnvNumber12),
                 long(s.FileDialogMode)}) {
    f.push_back(std::to_string(v));
  }
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = fuzz::WorkFolder().string();
  const std::string env = folder + "/fuzz.env";
  Write(folder + "/PELMA.INF", env + "\r\n");
  Write(env, std::string(reinterpret_cast<const char*>(data), size));
  AnalysisState s;
  fuzz::AnsweringUi ui;
  fuzz::Prepare(s, ui);
  try {
    ReadEnvironment(s);
    if (s.Title.size() > TitleLength) abort();
    WriteEnvironment(s);
    s.EnvFile.Close();
  } catch (const ProgramExit&) {
    return 0;
  } catch (const FileError&) {
    return 0;
  }
  // What was written reads back as what was read.
  AnalysisState again;
  fuzz::Prepare(again, ui);
  ReadEnvironment(again);
  again.EnvFile.CloseQuietly();
  if (Fields(again) != Fields(s)) abort();
  return 0;
}
