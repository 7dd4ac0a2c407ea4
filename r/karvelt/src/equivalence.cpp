#include "glue.h"

namespace {

karvelt::api::Network NetworkOfMatrix(const Rcpp::NumericMatrix& m) {
  const int n = m.nrow();
  std::vector<double> values(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) values[static_cast<size_t>(i) * n + j] = m(i, j);
  }
  return karvelt::api::Network(n, std::move(values));
}

Rcpp::NumericMatrix MatrixOf(const std::vector<double>& v, int n) {
  Rcpp::NumericMatrix out(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) out(i, j) = v[static_cast<size_t>(i) * n + j];
  }
  return out;
}

}  // namespace

// [[Rcpp::export]]
Rcpp::NumericMatrix kv_sedist(Rcpp::NumericMatrix M, std::string interaction) {
  return MatrixOf(karvelt::api::StructuralEquivalence(NetworkOfMatrix(M), interaction), M.nrow());
}

// [[Rcpp::export]]
Rcpp::List kv_rege(Rcpp::NumericMatrix M, std::vector<double> E, int iter, bool untilChange,
                   bool useDiag) {
  // An n x n E comes column by column from R; the library reads it row by row.
  const int n = M.nrow();
  if (E.size() == static_cast<size_t>(n) * n) {
    std::vector<double> rows(E.size());
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) rows[static_cast<size_t>(i) * n + j] = E[static_cast<size_t>(j) * n + i];
    }
    E.swap(rows);
  }
  const karvelt::api::RegularEquivalence r =
      karvelt::api::RegularSimilarities(NetworkOfMatrix(M), iter, untilChange, useDiag, E);
  return Rcpp::List::create(Rcpp::Named("E") = MatrixOf(r.similarity, n),
                            Rcpp::Named("iterations") = r.iterations);
}

// [[Rcpp::export]]
std::vector<int> kv_ward(Rcpp::NumericMatrix D, int k, std::string method) {
  const int n = D.nrow();
  std::vector<double> values(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) values[static_cast<size_t>(i) * n + j] = D(i, j);
  }
  return karvelt::api::WardClusters(values, n, k, method);
}
