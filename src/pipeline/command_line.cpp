#include "pipeline/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <stdexcept>

#include "environment/messages.h"
#include "problem/problem.h"
#include "results/block_type_names.h"
#include "state/decl.h"

namespace karvelt {

namespace {

constexpr int DefinedTypes = NamedBlockTypes;

const char* const ExitStatusText =
    "Exit status:\n"
    "  0  done\n"
    "  1  a fatal error, a file that could not be read or written, a problem that could not be\n"
    "     loaded, a run without results, runs of different problems given to merge, or\n"
    "     partitions of different numbers of units given to compare\n"
    "  2  a bad command line (named on standard error in one line), or a script line that is\n"
    "     not a command\n"
    "  129, 143  SIGHUP, SIGTERM: the Run in progress ends after its repetition in progress,\n"
    "     no later series or command begins, and the problem is closed with its files\n"
    "  130  a second interrupt (Ctrl-C) during a stopping Run, as SIGTERM; one outside a Run\n"
    "     ends the program at once. The first one during a Run ends the Run after the\n"
    "     repetition in progress and the session goes on\n";

// After the one line that names a bad command line: where the whole usage is.
constexpr const char* HelpHint = "Run karvelt-console --help for every command and option.\n";
}  // namespace

const char* HelpHintText() { return HelpHint; }

namespace {

// A bad value of an option: named with the option, then the hint, exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <typename T>
T Whole(const std::string& option, const std::string& text, T lo, T hi) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi) {
    throw UsageError(option + " needs a whole number from " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ", not \"" + text + "\"");
  }
  return value;
}

std::string Real(const std::string& option, const std::string& text, double lo, double hi,
                 const char* range) {
  double value = 0;
  if (!ParseRealNumber(text, value) || !(value >= lo && value <= hi)) {
    throw UsageError(option + " needs a number from " + range + ", not \"" + text + "\"");
  }
  return text;
}

int Choice(const std::string& option, const std::string& text,
           std::initializer_list<const char*> words) {
  int i = 0;
  std::string all;
  for (const char* w : words) {
    if (text == w) return i;
    all += (all.empty() ? "" : ", ") + std::string(w);
    ++i;
  }
  throw UsageError(option + " needs one of " + all + ", not \"" + text + "\"");
}

// TYPE=VALUE
std::pair<int, std::string> TypeValue(const std::string& option, const std::string& text) {
  const size_t eq = text.find('=');
  const int type = eq == std::string::npos ? -1 : BlockTypeNumber(text.substr(0, eq));
  if (type < 0) {
    throw UsageError(option +
                     " needs TYPE=VALUE with a block type by number (0 to 12), name or "
                     "code, not \"" +
                     text + "\"");
  }
  return {type, text.substr(eq + 1)};
}

// A path is given to a dialog on one line.
std::string PathOption(const std::string& option, const std::string& path) {
  if (path.empty() || path.find_first_of("\r\n") != std::string::npos || path == "cancel") {
    throw UsageError(option + " needs a file name on one line, not \"" + path + "\"");
  }
  return path;
}

struct Parser {
  CLI::App app{"KARVELT: generalized blockmodeling of a network by local optimisation.",
               "karvelt-console"};
  CLI::App* run = nullptr;
  CLI::App* merge = nullptr;
  CLI::App* convert = nullptr;
  CLI::App* compare = nullptr;
  CLI::App* equivalence = nullptr;
  EquivalenceOptions equivalenceOptions;
  std::string equivalenceIterations;
  ConvertOptions convertOptions;
  CompareOptions compareOptions;
  std::string runEdgeWeight;
  bool version = false;
  std::string script, seed, threads, tieThreshold;
  struct {
    std::string network, model, clusters, repetitions, errorType, values, minimalSize, debug, save,
        diaDensity, outDensity, startPartition, startAnalysis, tieThreshold,
        out = ".", json, scriptOut, seed, threads, evaluate, picture, kPlot, csv, compare, rf;
    std::string exactLimit, untilFound, timeLimit, starts;
    bool exact = false;
    std::vector<std::string> weights, priorities;
    bool trace = false, verbose = false;
    std::string approach, valuedM, homogeneity;
  } r;
  std::vector<std::string> mergeInputs;
  std::string mergeJson = "-";

  Parser() {
    app.set_help_flag("-h,--help", "Print this help (every command and option) and exit");
    app.add_flag("--version", version, "Print the version and exit");
    app.footer(std::string("\n") + ExitStatusText);
    app.add_option("SCRIPT", script,
                   "Script of console commands (standard input when missing or -); run in the "
                   "folder of the problem");
    app.add_option("--seed", seed, "Fix the random generator's seed at every Load")->type_name("N");
    app.add_option("--threads", threads, "Worker threads of a random series (default: all)")
        ->type_name("N");
    app.add_option("--tie-threshold", tieThreshold,
                   "A value of at least T is a tie (default 1: every positive value)")
        ->type_name("T");

    run = app.add_subcommand("run",
                             "Load NETWORK and MODEL, run one series per number of "
                             "clusters, close; the same as the equivalent script");
    run->add_option("NETWORK", r.network, "Network file (.net)")->required();
    run->add_option("MODEL", r.model, "Model file (.mdl)")->required();
    run->add_option("--clusters", r.clusters,
                    "Number of clusters: N, a range A-B or a list such as 2,4-6 (default 2)")
        ->type_name("LIST");
    run->add_option("--repetitions", r.repetitions, "Repetitions of each series (default 50)")
        ->type_name("N");
    run->add_option("--error-type", r.errorType, "constant (default) or size")->type_name("TYPE");
    run->add_option("--values", r.values, "without (default) or averages")->type_name("RULE");
    run->add_option("--minimal-size", r.minimalSize, "Minimal dom/fun/reg size (default 1)")
        ->type_name("N");
    run->add_option("--debug", r.debug, "Debug level 0 to 4 (default 1; 0 runs nothing)")
        ->type_name("N");
    run->add_option("--save", r.save,
                    "Clusterings appended to the analysis file: no (default), opt, all")
        ->type_name("MODE");
    run->add_flag("--trace", r.trace, "Log every accepted change (the Trace box)");
    run->add_option("--weight", r.weights,
                    "Weight of a block type (repeatable); TYPE is its number 0-12, name or code")
        ->type_name("TYPE=W");
    run->add_option("--priority", r.priorities,
                    "Priority of a block type (repeatable, applied in turn; the type holding P "
                    "takes the old priority)")
        ->type_name("TYPE=P");
    run->add_option("--approach", r.approach,
                    "binary (default: ties at the tie threshold), valued or homogeneity (the tie "
                    "values)")
        ->type_name("A");
    run->add_option("--m", r.valuedM, "Under --approach valued: the value a tie must reach")
        ->type_name("X");
    run->add_option("--homogeneity", r.homogeneity,
                    "Under --approach homogeneity: ss (sums of squares, default) or ad (absolute "
                    "deviations)")
        ->type_name("F");
    run->add_option("--dia-density", r.diaDensity, "Density threshold on the diagonal blocks")
        ->type_name("X");
    run->add_option("--out-density", r.outDensity, "Density threshold off the diagonal")
        ->type_name("X");
    auto* sp = run->add_option("--start-partition", r.startPartition,
                               "Optimise the clustering of this partition file (one repetition)")
                   ->type_name("FILE");
    auto* sa = run->add_option("--start-analysis", r.startAnalysis,
                               "Optimise every clustering record of this analysis file (it is "
                               "the run's analysis file)")
                   ->type_name("FILE");
    sp->excludes(sa);
    auto* ev = run->add_option("--evaluate", r.evaluate,
                               "Evaluate the clustering of this partition file without optimising "
                               "it: its criterion, block types, errors and values")
                   ->type_name("FILE");
    ev->excludes(sp);
    ev->excludes(sa);
    run->add_option("--compare", r.compare,
                    "Compare each series' best with the known partition in this partition file: "
                    "its ARI, Rand, NMI and VI in the JSON, its ARI in the summary")
        ->type_name("FILE");
    run->add_option("--rf", r.rf,
                    "Relative fit of each series' best: the same search on N randomised networks "
                    "(values relocated at random among the cells, loops kept), in the JSON and "
                    "the summary")
        ->type_name("N");
    run->add_option("--tie-threshold", r.tieThreshold,
                    "A value of at least T is a tie (default 1: every positive value)")
        ->type_name("T");
    run->add_option("--edge-weight", runEdgeWeight,
                    "Edge attribute (or CSV column) that gives the values of the ties of a "
                    "network of another format (default: weight when there is one, else 1)")
        ->type_name("NAME");
    run->add_option("--out", r.out,
                    "Folder of the list, partition, analysis and environment files (created "
                    "when missing; default the current folder)")
        ->type_name("DIR");
    run->add_option("--json", r.json, "Write the results as JSON to FILE (- for standard output)")
        ->type_name("FILE");
    run->add_option("--csv", r.csv,
                    "Write each unit's name and cluster in each series' best (or the evaluated "
                    "clustering) to FILE as CSV (- for standard output)")
        ->type_name("FILE");
    run->add_option("--picture", r.picture,
                    "Draw each series' best to FILE (.png, .svg or .pdf; with several series "
                    "FILE-K.png)")
        ->type_name("FILE");
    run->add_option("--k-plot", r.kPlot,
                    "Plot the best error (and the RF with --rf) against the number of clusters "
                    "to FILE (.png, .svg or .pdf); needs several numbers of clusters")
        ->type_name("FILE");
    run->add_option("--script-out", r.scriptOut,
                    "Write the console script equivalent to this run to FILE (it makes the "
                    "--out folder and carries the seed and the tie threshold)")
        ->type_name("FILE");
    run->add_option("--seed", r.seed,
                    "Seed of the random generator (default: drawn, and "
                    "written to the JSON)")
        ->type_name("N");
    run->add_option("--threads", r.threads, "Worker threads of a random series (default: all)")
        ->type_name("N");
    run->add_flag("-v,--verbose", r.verbose, "Show the session's dialogs on standard error");
    run->add_flag("--exact", r.exact,
                  "Search every clustering into exactly K non-empty clusters: the optimum, "
                  "certified, with every optimal clustering");
    run->add_option("--exact-limit", r.exactLimit,
                    "The most clusterings --exact takes on (default 300000000)")
        ->type_name("N");
    run->add_option("--until-found", r.untilFound,
                    "End a series once its best was found N times (--repetitions is then the "
                    "most it runs)")
        ->type_name("N");
    run->add_option("--time-limit", r.timeLimit,
                    "End a series after the repetition that passes SECONDS")
        ->type_name("SECONDS");
    run->add_option("--starts", r.starts,
                    "How random starts are drawn: mix (default, the scripts' rule), profiles or "
                    "uniform; with +indirect the starts from equivalence come first, and "
                    "indirect alone is a series of those")
        ->type_name("RULE");

    merge = app.add_subcommand("merge",
                               "Combine the JSON results of runs of one problem into "
                               "the best ten over all");
    merge->add_option("INPUT", mergeInputs, "JSON documents written by run --json (or merge)")
        ->required();
    merge->add_option("--json", mergeJson, "Write the merged document to FILE (default -)")
        ->type_name("FILE");

    convert = app.add_subcommand("convert",
                                 "Read the network IN (a network file, .graphml, .gml, .dl, "
                                 ".ncol or .csv) and write it to OUT as a network file, or as "
                                 ".graphml or .csv by OUT's extension, to see what was read");
    convert->add_option("IN", convertOptions.in, "Network to read")->required();
    convert->add_option("OUT", convertOptions.out, "File to write (- for standard output)")
        ->required();
    convert
        ->add_option("--weight,--edge-weight", convertOptions.weight,
                     "Edge attribute (or CSV column) that gives the values of the ties "
                     "(default: weight when there is one, else 1)")
        ->type_name("NAME");

    compare = app.add_subcommand("compare",
                                 "How far two partition files of the same units agree: the "
                                 "adjusted Rand index, the Rand index, normalised mutual "
                                 "information and the variation of information");
    compare->add_option("A", compareOptions.first, "First partition file")->required();
    compare->add_option("B", compareOptions.second, "Second partition file")->required();
    compare->add_flag("--json", compareOptions.json,
                      "Write the measures as JSON to standard output");

    equivalence = app.add_subcommand("equivalence",
                                     "How alike the units of the network NET are: structural "
                                     "equivalence distances or regular equivalence (REGE) "
                                     "similarities, as a matrix");
    equivalence->add_option("NET", equivalenceOptions.network, "Network to read")->required();
    equivalence
        ->add_option("--method", equivalenceOptions.method,
                     "se: corrected Euclidean distances of structural equivalence (default); "
                     "rege: White's regular equivalence similarities")
        ->type_name("METHOD");
    equivalence
        ->add_option("--interaction", equivalenceOptions.interaction,
                     "Under se, how a pair's ties to each other and loops count: switch "
                     "(default), switch1, switch2, ignore or none")
        ->type_name("RULE");
    equivalence
        ->add_option("--iterations", equivalenceIterations,
                     "Under rege, the most rounds, ended early once nothing changes (default 3)")
        ->type_name("N");
    equivalence
        ->add_option("--weight,--edge-weight", equivalenceOptions.weight,
                     "Edge attribute (or CSV column) that gives the values of the ties "
                     "(default: weight when there is one, else 1)")
        ->type_name("NAME");
    equivalence->add_flag("--json", equivalenceOptions.json,
                          "Write the matrix as JSON to standard output");
  }

  // An option given an empty value is a typing error or an unset variable in a script, never
  // the option left out.
  void RefuseEmptyValues() {
    for (CLI::App* level : {&app, run, merge, convert, compare, equivalence}) {
      for (const CLI::Option* option : level->get_options()) {
        if (option->get_type_size_max() == 0 || option->count() == 0) continue;
        for (const std::string& value : option->results()) {
          if (value.empty()) throw UsageError(option->get_name() + " needs a value, not \"\"");
        }
      }
    }
  }

  void Convert(CommandLine& line) {
    RefuseEmptyValues();
    ConsoleOptions& c = line.console;
    if (!seed.empty()) c.seed = Whole<uint64_t>("--seed", seed, 0, UINT64_MAX);
    if (!threads.empty()) c.threads = Whole<int32_t>("--threads", threads, 1, 4096);
    if (!tieThreshold.empty()) {
      c.tieThreshold = Whole<int32_t>("--tie-threshold", tieThreshold, INT32_MIN, INT32_MAX);
    }
    c.script = script;
    if (run->parsed()) {
      line.kind = CommandKind::Run;
      RunOptions& o = line.run;
      o.network = PathOption("NETWORK", r.network);
      o.model = PathOption("MODEL", r.model);
      if (!r.clusters.empty()) {
        if (!ParseClusterList(r.clusters, o.clusters)) {
          throw UsageError(
              "--clusters needs N, A-B or a comma-separated list of them, with "
              "numbers from 1 to 50, each once, not \"" +
              r.clusters + "\"");
        }
        o.clustersGiven = true;
      } else {
        o.clusters = {2};
      }
      if (!r.repetitions.empty()) {
        o.repetitions = Whole<int32_t>("--repetitions", r.repetitions, 1, 2147483646);
      }
      if (!r.errorType.empty())
        o.errorType = Choice("--error-type", r.errorType, {"constant", "size"});
      if (!r.values.empty()) o.values = Choice("--values", r.values, {"without", "averages"});
      if (!r.approach.empty()) {
        o.approach = Choice("--approach", r.approach, {"binary", "valued", "homogeneity"});
      }
      if (o.approach == 1) {
        if (r.valuedM.empty()) throw UsageError("--approach valued needs --m X");
        o.valuedM = Real("--m", r.valuedM, 1e-300, 1e300, "above 0");
      } else if (!r.valuedM.empty()) {
        throw UsageError("--m is the parameter of --approach valued");
      }
      if (!r.homogeneity.empty()) {
        if (o.approach != 2)
          throw UsageError("--homogeneity is the measure of --approach homogeneity");
        o.homogeneity = Choice("--homogeneity", r.homogeneity, {"ss", "ad"});
      }
      if (!r.minimalSize.empty()) {
        // Beyond a session's units the library takes sizes up to the network's.
        o.minimalSize = Whole<int32_t>("--minimal-size", r.minimalSize, 1, problem::UnitLimit);
        o.minimalSizeText = r.minimalSize;
      }
      if (!r.debug.empty()) o.debug = Whole<int32_t>("--debug", r.debug, 0, 4);
      if (!r.save.empty()) {
        const int i = Choice("--save", r.save, {"no", "opt", "all"});
        o.save = i == 0 ? 0 : i + 1;
      }
      o.trace = r.trace;
      for (const std::string& w : r.weights) {
        auto [type, value] = TypeValue("--weight", w);
        o.weights.emplace_back(type, Real("--weight", value, 0, 999999, "0 to 999999"));
      }
      for (const std::string& p : r.priorities) {
        auto [type, value] = TypeValue("--priority", p);
        o.priorities.emplace_back(type, Whole<int32_t>("--priority", value, 0, DefinedTypes));
      }
      if (!r.diaDensity.empty())
        o.diaDensity = Real("--dia-density", r.diaDensity, 0.00001, 1, "0.00001 to 1");
      if (!r.outDensity.empty())
        o.outDensity = Real("--out-density", r.outDensity, 0.00001, 1, "0.00001 to 1");
      if (!r.startPartition.empty()) {
        o.startPartition = PathOption("--start-partition", r.startPartition);
      }
      if (!r.startAnalysis.empty()) {
        o.startAnalysis = PathOption("--start-analysis", r.startAnalysis);
      }
      if (!r.evaluate.empty()) o.evaluate = PathOption("--evaluate", r.evaluate);
      if (!r.compare.empty()) {
        o.compare = PathOption("--compare", r.compare);
        if (!o.evaluate.empty()) {
          throw UsageError("--compare and --evaluate: --compare compares each series' best");
        }
      }
      if (!r.rf.empty()) {
        o.rf = Whole<int32_t>("--rf", r.rf, 1, 1000000);
        if (!o.evaluate.empty() || !o.startPartition.empty() || !o.startAnalysis.empty()) {
          throw UsageError(
              "--rf is the relative fit of random series: not with --evaluate, "
              "--start-partition or --start-analysis");
        }
      }
      if (!o.evaluate.empty() && o.clustersGiven) {
        throw UsageError("--clusters and --evaluate: the partition gives the clusters");
      }
      if (!r.picture.empty()) {
        o.picture = PathOption("--picture", r.picture);
        std::string suffix = o.picture.substr(std::min(o.picture.size(), o.picture.rfind('.')));
        std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        if (suffix != ".png" && suffix != ".svg" && suffix != ".pdf") {
          throw UsageError("--picture needs a file name ending in .png, .svg or .pdf, not \"" +
                           o.picture + "\"");
        }
        if (!o.evaluate.empty()) {
          throw UsageError("--picture and --evaluate: a picture shows a series' best");
        }
      }
      if (!r.kPlot.empty()) {
        o.kPlot = PathOption("--k-plot", r.kPlot);
        std::string suffix = o.kPlot.substr(std::min(o.kPlot.size(), o.kPlot.rfind('.')));
        std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        if (suffix != ".png" && suffix != ".svg" && suffix != ".pdf") {
          throw UsageError("--k-plot needs a file name ending in .png, .svg or .pdf, not \"" +
                           o.kPlot + "\"");
        }
        std::vector<int32_t> ks = o.clusters;
        std::sort(ks.begin(), ks.end());
        if (!o.evaluate.empty() || !o.startPartition.empty() ||
            std::unique(ks.begin(), ks.end()) - ks.begin() < 2) {
          throw UsageError(
              "--k-plot plots the best error against k: it needs series of two "
              "numbers of clusters at least (--clusters 2-8, say)");
        }
      }
      if (!o.startPartition.empty() && o.clustersGiven) {
        throw UsageError("--clusters and --start-partition: the partition gives the clusters");
      }
      if (!o.startAnalysis.empty() && o.clusters.size() > 1) {
        throw UsageError(
            "--start-analysis takes one number of clusters (for a series after records that "
            "could not be taken), not a list");
      }
      o.tieThreshold = r.tieThreshold.empty() ? 1
                                              : Whole<int32_t>("--tie-threshold", r.tieThreshold,
                                                               INT32_MIN, INT32_MAX);
      o.edgeWeight = runEdgeWeight;
      o.outDir = PathOption("--out", r.out);
      o.json = r.json;
      o.scriptOut = r.scriptOut;
      o.csv = r.csv;
      if (o.csv == "-" && o.json == "-") {
        throw UsageError("--csv - and --json -: only one of them can go to standard output");
      }
      if (!r.seed.empty()) o.seed = Whole<uint64_t>("--seed", r.seed, 0, UINT64_MAX);
      if (!r.threads.empty()) o.threads = Whole<int32_t>("--threads", r.threads, 1, 4096);
      o.verbose = r.verbose;
      o.exact = r.exact;
      if (!r.exactLimit.empty()) {
        o.exactLimit = Real("--exact-limit", r.exactLimit, 1, 1e300, "1 up");
      }
      if (!r.untilFound.empty()) {
        o.untilFound = Whole<int32_t>("--until-found", r.untilFound, 1, 2147483646);
      }
      if (!r.timeLimit.empty()) {
        o.timeLimit = Real("--time-limit", r.timeLimit, 0.001, 1e9, "0.001 to 1e9");
      }
      if (!r.starts.empty()) {
        o.starts = r.starts;
        Choice("--starts", r.starts,
               {"mix", "profiles", "uniform", "indirect", "mix+indirect", "profiles+indirect",
                "uniform+indirect"});
      }
      if (o.exact &&
          (!o.startPartition.empty() || !o.startAnalysis.empty() || !o.evaluate.empty())) {
        throw UsageError("--exact searches random series only: not with a start or --evaluate");
      }
    } else if (convert->parsed()) {
      line.kind = CommandKind::Convert;
      line.convert = convertOptions;
      line.convert.in = PathOption("IN", convertOptions.in);
      line.convert.out = PathOption("OUT", convertOptions.out);
    } else if (compare->parsed()) {
      line.kind = CommandKind::Compare;
      line.compare = compareOptions;
      line.compare.first = PathOption("A", compareOptions.first);
      line.compare.second = PathOption("B", compareOptions.second);
    } else if (equivalence->parsed()) {
      line.kind = CommandKind::Equivalence;
      line.equivalence = equivalenceOptions;
      line.equivalence.network = PathOption("NET", equivalenceOptions.network);
      Choice("--method", equivalenceOptions.method, {"se", "rege"});
      Choice("--interaction", equivalenceOptions.interaction,
             {"switch", "switch1", "switch2", "ignore", "none"});
      if (!equivalenceIterations.empty()) {
        line.equivalence.iterations =
            Whole<int32_t>("--iterations", equivalenceIterations, 1, 1000000);
      }
    } else if (merge->parsed()) {
      line.kind = CommandKind::Merge;
      line.merge.inputs = mergeInputs;
      line.merge.json = mergeJson;
    }
  }
};

}  // namespace

bool ParseClusterList(const std::string& text, std::vector<int32_t>& clusters) {
  clusters.clear();
  auto number = [](const std::string& t, int32_t& v) {
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return !t.empty() && ec == std::errc() && end == t.data() + t.size() && v >= 1 &&
           v <= MaxClusters;
  };
  size_t begin = 0;
  while (begin <= text.size()) {
    const size_t comma = std::min(text.find(',', begin), text.size());
    const std::string part = text.substr(begin, comma - begin);
    const size_t dash = part.find('-');
    int32_t a = 0, b = 0;
    if (dash == std::string::npos) {
      if (!number(part, a)) return false;
      b = a;
    } else if (!number(part.substr(0, dash), a) || !number(part.substr(dash + 1), b) || a > b) {
      return false;
    }
    for (int32_t k = a; k <= b; ++k) {
      // One series per number: a second would empty the first one's partition file.
      if (std::find(clusters.begin(), clusters.end(), k) != clusters.end()) return false;
      clusters.push_back(k);
    }
    begin = comma + 1;
  }
  return !clusters.empty();
}

std::string UsageText() {
  Parser p;
  return p.app.help("", CLI::AppFormatMode::All);
}

std::optional<int> ParseCommandLine(int argc, const char* const* argv, CommandLine& line,
                                    std::ostream& out, std::ostream& err) {
  line.words.assign(argv, argv + argc);
  Parser p;
  try {
    p.app.parse(argc, argv);
    if (p.version) {
      out << "karvelt-console " << KARVELT_VERSION << "\n";
      return ExitOk;
    }
    p.Convert(line);
    return std::nullopt;
  } catch (const CLI::CallForHelp&) {
    out << UsageText();
    return ExitOk;
  } catch (const CLI::CallForAllHelp&) {
    out << UsageText();
    return ExitOk;
  } catch (const CLI::ParseError& e) {
    err << "karvelt-console: " << e.what() << "\n" << HelpHint;
    return ExitUsage;
  } catch (const UsageError& e) {
    err << "karvelt-console: " << e.what() << "\n" << HelpHint;
    return ExitUsage;
  }
}

}  // namespace karvelt
