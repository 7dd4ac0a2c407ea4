#include "pipeline/run_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "environment/messages.h"
#include "environment/replace_file.h"
#include "environment/text_file.h"
#include "files/file_roles.h"
#include "files/network_file.h"
#include "formats/network_formats.h"
#include "state/decl.h"

namespace karvelt {

namespace {

namespace fs = std::filesystem;

using Refusal = std::runtime_error;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The words of a text: runs of characters above the blank.
class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}
  bool Next(std::string_view& word) {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return false;
    const size_t begin = pos_;
    while (pos_ < text_.size() && !IsBlank(text_[pos_])) ++pos_;
    word = text_.substr(begin, pos_ - begin);
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// The whole number a word gives; false for a word that is none (a number beyond the 64-bit
// range included: it is no cluster number whatever it is).
bool WholeNumber(std::string_view word, int64_t& value) {
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && end == word.data() + word.size();
}

void OpenForReading(TextFile& f, const std::string& role, const std::string& path, TextKind kind) {
  if (!f.OpenRead(path, kind)) {
    throw Refusal("the " + role + " " + path + " cannot be read: " + SystemReason(errno));
  }
}

fs::path FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

fs::path Canonical(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  fs::path c = fs::weakly_canonical(abs, ec);
  return (ec ? abs : c).lexically_normal();
}

}  // namespace

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void CheckInputFile(const std::string& role, const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int err = errno;
    if (err == ENOENT) throw Refusal("the " + role + " " + path + " does not exist");
    throw Refusal("the " + role + " " + path + " cannot be read: " + SystemReason(err));
  }
  if (S_ISDIR(info.st_mode)) throw Refusal("the " + role + " " + path + " is a folder");
  // A pipe is not opened here: its writer would take this opening for the Load's and go.
  bool readable = false;
  if (S_ISREG(info.st_mode)) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    readable = fd >= 0;
    if (readable) ::close(fd);
  } else {
    readable = ::access(path.c_str(), R_OK) == 0;
  }
  if (!readable) {
    throw Refusal("the " + role + " " + path + " cannot be read: " + SystemReason(errno));
  }
  if (S_ISREG(info.st_mode) && info.st_size == 0) {
    throw Refusal("the " + role + " " + path + " is empty");
  }
}

int NetworkUnitCount(const std::string& path, const std::string& weight) {
  auto s = std::make_unique<AnalysisState>();
  s->NetFileName = path;
  OpenForReading(s->NetFile, "network file", path, TextKind::Network);
  if (IsForeignNetworkFile(path)) {
    try {
      return ReadForeignNetwork(s->NetFile.Ahead(), path, weight).Units();
    } catch (const FileError& e) {
      throw Refusal(e.what());
    }
  }
  try {
    ReadNetworkHeader(*s);
  } catch (const ProgramExit&) {
    // Too many units (the only way the header ends the program once the file holds something).
    throw Refusal("the network file " + path + " has more than " + std::to_string(MaxUnits) +
                  " units");
  }
  return s->UnitCount;
}

int ModelClusterCount(const std::string& path) {
  TextFile f;
  OpenForReading(f, "model file", path, TextKind::Model);
  if (f.Eof()) return MaxClusters;
  f.SkipLine();
  const int32_t k = f.ReadInt();
  return k < 2 || k > MaxClusters ? MaxClusters : k;
}

std::vector<int> ReadStartPartition(const std::string& path, const std::string& role,
                                    int maxUnits) {
  if (maxUnits < 0) maxUnits = MaxUnits;
  TextFile f;
  OpenForReading(f, role, path, TextKind::Text);
  const std::string where = "the " + role + " " + path + ": ";
  Words words(f.Ahead());
  std::string_view keyword, count;
  int64_t n = 0;
  if (!words.Next(keyword) || keyword[0] != '*' || !words.Next(count) || !WholeNumber(count, n) ||
      n < 1 || n > maxUnits) {
    throw Refusal(where + "not a partition file (a \"*Vertices n\" line first, n from 1 to " +
                  std::to_string(maxUnits) + ")");
  }
  std::vector<int> clusters;
  for (int64_t u = 1; u <= n; ++u) {
    std::string_view word;
    if (!words.Next(word)) {
      throw Refusal(where + std::to_string(n) + " cluster numbers expected, " +
                    std::to_string(u - 1) + " found");
    }
    int64_t c = 0;
    const std::string unit = where + "unit " + std::to_string(u) + " has ";
    if (!WholeNumber(word, c)) {
      throw Refusal(unit + "\"" + std::string(word) + "\", not a cluster number");
    }
    if (c < 1 || c > MaxClusters) {
      throw Refusal(unit + "cluster " + std::string(word) + ", outside 1 to " +
                    std::to_string(MaxClusters));
    }
    clusters.push_back(static_cast<int>(c));
  }
  return clusters;
}

void CheckAnalysisRecords(const std::string& path) {
  TextFile f;
  OpenForReading(f, "analysis file", path, TextKind::Analysis);
  std::string_view text = f.Ahead();
  // A record begins with a line "*CLUST"; a CR LF, a lone LF and a lone CR all end a line.
  for (size_t at = 0; at < text.size();) {
    if (text.substr(at, 6) == "*CLUST") return;
    const size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) break;
    at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  throw Refusal("the analysis file " + path +
                " holds no clustering record (a line beginning \"*CLUST\"): nothing to optimise");
}

namespace {

// The cluster numbers of a record after its header; the reason when they cannot be used.
std::string RecordClusters(TextFile& f, int units, std::vector<int>& clusters) {
  int badUnit = 0;
  int32_t badCluster = 0;
  clusters.assign(static_cast<size_t>(units), 0);
  for (int u = 1; u <= units; ++u) {
    while (!f.Eof() && f.Peek() <= ' ') f.ReadChar();
    // The next record's star line (or the end) before the n-th number: the record is short.
    if (f.Eof() || f.Peek() == '*') {
      return "the record ends before the cluster of unit " + std::to_string(u) + ".";
    }
    const int32_t c = f.ReadInt();
    if (!badUnit && (c < 1 || c > MaxClusters)) {
      badUnit = u;
      badCluster = c;
    }
    clusters[static_cast<size_t>(u - 1)] = c;
  }
  while (!f.AtLineEnd() && (f.Peek() == ' ' || f.Peek() == '\t')) f.ReadChar();
  const int next = f.Peek();
  const bool more = (next >= '0' && next <= '9') || next == '-' || next == '+';
  f.SkipLine();
  if (more) return "the record has more than " + std::to_string(units) + " cluster numbers.";
  if (badUnit) {
    return "unit " + std::to_string(badUnit) + " has cluster " + std::to_string(badCluster) +
           "; every unit needs a cluster from 1 to " + std::to_string(MaxClusters) + ".";
  }
  return "";
}

}  // namespace

std::vector<std::vector<int>> ReadAnalysisRecords(const std::string& path, int units,
                                                  std::vector<std::string>& skipped) {
  TextFile f;
  OpenForReading(f, "analysis file", path, TextKind::Analysis);
  std::vector<std::vector<int>> records;
  auto skip = [&](const std::string& reason) {
    skipped.push_back("Clustering record skipped: " + reason);
  };
  while (!f.Eof()) {
    // A record begins with a line whose first character is a star and the tag after it.
    const char first = f.AtLineEnd() ? ' ' : f.ReadChar();
    const std::string tag = first == '*' ? f.ReadFixed(5) : "";
    f.SkipLine();
    if (tag != "CLUST") continue;
    f.ReadLine();  // the title
    int32_t recordUnits = 0;
    try {
      f.ReadFixed(10);
      f.ReadFixed(10);
      recordUnits = f.ReadInt();
      f.ReadInt();
      f.SkipLine();
    } catch (const InputError& e) {
      f.SkipLine();
      skip(e.what());
      continue;
    }
    // A record written for another number of units does not describe this problem's units; its
    // cluster lines are passed over by the record search.
    if (recordUnits != units) {
      skip("the record is for " + std::to_string(recordUnits) + " units, the problem has " +
           std::to_string(units) + ".");
      continue;
    }
    std::vector<int> clusters;
    std::string bad;
    try {
      bad = RecordClusters(f, units, clusters);
    } catch (const InputError& e) {
      f.SkipLine();
      bad = e.what();
    }
    if (!bad.empty()) {
      skip(bad);
      continue;
    }
    records.push_back(std::move(clusters));
  }
  return records;
}

void CheckOutputFolder(const std::string& dir) {
  std::error_code ec;
  const fs::path folder(dir);
  if (fs::exists(folder, ec)) {
    if (!fs::is_directory(folder, ec)) throw Refusal("the --out folder " + dir + " is no folder");
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
      throw Refusal("the --out folder " + dir + " takes no files: " + SystemReason(errno));
    }
    return;
  }
  // The nearest folder that exists must take the new one.
  fs::path up = folder.lexically_normal();
  while (!up.empty() && !fs::exists(up, ec)) up = up.parent_path();
  if (up.empty()) up = ".";
  if (!fs::is_directory(up, ec)) {
    throw Refusal("the --out folder " + dir + " cannot be created: " + up.string() +
                  " is no folder");
  }
  if (::access(up.c_str(), W_OK | X_OK) != 0) {
    throw Refusal("the --out folder " + dir + " cannot be created in " + up.string() + ": " +
                  SystemReason(errno));
  }
}

void CheckOutputFile(const std::string& role, const std::string& path, const std::string& outDir) {
  if (path.empty() || path == "-") return;
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw Refusal("the " + role + " " + path + " is a folder");
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    // A device, a pipe or a terminal is written in place.
    if (::access(path.c_str(), W_OK) == 0) return;
    throw Refusal("the " + role + " " + path + " cannot be written: " + SystemReason(errno));
  }
  // A link is followed: the file at its end is replaced, through a file in that file's folder.
  std::string target;
  try {
    target = LinkTarget(path);
  } catch (const OutputError& e) {
    throw Refusal("the " + role + " " + path + " cannot be written: " + e.Reason());
  }
  const fs::path folder = FolderOf(target);
  if (!fs::exists(folder, ec)) {
    // The folder of the run's files is created before anything is written.
    if (Canonical(folder) == Canonical(outDir)) return;
    throw Refusal("the " + role + " " + path + " cannot be written: its folder " + folder.string() +
                  " does not exist");
  }
  if (!fs::is_directory(folder, ec)) {
    throw Refusal("the " + role + " " + path + " cannot be written: " + folder.string() +
                  " is no folder");
  }
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return;
  const int err = errno;
  // A file whose folder takes no new file is rewritten in place when it can be.
  if (fs::exists(target, ec) && ::access(target.c_str(), W_OK) == 0) return;
  throw Refusal("the " + role + " " + path + " cannot be written: " + SystemReason(err));
}

void CheckClusterCounts(const std::vector<int32_t>& clusters, int modelClusters,
                        const std::string& model, int units, const std::string& network,
                        bool random) {
  for (const int32_t k : clusters) {
    if (modelClusters >= 0 && k > modelClusters) {
      throw SettingRefused("--clusters " + std::to_string(k) + ": the model file " + model +
                           " has " + std::to_string(modelClusters) + " clusters");
    }
    if (random && units >= 0 && k > units) {
      throw SettingRefused("--clusters " + std::to_string(k) + ": the network file " + network +
                           " has " + std::to_string(units) + (units == 1 ? " unit" : " units"));
    }
  }
}

void CheckFileRoles(const std::vector<RunFile>& files) {
  ProblemFiles roles("Nothing is written.");
  for (const RunFile& f : files) {
    if (f.path.empty() || f.path == "-") continue;
    roles.Add(f.role, f.path, f.writes);
  }
}

}  // namespace karvelt
