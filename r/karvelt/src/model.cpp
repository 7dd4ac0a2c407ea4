#include "glue.h"

namespace karvelt::r {

std::string TypeCode(int type) { return type == 0 ? "nul" : api::BlockTypeCode(type); }

api::Model ModelOf(const Rcpp::List& model) {
  if (!model.containsElementNamed("k")) {
    return api::Model::Read(Rcpp::as<std::string>(model["file"]));
  }
  const int k = Rcpp::as<int>(model["k"]);
  const std::vector<int> allowed = Rcpp::as<std::vector<int>>(model["allowed"]);
  std::vector<uint16_t> sets(allowed.begin(), allowed.end());
  std::vector<int32_t> penalties;
  if (!Rf_isNull(model["penalties"])) {
    penalties = Rcpp::as<std::vector<int32_t>>(model["penalties"]);
  }
  std::vector<api::Constraint> constraints;
  if (!Rf_isNull(model["constraints"])) {
    const Rcpp::List c = model["constraints"];
    const std::vector<int> kind = c["kind"], weight = c["weight"], first = c["first"],
                           second = c["second"];
    for (size_t i = 0; i < kind.size(); ++i) {
      constraints.push_back({kind[i], weight[i], first[i], second[i]});
    }
  }
  return api::Model(k, sets, penalties, constraints);
}

}  // namespace karvelt::r

// The type numbers of codes or names ("nul" as blockmodeling writes null, "avg" as it writes the
// density type of the valued approaches).
// [[Rcpp::export]]
Rcpp::IntegerVector kv_type_numbers(std::vector<std::string> codes) {
  Rcpp::IntegerVector numbers(codes.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    numbers[i] = codes[i] == "nul"   ? 0
                 : codes[i] == "avg" ? karvelt::api::BlockTypeNumber("den")
                                     : karvelt::api::BlockTypeNumber(codes[i]);
  }
  return numbers;
}

// [[Rcpp::export]]
Rcpp::CharacterVector kv_type_codes() {
  Rcpp::CharacterVector codes;
  for (int t = 0; t < karvelt::api::BlockTypeCount(); ++t) codes.push_back(karvelt::r::TypeCode(t));
  return codes;
}

// [[Rcpp::export]]
Rcpp::List kv_read_model(std::string path) {
  const karvelt::api::Model m = karvelt::api::Model::Read(path);
  const int k = m.Clusters();
  std::vector<int> allowed, penalties;
  for (int r = 0; r < k; ++r) {
    for (int c = 0; c < k; ++c) {
      allowed.push_back(m.Allowed(r, c));
      penalties.push_back(m.Penalty(r, c));
    }
  }
  std::vector<int> kind, weight, first, second;
  for (const karvelt::api::Constraint& c : m.Constraints()) {
    kind.push_back(c.kind);
    weight.push_back(c.weight);
    first.push_back(c.first);
    second.push_back(c.second);
  }
  return Rcpp::List::create(
      Rcpp::Named("k") = k, Rcpp::Named("allowed") = allowed, Rcpp::Named("penalties") = penalties,
      Rcpp::Named("constraints") =
          Rcpp::List::create(Rcpp::Named("kind") = kind, Rcpp::Named("weight") = weight,
                             Rcpp::Named("first") = first, Rcpp::Named("second") = second),
      Rcpp::Named("warnings") = m.Warnings(), Rcpp::Named("file") = m.File(),
      Rcpp::Named("digest") = m.Digest());
}
