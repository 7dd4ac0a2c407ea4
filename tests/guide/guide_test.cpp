// The guide cannot drift from the program. In the Markdown pages of docs/ (and the README):
//   <!-- file: NAME -->            the fenced block after it is examples/NAME, line for line;
//   <!-- output: SCRIPT FILE -->   the fenced block after it is an excerpt of FILE as written by
//                                  `karvelt-console --seed 1 SCRIPT` in a copy of examples/
//                                  (FILE `stdout` is what the console printed).
// An excerpt is a run of consecutive lines of the output; a line `...` in it skips any number of
// lines. Form feeds, carriage returns and blanks at line ends are not compared.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "test_files.h"

namespace karvelt {
namespace {

namespace fs = std::filesystem;
const fs::path Source = KARVELT_SOURCE_DIR;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    std::string kept;
    for (char c : line)
      if (c != '\r' && c != '\f') kept += c;
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t')) kept.pop_back();
    lines.push_back(kept);
  }
  return lines;
}

bool MatchesAt(const std::vector<std::string>& out, size_t at, const std::vector<std::string>& ex,
               size_t e) {
  if (e == ex.size()) return true;
  if (ex[e] == "...") {
    for (size_t a = at; a <= out.size(); ++a)
      if (MatchesAt(out, a, ex, e + 1)) return true;
    return false;
  }
  return at < out.size() && out[at] == ex[e] && MatchesAt(out, at + 1, ex, e + 1);
}

// Whether `excerpt` stands somewhere in `output`.
bool HasExcerpt(const std::string& output, const std::string& excerpt) {
  const std::vector<std::string> out = Lines(output), ex = Lines(excerpt);
  for (size_t at = 0; at <= out.size(); ++at)
    if (MatchesAt(out, at, ex, 0)) return true;
  return false;
}

struct Block {
  std::string page;
  int line = 0;
  std::string kind;  // "file" or "output"
  std::vector<std::string> args;
  std::string text;
};

std::vector<fs::path> Pages() {
  std::vector<fs::path> pages{Source / "README.md"};
  for (const auto& entry : fs::directory_iterator(Source / "docs"))
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  return pages;
}

// `<!-- file: ARGS -->` or `<!-- output: ARGS -->`, blanks allowed after it. Plain string work
// rather than <regex>, whose inlined automaton g++ 12 misreports as uninitialised under the
// sanitizers.
bool ParseMarker(const std::string& line, std::string& kind, std::string& rest) {
  std::string_view text(line);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  for (const char* k : {"file", "output"}) {
    const std::string open = std::string("<!-- ") + k + ": ";
    if (text.size() < open.size() + 4 || text.substr(0, open.size()) != open ||
        text.substr(text.size() - 4) != " -->")
      continue;
    const std::string_view args = text.substr(open.size(), text.size() - open.size() - 4);
    if (args.find('>') != std::string_view::npos) return false;
    kind = k;
    rest = std::string(args);
    return true;
  }
  return false;
}

// The marked fenced blocks of every page; a marker without a fence after it fails the test.
std::vector<Block> MarkedBlocks() {
  std::vector<Block> blocks;
  for (const fs::path& page : Pages()) {
    const std::vector<std::string> lines = Lines(test::ReadBytes(page.string()));
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string kind, rest;
      if (!ParseMarker(lines[i], kind, rest)) continue;
      Block b{page.filename().string(), static_cast<int>(i + 1), kind, {}, {}};
      std::istringstream args(rest);
      for (std::string a; args >> a;) b.args.push_back(a);
      size_t j = i + 1;
      if (j >= lines.size() || lines[j].rfind("```", 0) != 0) {
        ADD_FAILURE() << b.page << ":" << b.line << ": no fenced block after the marker";
        continue;
      }
      for (++j; j < lines.size() && lines[j].rfind("```", 0) != 0; ++j) b.text += lines[j] + "\n";
      blocks.push_back(b);
      i = j;
    }
  }
  return blocks;
}

// Runs one example script in a fresh copy of examples/ and keeps what it left.
class ExampleRun {
 public:
  explicit ExampleRun(const std::string& script) : dir_(false) {
    for (const auto& entry : fs::directory_iterator(Source / "examples"))
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), dir_.Path() / entry.path().filename());
    const std::string command = "cd '" + dir_.Path().string() +
                                "' && SOURCE_DATE_EPOCH=1700000000 timeout 300 '" KARVELT_CONSOLE
                                "' --seed 1 '" +
                                script + "' > stdout 2>&1";
    const int raw = std::system(command.c_str());
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  int Status() const { return status_; }
  bool Has(const std::string& file) const { return fs::exists(dir_.Path() / file); }
  std::string Get(const std::string& file) const { return test::ReadBytes(dir_.File(file)); }

 private:
  test::TempDir dir_;
  int status_ = -1;
};

const ExampleRun& RunOf(const std::string& script) {
  static std::map<std::string, std::unique_ptr<ExampleRun>> runs;
  auto& run = runs[script];
  if (!run) run = std::make_unique<ExampleRun>(script);
  return *run;
}

TEST(GuideExcerpts, MatchOnlyConsecutiveLinesInOrder) {
  const std::string out = "\fpage 1  \r\nalpha\r\nbeta\r\ngamma\r\ndelta\r\n";
  const struct {
    const char* excerpt;
    bool found;
  } cases[] = {
      {"alpha\nbeta\n", true},          {"page 1\nalpha\n", true},
      {"alpha\n...\ndelta\n", true},    {"alpha\n...\nbeta\ngamma\n", true},
      {"alpha\ngamma\n", false},        {"beta\nalpha\n", false},
      {"alpha\n...\nepsilon\n", false}, {"alph\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasExcerpt(out, c.excerpt), c.found) << c.excerpt;
}

TEST(Guide, ShowsTheShippedExampleFiles) {
  for (const Block& b : MarkedBlocks()) {
    if (b.kind != "file") continue;
    SCOPED_TRACE(b.page + ":" + std::to_string(b.line));
    ASSERT_EQ(b.args.size(), 1u);
    const fs::path file = Source / "examples" / b.args[0];
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(Lines(b.text), Lines(test::ReadBytes(file.string())));
  }
}

TEST(Guide, QuotesWhatTheProgramWrites) {
  for (const Block& b : MarkedBlocks()) {
    if (b.kind != "output") continue;
    SCOPED_TRACE(b.page + ":" + std::to_string(b.line));
    ASSERT_EQ(b.args.size(), 2u);
    const ExampleRun& run = RunOf(b.args[0]);
    ASSERT_EQ(run.Status(), 0) << run.Get("stdout");
    ASSERT_TRUE(run.Has(b.args[1])) << b.args[1] << " was not written";
    EXPECT_TRUE(HasExcerpt(run.Get(b.args[1]), b.text)) << "excerpt:\n"
                                                        << b.text << "\nnot found in " << b.args[1];
  }
}

// Every model under examples/ is shown in the guide, and every script runs to its end.
TEST(Guide, ShowsEveryModelAndRunsEveryScript) {
  std::set<std::string> shown;
  for (const Block& b : MarkedBlocks())
    if (b.kind == "file") shown.insert(b.args.at(0));
  for (const auto& entry : fs::directory_iterator(Source / "examples")) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if (ext != ".mdl" && ext != ".script") continue;
    SCOPED_TRACE(name);
    if (ext == ".mdl") {
      EXPECT_TRUE(shown.count(name)) << name << " is not shown in the guide";
    } else {
      EXPECT_EQ(RunOf(name).Status(), 0) << RunOf(name).Get("stdout");
    }
  }
}

// The targets of `](target)` and `](target#anchor)` links; addresses with a scheme and bare
// anchors are not files.
std::vector<std::string> RelativeLinks(const std::string& text) {
  std::vector<std::string> links;
  for (size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
    size_t end = at + 2;
    while (end < text.size() && text[end] != ')' && text[end] != '#' && text[end] != ':' &&
           !std::isspace(static_cast<unsigned char>(text[end])))
      ++end;
    if (end == at + 2 || end >= text.size()) continue;
    if (text[end] == '#') {
      const size_t close = text.find(')', end);
      if (close == std::string::npos) continue;
    } else if (text[end] != ')') {
      continue;
    }
    links.push_back(text.substr(at + 2, end - at - 2));
  }
  return links;
}

// Relative links between the pages lead to files that exist.
TEST(Guide, LinksLeadToFilesThatExist) {
  for (const fs::path& page : Pages()) {
    const std::string text = test::ReadBytes(page.string());
    for (const std::string& link : RelativeLinks(text)) {
      const fs::path target = page.parent_path() / link;
      EXPECT_TRUE(fs::exists(target)) << page.filename() << " links to " << link;
    }
  }
}

}  // namespace
}  // namespace karvelt
