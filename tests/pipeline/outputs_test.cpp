// Where run, merge and convert write: through a link into the link's target, the link kept; a
// device, a pipe or standard output under another name in place, never replaced; a write error
// there is exit status 1 naming the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "test_files.h"

namespace karvelt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::ReadBytes;
using test::WriteBytes;

constexpr const char* Epoch = "SOURCE_DATE_EPOCH=1700000000";
// Where /dev/stdout leads: standard output by a name that can never be replaced by mistake.
constexpr const char* StandardOutput = "/proc/self/fd/1";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

test::ProgramRun Console(const std::string& args, const test::TempDir& dir,
                         const test::TempDir& streams) {
  return test::RunProgram(KARVELT_CONSOLE, args, dir.Path().string(), streams.Path().string(),
                          Epoch);
}

void PutProblem(const test::TempDir& dir) {
  for (const char* name : {"baker.net", "example.mdl"}) {
    WriteBytes(dir.File(name), ReadBytes(std::string(KARVELT_SOURCE_DIR) + "/examples/" + name));
  }
}

// A run's document without its command line, which names the files given.
json Document(const std::string& text) {
  json doc = json::parse(text);
  doc.erase("command_line");
  return doc;
}

bool Pictures(const test::TempDir& dir, const test::TempDir& streams) {
  const auto r = Console("run baker.net example.mdl --repetitions 1 --out probe --picture p.svg",
                         dir, streams);
  fs::remove_all(dir.File("probe"));
  fs::remove(dir.File("p.svg"));
  return r.status == 0;
}

// Every file of a run through links, of the session (in the --out folder) and of the command
// line, some links leading nowhere yet: each lands in its link's target with the bytes a run
// without links writes, the links stay, and a replaced file keeps its mode.
TEST(RunOutputs, EveryFileThroughALinkLandsInItsTarget) {
  test::TempDir dir, streams;
  PutProblem(dir);
  const bool pictures = Pictures(dir, streams);
  const std::string options = " --seed 3 --repetitions 5 --clusters 2 --out out --save all";
  const std::string direct = options + " --json r.json --csv r.csv --script-out r.txt" +
                             (pictures ? " --picture r.svg" : "");
  ASSERT_EQ(Console("run baker.net example.mdl" + direct, dir, streams).status, 0);
  std::map<std::string, std::string> expected;  // the file in res/ -> the bytes written directly
  for (const char* name : {"baker-example.lst", "baker-example-2.clu", "baker-example.ana",
                           "baker-example.env", "PELMA.INF"}) {
    expected[name] = ReadBytes(dir.File(std::string("out/") + name));
  }
  for (const char* name : {"r.json", "r.csv", "r.txt", "r.svg"}) {
    if (fs::exists(dir.File(name))) expected[name] = ReadBytes(dir.File(name));
  }
  fs::remove_all(dir.File("out"));
  ASSERT_FALSE(fs::exists(dir.File("PELMA.INF")));  // the run's files are all in --out

  // The same names again, now links to res/: a chain of two for the JSON, an existing target.
  fs::create_directories(dir.File("out"));
  fs::create_directories(dir.File("res"));
  std::map<std::string, std::string> links;  // link -> its text
  for (const auto& [name, bytes] : expected) {
    const bool session = name.rfind("r.", 0) != 0;
    links[session ? "out/" + name : name] = session ? "../res/" + name : "res/" + name;
    fs::remove(dir.File(name));
  }
  links["r.json"] = "middle.json";
  links["middle.json"] = "res/r.json";
  for (const auto& [link, text] : links) fs::create_symlink(text, dir.File(link));
  WriteBytes(dir.File("res/r.json"), "an earlier document");
  ASSERT_EQ(::chmod(dir.File("res/r.json").c_str(), 0640), 0);

  const auto r = Console("run baker.net example.mdl" + direct, dir, streams);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& [link, text] : links) {
    ASSERT_TRUE(fs::is_symlink(dir.File(link))) << link;
    EXPECT_EQ(fs::read_symlink(dir.File(link)).string(), text) << link;
  }
  for (const auto& [name, bytes] : expected) {
    EXPECT_EQ(ReadBytes(dir.File("res/" + name)), bytes) << name;
  }
  struct stat info {};
  ASSERT_EQ(::stat(dir.File("res/r.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Nothing else was made: no temporary file beside a target, no file in place of a link.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.File("res"))) ++entries;
  EXPECT_EQ(entries, expected.size());
}

// The writers of whole files, each with F for the file it writes.
struct Writer {
  const char* what;
  std::string args;
  std::string role;
};

const Writer Writers[] = {
    {"run --json", "run baker.net example.mdl --seed 1 --repetitions 3 --out out --json F",
     "JSON file"},
    {"run --csv", "run baker.net example.mdl --seed 1 --repetitions 3 --out out --csv F",
     "CSV file"},
    {"run --script-out",
     "run baker.net example.mdl --seed 1 --repetitions 3 --out out --script-out F", "script file"},
    {"merge", "merge a.json --json F", "JSON file"},
    {"convert", "convert baker.net F", "output file"},
};

std::string With(const std::string& args, const std::string& file) {
  const size_t f = args.rfind('F');
  return args.substr(0, f) + "'" + file + "'" + args.substr(f + 1);
}

void PutMergeInput(const test::TempDir& dir, const test::TempDir& streams) {
  ASSERT_EQ(Console("run baker.net example.mdl --seed 1 --repetitions 3 --out a --json a.json", dir,
                    streams)
                .status,
            0);
}

// A device without room: written in place, the write error is exit status 1 naming the file in
// its role, and the device (and a link to it) stays as it was.
TEST(RunOutputs, AFullDeviceIsAnErrorNamingTheFileAndIsNeverReplaced) {
  test::TempDir dir, streams;
  std::string why;
  const std::string full = test::FullDevice(dir, why);
  if (full.empty()) GTEST_SKIP() << why;
  PutProblem(dir);
  PutMergeInput(dir, streams);
  fs::create_symlink(full, dir.File("link"));
  for (const Writer& w : Writers) {
    for (const std::string& file : {full, std::string("link")}) {
      SCOPED_TRACE(std::string(w.what) + " to " + file);
      const auto r = Console(With(w.args, file), dir, streams);
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(Has(r.err, "karvelt-console: the " + w.role + " " + file +
                                 " cannot be written: No space left on device\n"))
          << r.err;
      struct stat info {};
      ASSERT_EQ(::lstat(full.c_str(), &info), 0);
      EXPECT_TRUE(S_ISCHR(info.st_mode));
      EXPECT_TRUE(fs::is_symlink(dir.File("link")));
    }
  }
}

// Standard output by another name (what /dev/stdout leads to, a link to it) gets what "-"
// gives it, and nothing else: no summary after a document.
TEST(RunOutputs, StandardOutputByAnyNameTakesWhatDashGives) {
  test::TempDir dir, streams;
  PutProblem(dir);
  PutMergeInput(dir, streams);
  fs::create_symlink(StandardOutput, dir.File("stdout-link"));
  for (const Writer& w : Writers) {
    const auto dash = Console(With(w.args, "-"), dir, streams);
    ASSERT_EQ(dash.status, 0) << w.what << ": " << dash.err;
    for (const std::string& file : {std::string(StandardOutput), std::string("stdout-link")}) {
      SCOPED_TRACE(std::string(w.what) + " to " + file);
      const auto r = Console(With(w.args, file), dir, streams);
      EXPECT_EQ(r.status, 0) << r.err;
      if (w.role == "JSON file") {
        EXPECT_EQ(Document(r.out), Document(dash.out));
      } else {
        EXPECT_EQ(r.out, dash.out);
      }
      EXPECT_TRUE(fs::is_symlink(dir.File("stdout-link")));
    }
  }
}

// A pipe takes the document in place and stays a pipe.
TEST(RunOutputs, APipeTakesTheDocumentInPlace) {
  test::TempDir dir, streams;
  PutProblem(dir);
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reading end open first, so that the run finds a reader at once; a run's document of 20
  // units fits into the pipe's buffer.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const auto r = Console(With(Writers[0].args, "pipe"), dir, streams);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(got));
  }
  ::close(reader);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Document(text).at("network").at("units"), 20);
  struct stat info {};
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  // The summary goes to standard output, which is not the pipe.
  EXPECT_TRUE(Has(r.out, "clusters 2: 3 repetitions")) << r.out;
}

}  // namespace
}  // namespace karvelt
