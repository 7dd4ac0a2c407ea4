#include "pipeline/run_pipeline.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <streambuf>

#include "console/console_interrupt.h"
#include "console/console_script.h"
#include "environment/environment_file.h"
#include "environment/format.h"
#include "environment/messages.h"
#include "environment/replace_file.h"
#include "environment/text_file.h"
#include "karvelt/karvelt.h"
#include "pipeline/compare_command.h"
#include "pipeline/large_run.h"
#include "pipeline/merge_command.h"
#include "pipeline/output_file.h"
#include "pipeline/run_checks.h"
#include "results/results.h"
#include "results/rules_results.h"
#include "search/engine_search.h"
#include "state/decl.h"

namespace karvelt {

using nlohmann::json;

namespace {

namespace fs = std::filesystem;

constexpr const char* AnalysisQuestion = "1-optimize clustering, 2-skip, 3-stop";
constexpr const char* SaveQuestion = "Save clustering?";
const char* const ChoiceWords[][4] = {{"constant", "size"}, {"without", "averages"}};
const char* const SaveWords[] = {"no", "ask", "opt", "all"};
constexpr int DensityType = 9;
constexpr const char* PartitionAnswer = "the partition file";

// An input stream whose lines are asked for one at a time, when the session reads them, so that
// each answer can depend on what the session has done so far.
class LineFeed : public std::streambuf {
 public:
  explicit LineFeed(std::function<bool(std::string&)> next) : next_(std::move(next)) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    std::string line;
    if (!next_(line)) return traits_type::eof();
    buffer_ = line + "\n";
    setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::function<bool(std::string&)> next_;
  std::string buffer_;
};

// Discards what is written to it.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// One line of the plan: a command, or the answer to the dialog the command before opened.
struct Step {
  std::string text;
  bool answer = false;
  std::string what;             // what the line stands for, in the user's terms
  std::function<bool()> check;  // run just before the line is given; false stops the run
};

const char* SignalName(int signal) {
  return signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "SIGINT";
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "." ? name : (fs::path(dir) / name).string();
}

// With several series each picture is named by its number of clusters: pic.png, pic-3.png.
std::string PictureName(const std::string& file, int32_t k, bool several) {
  if (!several) return file;
  const fs::path p(file);
  return (p.parent_path() / (p.stem().string() + "-" + std::to_string(k) + p.extension().string()))
      .string();
}

class Pipeline {
 public:
  Pipeline(const RunOptions& o, std::ostream& messages) : o_(o), messages_(messages) {}

  RunOutcome Run(const std::vector<std::string>& commandLine, std::ostream* progress) {
    RunOutcome outcome;
    const uint64_t seed = o_.seed ? *o_.seed : api::DrawSeed();
    // Runs of several models of one network share a folder.
    const std::string stem =
        fs::path(o_.network).stem().string() + "-" + fs::path(o_.model).stem().string();
    files_ = {
        {"list", Join(o_.outDir, stem + ".lst")},
        {"analysis", o_.startAnalysis.empty() ? Join(o_.outDir, stem + ".ana") : o_.startAnalysis},
        {"environment", Join(o_.outDir, stem + ".env")},
        {"partitions", json::array()}};
    if (const int status = PreFlight(stem, seed)) {
      outcome.status = status;
      return outcome;
    }

    // The seed and the tie threshold are lines of the plan, so that its script carries them.
    ConsoleOptions console;
    console.threads = o_.threads;
    ConsoleHooks& h = console.hooks;
    h.started = [&](const AnalysisState& s) { state_ = &s; };
    h.dialog = [&](const std::string& caption, const std::string& prompt) {
      dialog_ = caption;
      prompt_ = prompt;
      dialogPending_ = true;
    };
    if (!o_.verbose) h.message = [&](const std::string& text) { messages_ << text << "\n"; };
    h.repetitionFiled = [&](const AnalysisState& s) { collector_.RepetitionFiled(s); };
    h.seriesReported = [&](const AnalysisState& s) {
      const bool random = s.StartLabel.rfind("RANDOM", 0) == 0;
      json series = collector_.SeriesReported(s, random                      ? "random"
                                                 : o_.startPartition.empty() ? "analysis"
                                                                             : "partition");
      // The report closes the problem whose partition file was chosen last.
      series["partition"] = partitionFile_;
      series["stopped"] = s.StoppedAfter > 0;
      AddRulesResults(series, s);
      for (const auto& warning : series["warnings"]) {
        messages_ << "karvelt-console: warning: clusters " << s.ClusterCount << ": "
                  << warning.get<std::string>() << "\n";
      }
      if (!o_.picture.empty()) {
        series["picture"] = pictureFile_.empty() ? json(nullptr) : json(pictureFile_);
        pictureFile_.clear();
      }
      series_.push_back(series);
      criterion_ = ProblemSettingsJson(s);
      network_ = NetworkJson(s, o_.network);
      modelClusters_ = s.ModelClusterCount;
    };
    h.pictureWritten = [&](const std::string& path) { pictureFile_ = path; };
    h.clusteringEvaluated = [&](const AnalysisState& s) {
      evaluation_ = BlockModelJson(s);
      evaluation_["partition"] = o_.evaluate;
      evaluation_["clusters"] = s.ClusterCount;
      criterion_ = ProblemSettingsJson(s);
    };

    LineFeed feed([&](std::string& line) { return Next(line); });
    std::istream in(&feed);
    NullBuffer discard;
    std::ostream silent(&discard);
    const int status = RunConsole(in, o_.verbose ? messages_ : silent, console, progress);
    state_ = nullptr;

    outcome.script = given_;
    outcome.status = failStatus_ ? failStatus_ : status;
    if (const int signal = EndingSignal(); signal && series_.size() < seriesPlanned_) {
      messages_ << "karvelt-console: " << SignalName(signal)
                << " ended the run; the later series are not run\n";
    }
    if (outcome.status == ExitOk && o_.debug.value_or(1) != 0) {
      const size_t planned = o_.startAnalysis.empty() ? seriesPlanned_ : 1;
      if (series_.size() < planned) {
        messages_ << "karvelt-console: " << series_.size() << " of " << planned
                  << " series ran; see the messages above\n";
        outcome.status = ExitFailure;
      }
    }

    const bool given = !o_.startPartition.empty() || !o_.evaluate.empty();
    json settings = {{"clusters", given ? json(nullptr) : json(o_.clusters)},
                     {"repetitions", o_.repetitions},
                     {"debug", o_.debug.value_or(1)},
                     {"save", SaveWords[o_.save & 3]},
                     {"trace", o_.trace},
                     {"threads", o_.threads},
                     {"out", o_.outDir}};
    settings["starts"] = o_.starts;
    settings["until_found"] = o_.untilFound > 0 ? json(o_.untilFound) : json(nullptr);
    settings["time_limit"] = o_.timeLimit.empty() ? json(nullptr) : json(std::stod(o_.timeLimit));
    settings["exact"] = o_.exact;
    settings["start"] =
        !o_.evaluate.empty()         ? json{{"kind", "evaluate"}, {"file", o_.evaluate}}
        : !o_.startPartition.empty() ? json{{"kind", "partition"}, {"file", o_.startPartition}}
        : !o_.startAnalysis.empty()  ? json{{"kind", "analysis"}, {"file", o_.startAnalysis}}
                                     : json{{"kind", "random"}};
    outcome.results = {{"program", "karvelt-console"},
                       {"version", KARVELT_VERSION},
                       {"command_line", commandLine},
                       {"seed", seed},
                       {"settings", settings},
                       {"criterion", criterion_},
                       {"network", network_},
                       {"model", ModelJson(o_.model, modelClusters_)},
                       {"files", files_},
                       {"series", series_}};
    if (!o_.evaluate.empty()) outcome.results["evaluation"] = evaluation_;
    // A given seed beyond what a double holds exactly is also written as text, so no reader
    // loses it.
    if (seed > api::ExactSeedLimit) outcome.results["seed_text"] = std::to_string(seed);
    return outcome;
  }

 private:
  // Everything that can be checked before the first repetition, before anything is created:
  // the inputs, the outputs against the inputs and each other, the folders written to. Then the
  // folder of the run's files is created. Not 0, with the message given, when the run cannot
  // begin: its exit status.
  int PreFlight(const std::string& stem, uint64_t seed) {
    try {
      CheckInputFile("network file", o_.network);
      CheckInputFile("model file", o_.model);
      if (!o_.startPartition.empty()) CheckInputFile("start partition file", o_.startPartition);
      if (!o_.startAnalysis.empty()) CheckInputFile("analysis file", o_.startAnalysis);
      // A pipe or device can be read once only, by the Load: its contents are left to it.
      const int units =
          IsRegularFile(o_.network) ? NetworkUnitCount(o_.network, o_.edgeWeight) : -1;
      const int modelClusters = IsRegularFile(o_.model) ? ModelClusterCount(o_.model) : -1;
      if (!o_.evaluate.empty()) CheckInputFile("partition file to evaluate", o_.evaluate);
      if (!o_.picture.empty() && !HasPictureWriter()) {
        throw std::runtime_error(
            "--picture: this karvelt-console was built without Qt 6 Gui and Svg: it cannot draw "
            "pictures");
      }
      if (!o_.kPlot.empty() && !RegisteredKPlotWriter()) {
        throw std::runtime_error(
            "--k-plot: this karvelt-console was built without Qt 6 Gui and Svg: it cannot draw "
            "plots");
      }
      if (!o_.startPartition.empty() || !o_.evaluate.empty()) {
        const bool evaluate = !o_.evaluate.empty();
        const std::string role = evaluate ? "partition file to evaluate" : "start partition file";
        const std::string& file = evaluate ? o_.evaluate : o_.startPartition;
        partition_ = ReadStartPartition(file, role);
        if (units >= 0 && static_cast<int>(partition_.size()) != units) {
          throw std::runtime_error("the " + role + " " + file + " gives " +
                                   std::to_string(partition_.size()) + " units, the network " +
                                   std::to_string(units));
        }
      } else if (o_.startAnalysis.empty() || o_.clustersGiven) {
        CheckClusterCounts(o_.clusters, modelClusters, o_.model, units, o_.network,
                           o_.startAnalysis.empty());
      }
      if (!o_.startAnalysis.empty() && IsRegularFile(o_.startAnalysis)) {
        CheckAnalysisRecords(o_.startAnalysis);
      }
      Plan(stem, seed);
      std::vector<RunFile> files = {{"information file", Join(o_.outDir, InfoFileName), true},
                                    {"environment file", files_["environment"], true},
                                    {"list file", files_["list"], true},
                                    {"network file", o_.network, false},
                                    {"model file", o_.model, false},
                                    {"start partition file", o_.startPartition, false},
                                    {"partition file to evaluate", o_.evaluate, false}};
      for (const json& partition : files_["partitions"]) {
        files.push_back({"partition file", partition.get<std::string>(), true});
      }
      files.push_back({"analysis file", files_["analysis"], true});
      files.push_back({"JSON file", o_.json, true});
      files.push_back({"script file", o_.scriptOut, true});
      files.push_back({"CSV file", o_.csv, true});
      for (const std::string& picture : pictures_) files.push_back({"picture file", picture, true});
      files.push_back({"k plot file", o_.kPlot, true});
      CheckFileRoles(files);
      CheckOutputFolder(o_.outDir);
      CheckOutputFile("JSON file", o_.json, o_.outDir);
      CheckOutputFile("script file", o_.scriptOut, o_.outDir);
      CheckOutputFile("CSV file", o_.csv, o_.outDir);
      CheckOutputFile("k plot file", o_.kPlot, o_.outDir);
      for (const std::string& picture : pictures_) {
        CheckOutputFile("picture file", picture, o_.outDir);
      }
      std::error_code ec;
      fs::create_directories(o_.outDir, ec);
      if (ec || !fs::is_directory(o_.outDir)) {
        throw std::runtime_error("cannot create the folder " + o_.outDir);
      }
    } catch (const SettingRefused& e) {
      messages_ << "karvelt-console: " << e.what() << "\n";
      return ExitUsage;
    } catch (const std::exception& e) {
      messages_ << "karvelt-console: " << e.what() << "\n";
      return ExitFailure;
    }
    return ExitOk;
  }

  void Command(const std::string& text, std::function<bool()> check = {}) {
    if (afterLoad_) {
      // The first command after a Load also checks the Load.
      check = [first = std::move(afterLoad_), then = std::move(check)] {
        return first() && (!then || then());
      };
      afterLoad_ = {};
    }
    plan_.push_back({text, false, text, std::move(check)});
  }
  void Answer(const std::string& text, const std::string& what) {
    plan_.push_back({text, true, what, {}});
  }
  // A setting label: the command, then the number for its dialog.
  void Setting(const std::string& command, const std::string& value, const std::string& what,
               std::function<bool()> check = {}) {
    Command(command, std::move(check));
    Answer(value, what);
  }

  void Plan(const std::string& stem, uint64_t seed) {
    const std::string& given = o_.evaluate.empty() ? o_.startPartition : o_.evaluate;
    // A script of the plan run anywhere makes the run's folder and draws what the run drew.
    if (o_.outDir != ".") {
      Command("folder " + o_.outDir);
      // Every file of the run goes into its folder, the information file too.
      Command("information-folder " + o_.outDir);
    }
    Command("seed " + std::to_string(seed));
    Command("tie-threshold " + std::to_string(o_.tieThreshold));
    // The rules that only run sets; a script of the plan follows them too.
    Command("found-once-warning on");
    if (o_.starts != "mix") Command("starts " + o_.starts);
    if (o_.untilFound > 0) Command("until-found " + std::to_string(o_.untilFound));
    if (!o_.timeLimit.empty()) Command("time-limit " + o_.timeLimit);
    if (o_.exact) {
      Command("exact on");
      if (!o_.exactLimit.empty()) Command("exact-limit " + o_.exactLimit);
    }
    if (!o_.edgeWeight.empty()) Command("edge-weight " + o_.edgeWeight);
    std::vector<int32_t> series = o_.clusters;
    if (!given.empty() || !o_.startAnalysis.empty()) series.resize(1);
    seriesPlanned_ = o_.evaluate.empty() ? series.size() : 0;
    for (size_t i = 0; i < series.size(); ++i) {
      const int32_t k = series[i];
      const std::string partition = Join(o_.outDir, given.empty() && o_.startAnalysis.empty()
                                                        ? stem + "-" + std::to_string(k) + ".clu"
                                                        : stem + ".clu");
      files_["partitions"].push_back(partition);
      Command("load");
      Answer(files_["environment"], "the environment file");
      Answer(files_["list"], "the list file");
      Answer(o_.network, "the network file");
      Answer(o_.model, "the model file");
      Answer(partition, PartitionAnswer);
      Answer(files_["analysis"], "the analysis file");
      afterLoad_ = [this] {
        if (!state_->ProblemLoaded) return Fail(ExitFailure, "the problem could not be loaded");
        network_ = NetworkJson(*state_, o_.network);
        modelClusters_ = state_->ModelClusterCount;
        return true;
      };
      if (o_.errorType) Command(std::string("error-type ") + ChoiceWords[0][*o_.errorType]);
      if (o_.values) Command(std::string("values ") + ChoiceWords[1][*o_.values]);
      if (o_.approach == 1) Command("approach valued " + o_.valuedM);
      if (o_.approach == 2)
        Command(o_.homogeneity ? "approach homogeneity ad" : "approach homogeneity ss");
      if (o_.minimalSize) {
        Setting("minimal-size", std::to_string(*o_.minimalSize),
                "--minimal-size " + std::to_string(*o_.minimalSize));
      }
      if (o_.debug) {
        Setting("debug", std::to_string(*o_.debug), "--debug " + std::to_string(*o_.debug));
      }
      if (o_.save) Command(std::string("save ") + SaveWords[o_.save]);
      if (o_.trace) Command("trace on");
      bool densitiesGiven = false;
      for (const auto& [type, weight] : o_.weights) {
        Setting("weight " + std::to_string(type), weight, "--weight " + weight);
        if (type == DensityType) {
          Answer(densitiesGiven ? "cancel" : o_.diaDensity.value_or("cancel"), "--dia-density");
          Answer(densitiesGiven ? "cancel" : o_.outDensity.value_or("cancel"), "--out-density");
          densitiesGiven = true;
        }
      }
      if (!densitiesGiven && (o_.diaDensity || o_.outDensity)) {
        Setting("weight " + std::to_string(DensityType), "cancel", "the density weight");
        Answer(o_.diaDensity.value_or("cancel"), "--dia-density");
        Answer(o_.outDensity.value_or("cancel"), "--out-density");
      }
      for (const auto& [type, priority] : o_.priorities) {
        Setting("priority " + std::to_string(type), std::to_string(priority),
                "--priority " + std::to_string(type) + "=" + std::to_string(priority));
      }
      if (!given.empty()) {
        Setting("clusters", "0", "the clusters setting 0", [this, given] {
          if (state_->UnitCount == static_cast<int>(partition_.size())) return true;
          return Fail(ExitFailure, given + " gives " + std::to_string(partition_.size()) +
                                       " units, the network " + std::to_string(state_->UnitCount));
        });
        for (size_t u = 0; u < partition_.size(); ++u) {
          Command("grid " + std::to_string(u + 1) + " " + std::to_string(partition_[u]));
        }
      } else {
        if (o_.startAnalysis.empty() || o_.clustersGiven) {
          Setting("clusters", std::to_string(k), "--clusters " + std::to_string(k));
        }
        Setting("repetitions", std::to_string(o_.repetitions),
                "--repetitions " + std::to_string(o_.repetitions));
      }
      if (!o_.evaluate.empty()) {
        Command("evaluate");
        afterLoad_ = [this] {
          return !evaluation_.is_null() ||
                 Fail(ExitFailure, "the clustering of " + o_.evaluate + " could not be evaluated");
        };
        continue;
      }
      Command("run");
      if (!o_.picture.empty() && o_.debug.value_or(1) != 0) {
        // A picture drawn before its series is reported shows the series' best.
        const std::string picture = PictureName(o_.picture, k, series.size() > 1);
        pictures_.push_back(picture);
        Command("picture " + picture);
        // The next line checks the picture, as the first one after a Load checks the Load.
        afterLoad_ = [this, picture] {
          return pictureFile_ == picture || Fail(ExitFailure, picture + " was not written");
        };
      }
    }
    Command("close");
  }

  bool Fail(int status, const std::string& why) {
    if (!failStatus_) {
      messages_ << "karvelt-console: " << why << "\n";
      failStatus_ = status;
    }
    return false;
  }

  bool Give(const std::string& text, bool answer, std::string& line) {
    line = text;
    given_.push_back(text);
    lastWasAnswer_ = answer;
    if (answer) answeredCaption_ = dialog_;
    if (answer && next_ > 0 && plan_[next_ - 1].what == PartitionAnswer) partitionFile_ = text;
    return true;
  }

  // The next input line of the session; false ends its input (the session then closes).
  bool Next(std::string& line) {
    if (failStatus_) return false;
    if (dialogPending_) {
      dialogPending_ = false;
      if (dialog_ == AnalysisQuestion) {
        return Give(o_.startAnalysis.empty() ? "3" : "1", true, line);
      }
      if (dialog_ == SaveQuestion) return Give(o_.save ? "y" : "n", true, line);
      if (lastWasAnswer_ && dialog_ == answeredCaption_ && next_ > 0) {
        return Fail(ExitUsage, plan_[next_ - 1].what + ": \"" + plan_[next_ - 1].text +
                                   "\" was refused (" + prompt_ + ")");
      }
      if (next_ >= plan_.size() || !plan_[next_].answer) {
        return Fail(ExitFailure, "unexpected dialog \"" + dialog_ + "\"");
      }
      const Step& step = plan_[next_++];
      return Give(step.text, true, line);
    }
    if (next_ >= plan_.size()) return false;
    if (state_ && state_->Stop.Requested() && plan_[next_].text == "load") {
      // An interrupt stopped the last Run: the later series are not begun.
      messages_ << "karvelt-console: stopped; the later series are not run\n";
      next_ = plan_.size() - 1;
    }
    Step& step = plan_[next_];
    if (step.answer) return Fail(ExitFailure, "no dialog opened for " + step.what);
    if (step.check && state_ && !step.check()) return false;
    ++next_;
    return Give(step.text, false, line);
  }

  const RunOptions& o_;
  std::ostream& messages_;
  const AnalysisState* state_ = nullptr;
  std::vector<Step> plan_;
  size_t next_ = 0;
  std::function<bool()> afterLoad_;
  std::vector<std::string> given_;
  std::string dialog_, prompt_, answeredCaption_;
  bool dialogPending_ = false;
  bool lastWasAnswer_ = false;
  int failStatus_ = 0;
  std::vector<int> partition_;
  size_t seriesPlanned_ = 0;
  SeriesCollector collector_;
  json series_ = json::array();
  json criterion_ = nullptr;
  json network_ = nullptr;
  int modelClusters_ = 0;
  json files_;
  std::string partitionFile_;
  std::string pictureFile_;            // the picture of the series to be reported, once written
  std::vector<std::string> pictures_;  // every picture the plan draws
  json evaluation_ = nullptr;
};

// Invalid UTF-8 in a text is written as U+FFFD: no input may make the writer throw.
std::string JsonText(const json& doc) {
  return ValidUtf8Texts(doc).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

// A file is replaced only by a whole new one, so a run that fails leaves the old file as it was.
bool WriteOutput(const std::string& text, const std::string& path, std::ostream& err,
                 const std::string& role) {
  // A signal waits until the file is whole.
  SignalHold writing;
  if (path == "-") {
    std::cout << text;
    std::cout.flush();
    return static_cast<bool>(std::cout);
  }
  try {
    ReplaceFile(path, text);
  } catch (const OutputError& e) {
    err << "karvelt-console: the " << role << " " << path << " cannot be written: " << e.Reason()
        << "\n";
    return false;
  }
  return true;
}

bool WriteJson(const json& doc, const std::string& path, std::ostream& err) {
  return WriteOutput(JsonText(doc), path, err, "JSON file");
}

namespace {

int Script(const ConsoleOptions& options) {
  // The live progress line only on a terminal, so that nothing of it lands in a file.
  std::ostream* progress = isatty(STDERR_FILENO) ? &std::cerr : nullptr;
  if (options.script.empty() || options.script == "-") {
    return RunConsole(std::cin, std::cout, options, progress);
  }
  std::ifstream script(options.script, std::ios::binary);
  if (!script) {
    std::cerr << "karvelt-console: cannot open the script " << options.script << "\n";
    return ExitUsage;
  }
  return RunConsole(script, std::cout, options, progress);
}

}  // namespace

namespace {

RunOutcome RunSearch(const RunOptions& options, const std::vector<std::string>& commandLine,
                     std::ostream& messages, std::ostream* progress) {
  // A network beyond a session's units goes to the library, and its files are written from it.
  std::string refusal;
  if (const int units = LargeRunUnits(options, refusal); units > MaxUnits) {
    return RunLargePipeline(options, commandLine, units, messages);
  }
  if (!refusal.empty()) {
    messages << "karvelt-console: " << refusal << "\n";
    RunOutcome refused;
    refused.status = ExitFailure;
    return refused;
  }
  // A session's dialog takes minimal sizes up to its units, as the command line once did.
  if (options.minimalSize && *options.minimalSize > MaxUnits) {
    messages << "karvelt-console: --minimal-size needs a whole number from 1 to " << MaxUnits
             << ", not \"" << options.minimalSizeText << "\"\n"
             << HelpHintText();
    RunOutcome refused;
    refused.status = ExitUsage;
    return refused;
  }
  Pipeline pipeline(options, messages);
  return pipeline.Run(commandLine, progress);
}

// The known partition of --compare, read before anything runs: the number of units it gives
// must be the network's.
std::vector<int> KnownPartition(const RunOptions& o) {
  const std::string role = "partition file to compare";
  CheckInputFile(role, o.compare);
  std::vector<int> partition = ReadStartPartition(o.compare, role, problem::UnitLimit);
  std::string refusal;
  int units = LargeRunUnits(o, refusal);
  if (units <= MaxUnits) {
    units = -1;
    try {
      if (IsRegularFile(o.network)) units = NetworkUnitCount(o.network, o.edgeWeight);
    } catch (const std::exception&) {
      // The run says what is wrong with the network.
    }
  }
  if (units >= 0 && static_cast<int>(partition.size()) != units) {
    throw std::runtime_error("the " + role + " " + o.compare + " gives " +
                             std::to_string(partition.size()) + " units, the network " +
                             std::to_string(units));
  }
  return partition;
}

// The relative fit of each series' best (--rf): the same search on randomised networks, through
// the library, which repeats the console's search for a seed. A series without a best has none.
void AddRelativeFits(RunOutcome& outcome, const RunOptions& o, std::ostream& messages) {
  json& results = outcome.results;
  const uint64_t seed = results.contains("seed_text")
                            ? std::stoull(results.at("seed_text").get<std::string>())
                            : results.at("seed").get<uint64_t>();
  try {
    api::Problem problem(api::Network::Read(o.network, o.edgeWeight), api::Model::Read(o.model),
                         LibrarySettings(o));
    for (json& series : results.at("series")) {
      const json& best = series.at("best");
      if (!best.is_object() || best.at("error").is_null()) continue;
      api::OptimizeOptions oo;
      oo.clusters = series.at("clusters").get<int>();
      oo.repetitions = o.repetitions;
      oo.seed = seed;
      oo.threads = o.threads;
      oo.exact = o.exact;
      if (!o.exactLimit.empty()) ParseRealNumber(o.exactLimit, oo.exactLimit);
      oo.untilFound = o.untilFound;
      if (!o.timeLimit.empty()) ParseRealNumber(o.timeLimit, oo.timeLimit);
      oo.startRule = o.starts;
      oo.stop = [] { return EndingSignal() != 0; };
      const api::RelativeFit f = problem.RelativeFitOf(best.at("error").get<double>(), oo, o.rf);
      auto number = [](double x) { return std::isfinite(x) ? json(x) : json(nullptr); };
      series["relative_fit"] = {{"rf", number(f.rf)},
                                {"randomisations", o.rf},
                                {"mean_error", f.meanError},
                                {"sd", f.sd},
                                {"min", f.min},
                                {"max", f.max},
                                {"random_errors", f.randomErrors}};
    }
  } catch (const std::exception& e) {
    messages << "karvelt-console: --rf: " << e.what() << "\n";
    outcome.status = outcome.status ? outcome.status : ExitFailure;
  }
}

}  // namespace

RunOutcome RunPipeline(const RunOptions& options, const std::vector<std::string>& commandLine,
                       std::ostream& messages, std::ostream* progress) {
  std::vector<int> known;
  if (!options.compare.empty()) {
    try {
      known = KnownPartition(options);
    } catch (const std::exception& e) {
      messages << "karvelt-console: " << e.what() << "\n";
      RunOutcome refused;
      refused.status = ExitFailure;
      return refused;
    }
  }
  RunOutcome outcome = RunSearch(options, commandLine, messages, progress);
  if (!known.empty()) AddComparisons(outcome.results, known, options.compare);
  if (options.rf > 0 && outcome.status == ExitOk && outcome.results.is_object()) {
    AddRelativeFits(outcome, options, messages);
  }
  AddKSummary(outcome.results);
  return outcome;
}

namespace {

// A field quoted as RFC 4180 has it: within double quotes, a quote doubled.
std::string CsvField(const std::string& text) {
  std::string field = "\"";
  for (char c : text) field += c == '"' ? std::string("\"\"") : std::string(1, c);
  return field + "\"";
}

}  // namespace

std::string ResultsCsv(const json& results) {
  std::vector<std::string> headers;
  std::vector<const json*> clusterings;
  if (results.contains("evaluation") && results.at("evaluation").is_object()) {
    headers.push_back("evaluated");
    clusterings.push_back(&results.at("evaluation").at("clustering"));
  }
  for (const json& series : results.at("series")) {
    if (series.at("best").is_null()) continue;
    headers.push_back("clusters_" + std::to_string(series.at("clusters").get<int>()));
    clusterings.push_back(&series.at("best").at("clustering"));
  }
  std::string text = "unit,name";
  for (const std::string& h : headers) text += "," + h;
  text += "\r\n";
  const json& names = results.at("network").at("names");
  for (size_t u = 0; u < names.size(); ++u) {
    text += std::to_string(u + 1) + "," + CsvField(names[u].get<std::string>());
    for (const json* c : clusterings) {
      text += "," + (u < c->size() ? std::to_string((*c)[u].get<int>()) : std::string());
    }
    text += "\r\n";
  }
  return text;
}

std::string ResultsSummary(const json& results) {
  // A document holds an infinite error (beyond 250 units, a block that no type fits) as null.
  auto error = [](const json& e) {
    return RealW(e.is_null() ? std::numeric_limits<double>::infinity() : e.get<double>(), 0, 3);
  };
  std::ostringstream out;
  for (const json& series : results.at("series")) {
    out << "clusters " << series.at("clusters").get<int>() << ": "
        << series.at("repetitions").get<int64_t>() << " repetitions, ";
    const json& best = series.at("best");
    if (best.is_null()) {
      out << "no result\n";
      continue;
    }
    out << "best error " << error(best.at("error")) << ", found "
        << series.at("equivalent_optima").get<int64_t>() << " times, "
        << series.at("distinct").size() << " distinct clusterings among the best ten";
    if (series.contains("compare")) {
      const json& c = series.at("compare");
      out << ", ARI " << RealW(c.at("ari").get<double>(), 0, 3) << " to "
          << c.at("partition").get<std::string>();
    }
    if (series.contains("relative_fit")) {
      const json& f = series.at("relative_fit");
      out << ", RF "
          << (f.at("rf").is_null() ? std::string("none") : RealW(f.at("rf").get<double>(), 0, 3))
          << " (" << f.at("randomisations").get<int>() << " randomisations, mean error "
          << RealW(f.at("mean_error").get<double>(), 0, 3) << ", sd "
          << RealW(f.at("sd").get<double>(), 0, 3) << ")";
    }
    out << "\n";
  }
  if (results.contains("evaluation") && !results.at("evaluation").is_null()) {
    const json& e = results.at("evaluation");
    out << "evaluation of " << e.at("partition").get<std::string>() << ": clusters "
        << e.at("clusters").get<int>() << ", error " << error(e.at("error")) << "\n";
  }
  if (results.contains("k_summary")) {
    out << "\n"
        << PadRight("k", 3) << PadLeft("best error", 13) << PadLeft("found", 10)
        << PadLeft("ARI to next k", 15);
    const json& rows = results.at("k_summary");
    const bool rf = std::any_of(rows.begin(), rows.end(),
                                [](const json& row) { return row.contains("relative_fit"); });
    if (rf) out << PadLeft("RF", 9);
    out << "\n";
    for (const json& row : results.at("k_summary")) {
      const int64_t found = row.at("found").get<int64_t>();
      const json& ari = row.at("ari_to_next");
      // A series without a result has no best error; an infinite one is found like any other.
      const bool none = row.at("best_error").is_null() && found == 0;
      out << PadRight(std::to_string(row.at("clusters").get<int>()), 3)
          << PadLeft(none ? "-" : error(row.at("best_error")), 13)
          << PadLeft(std::to_string(found), 10)
          << PadLeft(ari.is_null() ? "-" : RealW(ari.get<double>(), 0, 3), 15);
      if (rf) {
        const json f = row.value("relative_fit", json(nullptr));
        out << PadLeft(f.is_null() ? "-" : RealW(f.get<double>(), 0, 3), 9);
      }
      out << "\n";
    }
  }
  return out.str();
}

namespace {

// The plot of the run's k_summary. A series without a result, or with an infinite best error,
// has no point of its own; the line joins the points there are.
bool WriteKPlot(const json& results, const std::string& path, std::ostream& messages) {
  std::vector<KPlotRow> rows;
  if (results.contains("k_summary")) {
    for (const json& row : results.at("k_summary")) {
      KPlotRow r;
      r.clusters = row.at("clusters").get<int>();
      if (row.at("best_error").is_number()) r.bestError = row.at("best_error").get<double>();
      if (row.contains("relative_fit")) {
        // A relative fit that could not be had is a gap in the line; the axis stays.
        r.rf = row.at("relative_fit").is_number() ? row.at("relative_fit").get<double>()
                                                  : std::numeric_limits<double>::quiet_NaN();
      }
      rows.push_back(r);
    }
  }
  std::string error;
  if (RegisteredKPlotWriter()(rows, path, error)) return true;
  messages << "karvelt-console: " << error << "\n";
  return false;
}

}  // namespace

int ConsoleMain(int argc, const char* const* argv) {
  CommandLine line;
  if (auto status = ParseCommandLine(argc, argv, line, std::cout, std::cerr)) return *status;
  InstallInterruptHandler();
  switch (line.kind) {
    case CommandKind::Script:
      return Script(line.console);
    case CommandKind::Merge:
      return StatusAfterSignals(Merge(line.merge));
    case CommandKind::Convert:
      return Convert(line.convert, std::cout, std::cerr);
    case CommandKind::Compare:
      return Compare(line.compare, std::cout, std::cerr);
    case CommandKind::Equivalence:
      return Equivalence(line.equivalence, std::cout, std::cerr);
    case CommandKind::Run:
      break;
  }
  // Until its results are written, a signal ends the run through the session's close.
  SignalHold run;
  std::ostream* progress = isatty(STDERR_FILENO) ? &std::cerr : nullptr;
  RunOutcome outcome = RunPipeline(line.run, line.words, std::cerr, progress);
  // A run that could not begin writes nothing: an existing JSON or script file stays as it was.
  if (outcome.results.is_null()) return StatusAfterSignals(outcome.status);
  if (!line.run.scriptOut.empty()) {
    std::string text;
    for (const std::string& l : outcome.script) text += l + "\n";
    if (!WriteOutput(text, line.run.scriptOut, std::cerr, "script file")) {
      outcome.status = outcome.status ? outcome.status : ExitFailure;
    }
  }
  if (!line.run.json.empty() && !WriteJson(outcome.results, line.run.json, std::cerr)) {
    return ExitFailure;
  }
  if (!line.run.csv.empty() && !WriteOutput(ResultsCsv(ValidUtf8Texts(outcome.results)),
                                            line.run.csv, std::cerr, "CSV file")) {
    return ExitFailure;
  }
  if (!line.run.kPlot.empty() && !WriteKPlot(outcome.results, line.run.kPlot, std::cerr)) {
    return ExitFailure;
  }
  // Standard output by any name holds the document alone.
  const bool documentOut = (!line.run.json.empty() && IsStandardOutput(line.run.json)) ||
                           (!line.run.csv.empty() && IsStandardOutput(line.run.csv));
  if (!documentOut) std::cout << ResultsSummary(outcome.results);
  std::cout.flush();
  return StatusAfterSignals(outcome.status);
}

}  // namespace karvelt
