/*
 * Turns the outcome of a series of repetitions into JSON, and merges the JSON documents of several
 * runs into one. While a series runs, SeriesCollector tallies errors and clusterings; at its end
 * SeriesReported joins the tally with the ten best entries and clears it for the next series.
 * MergeRuns has ReadDocument check and normalise each input, refuses documents of different
 * problems or repeated runs, and then pools the series with equal cluster counts. Tallies are
 * keyed by canonical clustering, so counts of differently numbered clusterings add up. SHA-256
 * digests decide whether two documents ran the same network and model.
 */
#include "results/results.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "environment/utf8.h"
#include "results/agreement.h"
#include "results/engine_results.h"
#include "state/decl.h"
#include "state/state_problem.h"
#include "valued/valued_criterion.h"

namespace karvelt {

using nlohmann::json;

namespace {

constexpr size_t PruneAbove = 4096;  // found clusterings kept before the hopeless are dropped

// Strips spaces alone, not tabs or line ends; a text of nothing but spaces becomes empty.
std::string TrimRight(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The state counts units from 1 and the result from 0, so unit u lands at index u - 1. A negative
// n gives an empty vector.
std::vector<int> FromBytes(const ByteArray& clustering, int n) {
  std::vector<int> c(static_cast<size_t>(std::max(n, 0)));
  for (int u = 1; u <= n; ++u) c[static_cast<size_t>(u - 1)] = clustering[u];
  return c;
}

// Inverts the sets into one cluster number per unit: with n = 3, sets[1] = {1, 3} and sets[2] =
// {2} give 1, 2, 1. A unit in no set keeps 0, and one in several sets gets the highest number, as
// later sets overwrite earlier ones.
std::vector<int> FromSets(const ClusterSetArray& sets, int k, int n) {
  std::vector<int> c(static_cast<size_t>(std::max(n, 0)), 0);
  for (int q = 1; q <= k && q <= MaxClusters; ++q) {
    for (int u = 1; u <= n; ++u) {
      if (sets[q].test(static_cast<size_t>(u))) c[static_cast<size_t>(u - 1)] = q;
    }
  }
  return c;
}

// One-sided: an error below best passes as well as one up to ZeroError above it.
bool Equivalent(double error, double best) { return best + ZeroError >= error; }

}  // namespace

// Renumbers the clusters from 1 in order of first appearance, so two clusterings that differ only
// in their numbers become equal: 3, 1, 3, 2 and 2, 3, 2, 1 both give 1, 2, 1, 3.
std::vector<int> CanonicalClustering(const std::vector<int>& clustering) {
  std::map<int, int> renumber;
  std::vector<int> c;
  c.reserve(clustering.size());
  for (int q : clustering) {
    // The size is read before the insertion, so the first number seen gets 1. For a number already
    // present emplace changes nothing and returns the old entry.
    auto [it, added] = renumber.emplace(q, static_cast<int>(renumber.size()) + 1);
    c.push_back(it->second);
  }
  return c;
}

SeriesCollector::SeriesCollector() : least_(EmptyError) {}

// Converts the state to the plain form below. The tenth entry's error is taken as it stands at
// this call and serves as the bar for keeping the clustering.
void SeriesCollector::RepetitionFiled(const AnalysisState& s) {
  RepetitionFiled(s.Error, s.TopTen[10].Error, FromBytes(s.CurrentClustering, s.UnitCount));
}

// Keeps two independent tallies: nearLeast_ counts repetitions by error close to the least one,
// and found_ counts them by canonical clustering. The first is updated before the tenth-best test,
// so that test never affects it.
void SeriesCollector::RepetitionFiled(double error, double tenthBest,
                                      const std::vector<int>& clustering) {
  if (error < least_) {
    least_ = error;
    // The map is sorted by error, so what no longer matches the new least stands at its end. With
    // 3 and 5 kept and a new error of 2, 5 goes first, then 3 if ZeroError is below 1.
    while (!nearLeast_.empty() && !Equivalent(nearLeast_.rbegin()->first, least_)) {
      nearLeast_.erase(std::prev(nearLeast_.end()));
    }
  }
  // Keyed by the exact error rather than summed into one counter, so that entries can be dropped
  // when the least falls and tested again in SeriesReported.
  if (Equivalent(error, least_)) ++nearLeast_[error];
  // A clustering worse than the tenth best now can never be among the final best ten.
  const double limit = tenthBest;
  // An error equal to the tenth best is still counted. Written as a negation, the test also turns
  // away NaN.
  if (!(error <= limit)) return;
  const std::vector<int> c = CanonicalClustering(clustering);
  // found_ and foundError_ must hold the same keys, as the sweep below walks one and erases from
  // both.
  ++found_[c];
  foundError_[c] = error;
  // The size only triggers a sweep and is no cap: entries within the limit stay, however many they
  // are.
  if (found_.size() > PruneAbove) {
    for (auto it = foundError_.begin(); it != foundError_.end();) {
      if (it->second > limit) {
        // found_ goes first, because the key is read through the iterator that the next line
        // invalidates.
        found_.erase(it->first);
        it = foundError_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

// Folds the best ten into one row per canonical clustering, in order of first appearance and with
// the error of the first entry. Entries A, B, A with A found 5 times give two rows, where A has
// in_best_ten 2 and found 5.
json DistinctClusterings(const json& bestTen, const std::map<std::vector<int>, int64_t>& found) {
  json distinct = json::array();
  std::map<std::vector<int>, size_t> index;
  for (const json& entry : bestTen) {
    const std::vector<int> c = CanonicalClustering(entry.at("clustering").get<std::vector<int>>());
    // The size before the push is the position the new row will take, so index leads from a
    // clustering straight to its row.
    auto [it, added] = index.emplace(c, distinct.size());
    if (added) {
      const auto f = found.find(c);
      // A clustering without a tally starts at 0 and is raised below to its count among the best
      // ten.
      distinct.push_back({{"clustering", c},
                          {"error", entry.at("error")},
                          {"found", f == found.end() ? 0 : f->second},
                          {"in_best_ten", 0}});
    }
    json& d = distinct[it->second];
    d["in_best_ten"] = d["in_best_ten"].get<int>() + 1;
    // A clustering is found at least as often as it stands among the best ten.
    if (d["found"].get<int64_t>() < d["in_best_ten"].get<int64_t>()) d["found"] = d["in_best_ten"];
  }
  return distinct;
}

// Flattens the 1-based block matrices row by row: with kc = 3, block (2, 1) lands at index 3. The
// vectors share this order, so the two inner loops must fill them together.
json BlockModelJson(const AnalysisState& s) {
  const int n = s.UnitCount;
  // Keeps the loops within the matrices, whatever count the state holds.
  const int kc = std::clamp(s.CurrentClusterCount, 0, MaxClusters);
  const bool real = ReadsTieValues(s);
  std::vector<int32_t> types, counts;
  std::vector<double> realErrors, values;
  for (int r = 1; r <= kc; ++r) {
    for (int c = 1; c <= kc; ++c) {
      types.push_back(s.BlockTypeMatrix[r][c]);
      counts.push_back(s.BlockErrorMatrix[r][c]);
      // realErrors stays empty when the criterion does not read tie values, so it has either kc *
      // kc entries or none.
      if (real) realErrors.push_back(s.BlockRealErrorMatrix[r][c]);
      values.push_back(s.BlockValueMatrix[r][c]);
    }
  }
  return BlockModelJson(s.Error, FromBytes(s.CurrentClustering, n), kc, types, counts, realErrors,
                        values, s.AveragingRule == 1);
}

// Must run while the state still holds the finished series: its top ten, its current clustering
// with the block matrices, and the repetition counter, which stands one past the number reported.
json SeriesCollector::SeriesReported(const AnalysisState& s, const std::string& start) {
  const int n = s.UnitCount;
  const int k = s.ClusterCount;
  json bestTen = json::array();
  for (int e = 1; e <= 10; ++e) {
    const TopTenEntry& entry = s.TopTen[e];
    // Slots whose error is not below EmptyLimit hold no result and are skipped, as is a NaN error.
    if (!(entry.Error < EmptyLimit)) continue;
    bestTen.push_back({{"repetition", entry.Count},
                       {"error", entry.Error},
                       {"clustering", FromSets(entry.Sets, k, n)}});
  }
  // The report has just evaluated the best clustering in CurrentClustering.
  json best = bestTen.empty() ? json(nullptr) : BlockModelJson(s);
  return SeriesReported(start, k, s.Repetition - 1, std::move(bestTen), std::move(best));
}

// Expects bestTen sorted with the least error first. It also ends the series: the tallies are
// empty afterwards, so a second call would report no finds from the collector.
json SeriesCollector::SeriesReported(const std::string& start, int clusters, int32_t repetitions,
                                     json bestTen, json best) {
  json series = {{"start", start}, {"clusters", clusters}, {"repetitions", repetitions}};
  int64_t equivalent = 0;
  if (!bestTen.empty()) {
    const double least = bestTen[0].at("error").get<double>();
    // The errors are compared with the reported best, not with least_, so the count fits the
    // document's own first entry. An empty best ten leaves it at 0.
    for (auto [e, count] : nearLeast_) equivalent += Equivalent(e, least) ? count : 0;
  }
  // Has to come before bestTen is moved away on the next line and before found_ is cleared.
  series["distinct"] = DistinctClusterings(bestTen, found_);
  series["best_ten"] = std::move(bestTen);
  series["equivalent_optima"] = equivalent;
  series["best"] = std::move(best);
  // Reads best_ten and distinct out of the series, so both must be in place by now.
  AddAgreementWithBest(series);
  // Back to the state the constructor leaves, so that the next series starts from nothing.
  nearLeast_.clear();
  least_ = EmptyError;
  found_.clear();
  foundError_.clear();
  return series;
}

// Takes the first of the best ten as reference and writes each entry's adjusted Rand index against
// it into the entry. Running it again overwrites the old values, which MergeRuns relies on when
// the merged best comes from another run. An empty best ten leaves the series unchanged.
void AddAgreementWithBest(json& series) {
  const json& bestTen = series.at("best_ten");
  if (bestTen.empty()) return;
  // A copy, since the loops below write into the entries it comes from.
  const std::vector<int> best = bestTen[0].at("clustering").get<std::vector<int>>();
  auto ari = [&](const json& clustering) {
    return AdjustedRandIndex(best, clustering.get<std::vector<int>>());
  };
  for (const char* list : {"best_ten", "distinct"}) {
    if (!series.contains(list)) continue;
    for (json& entry : series[list]) entry["ari_to_best"] = ari(entry.at("clustering"));
  }
  // The optima are bare clusterings with no object to write into, so their indices go into a
  // parallel array: optima_ari[i] belongs to optima[i].
  if (series.contains("optima")) {
    json optimaAri = json::array();
    for (const json& optimum : series["optima"]) optimaAri.push_back(ari(optimum));
    series["optima_ari"] = optimaAri;
  }
}

// Builds one row per series in ascending order of cluster count, with the agreement between its
// best clustering and that of the next larger count. With fewer than two series there is nothing
// to compare and no summary is written.
void AddKSummary(json& results) {
  if (!results.is_object() || !results.contains("series")) return;
  // Removed before the size test, so that a document with a single series does not keep an
  // outdated summary.
  results.erase("k_summary");
  const json& series = results.at("series");
  if (series.size() < 2) return;
  // Sorting pointers leaves the series in the document in their own order; the stable sort keeps
  // that order among equal cluster counts.
  std::vector<const json*> byK;
  for (const json& s : series) byK.push_back(&s);
  std::stable_sort(byK.begin(), byK.end(), [](const json* a, const json* b) {
    return a->at("clusters").get<int>() < b->at("clusters").get<int>();
  });
  // Null when the series has no best, or a best without a clustering; the row then shows a null
  // error and 0 finds.
  auto bestOf = [](const json& s) -> const json* {
    const json& best = s.at("best");
    return best.is_object() && best.contains("clustering") ? &best : nullptr;
  };
  json rows = json::array();
  for (size_t i = 0; i < byK.size(); ++i) {
    const json& s = *byK[i];
    const json* best = bestOf(s);
    json row = {{"clusters", s.at("clusters")},
                {"best_error", best ? best->at("error") : json(nullptr)},
                {"found", best ? s.at("equivalent_optima") : json(0)},
                {"ari_to_next", nullptr}};
    if (s.contains("relative_fit")) row["relative_fit"] = s.at("relative_fit").at("rf");
    // The next larger k: a k given twice compares with neither of its own.
    size_t next = i + 1;
    while (next < byK.size() && byK[next]->at("clusters") == s.at("clusters")) ++next;
    // For cluster counts 2, 2, 3 both rows of 2 compare with the 3, and the row of 3 keeps null.
    // If the next count itself occurs twice, its first series is used.
    if (next < byK.size()) {
      const json* nextBest = bestOf(*byK[next]);
      if (best && nextBest) {
        row["ari_to_next"] =
            AdjustedRandIndex(best->at("clustering").get<std::vector<int>>(),
                              nextBest->at("clustering").get<std::vector<int>>());
      }
    }
    rows.push_back(row);
  }
  results["k_summary"] = rows;
}

// For results held outside the state: the model supplies just its averaging rule, and the empty
// list stands for absent real errors.
json BlockModelJson(const AnalysisState& model, double error, const std::vector<int>& clustering,
                    int k, const std::vector<int32_t>& types, const std::vector<int32_t>& counts,
                    const std::vector<double>& values) {
  return BlockModelJson(error, clustering, k, types, counts, {}, values, model.AveragingRule == 1);
}

json ProblemSettingsJson(const AnalysisState& s) {
  return ProblemSettingsJson(SettingsOf(s), s.TieThreshold);
}

// The listed names are trimmed and made valid UTF-8 for JSON, while the digest is taken from
// WholeUnitName as stored. A repaired name in the list therefore does not change the digest.
json NetworkJson(const AnalysisState& s, const std::string& file) {
  json names = json::array();
  for (int u = 1; u <= s.UnitCount && u <= UnitSlots; ++u) {
    // A state filled by other means than the network reader has only the 10-character names.
    const std::string& name = s.WholeUnitName[u].empty() ? s.UnitName[u] : s.WholeUnitName[u];
    names.push_back(ValidUtf8(TrimRight(name)));
  }
  return {{"file", file}, {"units", s.UnitCount}, {"names", names}, {"digest", NetworkDigest(s)}};
}

// Takes the document by value and repairs each string and key in that copy.
json ValidUtf8Texts(json doc) {
  // Iteratively, as a merged document is as deep as its inputs.
  std::vector<json*> pending{&doc};
  while (!pending.empty()) {
    json& j = *pending.back();
    pending.pop_back();
    if (j.is_string()) {
      std::string& text = j.get_ref<std::string&>();
      text = ValidUtf8(text);
      continue;
    }
    if (j.is_object()) {
      bool keysValid = true;
      // Keys cannot be changed in place, so an object is rebuilt, but only if at least one of its
      // keys is invalid. Should two keys become equal by the repair, the one visited last stays.
      for (const auto& item : j.items())
        keysValid = keysValid && ValidUtf8(item.key()) == item.key();
      if (!keysValid) {
        json valid = json::object();
        for (auto& item : j.items()) valid[ValidUtf8(item.key())] = std::move(item.value());
        j = std::move(valid);
      }
    }
    if (j.is_structured()) {
      // Pointers to the children are taken only after a possible rebuild of their parent; taken
      // before, they would point into the replaced object.
      for (json& child : j) pending.push_back(&child);
    }
  }
  return doc;
}

// A model file that cannot be opened gets a null digest rather than an empty string.
json ModelJson(const std::string& file, int clusters) {
  const std::string digest = FileDigest(file);
  return {{"file", file},
          {"clusters", clusters},
          {"digest", digest.empty() ? json(nullptr) : json(digest)}};
}

// Gives 64 lower-case hex digits, the form that DocumentReader::Digest demands when the document
// is read back.
std::string Sha256Hex(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), md, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 is not available");
  }
  static const char* const Hex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // The high four bits come first: the byte 0x4f becomes "4f".
    text += Hex[md[i] >> 4];
    text += Hex[md[i] & 15];
  }
  return text;
}

// Reads in binary mode, so that line ends are digested as they stand on disk. A file that cannot
// be opened gives an empty string, whereas an empty file still has a digest.
std::string FileDigest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return {};
  return Sha256Hex(bytes.str());
}

// The text digested: the unit count; each whole name with its length in bytes before it, so that
// no name can run into the next; the matrix row by row.
std::string NetworkDigest(const AnalysisState& s) {
  // Two units named "a" and "bc" with the ties 0 1 / 1 0 give the lines "2", "1:a", "2:bc", "0 1"
  // and "1 0".
  const int n = std::clamp(s.UnitCount, 0, UnitSlots);
  std::string text = std::to_string(n) + "\n";
  for (int u = 1; u <= n; ++u) {
    const std::string& name = s.WholeUnitName[static_cast<size_t>(u)];
    text += std::to_string(name.size()) + ":" + name + "\n";
  }
  const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(n);
  for (size_t p = 1; p <= cells; ++p) {
    // The matrix counts from 1, so slot 0 is never read; a cell beyond its end is written as "-",
    // which no number can produce.
    text += p < s.NetworkMatrix.size() ? std::to_string(s.NetworkMatrix[p]) : std::string("-");
    text += p % static_cast<size_t>(n) == 0 ? '\n' : ' ';
  }
  return Sha256Hex(text);
}

// The same digest for a network given as plain vectors. Its text must stay byte for byte in step
// with the version above, or one network would get two digests and its documents could not be
// merged. Both vectors count from 0 here, and need at least units names and units * units values.
std::string NetworkDigest(int units, const std::vector<std::string>& names,
                          const std::vector<int32_t>& values) {
  const size_t n = static_cast<size_t>(std::max(units, 0));
  std::string text = std::to_string(n) + "\n";
  for (size_t u = 0; u < n; ++u) text += std::to_string(names[u].size()) + ":" + names[u] + "\n";
  for (size_t p = 1; p <= n * n; ++p) {
    text += std::to_string(values[p - 1]);
    text += p % n == 0 ? '\n' : ' ';
  }
  return Sha256Hex(text);
}

json NetworkJson(int units, const std::vector<std::string>& names,
                 const std::vector<int32_t>& values, const std::string& file) {
  json list = json::array();
  for (const std::string& name : names) list.push_back(ValidUtf8(TrimRight(name)));
  return {{"file", file},
          {"units", units},
          {"names", list},
          {"digest", NetworkDigest(units, names, values)}};
}

namespace {

constexpr int64_t MaxCount = int64_t{1} << 53;  // every JSON reader keeps integers up to here
constexpr const char* MaxCountText = "2^53";

// Escapes a key for a JSON pointer: "a/b~c" becomes "a~1b~0c". Going character by character keeps
// the "~" of an escape from being escaped again.
std::string Escaped(const std::string& key) {
  std::string out;
  for (char c : key)
    out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
  return out;
}

// The empty pointer is the document itself, so Key("", "model") is "/model".
std::string Key(const std::string& pointer, const std::string& key) {
  return pointer + "/" + Escaped(key);
}
std::string Index(const std::string& pointer, size_t i) {
  return pointer + "/" + std::to_string(i);
}

// Names a value for a refusal message, with its type or, where short enough, its content.
std::string Described(const json& v) {
  switch (v.type()) {
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::null:
      return "null";
    case json::value_t::string: {
      // The dump brings its own quotes. Invalid UTF-8 is replaced, as the default handler would
      // throw an error of its own in place of the refusal. Beyond 40 bytes the text is cut to 36,
      // and the dots and closing quote bring it back to 40.
      const std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
      return "the string " + (text.size() > 40 ? text.substr(0, 36) + "...\"" : text);
    }
    case json::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    default:
      return "the number " + v.dump();
  }
}

// The checked reading of one input document: each refusal names the document and the field.
class DocumentReader {
 public:
  explicit DocumentReader(const std::string& file) : file_(file) {}

  // Never returns, so the checks below can use a value right after their test. An empty pointer,
  // meaning the whole document, is left out of the message.
  [[noreturn]] void Refuse(const std::string& pointer, const std::string& why) const {
    throw std::runtime_error(file_ + ": " + (pointer.empty() ? std::string() : pointer + ": ") +
                             why);
  }

  // The pointer says where the object stands and serves the message alone. The returned reference
  // points into the document.
  const json& Member(const json& object, const std::string& pointer, const std::string& key) const {
    const auto it = object.find(key);
    if (it == object.end()) Refuse(Key(pointer, key), "missing");
    return *it;
  }
  const json& Object(const json& object, const std::string& pointer, const std::string& key) const {
    const json& v = Member(object, pointer, key);
    if (!v.is_object()) Refuse(Key(pointer, key), "an object expected, not " + Described(v));
    return v;
  }
  const json& Array(const json& object, const std::string& pointer, const std::string& key) const {
    const json& v = Member(object, pointer, key);
    if (!v.is_array()) Refuse(Key(pointer, key), "an array expected, not " + Described(v));
    return v;
  }
  std::string String(const json& object, const std::string& pointer, const std::string& key) const {
    const json& v = Member(object, pointer, key);
    if (!v.is_string()) Refuse(Key(pointer, key), "a string expected, not " + Described(v));
    return v.get<std::string>();
  }
  // An integer within lo..hi (`range` says so in the message).
  int64_t Integer(const json& v, const std::string& pointer, int64_t lo, int64_t hi,
                  const std::string& range) const {
    // Tested apart from the range, so that the message tells a wrong type from a wrong value. A
    // number stored as floating point is refused even if whole, such as 3.0.
    if (!v.is_number()) Refuse(pointer, "a number expected, not " + Described(v));
    std::optional<int64_t> x = Within(v, lo, hi);
    if (!x) Refuse(pointer, v.dump() + " is not an integer within " + range);
    return *x;
  }
  int64_t Count(const json& object, const std::string& pointer, const std::string& key) const {
    return Integer(Member(object, pointer, key), Key(pointer, key), 0, MaxCount,
                   std::string("0..") + MaxCountText);
  }
  double Finite(const json& object, const std::string& pointer, const std::string& key) const {
    const json& v = Member(object, pointer, key);
    if (!v.is_number()) Refuse(Key(pointer, key), "a number expected, not " + Described(v));
    const double x = v.get<double>();
    // A json value built in memory can hold NaN or infinity, and NaN would upset the sort by error
    // in MergeRuns.
    if (!std::isfinite(x)) Refuse(Key(pointer, key), "a finite number expected");
    return x;
  }
  std::string Digest(const json& object, const std::string& pointer) const {
    const std::string at = Key(pointer, "digest");
    // Looked up here and not through Member, so that an absent digest gets advice on what to do.
    const auto it = object.find("digest");
    if (it == object.end()) {
      Refuse(at,
             "missing: the document was written by an earlier version of the program, which "
             "does not say which network and model it ran; run it again to merge it");
    }
    const json& v = *it;
    // Only lower-case digits pass, so that digests can be compared as plain strings.
    const bool hex =
        v.is_string() && v.get<std::string>().size() == 64 &&
        v.get<std::string>().find_first_not_of("0123456789abcdef") == std::string::npos;
    if (!hex) Refuse(at, "a SHA-256 digest (64 hex digits) expected, not " + Described(v));
    return v.get<std::string>();
  }
  // A clustering of the network's units into 1..clusters; returned as read.
  std::vector<int> Clustering(const json& object, const std::string& pointer, int64_t units,
                              int64_t clusters) const {
    const std::string at = Key(pointer, "clustering");
    const json& v = Array(object, pointer, "clustering");
    if (static_cast<int64_t>(v.size()) != units) {
      Refuse(at, std::to_string(v.size()) + " cluster numbers for a network of " +
                     std::to_string(units) + " units");
    }
    std::vector<int> c;
    c.reserve(v.size());
    const std::string range = "1.." + std::to_string(clusters);
    for (size_t u = 0; u < v.size(); ++u) {
      const json& q = v[u];
      if (!q.is_number()) Refuse(Index(at, u), "a cluster number expected, not " + Described(q));
      if (!q.is_number_integer())
        Refuse(Index(at, u), "cluster " + q.dump() + " is not an integer");
      // The type has been settled above, so an empty result can only mean out of range. What
      // passes is at most clusters and fits the int below.
      if (!Within(q, 1, clusters))
        Refuse(Index(at, u), "cluster " + q.dump() + " is outside " + range);
      c.push_back(q.get<int>());
    }
    return c;
  }

 private:
  // The value of an integer within lo..hi, read without overflow whatever its size.
  static std::optional<int64_t> Within(const json& v, int64_t lo, int64_t hi) {
    // Unsigned values are compared with hi before any cast: 18446744073709551615 cast first would
    // turn into -1. This needs hi to be 0 or more.
    if (v.is_number_unsigned()) {
      const uint64_t u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(hi) || static_cast<int64_t>(u) < lo) return std::nullopt;
      return static_cast<int64_t>(u);
    }
    if (!v.is_number_integer()) return std::nullopt;
    const int64_t x = v.get<int64_t>();
    if (x < lo || x > hi) return std::nullopt;
    return x;
  }

  // Only a reference, so the name must outlive the reader.
  const std::string& file_;
};

// One checked series. The pointers lead into the document it was read from, which must outlive it.
struct SeriesRead {
  const json* series;
  int clusters;
  int64_t repetitions;
  std::string start;
  std::vector<json> bestTen;                                // with "run" within the document
  std::vector<std::pair<std::vector<int>, int64_t>> found;  // canonical clustering, times found
  int64_t equivalent;
  const json* best;  // null or the best of the series
  std::optional<double> bestError;
  // Where the series stands in its document, kept so that MergeRuns can name the field when a sum
  // grows too large.
  std::string pointer;
};

// The normal form of a plain and of a merged document. Entry i of sources, settings and files
// belongs to the same run; a plain document has one entry in each.
struct DocumentRead {
  std::string networkFile, networkDigest, modelFile, modelDigest;
  int64_t units = 0;
  const json* criterion = nullptr;
  json sources = json::array(), settings = json::array(), files = json::array();
  std::vector<SeriesRead> series;
};

// Checks a document field by field and throws at the first that does not fit, so MergeRuns can use
// the result without further tests. The result points into doc, which must outlive it.
DocumentRead ReadDocument(const json& doc, const std::string& file) {
  const DocumentReader r(file);
  if (!doc.is_object()) {
    r.Refuse("", "not a KARVELT results document (an object expected, not " + Described(doc) + ")");
  }
  // An evaluation has no series whose repetitions could be pooled.
  if (doc.contains("evaluation")) {
    r.Refuse("/evaluation",
             "the document of an evaluation (run --evaluate), not of a search: nothing to merge");
  }
  DocumentRead d;
  // A document of the library has no command line and no files, and no file for a network or
  // model given in memory.
  const bool library = doc.contains("program") && doc.at("program") == "karvelt";
  // A null file is accepted from the library alone; the given phrase then stands in for the name
  // in later messages.
  auto fileOf = [&](const json& object, const std::string& pointer, const std::string& given) {
    if (library && r.Member(object, pointer, "file").is_null()) return given;
    return r.String(object, pointer, "file");
  };
  const json& network = r.Object(doc, "", "network");
  d.networkFile = fileOf(network, "/network", "a network given in memory");
  d.units = r.Integer(r.Member(network, "/network", "units"), "/network/units", 0, MaxUnits,
                      "0.." + std::to_string(MaxUnits));
  d.networkDigest = r.Digest(network, "/network");
  const json& model = r.Object(doc, "", "model");
  d.modelFile = fileOf(model, "/model", "a model given in memory");
  // The default of 0 is not null, so an absent digest passes by here and gets the message of
  // Digest instead.
  if (library && model.at("file").is_null() && model.value("digest", json(0)).is_null()) {
    r.Refuse("/model/digest",
             "null: the model was given in memory, so nothing shows that the documents ran one "
             "model; read the model from a file (Model.read) to merge them");
  }
  d.modelDigest = r.Digest(model, "/model");
  d.criterion = &r.Object(doc, "", "criterion");

  if (doc.contains("merged_from")) {
    const json& from = r.Array(doc, "", "merged_from");
    if (from.empty()) r.Refuse("/merged_from", "empty");
    for (size_t i = 0; i < from.size(); ++i) {
      if (!from[i].is_object()) {
        r.Refuse(Index("/merged_from", i), "an object expected, not " + Described(from[i]));
      }
      d.sources.push_back(from[i]);
    }
    // A merged document lists each run's settings and files in the order of merged_from.
    for (const char* key : {"settings", "files"}) {
      const json& list = r.Array(doc, "", key);
      if (list.size() != from.size()) {
        r.Refuse(std::string("/") + key, std::to_string(list.size()) + " entries for " +
                                             std::to_string(from.size()) + " merged runs");
      }
      json& into = std::string(key) == "settings" ? d.settings : d.files;
      for (size_t i = 0; i < list.size(); ++i) {
        // A merged run of the library, whichever document came first, has no files.
        const bool noFiles = std::string(key) == "files" && list[i].is_null() &&
                             from[i].contains("command_line") &&
                             from[i].at("command_line").is_null();
        if (!list[i].is_object() && !noFiles) {
          r.Refuse(Index(std::string("/") + key, i),
                   "an object expected, not " + Described(list[i]));
        }
        into.push_back(list[i]);
      }
    }
  } else {
    const bool none = library && r.Member(doc, "", "command_line").is_null();
    const json& commandLine = none ? doc.at("command_line") : r.Array(doc, "", "command_line");
    for (size_t i = 0; !none && i < commandLine.size(); ++i) {
      if (!commandLine[i].is_string()) {
        r.Refuse(Index("/command_line", i), "a string expected, not " + Described(commandLine[i]));
      }
    }
    // Shapes the single run like an entry of merged_from, so that MergeRuns treats both kinds of
    // document alike. The seed has to be present but may be of any type.
    d.sources.push_back(
        {{"file", file}, {"seed", r.Member(doc, "", "seed")}, {"command_line", commandLine}});
    if (doc.contains("seed_text")) d.sources.back()["seed_text"] = doc.at("seed_text");
    d.settings.push_back(r.Object(doc, "", "settings"));
    const bool noFiles = library && r.Member(doc, "", "files").is_null();
    d.files.push_back(noFiles ? json(nullptr) : r.Object(doc, "", "files"));
  }
  // At least 1, as an empty merged_from was refused; it bounds the run indices below.
  const int64_t runs = static_cast<int64_t>(d.sources.size());

  const json& series = r.Array(doc, "", "series");
  for (size_t i = 0; i < series.size(); ++i) {
    const std::string at = Index("/series", i);
    if (!series[i].is_object()) r.Refuse(at, "an object expected, not " + Described(series[i]));
    const json& s = series[i];
    SeriesRead sr;
    sr.series = &s;
    sr.pointer = at;
    sr.clusters = static_cast<int>(r.Integer(r.Member(s, at, "clusters"), Key(at, "clusters"), 1,
                                             MaxClusters, "1.." + std::to_string(MaxClusters)));
    sr.start = r.String(s, at, "start");
    sr.repetitions = r.Count(s, at, "repetitions");
    const json& bestTen = r.Array(s, at, "best_ten");
    for (size_t e = 0; e < bestTen.size(); ++e) {
      const std::string ep = Index(Key(at, "best_ten"), e);
      const json& entry = bestTen[e];
      if (!entry.is_object()) r.Refuse(ep, "an object expected, not " + Described(entry));
      // These calls only check; the entry is kept whole further down, with whatever other fields
      // it carries.
      r.Count(entry, ep, "repetition");
      r.Finite(entry, ep, "error");
      r.Clustering(entry, ep, d.units, sr.clusters);
      // Optional: MergeRuns takes an entry without it as belonging to the document's first run.
      if (entry.contains("run")) {
        r.Integer(entry.at("run"), Key(ep, "run"), 0, runs - 1,
                  "0.." + std::to_string(runs - 1) + " (the runs of merged_from)");
      }
      sr.bestTen.push_back(entry);
    }
    sr.equivalent = r.Count(s, at, "equivalent_optima");
    const json& distinct = r.Array(s, at, "distinct");
    for (size_t e = 0; e < distinct.size(); ++e) {
      const std::string ep = Index(Key(at, "distinct"), e);
      const json& entry = distinct[e];
      if (!entry.is_object()) r.Refuse(ep, "an object expected, not " + Described(entry));
      const std::vector<int> c = r.Clustering(entry, ep, d.units, sr.clusters);
      r.Finite(entry, ep, "error");
      r.Count(entry, ep, "in_best_ten");
      // Made canonical on reading, so that the same clustering from two documents shares one key
      // when the counts are pooled.
      sr.found.emplace_back(CanonicalClustering(c), r.Count(entry, ep, "found"));
    }
    const json& best = r.Member(s, at, "best");
    sr.best = &best;
    if (!best.is_null()) {
      const std::string bp = Key(at, "best");
      if (!best.is_object()) r.Refuse(bp, "an object or null expected, not " + Described(best));
      sr.bestError = r.Finite(best, bp, "error");
      if (best.contains("clustering")) r.Clustering(best, bp, d.units, sr.clusters);
    }
    d.series.push_back(std::move(sr));
  }
  return d;
}

// The pointer of the first place where two JSON values differ, if any.
std::optional<std::string> FirstDifference(const json& a, const json& b, const std::string& at) {
  // Numbers are compared by value before the types are, so 1 and 1.0 count as equal.
  if (a.is_number() && b.is_number()) return a == b ? std::nullopt : std::optional(at);
  if (a.type() != b.type()) return at;
  if (a.is_object()) {
    for (const auto& [key, value] : a.items()) {
      if (!b.contains(key)) return Key(at, key);
      if (auto d = FirstDifference(value, b.at(key), Key(at, key))) return d;
    }
    // Shared keys have been compared above; what remains are keys that only b has.
    for (const auto& [key, value] : b.items()) {
      if (!a.contains(key)) return Key(at, key);
    }
    return std::nullopt;
  }
  if (a.is_array()) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if (auto d = FirstDifference(a[i], b[i], Index(at, i))) return d;
    }
    // With equal beginnings the first index that one side lacks is named: lengths 2 and 3 give
    // "/2".
    if (a.size() != b.size()) return Index(at, std::min(a.size(), b.size()));
    return std::nullopt;
  }
  return a == b ? std::nullopt : std::optional(at);
}

std::string Shown(const json& doc, const std::string& pointer) {
  const json::json_pointer p(pointer);
  // A key present in only one of the documents shows as "none" for the other.
  if (!doc.contains(p)) return "none";
  return doc.at(p).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Documents of different problems have errors of different kinds: merging them would rank
// clusterings that cannot be compared.
void RequireSameProblem(const DocumentRead& first, const std::string& firstName,
                        const DocumentRead& d, const std::string& name) {
  auto differs = [&](const std::string& what, const std::string& mine, const std::string& theirs) {
    throw std::runtime_error("the " + what + " differs: " + name + " ran " + mine + ", " +
                             firstName + " " + theirs + " (digests differ)");
  };
  // The digests decide and the file names only explain: renamed copies of a file pass, and
  // different contents under one name do not.
  if (d.networkDigest != first.networkDigest) differs("network", d.networkFile, first.networkFile);
  if (d.modelDigest != first.modelDigest) differs("model", d.modelFile, first.modelFile);
  if (d.units != first.units) {
    throw std::runtime_error("/network/units differs: " + std::to_string(d.units) + " in " + name +
                             ", " + std::to_string(first.units) + " in " + firstName);
  }
  if (auto at = FirstDifference(*first.criterion, *d.criterion, "")) {
    const std::string pointer = "/criterion" + *at;
    throw std::runtime_error("criterion setting " + pointer +
                             " differs: " + Shown(*d.criterion, *at) + " in " + name + ", " +
                             Shown(*first.criterion, *at) + " in " + firstName +
                             ", so the errors differ in kind");
  }
}

// Adds a count to a sum, refusing a sum beyond what JSON readers keep exact.
void AddCount(int64_t& sum, int64_t count, const std::string& name, const std::string& pointer) {
  // Compares with the room left instead of adding first, so nothing can overflow. With the sum at
  // 2^53 - 1, a count of 1 still fits and a count of 2 is refused.
  if (count > MaxCount - sum) {
    throw std::runtime_error(name + ": " + pointer +
                             ": the sum with the documents before is beyond " + MaxCountText +
                             " and cannot be counted exactly");
  }
  sum += count;
}

}  // namespace

// Pools documents of one problem as if their repetitions had been run together. The names identify
// the documents in messages and, for plain ones, in merged_from. Everything is read and checked
// before the merged document is begun, so a refusal leaves no partial result.
json MergeRuns(const std::vector<json>& runs, const std::vector<std::string>& names) {
  if (runs.empty()) throw std::runtime_error("nothing to merge");
  if (names.size() != runs.size()) throw std::runtime_error("a name for each document expected");
  std::vector<DocumentRead> read;
  for (size_t i = 0; i < runs.size(); ++i) {
    read.push_back(ReadDocument(runs[i], names[i]));
    for (size_t j = 0; j < i; ++j) {
      if (runs[j] == runs[i]) {
        throw std::runtime_error(names[i] + ": the same document as " + names[j] +
                                 ": its repetitions would be counted twice");
      }
    }
    // Each document is compared with the first one only, which is also the one the merged document
    // takes its network, model and criterion from.
    if (i > 0) RequireSameProblem(read[0], names[0], read[i], names[i]);
  }

  json sources = json::array(), settings = json::array(), files = json::array();
  // Points into read, which is complete by now and must not grow any more.
  struct Member {
    const SeriesRead* series;
    size_t offset;  // index of the series' first source in `sources`
    size_t document;
  };
  struct Group {
    int clusters;
    std::vector<Member> members;
  };
  std::vector<Group> groups;
  std::vector<size_t> sourceDocument;
  for (size_t i = 0; i < read.size(); ++i) {
    // Shifts run indices from the document to the merged list: after a document of 2 runs the next
    // has offset 2, so its run 1 becomes run 3.
    const size_t offset = sources.size();
    for (size_t r = 0; r < read[i].sources.size(); ++r) {
      const json& source = read[i].sources[r];
      // One seed on one command line is one run, whichever documents carry it.
      for (size_t k = 0; k < sources.size(); ++k) {
        // The list already includes earlier runs of the same document, so a repetition inside one
        // merged_from is refused too. Library runs with a null command line are told apart by the
        // seed alone.
        if (sources[k].value("seed", json()) == source.value("seed", json()) &&
            sources[k].value("command_line", json()) == source.value("command_line", json())) {
          const json file = source.value("file", json());
          throw std::runtime_error(
              names[i] + ": the run of seed " + source.value("seed", json()).dump() + " in " +
              (file.is_string() ? file.get<std::string>() : names[i]) + " is merged from " +
              names[sourceDocument[k]] + " already: its repetitions would be counted twice");
        }
      }
      sources.push_back(source);
      // Remembers which document brought each source, so that the message above can name it.
      sourceDocument.push_back(i);
      settings.push_back(read[i].settings[r]);
      files.push_back(read[i].files[r]);
    }
    for (const SeriesRead& series : read[i].series) {
      // Series are grouped by cluster count alone, even if their starts differ, and the groups
      // keep the order in which the counts first appear.
      auto g = std::find_if(groups.begin(), groups.end(),
                            [&](const Group& gr) { return gr.clusters == series.clusters; });
      if (g == groups.end()) g = groups.insert(groups.end(), Group{series.clusters, {}});
      g->members.push_back({&series, offset, i});
    }
  }

  // Starts from a copy of the first document, so fields not replaced below are the first
  // document's. The command line and seed belong to single runs and now stand in merged_from.
  json merged = runs[0];
  merged.erase("command_line");
  merged["seed"] = nullptr;
  merged.erase("seed_text");
  merged["merged_from"] = sources;
  merged["settings"] = settings;
  merged["files"] = files;
  merged["series"] = json::array();
  for (const Group& g : groups) {
    // Keeps the series of each entry, as the winner's series also supplies the best block model
    // and the comparison.
    struct Candidate {
      json entry;
      double error;
      const SeriesRead* series;
    };
    std::vector<Candidate> all;
    int64_t repetitions = 0;
    std::map<std::vector<int>, int64_t> found;
    std::string start = g.members.front().series->start;
    for (const Member& m : g.members) {
      const SeriesRead& series = *m.series;
      const std::string& name = names[m.document];
      AddCount(repetitions, series.repetitions, name, Key(series.pointer, "repetitions"));
      // Once starts differ the value stays "mixed", whatever the later series have.
      if (series.start != start) start = "mixed";
      // A copy on purpose, as its run index is rewritten for the merged list.
      for (json entry : series.bestTen) {
        const size_t source = entry.contains("run") ? entry.at("run").get<size_t>() : 0;
        entry["run"] = m.offset + source;
        // Read before the entry is moved into the candidate.
        const double error = entry.at("error").get<double>();
        all.push_back({std::move(entry), error, &series});
      }
      for (size_t e = 0; e < series.found.size(); ++e) {
        const auto& [clustering, times] = series.found[e];
        AddCount(found[clustering], times, name,
                 Index(Key(series.pointer, "distinct"), e) + "/found");
      }
    }
    // Earlier runs first among equal errors, as a later result must be strictly better.
    std::stable_sort(all.begin(), all.end(),
                     [](const Candidate& a, const Candidate& b) { return a.error < b.error; });
    // Cut only after sorting, since the ten best may all come from the last document.
    if (all.size() > 10) all.resize(10);
    json bestTen = json::array();
    for (const Candidate& c : all) bestTen.push_back(c.entry);
    int64_t equivalent = 0;
    json best = nullptr;
    if (!all.empty()) {
      const double bestError = all.front().error;
      best = *all.front().series->best;
      for (const Member& m : g.members) {
        const SeriesRead& series = *m.series;
        // Only series that reached the merged best contribute. Bests of 12, 12 and 15 with counts
        // of 4, 7 and 9 give 11, as long as ZeroError is below 3.
        if (series.bestError && Equivalent(*series.bestError, bestError)) {
          AddCount(equivalent, series.equivalent, names[m.document],
                   Key(series.pointer, "equivalent_optima"));
        }
      }
    }
    merged["series"].push_back({{"start", start},
                                {"clusters", g.clusters},
                                {"repetitions", repetitions},
                                {"best_ten", bestTen},
                                {"equivalent_optima", equivalent},
                                {"distinct", DistinctClusterings(bestTen, found)},
                                {"best", best}});
    json& series = merged["series"].back();
    // Recomputed against the merged best, which may come from another run.
    AddAgreementWithBest(series);
    // A comparison with a known partition describes the best it was made with.
    if (!all.empty() && all.front().series->series->contains("compare")) {
      series["compare"] = all.front().series->series->at("compare");
    }
  }
  // Comes after all groups, as it compares their final bests; it also replaces the summary copied
  // from the first document.
  AddKSummary(merged);
  return merged;
}

}  // namespace karvelt
