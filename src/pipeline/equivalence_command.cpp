/*
 * Computes a units by units matrix of how alike the units of a network are and prints it as JSON
 * or as text. The network comes from ReadNetworkAsRunDoes, so the same files are accepted and
 * refused as in a run. Both methods fill one row-major matrix that the two printers share.
 * Exceptions from reading or computing end as one line on `err` and a failure status.
 */
#include "pipeline/equivalence_command.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "equivalence/equivalence.h"
#include "pipeline/command_line.h"
#include "pipeline/convert_command.h"

namespace karvelt {

using nlohmann::json;

int Equivalence(const EquivalenceOptions& o, std::ostream& out, std::ostream& err) {
  try {
    const ForeignNetwork net = ReadNetworkAsRunDoes(o.network, o.weight);
    const int n = net.Units();
    std::vector<double> m;
    int rounds = 0;
    // Any method name but "rege" takes the structural branch, where `rounds` stays 0 and is not
    // printed.
    if (o.method == "rege") {
      equivalence::RegeResult r = equivalence::RegularSimilarities(net.values, n, o.iterations);
      m = std::move(r.similarity);
      // The rounds reported by the computation are kept apart from the iterations asked for; the
      // JSON gives both.
      rounds = r.iterations;
    } else {
      m = equivalence::StructuralDistances(net.values, n,
                                           equivalence::InteractionNamed(o.interaction));
    }
    // Cell (i, j) is at i * un + j, so row 2, column 3 of 5 units is element 13. Indexing in
    // size_t keeps the product from overflowing int in large networks.
    const size_t un = static_cast<size_t>(n);
    if (o.json) {
      json rows = json::array();
      for (size_t i = 0; i < un; ++i) {
        json row = json::array();
        // A distance without columns to compare (two units, loops ignored) is null.
        for (size_t j = 0; j < un; ++j) {
          const double v = m[i * un + j];
          // v == v is false for NaN alone.
          row.push_back(v == v ? json(v) : json(nullptr));
        }
        rows.push_back(std::move(row));
      }
      json doc = {{"network", o.network}, {"method", o.method}, {"units", n},
                  {"names", net.names}, {"matrix", rows}};
      if (o.method == "rege") {
        doc["iterations"] = o.iterations;
        doc["rounds"] = rounds;
      } else {
        doc["interaction"] = o.interaction;
      }
      out << doc.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    } else {
      out << o.network << ": " << n << " units, "
          << (o.method == "rege" ? "regular equivalence (REGE similarities, " +
                                       std::to_string(rounds) + " rounds)"
                                 : "structural equivalence (distances, " + o.interaction + ")")
          << "\n";
      for (size_t i = 0; i < un; ++i) {
        out << net.names[i];
        for (size_t j = 0; j < un; ++j) {
          char text[32];
          std::snprintf(text, sizeof text, " %.6f", m[i * un + j]);
          out << text;
        }
        out << "\n";
      }
    }
    out.flush();
    return out ? ExitOk : ExitFailure;
  } catch (const std::exception& e) {
    err << "karvelt-console: " << e.what() << "\n";
    return ExitFailure;
  }
}

}  // namespace karvelt
