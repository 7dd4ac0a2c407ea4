// File helpers for tests: a fresh temporary folder, reading and writing whole files.
#pragma once

#include <filesystem>
#include <string>

namespace karvelt::test {

// A new empty folder, removed with everything in it at the end of the scope. With `enter` the
// current directory is changed to it for the scope (the information file is looked up there).
class TempDir {
 public:
  explicit TempDir(bool enter = false);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
  bool entered_;
};

// Built with AddressSanitizer, whose shadow memory needs more address space than a shell's
// `ulimit -v` of a test allows, and whose leak check needs a thread of its own.
#ifdef __SANITIZE_ADDRESS__
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// A fixture under tests/data.
std::string DataPath(const std::string& name);
std::string ReadData(const std::string& name);
// A program run by the shell in `dir` with `args` (shell words) and `environment` (NAME=VALUE
// words) before it, its standard output and error caught in files of `streams` (`dir` when
// empty), stopped after two minutes.
struct ProgramRun {
  int status;  // -1 when it did not exit
  std::string out, err;
};
ProgramRun RunProgram(const std::string& program, const std::string& args, const std::string& dir,
                      const std::string& streams = "", const std::string& environment = "");
// A device that refuses every write for want of space, as /dev/full does, that a test may write
// to without risk to the machine's own devices: a copy of it made in `dir` when the test runs
// as root (who could replace /dev/full by mistake), else /dev/full itself, whose folder no
// other user can write. Empty, with the reason in `why`, when neither is safe.
std::string FullDevice(const TempDir& dir, std::string& why);
// Joins lines with CR LF after each.
std::string CrLf(std::initializer_list<std::string> lines);

}  // namespace karvelt::test
