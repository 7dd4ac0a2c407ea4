// The Rcpp glue of the package, one file per topic of the library API. It converts R values to
// the library's and back; the library does the work. The R functions of R/ check and shape the
// arguments and reach these through the names kv_*.
#pragma once

#include <Rcpp.h>

#include <string>

#include "karvelt/karvelt.h"

namespace karvelt::r {

// A network given as list(values = n x n numeric matrix, names = character, file = text): the
// file's own network when `file` names one that holds these values and names, so that results
// and pictures name it as the console does.
api::Network NetworkOf(const Rcpp::List& network);
// A model given as list(file = path) or list(k, allowed, penalties, constraints).
api::Model ModelOf(const Rcpp::List& model);
// The criterion's settings as list(errorType, minimalSize, weights, priorities, diaDensity,
// outDensity, tieThreshold, averages, approaches, preSpecM, homFun).
api::Settings SettingsOf(const Rcpp::List& settings);

// An evaluation as list(err, IM, EM, values, constraintPenalty), k x k matrices.
Rcpp::List EvaluationList(const api::Evaluation& e);

// Type codes in blockmodeling's spelling: "nul" for null, the library's codes otherwise.
std::string TypeCode(int type);

}  // namespace karvelt::r
