#include "glue.h"

namespace karvelt::r {

namespace {

api::Network FromValues(const Rcpp::List& network) {
  const Rcpp::NumericMatrix m = network["values"];
  const int n = m.nrow();
  if (m.ncol() != n) {
    throw api::InvalidInput("The matrix must be n x n, not " + std::to_string(m.nrow()) + " x " +
                            std::to_string(m.ncol()) + ".");
  }
  // R keeps a matrix column by column; the library takes it row by row.
  std::vector<double> values(static_cast<size_t>(n) * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) values[static_cast<size_t>(i) * n + j] = m(i, j);
  }
  std::vector<std::string> names;
  if (!Rf_isNull(network["names"])) names = Rcpp::as<std::vector<std::string>>(network["names"]);
  return api::Network(n, values, names);
}

}  // namespace

api::Network NetworkOf(const Rcpp::List& network) {
  api::Network given = FromValues(network);
  const std::string file = Rf_isNull(network["file"]) ? "" : Rcpp::as<std::string>(network["file"]);
  if (file.empty()) return given;
  try {
    api::Network read = api::Network::Read(file);
    if (read.RealValues() == given.RealValues() && read.Names() == given.Names()) return read;
  } catch (const api::Error&) {
    // The file is gone or changed: the matrix is what counts.
  }
  return given;
}

}  // namespace karvelt::r

// [[Rcpp::export]]
Rcpp::List kv_read_network(std::string path) {
  const karvelt::api::Network net = karvelt::api::Network::Read(path);
  // Every function here takes an n x n matrix.
  if (net.IsTwoMode()) {
    Rcpp::stop("The network file " + path + " holds a two-mode network (" +
               std::to_string(net.Rows()) + " row units and " + std::to_string(net.Columns()) +
               " column units), and a one-mode network is read here.");
  }
  const int n = net.Units();
  Rcpp::NumericMatrix m(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) m(i, j) = net.RealValue(i, j);
  }
  return Rcpp::List::create(Rcpp::Named("values") = m, Rcpp::Named("names") = net.Names(),
                            Rcpp::Named("file") = net.File());
}

// The library's limits, so that sizes given in R are checked before anything of that size is made.
// [[Rcpp::export]]
Rcpp::List kv_limits() {
  return Rcpp::List::create(Rcpp::Named("units") = karvelt::api::UnitLimit(),
                            Rcpp::Named("clusters") = karvelt::api::ClusterLimit());
}
