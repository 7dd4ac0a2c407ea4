/*
 * Measures how far two clusterings of the same units agree, either for two partition files or for
 * the best clustering of each series in a results document. Both ways go through ComparePartitions
 * and AgreementJson, so the measures carry the same field names in either output. Compare turns
 * exceptions into a message and an exit status, while AddComparisons lets them pass to its caller.
 */
#include "pipeline/compare_command.h"

#include <cstdio>
#include <set>
#include <stdexcept>

#include "pipeline/command_line.h"
#include "search/engine_search.h"
#include "pipeline/run_checks.h"

namespace karvelt {

using nlohmann::json;

namespace {

std::string Fixed(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", x);
  return text;
}

// Counts the distinct numbers, not the highest one: 1, 1, 3 gives 2 clusters.
size_t Clusters(const std::vector<int>& partition) {
  return std::set<int>(partition.begin(), partition.end()).size();
}

}  // namespace

json AgreementJson(const Agreement& g) {
  return {{"ari", g.ari}, {"rand", g.rand}, {"nmi", g.nmi}, {"vi", g.vi}};
}

int Compare(const CompareOptions& o, std::ostream& out, std::ostream& err) {
  try {
    CheckInputFile("first partition file", o.first);
    CheckInputFile("second partition file", o.second);
    // Runs of networks beyond a session's units write partition files as large.
    const int most = problem::UnitLimit;
    const std::vector<int> a = ReadStartPartition(o.first, "first partition file", most);
    const std::vector<int> b = ReadStartPartition(o.second, "second partition file", most);
    // Units are matched by position alone, so partitions of unequal length have no common units to
    // compare.
    if (a.size() != b.size()) {
      throw std::runtime_error(o.first + " partitions " + std::to_string(a.size()) + " units, " +
                               o.second + " " + std::to_string(b.size()) +
                               ": only partitions of the same units can be compared");
    }
    const Agreement g = ComparePartitions(a, b);
    if (o.json) {
      json doc = {{"first", {{"file", o.first}, {"clusters", Clusters(a)}}},
                  {"second", {{"file", o.second}, {"clusters", Clusters(b)}}},
                  {"units", a.size()}};
      // Puts the measures at the top level of the document, beside "first", "second" and "units".
      doc.update(AgreementJson(g));
      // File names need not be valid UTF-8; without the replace handler dump would throw on such a
      // name.
      out << doc.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    } else {
      out << o.first << " (" << Clusters(a) << " clusters) and " << o.second << " ("
          << Clusters(b) << " clusters), " << a.size() << " units\n"
          << "ARI  " << Fixed(g.ari) << "  adjusted Rand index\n"
          << "Rand " << Fixed(g.rand) << "  Rand index\n"
          << "NMI  " << Fixed(g.nmi) << "  normalised mutual information (Danon et al.)\n"
          << "VI   " << Fixed(g.vi) << "  variation of information (natural logarithm)\n";
    }
    out.flush();
    // After the flush the stream's state also covers a write that failed late, as on a full disk.
    return out ? ExitOk : ExitFailure;
  } catch (const std::exception& e) {
    err << "karvelt-console: " << e.what() << "\n";
    return ExitFailure;
  }
}

void AddComparisons(json& results, const std::vector<int>& partition, const std::string& file) {
  // A run that failed has null results, which are left as they are.
  if (!results.is_object() || !results.contains("series")) return;
  for (json& series : results["series"]) {
    const json& best = series.at("best");
    if (!best.is_object() || !best.contains("clustering")) continue;
    const std::vector<int> c = best.at("clustering").get<std::vector<int>>();
    if (c.size() != partition.size()) continue;
    json compare = {{"partition", file}};
    compare.update(AgreementJson(ComparePartitions(c, partition)));
    series["compare"] = compare;
  }
}

}  // namespace karvelt
