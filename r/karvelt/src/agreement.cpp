#include "glue.h"

// [[Rcpp::export]]
Rcpp::NumericVector kv_compare(std::vector<int> clu1, std::vector<int> clu2) {
  const karvelt::api::Agreement g = karvelt::api::Compare(clu1, clu2);
  return Rcpp::NumericVector::create(Rcpp::Named("ari") = g.ari, Rcpp::Named("rand") = g.rand,
                                     Rcpp::Named("nmi") = g.nmi, Rcpp::Named("vi") = g.vi);
}
