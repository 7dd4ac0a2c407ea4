// The machine-readable results of runs: the series a console session reports, as JSON, and the
// merging of several runs of one problem.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace karvelt {

struct AnalysisState;

// A clustering with its clusters renumbered in the order their first units appear, so that the
// same partition under other cluster numbers has one form.
std::vector<int> CanonicalClustering(const std::vector<int>& clustering);

// Follows the repetitions of a session and turns each reported series into its JSON object.
class SeriesCollector {
 public:
  SeriesCollector();
  // A repetition has been filed (the state holds its result).
  void RepetitionFiled(const AnalysisState& s);
  // The series has been reported; returns its JSON object and starts the next series.
  nlohmann::json SeriesReported(const AnalysisState& s, const std::string& start);
  // The same for a search that keeps its results elsewhere: a repetition's error and clustering
  // (cluster by unit) with the tenth best error once it is filed; the series with its best ten
  // (JSON entries) and the block model of its best clustering (null when there is none).
  void RepetitionFiled(double error, double tenthBest, const std::vector<int>& clustering);
  nlohmann::json SeriesReported(const std::string& start, int clusters, int32_t repetitions,
                                nlohmann::json bestTen, nlohmann::json best);

 private:
  // The errors within the program's zero of the least so far, with how many repetitions ended
  // at each: the equivalent optima, in room that does not grow with the repetitions.
  std::map<double, int64_t> nearLeast_;
  double least_;
  // How often each clustering that could still be among the best ten was found.
  std::map<std::vector<int>, int64_t> found_;
  std::map<std::vector<int>, double> foundError_;
};

// The clustering the state has just evaluated (CurrentClustering, Error and the block matrices):
// its error, clustering and the type, error and value of every block.
nlohmann::json BlockModelJson(const AnalysisState& s);
// The same for a clustering evaluated elsewhere under the model of `model`: k x k matrices row by
// row, the values empty unless the averaging rule gives them.
nlohmann::json BlockModelJson(const AnalysisState& model, double error,
                              const std::vector<int>& clustering, int k,
                              const std::vector<int32_t>& types, const std::vector<int32_t>& counts,
                              const std::vector<double>& values);

// The settings that make errors comparable between runs, the network and the model, from the
// state of a loaded problem.
nlohmann::json ProblemSettingsJson(const AnalysisState& s);
nlohmann::json NetworkJson(const AnalysisState& s, const std::string& file);
// The model file's name, its number of clusters and the digest of its bytes (null when the file
// cannot be read).
nlohmann::json ModelJson(const std::string& file, int clusters);

// SHA-256, in lower-case hex, of the network as read: its unit count, each unit's whole name and
// every value of its matrix. Two runs agree on it only when they ran the same network.
std::string NetworkDigest(const AnalysisState& s);
// Both for a network of any size held outside a state: whole names, values n x n row by row.
std::string NetworkDigest(int units, const std::vector<std::string>& names,
                          const std::vector<int32_t>& values);
nlohmann::json NetworkJson(int units, const std::vector<std::string>& names,
                           const std::vector<int32_t>& values, const std::string& file);
// SHA-256, in lower-case hex, of bytes and of a file's bytes; empty when the file cannot be read.
std::string Sha256Hex(const std::string& bytes);
std::string FileDigest(const std::string& path);

// The document with every text and key as valid UTF-8 (ill-formed bytes as U+FFFD): names, file
// names and command line words are the user's bytes, and a JSON reader takes UTF-8 only.
nlohmann::json ValidUtf8Texts(nlohmann::json doc);

// The distinct clusterings among `bestTen` (JSON entries with "clustering" and "error"), in the
// order of their first entry; `found` gives how often each canonical clustering was found.
nlohmann::json DistinctClusterings(const nlohmann::json& bestTen,
                                   const std::map<std::vector<int>, int64_t>& found);

// The adjusted Rand index of each best-ten entry, each distinct clustering and each optimum of an
// exact search to the series' best ("ari_to_best", "optima_ari"): whether equivalent optima are
// one answer or several. Idempotent; nothing when the series has no best.
void AddAgreementWithBest(nlohmann::json& series);

// The summary of a run of several numbers of clusters ("k_summary"), one row per series in the
// order of k: the best error, how often it was found and the adjusted Rand index of the best to
// the best of the next larger k, so that a user sees where the partitions settle. Replaces an
// earlier summary; nothing for a run of one series.
void AddKSummary(nlohmann::json& results);

// Combines run documents of one problem into one: the best ten over all per number of clusters.
// Every field used is checked first; documents of different problems (network, model or criterion
// settings) are refused, and so is a document given twice. Throws std::runtime_error naming the
// document and the field (a JSON pointer) or the first difference.
nlohmann::json MergeRuns(const std::vector<nlohmann::json>& runs,
                         const std::vector<std::string>& names);

}  // namespace karvelt
