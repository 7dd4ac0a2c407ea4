#include <R_ext/Utils.h>

#include <atomic>
#include <charconv>
#include <memory>
#include <thread>

#include "glue.h"

namespace karvelt::r {

namespace {

void CheckInterrupt(void*) { R_CheckUserInterrupt(); }

// R's interrupt, asked for without leaving C++ by a long jump: R_ToplevelExec catches the jump
// that an interrupt makes, and says so. Only the thread that called R may ask.
bool Interrupted() { return !R_ToplevelExec(CheckInterrupt, nullptr); }

Rcpp::IntegerVector Partition(const std::vector<int>& p) {
  return Rcpp::IntegerVector(p.begin(), p.end());
}

uint64_t SeedOf(const std::string& text) {
  uint64_t seed = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    throw api::InvalidInput("The seed is a whole number from 0 to 18446744073709551615, not " +
                            text + ".");
  }
  return seed;
}

// The options of a search from R's arguments: `seed` NULL or the seed's decimal digits, `rules`
// list(untilFound, timeLimit, startRule, exact, exactLimit).
api::OptimizeOptions OptionsOf(int k, int rep, SEXP seed, int threads, const Rcpp::List& rules) {
  api::OptimizeOptions o;
  o.clusters = k;
  o.repetitions = rep;
  if (!Rf_isNull(seed)) o.seed = SeedOf(Rcpp::as<std::string>(seed));
  o.threads = threads;
  o.untilFound = Rcpp::as<int32_t>(rules["untilFound"]);
  o.timeLimit = Rcpp::as<double>(rules["timeLimit"]);
  o.startRule = Rcpp::as<std::string>(rules["startRule"]);
  o.exact = Rcpp::as<bool>(rules["exact"]);
  o.exactLimit = Rcpp::as<double>(rules["exactLimit"]);
  return o;
}

// A number where a double holds the seed exactly (every drawn seed), else its decimal digits.
SEXP SeedValue(uint64_t seed) {
  if (seed <= api::ExactSeedLimit) return Rcpp::wrap(static_cast<double>(seed));
  return Rcpp::wrap(std::to_string(seed));
}

}  // namespace

}  // namespace karvelt::r

// The search, one result; `seed` is NULL or the seed's decimal digits, `starts` NULL or a matrix
// of one starting clustering a row, `rules` list(untilFound, timeLimit, startRule, exact,
// exactLimit). An R interrupt ends it after the repetition in progress.
// [[Rcpp::export]]
Rcpp::List kv_optimize(Rcpp::List network, Rcpp::List model, Rcpp::List settings, int k, int rep,
                       SEXP seed, int threads, SEXP starts, Rcpp::List rules) {
  using namespace karvelt;
  api::Problem problem(r::NetworkOf(network), r::ModelOf(model), r::SettingsOf(settings));
  api::OptimizeOptions o = r::OptionsOf(k, rep, seed, threads, rules);
  if (!Rf_isNull(starts)) {
    const Rcpp::IntegerMatrix m(starts);
    for (int i = 0; i < m.nrow(); ++i) {
      const Rcpp::IntegerVector row = m(i, Rcpp::_);
      o.starts.emplace_back(row.begin(), row.end());
    }
  }
  const std::thread::id caller = std::this_thread::get_id();
  bool interrupted = false;
  o.stop = [&] {
    if (!interrupted && std::this_thread::get_id() == caller) interrupted = r::Interrupted();
    return interrupted;
  };
  auto result = std::make_unique<api::OptimizeResult>(problem.Optimize(o));
  const api::OptimizeResult& res = *result;

  Rcpp::NumericVector tenErrors, tenRepetitions;
  Rcpp::List tenClusterings;
  for (const api::FoundClustering& f : res.bestTen) {
    tenErrors.push_back(f.error);
    tenRepetitions.push_back(f.repetition);
    tenClusterings.push_back(r::Partition(f.partition));
  }
  Rcpp::NumericVector distinctErrors, distinctFound, distinctInTen;
  Rcpp::List distinctClusterings;
  for (const api::DistinctClustering& d : res.distinct) {
    distinctErrors.push_back(d.error);
    distinctFound.push_back(static_cast<double>(d.found));
    distinctInTen.push_back(d.inBestTen);
    distinctClusterings.push_back(r::Partition(d.partition));
  }
  Rcpp::RObject cells;  // NULL without a drawing (an Rcpp::List would be list())
  if (res.drawing) {
    const api::PictureCells c = api::CellsOfPicture(res);
    const int n = static_cast<int>(c.order.size());
    Rcpp::LogicalMatrix misfits(n, n);
    for (int p = 0; p < n; ++p) {
      for (int q = 0; q < n; ++q) misfits(p, q) = c.misfits[static_cast<size_t>(p) * n + q] != 0;
    }
    const int kk = static_cast<int>(c.start.size()) - 1;
    Rcpp::LogicalMatrix marked(kk, kk);
    for (int a = 0; a < kk; ++a) {
      for (int b = 0; b < kk; ++b)
        marked(a, b) = c.markedBlocks[static_cast<size_t>(a) * kk + b] != 0;
    }
    cells =
        Rcpp::List::create(Rcpp::Named("order") = c.order, Rcpp::Named("start") = c.start,
                           Rcpp::Named("misfits") = misfits, Rcpp::Named("markedBlocks") = marked);
  }
  Rcpp::List optima;
  for (const std::vector<int>& p : res.optima) optima.push_back(r::Partition(p));
  const Rcpp::List evaluation = r::EvaluationList(res.evaluation);
  Rcpp::List out = Rcpp::List::create(
      Rcpp::Named("err") = res.error, Rcpp::Named("clu") = r::Partition(res.partition),
      Rcpp::Named("IM") = evaluation["IM"], Rcpp::Named("EM") = evaluation["EM"],
      Rcpp::Named("values") = evaluation["values"],
      Rcpp::Named("constraintPenalty") = evaluation["constraintPenalty"],
      Rcpp::Named("bestTen") = Rcpp::List::create(Rcpp::Named("error") = tenErrors,
                                                  Rcpp::Named("repetition") = tenRepetitions,
                                                  Rcpp::Named("clustering") = tenClusterings),
      Rcpp::Named("distinct") = Rcpp::List::create(Rcpp::Named("error") = distinctErrors,
                                                   Rcpp::Named("found") = distinctFound,
                                                   Rcpp::Named("inBestTen") = distinctInTen,
                                                   Rcpp::Named("clustering") = distinctClusterings),
      Rcpp::Named("equivalentOptima") = static_cast<double>(res.equivalentOptima),
      Rcpp::Named("seed") = r::SeedValue(res.seed), Rcpp::Named("clusters") = res.clusters,
      Rcpp::Named("repetitions") = res.repetitions, Rcpp::Named("stopped") = res.stopped,
      Rcpp::Named("interrupted") = interrupted, Rcpp::Named("cells") = cells,
      Rcpp::Named("json") = res.json);
  out["endedBy"] = res.endedBy;
  out["warnings"] = Rcpp::CharacterVector(res.warnings.begin(), res.warnings.end());
  out["certified"] = res.certified;
  out["optima"] = optima;
  out["optimaCount"] = static_cast<double>(res.optimaCount);
  // The result stays whole in C++ for its picture.
  out["result"] = Rcpp::XPtr<api::OptimizeResult>(result.release(), true);
  return out;
}

// [[Rcpp::export]]
void kv_write_picture(SEXP result, std::string path) {
  const Rcpp::XPtr<karvelt::api::OptimizeResult> r(result);
  if (!r.get()) {
    throw karvelt::api::Error(
        "The result's picture is gone (a result saved and read back): run the search again.");
  }
  karvelt::api::WritePicture(*r, path);
}

// [[Rcpp::export]]
bool kv_can_draw_pictures() { return karvelt::api::CanDrawPictures(); }

// [[Rcpp::export]]
std::string kv_version() { return karvelt::api::Version(); }

// The relative fit of `error`, the best error of the search of these arguments (as kv_optimize
// takes them, without starts): list(rf, randomErrors). An R interrupt ends it with an error.
// [[Rcpp::export]]
Rcpp::List kv_relative_fit(Rcpp::List network, Rcpp::List model, Rcpp::List settings, int k,
                           int rep, SEXP seed, int threads, Rcpp::List rules, int m,
                           double error) {
  using namespace karvelt;
  api::Problem problem(r::NetworkOf(network), r::ModelOf(model), r::SettingsOf(settings));
  api::OptimizeOptions o = r::OptionsOf(k, rep, seed, threads, rules);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> interrupted{false};
  o.stop = [&] {
    if (!interrupted && std::this_thread::get_id() == caller) interrupted = r::Interrupted();
    return interrupted.load();
  };
  const api::RelativeFit f = problem.RelativeFitOf(error, o, m);
  return Rcpp::List::create(Rcpp::Named("rf") = f.rf,
                            Rcpp::Named("randomErrors") = Rcpp::wrap(f.randomErrors));
}

// The plot of the error against k of a search at several numbers of clusters: `rf` empty or one
// per k (NA where none could be had).
// [[Rcpp::export]]
void kv_write_k_plot(Rcpp::IntegerVector k, Rcpp::NumericVector err, Rcpp::NumericVector rf,
                     std::string path) {
  std::vector<karvelt::api::KSummaryRow> rows;
  for (R_xlen_t i = 0; i < k.size(); ++i) {
    karvelt::api::KSummaryRow row{k[i], err[i], std::nullopt};
    if (rf.size() == k.size()) row.relativeFit = rf[i];
    rows.push_back(row);
  }
  karvelt::api::WriteKPlot(rows, path);
}
