#include "pipeline/large_run.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "api/api_state.h"
#include "console/console_interrupt.h"
#include "console/console_script.h"
#include "criterion/model_defaults.h"
#include "environment/environment_file.h"
#include "environment/format.h"
#include "environment/list_paging.h"
#include "environment/messages.h"
#include "environment/text_file.h"
#include "environment/ui_operations.h"
#include "files/load_problem.h"
#include "files/model_file.h"
#include "files/network_text.h"
#include "formats/network_formats.h"
#include "karvelt/karvelt.h"
#include "pipeline/output_file.h"
#include "pipeline/run_checks.h"
#include "reports/printers.h"
#include "reports/series_notes.h"
#include "results/results.h"
#include "search/engine_search.h"
#include "state/decl.h"
#include "valued/valued_criterion.h"

namespace karvelt {

using nlohmann::json;

namespace {

namespace fs = std::filesystem;

const char* const SaveWords[] = {"no", "ask", "opt", "all"};

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "." ? name : (fs::path(dir) / name).string();
}

// The settings of the command line as the library takes them; a value its dialog would refuse
// is refused here.
api::Settings SettingsOf(const RunOptions& o) {
  api::Settings st;
  if (o.errorType) {
    st.errorType =
        *o.errorType == 1 ? api::Settings::ErrorType::Size : api::Settings::ErrorType::Constant;
  }
  st.averages = o.values.value_or(0) == 1;
  if (o.minimalSize) st.minimalSize = *o.minimalSize;
  auto real = [](const std::string& option, const std::string& text) {
    double v = 0;
    if (!ParseRealNumber(text, v)) throw SettingRefused(option + ": \"" + text + "\" is no number");
    return v;
  };
  for (const auto& [type, weight] : o.weights) {
    st.weights.push_back({type, real("--weight", weight)});
  }
  if (o.diaDensity) st.diaDensity = real("--dia-density", *o.diaDensity);
  if (o.outDensity) st.outDensity = real("--out-density", *o.outDensity);
  for (const auto& [type, priority] : o.priorities) st.priorities.push_back({type, priority});
  st.tieThreshold = o.tieThreshold;
  return st;
}

// The list file of a run: what a Load and a report write, but the network matrix, which is
// not printed above MaxUnits units (a line says so).
class LargeList {
 public:
  LargeList(const RunOptions& o, const std::string& path, int units,
            const std::vector<std::string>& names)
      : s_(std::make_unique<AnalysisState>()), names_(names) {
    approach_ = o.approach;
    if (o.approach == 1) ParseRealNumber(o.valuedM, valuedM_);
    homogeneity_ = o.homogeneity == 1 ? HomogeneityDeviations : HomogeneitySquares;
    AnalysisState& s = *s_;
    s.SetUi(&ui_);
    // The clock and the first page's title as a session starts them; no analysis file.
    SetEnvironmentDefaults(s);
    s.AnaFileName.clear();
    s.NetFileName = o.network;
    s.MdlFileName = o.model;
    s.LstFileName = path;
    s.UnitCount = units;
    if (!s.LstFile.OpenRewrite(path)) {
      throw std::runtime_error("the list file " + path + " cannot be written");
    }
  }

  // As a Load lists its problem.
  void Loaded(int32_t tieThreshold) {
    AnalysisState& s = *s_;
    SetLoadLabels(s);
    CheckPage(s, 100);
    for (const auto& [label, file] : {std::pair<const char*, std::string>{"NET", s.NetFileName},
                                      {"LST", s.LstFileName},
                                      {"ANA", s.AnaFileName},
                                      {"MDL", s.MdlFileName}}) {
      CheckPage(s, 1);
      s.LstFile.WriteLn(std::string(label) + " - file = " + file);
    }
    CheckPage(s, 1);
    s.LstFile.WriteLn();
    s.Title = Cut(s.NetFileName, TitleLength);
    s.MatrixTitle.clear();
    MatrixLeftOut();
    if (tieThreshold != 1) {
      CheckPage(s, 2);
      s.LstFile.WriteLn(" TIE THRESHOLD         = " + IntW(tieThreshold, 6));
      s.LstFile.WriteLn();
    }
    if (!s.MdlFile.OpenRead(s.MdlFileName, TextKind::Model)) {
      throw std::runtime_error("the model file " + s.MdlFileName + " cannot be read");
    }
    ReadModel(s);
    s.MdlFile.Close();
    s.MatrixTitle = s.ProblemTitle = s.Title;
    SetModelDefaults(s);
    // The approach, which the reports name and whose errors they print as deviations.
    s.Approach = approach_;
    s.ValuedM = valuedM_;
    s.Homogeneity = homogeneity_;
  }

  // As the report of a series lists it.
  void Reported(const api::OptimizeResult& r, const RunOptions& o) {
    AnalysisState& s = *s_;
    TextFile& out = s.LstFile;
    const int k = r.clusters;
    CheckPage(s, -5);
    CheckPage(s, 5);
    out.WriteLn();
    out.WriteLn(" NUMBER OF UNITS       = " + IntW(s.UnitCount, 6));
    out.WriteLn(" NUMBER OF CLUSTERS    = " + IntW(k, 6));
    out.WriteLn(" NUMBER OF CLUSTERINGS = " + IntW(r.repetitions, 6));
    ApproachLine();
    // The rule that ended the series, as a session's report names it.
    s.ClusterCount = k;
    s.Rules.endedBy = r.endedBy == "until-found" || r.endedBy == "time-limit" ? r.endedBy : "";
    s.Rules.leastFound = r.equivalentOptima;
    s.Rules.untilFound = o.untilFound;
    if (!o.timeLimit.empty()) ParseRealNumber(o.timeLimit, s.Rules.timeLimit);
    ReportSeriesNotes(s);
    CheckPage(s, -15);
    CheckPage(s, 4);
    out.WriteLn();
    out.WriteLn(" T O P   T E N");
    out.WriteLn();
    for (const api::FoundClustering& e : r.bestTen) {
      CheckPage(s, 1);
      std::string line = IntW(e.repetition, 6) + ":";
      for (int c = 1; c <= k; ++c) {
        line += " { ";
        for (size_t u = 0; u < e.partition.size(); ++u) {
          if (e.partition[u] == c) line += std::to_string(u + 1) + " ";
        }
        line += "}";
      }
      out.WriteLn(line + "  P = " + RealW(e.error, 8, 3));
    }
    out.WriteLn();
    Clustering(r.partition, k, r.evaluation);
  }

  // As the evaluation of a given clustering lists it.
  void Evaluated(const std::vector<int>& partition, const api::Evaluation& e) {
    AnalysisState& s = *s_;
    TextFile& out = s.LstFile;
    CheckPage(s, -15);
    CheckPage(s, 6);
    out.WriteLn();
    out.WriteLn(" E V A L U A T I O N");
    out.WriteLn();
    out.WriteLn(" NUMBER OF UNITS       = " + IntW(s.UnitCount, 6));
    out.WriteLn(" NUMBER OF CLUSTERS    = " + IntW(e.clusters, 6));
    ApproachLine();
    out.WriteLn();
    Clustering(partition, e.clusters, e);
  }

  void Close() { s_->LstFile.Close(); }

 private:
  // A clustering listed by cluster, the matrix left out, the block matrices and the error.
  void Clustering(const std::vector<int>& partition, int k, const api::Evaluation& e) {
    AnalysisState& s = *s_;
    TextFile& out = s.LstFile;
    for (int c = 1; c <= k; ++c) {
      CheckPage(s, 1);
      out.WriteLn("CLUSTER " + std::to_string(c));
      int onLine = 0;
      for (size_t u = 0; u < partition.size(); ++u) {
        if (partition[u] != c) continue;
        std::string name = names_[u].substr(0, NameLength);
        name.resize(NameLength, ' ');
        out.Write(IntW(static_cast<int64_t>(u) + 1, 5) + " " + name);
        if (++onLine % 5 == 0) {
          CheckPage(s, 1);
          out.WriteLn();
        }
      }
      if (onLine % 5 != 0) {
        CheckPage(s, 1);
        out.WriteLn();
      }
    }
    MatrixLeftOut();
    s.ClusterCount = k;
    for (int a = 1; a <= k; ++a) {
      for (int b = 1; b <= k; ++b) {
        const size_t x = static_cast<size_t>(a - 1) * k + (b - 1);
        s.BlockTypeMatrix[a][b] = e.blockTypes[x];
        s.BlockErrorMatrix[a][b] = e.blockErrors[x];
        s.BlockRealErrorMatrix[a][b] = e.blockRealErrors[x];
        s.BlockValueMatrix[a][b] = e.hasValues ? e.blockValues[x] : 0.0;
      }
    }
    PrintBlockTypes(s);
    PrintBlockErrors(s);
    if (s.AveragingRule == 1) PrintBlockValues(s);
    out.WriteLn("final error =" + RealW(e.error, 12, 3));
  }

  // As a report names an approach on tie values.
  void ApproachLine() {
    AnalysisState& s = *s_;
    if (!ReadsTieValues(s)) return;
    CheckPage(s, 1);
    s.LstFile.WriteLn(" APPROACH              = " + ApproachText(s));
  }

  void MatrixLeftOut() {
    AnalysisState& s = *s_;
    CheckPage(s, 3);
    s.LstFile.WriteLn();
    s.LstFile.WriteLn("MATRIX : " + s.MatrixTitle);
    s.LstFile.WriteLn();
    s.LstFile.WriteLn(" The matrix of " + std::to_string(s.UnitCount) +
                      " units is left out: it is printed for at most " + std::to_string(MaxUnits) +
                      " units.");
    s.LstFile.WriteLn();
  }

  SilentUi ui_;
  std::unique_ptr<AnalysisState> s_;
  int32_t approach_ = ApproachBinary, homogeneity_ = HomogeneitySquares;
  double valuedM_ = 1.0;
  const std::vector<std::string>& names_;
};

// With several series each picture is named by its number of clusters, as for a small run.
std::string PictureName(const std::string& file, int32_t k, bool several) {
  if (!several) return file;
  const fs::path p(file);
  return (p.parent_path() / (p.stem().string() + "-" + std::to_string(k) + p.extension().string()))
      .string();
}

std::string PartitionText(const std::vector<int>& partition) {
  std::string text = "*Vertices" + IntW(static_cast<int64_t>(partition.size()), 10) + "\r\n";
  for (int c : partition) text += IntW(c, 4) + "\r\n";
  return text;
}

}  // namespace

api::Settings LibrarySettings(const RunOptions& o) {
  api::Settings st = SettingsOf(o);
  if (o.approach == 1) {
    st.approach = api::Settings::Approach::Valued;
    ParseRealNumber(o.valuedM, st.m);
  } else if (o.approach == 2) {
    st.approach = api::Settings::Approach::Homogeneity;
    st.homogeneity = o.homogeneity == 1 ? api::Settings::Homogeneity::AbsoluteDeviations
                                        : api::Settings::Homogeneity::SumsOfSquares;
  }
  return st;
}

int LargeRunUnits(const RunOptions& o, std::string& refusal) {
  if (!IsRegularFile(o.network)) return 0;
  try {
    if (IsForeignNetworkFile(o.network)) {
      TextFile f;
      if (!f.OpenRead(o.network, TextKind::Text)) return 0;
      try {
        const int n =
            ReadForeignNetwork(f.Ahead(), o.network, o.edgeWeight, problem::UnitLimit).Units();
        return n > MaxUnits ? n : 0;
      } catch (const std::exception& e) {
        // A fault a session's reader finds alike is left to it; one of the size, to this limit.
        const std::string large = e.what();
        try {
          ReadForeignNetwork(f.Ahead(), o.network, o.edgeWeight);
        } catch (const std::exception& small) {
          if (large != small.what()) refusal = large;
        }
        return 0;
      }
    }
    const int n = files::HeaderUnits(o.network);
    return n > MaxUnits ? n : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

RunOutcome RunLargePipeline(const RunOptions& o, const std::vector<std::string>& commandLine,
                            int units, std::ostream& messages) {
  RunOutcome outcome;
  auto fail = [&](int status, const std::string& why) {
    messages << "karvelt-console: " << why << "\n";
    outcome.status = status;
    outcome.results = nullptr;
    return outcome;
  };
  const std::string beyond =
      " is not available for networks of more than " + std::to_string(MaxUnits) + " units";
  if (o.save != 0) return fail(ExitUsage, "--save" + beyond);
  if (o.trace) return fail(ExitUsage, "--trace" + beyond);
  if (!o.picture.empty() && !api::CanDrawPictures()) {
    return fail(
        ExitFailure,
        "--picture: this karvelt-console was built without Qt 6 Gui and Svg: it cannot draw "
        "pictures");
  }
  if (!o.kPlot.empty() && !RegisteredKPlotWriter()) {
    return fail(ExitFailure,
                "--k-plot: this karvelt-console was built without Qt 6 Gui and Svg: it cannot "
                "draw plots");
  }
  if (units > problem::UnitLimit) return fail(ExitFailure, problem::TooManyUnitsMessage(units));

  const bool evaluate = !o.evaluate.empty();
  const std::string& given = evaluate ? o.evaluate : o.startPartition;
  const bool analysis = given.empty() && !o.startAnalysis.empty();
  const bool random = given.empty() && !analysis;
  const uint64_t seed = o.seed ? *o.seed : api::DrawSeed();
  const std::string stem =
      fs::path(o.network).stem().string() + "-" + fs::path(o.model).stem().string();
  const std::string listFile = Join(o.outDir, stem + ".lst");
  json files = {{"list", listFile},
                {"analysis", analysis ? json(o.startAnalysis) : json(nullptr)},
                {"environment", nullptr},
                {"partitions", json::array()}};
  api::Settings settings;
  std::vector<std::string> pictures;
  std::unique_ptr<api::Network> network;
  std::unique_ptr<api::Model> model;
  // The starting clusterings of a series from a partition or an analysis file, or the one
  // evaluated.
  std::vector<std::vector<int>> starts;
  try {
    CheckInputFile("network file", o.network);
    CheckInputFile("model file", o.model);
    if (!o.startPartition.empty()) CheckInputFile("start partition file", o.startPartition);
    if (!o.startAnalysis.empty()) CheckInputFile("analysis file", o.startAnalysis);
    if (evaluate) CheckInputFile("partition file to evaluate", o.evaluate);
    settings = LibrarySettings(o);
    if (!given.empty()) {
      const std::string role = evaluate ? "partition file to evaluate" : "start partition file";
      starts.push_back(ReadStartPartition(given, role, problem::UnitLimit));
      if (static_cast<int>(starts.front().size()) != units) {
        throw std::runtime_error("the " + role + " " + given + " gives " +
                                 std::to_string(starts.front().size()) + " units, the network " +
                                 std::to_string(units));
      }
    } else if (random || o.clustersGiven) {
      CheckClusterCounts(o.clusters, ModelClusterCount(o.model), o.model, units, o.network, random);
    }
    if (analysis) {
      CheckAnalysisRecords(o.startAnalysis);
      std::vector<std::string> skipped;
      starts = ReadAnalysisRecords(o.startAnalysis, units, skipped);
      for (const std::string& why : skipped) messages << why << "\n";
      if (starts.empty()) {
        throw std::runtime_error("the analysis file " + o.startAnalysis +
                                 " holds no clustering record of the network's " +
                                 std::to_string(units) + " units that can be optimised");
      }
      // One series takes one number of clusters; a session would start a new series at each
      // change, which the library's search of given starts does not.
      auto clustersOf = [](const std::vector<int>& c) {
        return *std::max_element(c.begin(), c.end());
      };
      for (const std::vector<int>& record : starts) {
        if (clustersOf(record) != clustersOf(starts.front())) {
          throw std::runtime_error("the analysis file " + o.startAnalysis + " holds records of " +
                                   std::to_string(clustersOf(starts.front())) + " and " +
                                   std::to_string(clustersOf(record)) + " clusters: beyond " +
                                   std::to_string(MaxUnits) +
                                   " units a run takes the records of one number of clusters");
        }
      }
    }
    std::vector<RunFile> roles = {{"list file", listFile, true},
                                  {"network file", o.network, false},
                                  {"model file", o.model, false},
                                  {"start partition file", o.startPartition, false},
                                  {"partition file to evaluate", o.evaluate, false},
                                  {"analysis file", o.startAnalysis, false}};
    const std::vector<int32_t> series =
        random ? o.clusters : std::vector<int32_t>{o.clusters.empty() ? 0 : o.clusters.front()};
    for (int32_t k : series) {
      const std::string partition =
          Join(o.outDir, stem + (random ? "-" + std::to_string(k) : "") + ".clu");
      files["partitions"].push_back(partition);
      roles.push_back({"partition file", partition, true});
    }
    for (size_t i = 0; i < series.size() && !o.picture.empty() && !evaluate; ++i) {
      pictures.push_back(PictureName(o.picture, series[i], series.size() > 1));
      roles.push_back({"picture file", pictures.back(), true});
    }
    roles.push_back({"JSON file", o.json, true});
    roles.push_back({"script file", o.scriptOut, true});
    roles.push_back({"CSV file", o.csv, true});
    roles.push_back({"k plot file", o.kPlot, true});
    CheckFileRoles(roles);
    CheckOutputFolder(o.outDir);
    CheckOutputFile("JSON file", o.json, o.outDir);
    CheckOutputFile("script file", o.scriptOut, o.outDir);
    CheckOutputFile("CSV file", o.csv, o.outDir);
    CheckOutputFile("k plot file", o.kPlot, o.outDir);
    for (const std::string& picture : pictures) CheckOutputFile("picture file", picture, o.outDir);
    network = std::make_unique<api::Network>(api::Network::Read(o.network, o.edgeWeight));
    model = std::make_unique<api::Model>(api::Model::Read(o.model));
    std::error_code ec;
    fs::create_directories(o.outDir, ec);
    if (ec || !fs::is_directory(o.outDir)) {
      throw std::runtime_error("cannot create the folder " + o.outDir);
    }
  } catch (const SettingRefused& e) {
    return fail(ExitUsage, e.what());
  } catch (const std::exception& e) {
    return fail(ExitFailure, e.what());
  }

  json series = json::array();
  json doc, evaluation;
  const int modelClusters = model->Clusters();
  try {
    const std::vector<std::string> names = network->Names();
    LargeList list(o, listFile, network->Units(), names);
    if (evaluate) {
      // The document's criterion and network as a search's document gives them.
      AnalysisState s;
      api::detail::LoadState(s, *network, *model, settings);
      json networkJson = NetworkJson(network->Units(), network->Names(), network->Values(), "");
      networkJson["file"] = network->File().empty() ? json(nullptr) : json(network->File());
      doc = {{"version", api::Version()},
             {"criterion", ProblemSettingsJson(s)},
             {"network", networkJson}};
      api::Problem problem(std::move(*network), std::move(*model), settings);
      network.reset();
      list.Loaded(o.tieThreshold);
      const api::Evaluation e = problem.Evaluate(starts.front());
      list.Evaluated(starts.front(), e);
      evaluation = BlockModelJson(s, e.error, starts.front(), e.clusters, e.blockTypes,
                                  e.blockErrors, e.blockValues);
      if (o.approach != 0) {
        // Under the approaches on tie values the document gives the deviations.
        json rows = json::array();
        for (int r = 0; r < e.clusters; ++r) {
          rows.push_back(std::vector<double>(e.blockRealErrors.begin() + r * e.clusters,
                                             e.blockRealErrors.begin() + (r + 1) * e.clusters));
        }
        evaluation["block_errors"] = rows;
      }
      evaluation["partition"] = o.evaluate;
      evaluation["clusters"] = e.clusters;
      // A session's Load leaves the partition file empty where nothing is reported.
      const std::string partition = files["partitions"][0].get<std::string>();
      if (!WriteOutput("", partition, messages, "partition file")) {
        return fail(ExitFailure, "the partition file " + partition + " was not written");
      }
    }
    // One problem serves every series: a search starts from the seed and the problem alone, as
    // after a Load. The network is moved, not copied: at the limit it is some 300 MB.
    std::unique_ptr<api::Problem> problem;
    if (!evaluate) {
      problem = std::make_unique<api::Problem>(std::move(*network), std::move(*model), settings);
      network.reset();
    }
    const size_t count = evaluate ? 0 : random ? o.clusters.size() : 1;
    for (size_t i = 0; i < count; ++i) {
      list.Loaded(o.tieThreshold);
      api::OptimizeOptions oo;
      oo.clusters = random ? o.clusters[i] : 0;
      oo.repetitions = o.repetitions;
      oo.seed = seed;
      oo.threads = o.threads;
      if (!random) oo.starts = starts;
      oo.exact = o.exact;
      if (!o.exactLimit.empty()) ParseRealNumber(o.exactLimit, oo.exactLimit);
      oo.untilFound = o.untilFound;
      if (!o.timeLimit.empty()) ParseRealNumber(o.timeLimit, oo.timeLimit);
      oo.startRule = o.starts;
      // A signal ends the search after the repetition in progress, as it ends a session's Run.
      oo.stop = [] { return EndingSignal() != 0; };
      api::OptimizeResult r = problem->Optimize(oo);
      list.Reported(r, o);
      for (const std::string& warning : r.warnings) {
        messages << "karvelt-console: warning: clusters " << r.clusters << ": " << warning << "\n";
      }
      const std::string partition = files["partitions"][i].get<std::string>();
      if (!WriteOutput(PartitionText(r.partition), partition, messages, "partition file")) {
        return fail(ExitFailure, "the partition file " + partition + " was not written");
      }
      json one = json::parse(r.json);
      json s = one.at("series").at(0);
      s["partition"] = partition;
      if (!random) s["start"] = o.startPartition.empty() ? "analysis" : "partition";
      if (!o.picture.empty()) {
        api::WritePicture(r, pictures[i]);
        s["picture"] = pictures[i];
      }
      series.push_back(s);
      if (doc.is_null()) doc = std::move(one);
      if (EndingSignal() != 0) {
        if (i + 1 < count) {
          messages << "karvelt-console: a signal ended the run; the later series are not run\n";
        }
        break;
      }
    }
    list.Close();
  } catch (const api::InvalidInput& e) {
    return fail(ExitUsage, e.what());
  } catch (const std::exception& e) {
    return fail(ExitFailure, e.what());
  }

  json runSettings = {{"clusters", given.empty() ? json(o.clusters) : json(nullptr)},
                      {"repetitions", o.repetitions},
                      {"debug", o.debug.value_or(1)},
                      {"save", SaveWords[o.save & 3]},
                      {"trace", o.trace},
                      {"threads", o.threads},
                      {"out", o.outDir}};
  runSettings["starts"] = o.starts;
  runSettings["until_found"] = o.untilFound > 0 ? json(o.untilFound) : json(nullptr);
  double timeLimit = 0.0;
  if (!o.timeLimit.empty()) ParseRealNumber(o.timeLimit, timeLimit);
  runSettings["time_limit"] = o.timeLimit.empty() ? json(nullptr) : json(timeLimit);
  runSettings["exact"] = o.exact;
  runSettings["start"] = evaluate ? json{{"kind", "evaluate"}, {"file", o.evaluate}}
                         : !o.startPartition.empty()
                             ? json{{"kind", "partition"}, {"file", o.startPartition}}
                         : analysis ? json{{"kind", "analysis"}, {"file", o.startAnalysis}}
                                    : json{{"kind", "random"}};
  outcome.results = {{"program", "karvelt-console"},
                     {"version", doc.at("version")},
                     {"command_line", commandLine},
                     {"seed", seed},
                     {"settings", runSettings},
                     {"criterion", doc.at("criterion")},
                     {"network", doc.at("network")},
                     {"model", ModelJson(o.model, modelClusters)},
                     {"files", files},
                     {"series", series}};
  if (evaluate) outcome.results["evaluation"] = evaluation;
  if (seed > api::ExactSeedLimit) outcome.results["seed_text"] = std::to_string(seed);
  outcome.status = ExitOk;
  return outcome;
}

}  // namespace karvelt
