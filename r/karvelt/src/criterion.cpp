#include "glue.h"

namespace karvelt::r {

namespace {

template <typename T, typename F>
std::vector<std::pair<int, T>> ByType(SEXP given, F value) {
  std::vector<std::pair<int, T>> out;
  if (Rf_isNull(given)) return out;
  const Rcpp::NumericVector v(given);
  const Rcpp::CharacterVector names = v.names();
  for (R_xlen_t i = 0; i < v.size(); ++i) {
    const std::string code = Rcpp::as<std::string>(names[i]);
    const int type = code == "nul"   ? 0
                     : code == "avg" ? api::BlockTypeNumber("den")
                                     : api::BlockTypeNumber(code);
    out.emplace_back(type, value(v[i]));
  }
  return out;
}

}  // namespace

api::Settings SettingsOf(const Rcpp::List& settings) {
  api::Settings s;
  s.errorType = Rcpp::as<std::string>(settings["errorType"]) == "size"
                    ? api::Settings::ErrorType::Size
                    : api::Settings::ErrorType::Constant;
  s.averages = Rcpp::as<bool>(settings["averages"]);
  s.minimalSize = Rcpp::as<int>(settings["minimalSize"]);
  s.tieThreshold = Rcpp::as<int32_t>(settings["tieThreshold"]);
  s.weights = ByType<double>(settings["weights"], [](double w) { return w; });
  s.priorities = ByType<int>(settings["priorities"], [](double p) { return static_cast<int>(p); });
  if (!Rf_isNull(settings["diaDensity"])) s.diaDensity = Rcpp::as<double>(settings["diaDensity"]);
  if (!Rf_isNull(settings["outDensity"])) s.outDensity = Rcpp::as<double>(settings["outDensity"]);
  const std::string approach = Rcpp::as<std::string>(settings["approaches"]);
  s.approach = approach == "val"   ? api::Settings::Approach::Valued
               : approach == "hom" ? api::Settings::Approach::Homogeneity
                                   : api::Settings::Approach::Binary;
  if (!Rf_isNull(settings["preSpecM"])) s.m = Rcpp::as<double>(settings["preSpecM"]);
  s.homogeneity = Rcpp::as<std::string>(settings["homFun"]) == "ad"
                      ? api::Settings::Homogeneity::AbsoluteDeviations
                      : api::Settings::Homogeneity::SumsOfSquares;
  return s;
}

// An evaluation as R matrices: type codes (NA where no type could be chosen), errors, values.
Rcpp::List EvaluationList(const api::Evaluation& e) {
  const int k = e.clusters;
  Rcpp::CharacterMatrix types(k, k);
  Rcpp::NumericMatrix errors(k, k);
  for (int r = 0; r < k; ++r) {
    for (int c = 0; c < k; ++c) {
      const size_t b = static_cast<size_t>(r) * k + c;
      const int t = e.blockTypes[b];
      types(r, c) = t < 0 ? Rcpp::String(NA_STRING) : Rcpp::String(TypeCode(t));
      // Real under the valued approaches; the whole errors as reals under the binary one.
      errors(r, c) = e.blockRealErrors.empty() ? e.blockErrors[b] : e.blockRealErrors[b];
    }
  }
  SEXP values = R_NilValue;
  if (e.hasValues) {
    Rcpp::NumericMatrix v(k, k);
    for (int r = 0; r < k; ++r) {
      for (int c = 0; c < k; ++c) v(r, c) = e.blockValues[static_cast<size_t>(r) * k + c];
    }
    values = v;
  }
  return Rcpp::List::create(Rcpp::Named("err") = e.error, Rcpp::Named("IM") = types,
                            Rcpp::Named("EM") = errors, Rcpp::Named("values") = values,
                            Rcpp::Named("constraintPenalty") = e.constraintPenalty);
}

}  // namespace karvelt::r

// [[Rcpp::export]]
Rcpp::List kv_evaluate(Rcpp::List network, Rcpp::List model, Rcpp::List settings,
                       std::vector<int> clu, int k) {
  using namespace karvelt;
  const api::Problem problem(r::NetworkOf(network), r::ModelOf(model), r::SettingsOf(settings));
  return r::EvaluationList(problem.Evaluate(clu, k));
}
