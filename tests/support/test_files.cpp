#include "test_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace karvelt::test {

TempDir::TempDir(bool enter) : entered_(enter) {
  std::string pattern = (std::filesystem::temp_directory_path() / "karvelt-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
  if (entered_) {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  if (entered_) std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << bytes;
}

std::string DataPath(const std::string& name) {
  return std::string(KARVELT_TEST_DATA) + "/" + name;
}

std::string ReadData(const std::string& name) { return ReadBytes(DataPath(name)); }

std::string FullDevice(const TempDir& dir, std::string& why) {
  struct stat full {};
  if (::stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) {
    why = "this machine has no /dev/full";
    return {};
  }
  if (::geteuid() != 0) {
    if (::access("/dev", W_OK) == 0) {
      why = "/dev takes new files from this user: /dev/full could be replaced";
      return {};
    }
    return "/dev/full";
  }
  const std::string copy = dir.File("full");
  if (::mknod(copy.c_str(), S_IFCHR | 0666, full.st_rdev) != 0) {
    why = std::string("no device can be made for the test: ") + std::strerror(errno);
    return {};
  }
  // A folder mounted without devices opens none.
  const int fd = ::open(copy.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    why = "the device made for the test cannot be opened: " + std::string(std::strerror(errno));
    ::unlink(copy.c_str());
    return {};
  }
  ::close(fd);
  return copy;
}

ProgramRun RunProgram(const std::string& program, const std::string& args, const std::string& dir,
                      const std::string& streams, const std::string& environment) {
  const std::string folder = streams.empty() ? dir : streams;
  const std::string out = folder + "/stdout.txt", err = folder + "/stderr.txt";
  const std::string command = "cd '" + dir + "' && " + environment + " timeout 120 '" + program +
                              "' " + args + " > '" + out + "' 2> '" + err + "'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(out), ReadBytes(err)};
}

std::string CrLf(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

}  // namespace karvelt::test
