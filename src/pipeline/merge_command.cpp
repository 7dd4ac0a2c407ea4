#include "pipeline/merge_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "environment/replace_file.h"
#include "pipeline/output_file.h"
#include "results/results.h"
#include "pipeline/run_pipeline.h"

namespace karvelt {

using nlohmann::json;

namespace {

// The library's own message without its "[json.exception...] " tag.
std::string Untagged(const std::string& what) {
  const size_t end = what.find("] ");
  return what.rfind("[json.exception", 0) == 0 && end != std::string::npos ? what.substr(end + 2)
                                                                           : what;
}

// Where the parser is, as a JSON pointer: each open container with the key or index in it.
class DepthGuard {
 public:
  explicit DepthGuard(const std::string& file) : file_(file) {}

  bool operator()(int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        if (frames_.size() >= static_cast<size_t>(MaxJsonDepth)) {
          throw std::runtime_error(file_ + ": " + Pointer() + ": nested deeper than " +
                                   std::to_string(MaxJsonDepth) + " levels");
        }
        frames_.push_back({event == json::parse_event_t::array_start, 0, {}});
        break;
      case json::parse_event_t::key:
        frames_.back().key = parsed.get<std::string>();
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        frames_.pop_back();
        Completed();
        break;
      case json::parse_event_t::value:
        Completed();
        break;
    }
    return true;
  }

 private:
  struct Frame {
    bool array;
    size_t index;
    std::string key;
  };
  void Completed() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
  }
  std::string Pointer() const {
    std::string p;
    for (const Frame& f : frames_) {
      p += "/";
      if (f.array) {
        p += std::to_string(f.index);
      } else {
        for (char c : f.key) p += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
      }
    }
    return p.empty() ? std::string("the document") : p;
  }

  const std::string& file_;
  std::vector<Frame> frames_;
};

struct Identity {
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;
};

Identity Identify(const std::string& name) {
  struct stat info {};
  Identity id;
  if (::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    id.regular = true;
    id.device = info.st_dev;
    id.inode = info.st_ino;
  }
  return id;
}

bool Same(const Identity& a, const Identity& b) {
  return a.regular && b.regular && a.device == b.device && a.inode == b.inode;
}

std::string Bytes(uint64_t n) {
  return n % (uint64_t{1} << 30) == 0 ? std::to_string(n >> 30) + " GiB"
                                      : std::to_string(n) + " bytes";
}

std::string TooLarge(const std::string& name) {
  return "the input " + name + " holds more than " + Bytes(MaxMergeInput) +
         ": it is no run document";
}

// The whole of one input, at most MaxMergeInput bytes: a regular file by its size, before a
// byte is read; a device or a pipe as it is read. A NUL byte, which no JSON text holds, is not
// kept: what follows it is only counted, so an endless device costs no memory.
std::string ReadDocumentText(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + name + ": " + SystemReason(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    throw std::runtime_error("cannot read " + name + ": " + SystemReason(errno));
  }
  if (S_ISDIR(info.st_mode))
    throw std::runtime_error("cannot read " + name + ": a folder, not a file");
  if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > MaxMergeInput) {
    throw std::runtime_error(TooLarge(name));
  }
  std::string text;
  if (S_ISREG(info.st_mode)) text.reserve(static_cast<size_t>(info.st_size));
  std::vector<char> chunk(size_t{1} << 20);
  uint64_t total = 0;
  bool kept = true;
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot read " + name + ": " + SystemReason(errno));
    }
    if (got == 0) break;
    total += static_cast<uint64_t>(got);
    if (total > MaxMergeInput) throw std::runtime_error(TooLarge(name));
    if (!kept) continue;
    const char* begin = chunk.data();
    const char* end = begin + got;
    const char* nul = std::find(begin, end, '\0');
    text.append(begin, nul == end ? end : nul + 1);
    kept = nul == end;
  }
  return text;
}

}  // namespace

json ParseBoundedJson(const std::string& text, const std::string& file) {
  DepthGuard guard(file);
  try {
    return json::parse(text, std::ref(guard));
  } catch (const json::exception& e) {
    throw std::runtime_error(file + ": not a JSON document (" + Untagged(e.what()) + ")");
  }
}

int Merge(const MergeOptions& o) {
  try {
    // Every file is compared by itself, whatever its name or link, before anything is read or
    // written: an output that is an input would be lost, an input given twice counted twice.
    std::vector<Identity> ids;
    for (const std::string& name : o.inputs) ids.push_back(Identify(name));
    if (o.json != "-") {
      const Identity out = Identify(o.json);
      for (size_t i = 0; i < ids.size(); ++i) {
        if (Same(out, ids[i])) {
          throw std::runtime_error("the output " + o.json + " is the input " + o.inputs[i] +
                                   ": choose another file for the output");
        }
      }
    }
    for (size_t i = 0; i < ids.size(); ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (Same(ids[i], ids[j])) {
          throw std::runtime_error(o.inputs[j] + " and " + o.inputs[i] +
                                   " are one file: its repetitions would be counted twice");
        }
      }
    }
    std::vector<json> runs;
    for (const std::string& name : o.inputs) {
      runs.push_back(ParseBoundedJson(ReadDocumentText(name), name));
    }
    const json merged = MergeRuns(runs, o.inputs);
    if (!WriteJson(merged, o.json, std::cerr)) return ExitFailure;
    if (!IsStandardOutput(o.json)) std::cout << ResultsSummary(merged);
    return ExitOk;
  } catch (const json::exception& e) {
    // Every field is checked before use; this is a fault of the program, still said plainly.
    std::cerr << "karvelt-console: merge failed: " << Untagged(e.what()) << "\n";
    return ExitFailure;
  } catch (const std::exception& e) {
    std::cerr << "karvelt-console: " << e.what() << "\n";
    return ExitFailure;
  }
}

}  // namespace karvelt
