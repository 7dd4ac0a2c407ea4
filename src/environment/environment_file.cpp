#include "environment/environment_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "environment/format.h"
#include "environment/messages.h"
#include "environment/replace_file.h"
#include "environment/ui_operations.h"

namespace karvelt {

namespace {

constexpr const char* Signature = "*Pelma/PC ";
constexpr const char* EnvironmentFilter = "Environment files (*.env)|*.env";

// The environment and information files are replaced whole; a failure names the file's role.
void ReplaceFileAs(const char* role, const std::string& path, const std::string& bytes) {
  try {
    ReplaceFile(path, bytes);
  } catch (const OutputError& error) {
    throw OutputError(role, path, error.Reason());
  }
}

std::string CurrentDirectory() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  return ec ? std::string(".") : dir;
}

// The field of line 5: right-aligned in w; a number that fills its field gets one blank before
// it, so that it reads back as itself and not joined to its neighbour.
std::string EnvField(int64_t x, int w) {
  std::string t = std::to_string(x);
  if (static_cast<int>(t.size()) >= w) return " " + t;
  return PadLeft(t, w);
}

// Creates the file empty when it does not exist; an existing file is never truncated.
bool CreateIfMissing(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

bool OpenInMode(TextFile& file, OpenMode mode, const std::string& name, TextKind kind) {
  switch (mode) {
    case OpenMode::Read:
      return file.OpenRead(name, kind);
    case OpenMode::Append:
      return file.OpenAppend(name);
    case OpenMode::Rewrite:
      return file.OpenRewrite(name);
  }
  return false;
}

// A network or model file that was not there is most often a typing error: the user hears of
// it before anything is read from the empty file. The outputs that may be new stay silent.
void SayCreated(AnalysisState& s, TextKind kind, const std::string& name) {
  if (kind == TextKind::Network) {
    s.Ui().ShowMessage("The network file " + name + " did not exist: it was created empty.");
  } else if (kind == TextKind::Model) {
    s.Ui().ShowMessage("The model file " + name +
                       " did not exist: it was created empty and the default model is used.");
  }
}

std::string EnvironmentText(const AnalysisState& s) {
  std::string t;
  auto line = [&t](const std::string& text) { t += text + "\r\n"; };
  line(s.InfoHeader);
  line(s.Title);
  line(s.EnvDate);
  line(s.EnvTime);
  line(EnvField(s.EnvNumber1, 7) + EnvField(s.EnvNumber2, 5) + EnvField(s.EnvNumber3, 3) +
       EnvField(s.EnvNumber4, 3) + EnvField(s.EnvNumber5, 3) + EnvField(s.EnvNumber6, 3) +
       EnvField(s.EnvNumber7, 2) + EnvField(s.PageLength, 5) + EnvField(s.PageWidth, 5) +
       EnvField(s.EnvNumber10, 2) + EnvField(s.DebugLevel, 2) + EnvField(s.EnvNumber12, 2) +
       EnvField(s.FileDialogMode, 2));
  for (const std::string* name : {&s.RawFileName, &s.NetFileName, &s.NamFileName, &s.VarFileName,
                                  &s.MdlFileName, &s.LstFileName, &s.DbgFileName, &s.AnaFileName}) {
    line(*name);
  }
  for (int i = 1; i <= 9; ++i) line(s.DisFileName[i]);
  line("*EOD");
  return t;
}

void ReadEnvironmentLines(AnalysisState& s) {
  TextFile& f = s.EnvFile;
  std::string header = f.ReadLine();
  if (header != Signature) FatalError(s, 4);
  s.InfoHeader = header;
  s.Title = Cut(f.ReadLine(), TitleLength);
  s.EnvDate = f.ReadLine();
  s.EnvTime = f.ReadLine();
  // The numbers wrap into their 16-bit fields as the fields hold them.
  s.EnvNumber1 = f.ReadInt();
  uint16_t* fields[] = {&s.EnvNumber2,  &s.EnvNumber3, &s.EnvNumber4,  &s.EnvNumber5,
                        &s.EnvNumber6,  &s.EnvNumber7, &s.PageLength,  &s.PageWidth,
                        &s.EnvNumber10, &s.DebugLevel, &s.EnvNumber12, &s.FileDialogMode};
  for (uint16_t* field : fields) *field = static_cast<uint16_t>(f.ReadInt());
  f.SkipLine();
  for (std::string* name : {&s.RawFileName, &s.NetFileName, &s.NamFileName, &s.VarFileName,
                            &s.MdlFileName, &s.LstFileName, &s.DbgFileName, &s.AnaFileName}) {
    *name = f.ReadLine();
  }
  for (int i = 1; i <= 9; ++i) s.DisFileName[i] = f.ReadLine();
}

}  // namespace

void TakeRunClock(AnalysisState& s) {
  std::tm when{};
  bool fixed = false;
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    char* end = nullptr;
    errno = 0;
    long long seconds = std::strtoll(epoch, &end, 10);
    if (errno == 0 && end && *end == '\0' && seconds >= 0) {
      std::time_t t = static_cast<std::time_t>(seconds);
      fixed = gmtime_r(&t, &when) != nullptr;
    }
  }
  if (!fixed) {
    std::time_t now = std::time(nullptr);
    if (!localtime_r(&now, &when)) when = std::tm{};
  }
  char date[32];
  char time[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", when.tm_year + 1900, when.tm_mon + 1,
                when.tm_mday);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", when.tm_hour, when.tm_min, when.tm_sec);
  s.RunDate = date;
  s.RunTime = time;
}

void SetEnvironmentDefaults(AnalysisState& s) {
  s.FileStem = CurrentDirectory() + "/TEST";
  s.InfoHeader = Signature;
  s.Title = "VARNO  -  Network analysis";
  s.EnvDate = "Dec-04-1990";
  s.EnvTime = "12:00:00";
  s.EnvNumber1 = 0;
  s.EnvNumber2 = 0;
  s.EnvNumber3 = 1;
  s.EnvNumber4 = 0;
  s.EnvNumber5 = 0;
  s.EnvNumber6 = 0;
  s.EnvNumber7 = 0;
  s.PageLength = 56;
  s.PageWidth = 80;
  s.EnvNumber10 = 0;
  s.DebugLevel = 1;
  s.EnvNumber12 = 1;
  s.FileDialogMode = 2;
  s.RawFileName = s.FileStem + ".RAW";
  s.NetFileName = s.FileStem + ".NET";
  s.NamFileName = s.FileStem + ".NAM";
  s.VarFileName = s.FileStem + ".VAR";
  s.MdlFileName = s.FileStem + ".REL";
  s.LstFileName = s.FileStem + ".LST";
  s.DbgFileName = s.FileStem + ".DBG";
  s.AnaFileName = s.FileStem + ".ANA";
  for (int i = 1; i <= 9; ++i) s.DisFileName[i] = s.FileStem + std::to_string(i) + ".DIS";
  TakeRunClock(s);
  s.PageNo = 0;
  s.PageLine = 100;
  s.ProgramLabel = "      ";
  s.StartLabel = "      ";
  s.ProgramBanner = "      ";
  SetErrorTexts(s);
}

std::string InfoFilePath(const AnalysisState& s) {
  if (s.InfoFolder.empty()) return InfoFileName;
  return (std::filesystem::path(s.InfoFolder) / InfoFileName).string();
}

void ReadEnvironment(AnalysisState& s) {
  SetEnvironmentDefaults(s);
  if (!s.InfoFile.OpenRead(InfoFilePath(s), TextKind::Information)) {
    // First use in this folder: the user is asked once for the environment file. The
    // information file is written only once the environment file exists, so a first use that
    // fails leaves no empty information file behind (which would stop every later start).
    s.EnvFileName = CurrentDirectory() + "/TEST.ENV";
    s.Ui().ChooseFile(s.EnvFileName, EnvironmentFilter);
    if (!CreateIfMissing(s.EnvFileName)) FatalError(s, 1);
    ReplaceFileAs("information file", InfoFilePath(s), s.EnvFileName + "\r\n");
  } else {
    if (s.InfoFile.Eof()) {
      s.InfoFile.CloseQuietly();
      FatalError(s, 3);
    }
    s.EnvFileName = s.InfoFile.ReadLine();
    s.InfoFile.CloseQuietly();
    s.Ui().ChooseFile(s.EnvFileName, EnvironmentFilter);
  }
  if (!s.EnvFile.OpenRead(s.EnvFileName, TextKind::Environment) || s.EnvFile.Eof()) {
    s.EnvFile.CloseQuietly();
    if (!CreateIfMissing(s.EnvFileName))
      throw OutputError("environment file", s.EnvFileName, SystemReason(errno));
    if (!s.EnvFile.OpenRead(s.EnvFileName, TextKind::Environment)) {
      throw FileError(s.EnvFileName,
                      "Cannot read file " + s.EnvFileName + ": " + SystemReason(errno));
    }
  }
  if (!s.EnvFile.Eof()) ReadEnvironmentLines(s);
}

void WriteEnvironment(AnalysisState& s) {
  s.EnvFile.CloseQuietly();
  s.EnvDate = s.RunDate;
  s.EnvTime = s.RunTime;
  ReplaceFileAs("environment file", s.EnvFileName, EnvironmentText(s));
  ReplaceFileAs("information file", InfoFilePath(s), s.EnvFileName + "\r\n");
}

void ChooseDataFile(AnalysisState& s, std::string& name, const std::string& filter) {
  if (s.FileDialogMode > 0) s.Ui().ChooseFile(name, filter);
}

void OpenChosenDataFile(AnalysisState& s, TextFile& file, OpenMode mode, const std::string& name,
                        bool& createMissing, TextKind kind) {
  if (mode == OpenMode::Rewrite) {
    if (!file.OpenRewrite(name)) throw OutputError(file.Role(), name, SystemReason(errno));
    return;
  }
  if (!OpenInMode(file, mode, name, kind)) {
    if (!createMissing) FatalError(s, 1);
    struct stat info {};
    const bool missing = ::stat(name.c_str(), &info) != 0 && errno == ENOENT;
    // Only a missing file is created: an existing one that cannot be opened keeps its bytes.
    if (!CreateIfMissing(name)) FatalError(s, 1);
    if (!OpenInMode(file, mode, name, kind)) FatalError(s, 1);
    if (missing) SayCreated(s, kind, name);
  }
  createMissing = true;
}

void OpenDataFile(AnalysisState& s, TextFile& file, OpenMode mode, std::string& name,
                  const std::string& filter, bool& createMissing, TextKind kind) {
  ChooseDataFile(s, name, filter);
  OpenChosenDataFile(s, file, mode, name, createMissing, kind);
}

}  // namespace karvelt
