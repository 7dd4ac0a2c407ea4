#include "environment/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "environment/text_file.h"

namespace karvelt {

std::string SystemReason(int err) { return err ? std::strerror(err) : "unknown error"; }

namespace {

// As the system follows links in a path, so that a loop is an error and not a hang.
constexpr int MaxLinks = 40;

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

// Closes `fd` after the writing's outcome `ok`; errno is the first failure's.
bool CloseAfter(int fd, bool ok) {
  const int err = errno;
  const bool closed = ::close(fd) == 0;
  if (!ok) errno = err;
  return ok && closed;
}

[[noreturn]] void Fail(const std::string& path, int err) {
  throw OutputError(path, SystemReason(err));
}

// Standard output or error when `info` is the file it writes to, else -1: such a file is
// written through the stream, where the program's other output goes, and never replaced.
int StandardStream(const struct stat& info) {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && stream.st_dev == info.st_dev && stream.st_ino == info.st_ino) {
      return fd;
    }
  }
  return -1;
}

void WriteStream(const std::string& path, int fd, const std::string& bytes) {
  // What the program wrote there before comes first.
  (fd == STDOUT_FILENO ? std::cout : std::cerr).flush();
  std::fflush(fd == STDOUT_FILENO ? stdout : stderr);
  if (!WriteAll(fd, bytes)) Fail(path, errno);
}

// A device, a pipe or a terminal takes the bytes as they come; it has nothing to replace.
void WriteInPlace(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) Fail(path, errno);
  if (!CloseAfter(fd, WriteAll(fd, bytes))) Fail(path, errno);
}

// Writes `bytes` over the regular file itself and cuts it to their length: for a file whose
// folder takes no new file. The whole new content is in memory before the first byte is
// written. False (errno set) when the file cannot be opened or written.
bool RewriteInPlace(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
                  (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS);
  return CloseAfter(fd, ok);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

// A new file beside `target`, named after it, that no one else has; its descriptor, or -1 with
// errno set. Created with the usual permissions, so that the umask and the folder's default
// permissions apply as to any new file.
int CreateTemporary(const std::string& target, std::string& name) {
  static std::atomic<uint64_t> counter{0};
  const char* const digits = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t x =
        static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ULL ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (++counter << 40);
    std::string suffix(6, 'x');
    for (char& c : suffix) {
      c = digits[x % 36];
      x /= 36;
    }
    name = target + "." + suffix;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Replaces the regular file `target` (or creates it) through a temporary file and a rename.
// `old` is the file it replaces, when there is one: the new file keeps its owner and mode.
void ReplaceRegular(const std::string& path, const std::string& target, const struct stat* old,
                    const std::string& bytes) {
  std::string temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) {
    const int err = errno;
    // A folder that takes no new file: a file in it that can be written is written in place.
    if (old && (err == EACCES || err == EPERM) && RewriteInPlace(target, bytes)) return;
    Fail(path, err);
  }
  auto fail = [&](int err) {
    ::unlink(temporary.c_str());
    Fail(path, err);
  };
  bool ok = true;
  if (old) {
    // A group or owner that cannot be given is left as the temporary file has it.
    if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
      [[maybe_unused]] const int owned = ::fchown(fd, old->st_uid, old->st_gid);
    }
    ok = ::fchmod(fd, old->st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(fd, bytes) && (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS);
  if (!CloseAfter(fd, ok)) fail(errno);
  if (std::rename(temporary.c_str(), target.c_str()) != 0) fail(errno);
}

}  // namespace

// Link by link, a relative link read from its own folder; a link that leads nowhere ends at the
// file it names. The folders on the way are left to the system, which resolves "dir/../x" as it
// resolves links.
std::string LinkTarget(const std::string& path) {
  std::string at = path;
  for (int links = 0; links <= MaxLinks; ++links) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    ssize_t length;
    while ((length = ::readlink(at.c_str(), target.data(), target.size())) >= 0 &&
           static_cast<size_t>(length) == target.size()) {
      target.resize(2 * target.size());
    }
    if (length < 0) Fail(path, errno);
    target.resize(static_cast<size_t>(length));
    at = !target.empty() && target[0] == '/' ? target : FolderOf(at) + target;
  }
  Fail(path, ELOOP);
}

void ReplaceFile(const std::string& path, const std::string& bytes) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // A new file, also where a link leads nowhere yet.
    if (errno != ENOENT) Fail(path, errno);
    ReplaceRegular(path, LinkTarget(path), nullptr, bytes);
    return;
  }
  if (const int fd = StandardStream(info); fd >= 0) return WriteStream(path, fd, bytes);
  if (!S_ISREG(info.st_mode)) return WriteInPlace(path, bytes);
  const std::string target = LinkTarget(path);
  struct stat found {};
  if (::lstat(target.c_str(), &found) != 0 || found.st_dev != info.st_dev ||
      found.st_ino != info.st_ino) {
    // Reached through a link that names no path (one of the system's links to an open file):
    // the file is written where it is.
    if (!RewriteInPlace(path, bytes)) Fail(path, errno);
    return;
  }
  ReplaceRegular(path, target, &info, bytes);
}

bool IsStandardOutput(const std::string& path) {
  if (path == "-") return true;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && StandardStream(info) == STDOUT_FILENO;
}

}  // namespace karvelt
