#include "environment/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "environment/text_file.h"

namespace karvelt {

std::string SystemReason(int err) { return err ? std::strerror(err) : "unknown error"; }

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

// Writes `bytes` over the file itself and cuts it to their length. Only for a file whose folder
// takes no new file: the whole new content is in memory before the first byte is written.
// False (errno set) when the file cannot be opened or written.
bool RewriteInPlace(const std::string& path, const std::string& bytes) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
            (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS);
  int err = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok && err) errno = err;
  return ok;
}

}  // namespace

// Replaces the file by `bytes` through a temporary file in the same folder and a rename, so the
// old content stays whole until the new one is complete on disk. Where the folder takes no
// temporary file (it is not writable) but the file is, the file is rewritten in place.
void ReplaceFile(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  fs::path target(path);
  fs::path folder = target.parent_path();
  std::string pattern =
      ((folder.empty() ? fs::path(".") : folder) / (target.filename().string() + ".XXXXXX"))
          .string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    const int err = errno;
    if ((err == EACCES || err == EPERM) && RewriteInPlace(path, bytes)) return;
    throw OutputError(path, SystemReason(err));
  }
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(pattern.c_str());
    throw OutputError(path, SystemReason(err));
  };
  // The new file gets the old one's permissions (or the usual ones for a new file).
  struct stat old {};
  mode_t mode;
  if (::stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) fail(errno);
  if (!WriteAll(fd, bytes)) fail(errno);
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) fail(errno);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(pattern.c_str());
    throw OutputError(path, SystemReason(err));
  }
  if (std::rename(pattern.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(pattern.c_str());
    throw OutputError(path, SystemReason(err));
  }
}

}  // namespace karvelt
