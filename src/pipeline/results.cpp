#include "pipeline/results.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "environment/utf8.h"
#include "state/decl.h"

namespace karvelt {

using nlohmann::json;

namespace {

constexpr size_t PruneAbove = 4096;  // found clusterings kept before the hopeless are dropped

std::string TrimRight(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(' ');
  return begin == std::string::npos ? std::string() : TrimRight(text.substr(begin));
}

std::vector<int> FromBytes(const ByteArray& clustering, int n) {
  std::vector<int> c(static_cast<size_t>(std::max(n, 0)));
  for (int u = 1; u <= n; ++u) c[static_cast<size_t>(u - 1)] = clustering[u];
  return c;
}

std::vector<int> FromSets(const ClusterSetArray& sets, int k, int n) {
  std::vector<int> c(static_cast<size_t>(std::max(n, 0)), 0);
  for (int q = 1; q <= k && q <= MaxClusters; ++q) {
    for (int u = 1; u <= n; ++u) {
      if (sets[q].test(static_cast<size_t>(u))) c[static_cast<size_t>(u - 1)] = q;
    }
  }
  return c;
}

bool Equivalent(double error, double best) { return best + ZeroError >= error; }

}  // namespace

std::vector<int> CanonicalClustering(const std::vector<int>& clustering) {
  std::map<int, int> renumber;
  std::vector<int> c;
  c.reserve(clustering.size());
  for (int q : clustering) {
    auto [it, added] = renumber.emplace(q, static_cast<int>(renumber.size()) + 1);
    c.push_back(it->second);
  }
  return c;
}

SeriesCollector::SeriesCollector() : least_(EmptyError) {}

void SeriesCollector::RepetitionFiled(const AnalysisState& s) {
  if (s.Error < least_) {
    least_ = s.Error;
    while (!nearLeast_.empty() && !Equivalent(nearLeast_.rbegin()->first, least_)) {
      nearLeast_.erase(std::prev(nearLeast_.end()));
    }
  }
  if (Equivalent(s.Error, least_)) ++nearLeast_[s.Error];
  // A clustering worse than the tenth best now can never be among the final best ten.
  const double limit = s.TopTen[10].Error;
  if (!(s.Error <= limit)) return;
  const std::vector<int> c = CanonicalClustering(FromBytes(s.CurrentClustering, s.UnitCount));
  ++found_[c];
  foundError_[c] = s.Error;
  if (found_.size() > PruneAbove) {
    for (auto it = foundError_.begin(); it != foundError_.end();) {
      if (it->second > limit) {
        found_.erase(it->first);
        it = foundError_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

json DistinctClusterings(const json& bestTen, const std::map<std::vector<int>, int64_t>& found) {
  json distinct = json::array();
  std::map<std::vector<int>, size_t> index;
  for (const json& entry : bestTen) {
    const std::vector<int> c = CanonicalClustering(entry.at("clustering").get<std::vector<int>>());
    auto [it, added] = index.emplace(c, distinct.size());
    if (added) {
      const auto f = found.find(c);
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

json BlockModelJson(const AnalysisState& s) {
  const int n = s.UnitCount;
  const int kc = s.CurrentClusterCount;
  json types = json::array(), errors = json::array(), values = json::array();
  for (int r = 1; r <= kc && r <= MaxClusters; ++r) {
    json typeRow = json::array(), errorRow = json::array(), valueRow = json::array();
    for (int c = 1; c <= kc && c <= MaxClusters; ++c) {
      const int t = s.BlockTypeMatrix[r][c];
      typeRow.push_back(t >= 0 && t < TypeSlots ? json(Trim(s.TypeCode[t])) : json(nullptr));
      errorRow.push_back(s.BlockErrorMatrix[r][c]);
      valueRow.push_back(s.BlockValueMatrix[r][c]);
    }
    types.push_back(typeRow);
    errors.push_back(errorRow);
    values.push_back(valueRow);
  }
  return {{"error", s.Error},
          {"clustering", FromBytes(s.CurrentClustering, n)},
          {"block_types", types},
          {"block_errors", errors},
          {"block_values", s.AveragingRule == 1 ? values : json(nullptr)}};
}

json SeriesCollector::SeriesReported(const AnalysisState& s, const std::string& start) {
  const int n = s.UnitCount;
  const int k = s.ClusterCount;
  json series = {{"start", start}, {"clusters", k}, {"repetitions", s.Repetition - 1}};
  json bestTen = json::array();
  for (int e = 1; e <= 10; ++e) {
    const TopTenEntry& entry = s.TopTen[e];
    if (!(entry.Error < EmptyLimit)) continue;
    bestTen.push_back({{"repetition", entry.Count},
                       {"error", entry.Error},
                       {"clustering", FromSets(entry.Sets, k, n)}});
  }
  int64_t equivalent = 0;
  if (!bestTen.empty()) {
    const double best = s.TopTen[1].Error;
    for (auto [e, count] : nearLeast_) equivalent += Equivalent(e, best) ? count : 0;
  }
  series["best_ten"] = bestTen;
  series["equivalent_optima"] = equivalent;
  series["distinct"] = DistinctClusterings(bestTen, found_);
  if (bestTen.empty()) {
    series["best"] = nullptr;
  } else {
    // The report has just evaluated the best clustering in CurrentClustering.
    series["best"] = BlockModelJson(s);
  }
  nearLeast_.clear();
  least_ = EmptyError;
  found_.clear();
  foundError_.clear();
  return series;
}

json ProblemSettingsJson(const AnalysisState& s) {
  json weights = json::object(), priorities = json::object();
  for (int t = 0; t <= s.LastTypeIndex && t < TypeSlots; ++t) {
    weights[s.TypeName[t]] = s.TypeWeight[t];
    priorities[s.TypeName[t]] = s.TypePriority[t];
  }
  return {{"error_type", s.ErrorType == 2 ? "size" : "constant"},
          {"values", s.AveragingRule == 1 ? "averages" : "without"},
          {"minimal_size", s.MinimalSize},
          {"weights", weights},
          {"priorities", priorities},
          {"dia_density", s.DiaDensity},
          {"out_density", s.OutDensity},
          {"tie_threshold", s.TieThreshold}};
}

json NetworkJson(const AnalysisState& s, const std::string& file) {
  json names = json::array();
  for (int u = 1; u <= s.UnitCount && u <= UnitSlots; ++u) {
    // A state filled by other means than the network reader has only the 10-character names.
    const std::string& name = s.WholeUnitName[u].empty() ? s.UnitName[u] : s.WholeUnitName[u];
    names.push_back(ValidUtf8(TrimRight(name)));
  }
  return {{"file", file}, {"units", s.UnitCount}, {"names", names}};
}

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
      for (const auto& item : j.items())
        keysValid = keysValid && ValidUtf8(item.key()) == item.key();
      if (!keysValid) {
        json valid = json::object();
        for (auto& item : j.items()) valid[ValidUtf8(item.key())] = std::move(item.value());
        j = std::move(valid);
      }
    }
    if (j.is_structured()) {
      for (json& child : j) pending.push_back(&child);
    }
  }
  return doc;
}

json MergeRuns(const std::vector<json>& runs, const std::vector<std::string>& names) {
  if (runs.empty()) throw std::runtime_error("nothing to merge");
  auto fail = [&](size_t i, const std::string& why) {
    throw std::runtime_error(names[i] + ": " + why);
  };
  const json& first = runs[0];
  json sources = json::array();
  struct Group {
    int clusters;
    std::vector<const json*> series;
    std::vector<size_t> offset;  // index of the series' first source in `sources`
  };
  std::vector<Group> groups;
  for (size_t i = 0; i < runs.size(); ++i) {
    const json& run = runs[i];
    if (!run.is_object() || !run.contains("series") || !run.contains("network") ||
        !run.contains("criterion")) {
      fail(i, "not a KARVELT results document");
    }
    if (run.at("network").at("units") != first.at("network").at("units") ||
        run.at("network").at("names") != first.at("network").at("names")) {
      fail(i, "another network than in " + names[0]);
    }
    if (run.at("criterion") != first.at("criterion")) {
      fail(i, "other criterion settings than in " + names[0] + ", so the errors differ in kind");
    }
    const size_t offset = sources.size();
    if (run.contains("merged_from")) {
      for (const json& source : run.at("merged_from")) sources.push_back(source);
    } else {
      sources.push_back(
          {{"file", names[i]}, {"seed", run.at("seed")}, {"command_line", run.at("command_line")}});
      if (run.contains("seed_text")) sources.back()["seed_text"] = run.at("seed_text");
    }
    for (const json& series : run.at("series")) {
      const int k = series.at("clusters").get<int>();
      auto g = std::find_if(groups.begin(), groups.end(),
                            [&](const Group& gr) { return gr.clusters == k; });
      if (g == groups.end()) g = groups.insert(groups.end(), Group{k, {}, {}});
      g->series.push_back(&series);
      g->offset.push_back(offset);
    }
  }

  json merged = first;
  merged.erase("command_line");
  merged["seed"] = nullptr;
  merged.erase("seed_text");
  merged["merged_from"] = sources;
  merged["series"] = json::array();
  for (const Group& g : groups) {
    struct Candidate {
      json entry;
      const json* series;
    };
    std::vector<Candidate> all;
    int64_t repetitions = 0;
    std::map<std::vector<int>, int64_t> found;
    std::string start = g.series.front()->at("start").get<std::string>();
    for (size_t j = 0; j < g.series.size(); ++j) {
      const json& series = *g.series[j];
      repetitions += series.at("repetitions").get<int64_t>();
      if (series.at("start") != start) start = "mixed";
      for (json entry : series.at("best_ten")) {
        const size_t source = entry.contains("run") ? entry.at("run").get<size_t>() : 0;
        entry["run"] = g.offset[j] + source;
        all.push_back({entry, &series});
      }
      for (const json& d : series.at("distinct")) {
        found[d.at("clustering").get<std::vector<int>>()] += d.at("found").get<int64_t>();
      }
    }
    // Earlier runs first among equal errors, as a later result must be strictly better.
    std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
      return a.entry.at("error").get<double>() < b.entry.at("error").get<double>();
    });
    if (all.size() > 10) all.resize(10);
    json bestTen = json::array();
    for (const Candidate& c : all) bestTen.push_back(c.entry);
    int64_t equivalent = 0;
    json best = nullptr;
    if (!all.empty()) {
      const double bestError = all.front().entry.at("error").get<double>();
      best = all.front().series->at("best");
      for (const json* series : g.series) {
        const json& b = series->at("best");
        if (!b.is_null() && Equivalent(b.at("error").get<double>(), bestError)) {
          equivalent += series->at("equivalent_optima").get<int64_t>();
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
  }
  return merged;
}

}  // namespace karvelt
