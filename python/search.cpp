#include <atomic>
#include <mutex>

#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "bindings.h"
#include "karvelt/karvelt.h"

namespace karvelt::python {

namespace {

py::array_t<int> Partition(const std::vector<int>& p) {
  py::array_t<int> a(static_cast<py::ssize_t>(p.size()));
  std::copy(p.begin(), p.end(), a.mutable_data());
  return a;
}

// The numbers of clusters: one, or a sequence of them (a list, a range, a numpy array).
std::vector<int> ClusterNumbers(const py::object& clusters, bool& several) {
  several = !py::isinstance<py::int_>(clusters) && py::hasattr(clusters, "__iter__") &&
            !py::isinstance<py::str>(clusters) && !py::isinstance<py::bytes>(clusters);
  if (!several) return {WholeNumber(clusters, "clusters")};
  std::vector<int> ks;
  for (py::handle k : py::iter(clusters)) ks.push_back(WholeNumber(k, "A number of clusters"));
  return ks;
}

// The options of a search from its keywords, each checked as its parameter documents.
api::OptimizeOptions OptionsOf(int clusters, const py::object& repetitions,
                               const py::object& seed, const py::object& threads,
                               const py::object& exact, const py::object& exactLimit,
                               const py::object& untilFound, const py::object& timeLimit,
                               const py::object& startRule) {
  api::OptimizeOptions o;
  o.clusters = clusters;
  o.repetitions = WholeNumber(repetitions, "repetitions");
  if (!seed.is_none()) o.seed = UnsignedNumber(seed, "seed");
  o.threads = threads.is_none() ? 0 : WholeNumber(threads, "threads");
  o.exact = Flag(exact, "exact");
  o.exactLimit = RealNumber(exactLimit, "exact_limit");
  o.untilFound = untilFound.is_none() ? 0 : WholeNumber(untilFound, "until_found");
  o.timeLimit = timeLimit.is_none() ? 0.0 : RealNumber(timeLimit, "time_limit");
  o.startRule = TextArgument(startRule, "start_rule");
  return o;
}

// Runs the search without the GIL: one series, or one for each number of clusters. A
// KeyboardInterrupt (a signal, or one raised in the progress callback) ends it after the
// repetition in progress; the caller learns of it from the flag.
py::tuple Optimize(api::Problem& p, const py::object& clusters, const py::object& repetitions,
                   const py::object& seed, const py::object& threads, const py::object& starts,
                   const py::object& progress, const py::object& exact,
                   const py::object& exactLimit, const py::object& untilFound,
                   const py::object& timeLimit, const py::object& startRule) {
  bool several = false;
  const std::vector<int> ks = ClusterNumbers(clusters, several);
  api::OptimizeOptions o = OptionsOf(ks.empty() ? 0 : ks.front(), repetitions, seed, threads,
                                     exact, exactLimit, untilFound, timeLimit, startRule);
  if (!starts.is_none()) {
    for (py::handle start : starts)
      o.starts.push_back(WholeNumbers(start, "A starting clustering"));
  }
  // The first Python exception of a signal handler or of the callback stops the search; it is
  // raised again once the search has ended (a KeyboardInterrupt by the caller, with the result).
  bool interrupted = false;
  PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
  auto keep = [&] {
    if (interrupted) {
      PyErr_Clear();
      return;
    }
    interrupted = true;
    PyErr_Fetch(&type, &value, &trace);
  };
  o.stop = [&] {
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() != 0) keep();
    return interrupted;
  };
  if (!progress.is_none()) {
    o.progress = [&](int32_t done, int32_t planned) {
      py::gil_scoped_acquire gil;
      if (interrupted) return;
      PyObject* back = PyObject_CallFunction(progress.ptr(), "ii", done, planned);
      if (back) {
        Py_DECREF(back);
      } else {
        keep();
      }
    };
  }
  std::vector<api::OptimizeResult> results;
  {
    py::gil_scoped_release release;
    try {
      if (several) {
        results = p.Optimize(o, ks);
      } else {
        results.push_back(p.Optimize(o));
      }
    } catch (...) {
      py::gil_scoped_acquire gil;
      Py_XDECREF(type);
      Py_XDECREF(value);
      Py_XDECREF(trace);
      throw;
    }
  }
  bool keyboard = false;
  if (interrupted) {
    keyboard = PyErr_GivenExceptionMatches(type, PyExc_KeyboardInterrupt);
    if (!keyboard) {
      PyErr_Restore(type, value, trace);
      throw py::error_already_set();
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(trace);
  }
  py::list found;
  for (api::OptimizeResult& r : results) found.append(std::move(r));
  return py::make_tuple(found, keyboard, several);
}

// The relative fit of `error`, without the GIL; a KeyboardInterrupt (or another exception of a
// signal handler) ends it and is raised.
py::dict RelativeFitOf(api::Problem& p, double error, int clusters, const py::object& repetitions,
                       const py::object& seed, const py::object& threads, int randomisations,
                       const py::object& exact, const py::object& exactLimit,
                       const py::object& untilFound, const py::object& timeLimit,
                       const py::object& startRule) {
  api::OptimizeOptions o = OptionsOf(clusters, repetitions, seed, threads, exact, exactLimit,
                                     untilFound, timeLimit, startRule);
  std::atomic<bool> interrupted{false};
  std::mutex once;
  PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
  o.stop = [&] {
    if (interrupted) return true;
    std::lock_guard<std::mutex> lock(once);
    py::gil_scoped_acquire gil;
    if (!interrupted && PyErr_CheckSignals() != 0) {
      PyErr_Fetch(&type, &value, &trace);
      interrupted = true;
    }
    return interrupted.load();
  };
  api::RelativeFit f;
  {
    py::gil_scoped_release release;
    try {
      f = p.RelativeFitOf(error, o, randomisations);
    } catch (...) {
      if (!interrupted) throw;
    }
  }
  if (interrupted) {
    PyErr_Restore(type, value, trace);
    throw py::error_already_set();
  }
  py::dict d;
  d["rf"] = f.rf;
  d["error"] = f.error;
  d["randomisations"] = f.randomisations;
  d["mean_error"] = f.meanError;
  d["sd"] = f.sd;
  d["min"] = f.min;
  d["max"] = f.max;
  d["random_errors"] = f.randomErrors;
  d["seed"] = *o.seed;
  return d;
}

}  // namespace

// The network and model of the examples below.
#define KARVELT_RING_EXAMPLE                                                               \
  "    >>> r = karvelt.optimize(np.roll(np.eye(6), 1, axis=1), [\"null\", \"complete\"], " \
  "2, seed=1)\n"

void BindSearch(py::module_& m) {
  // Scan.plot's writer: (clusters, error, rf or None) per row.
  m.def(
      "_write_k_plot",
      [](const std::vector<std::tuple<int, double, std::optional<double>>>& rows,
         const py::object& path) {
        const std::string file = PathArgument(path, "path");
        std::vector<api::KSummaryRow> summary;
        for (const auto& [k, error, rf] : rows) summary.push_back({k, error, rf});
        py::gil_scoped_release release;
        api::WriteKPlot(summary, file);
      },
      py::arg("rows"), py::arg("path"));
  py::class_<api::FoundClustering>(
      m, "Found", R"doc(A clustering among the best ten of a search (Result.best_ten).

Its fields: .error, .partition, .repetition.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.best_ten[0]
    <karvelt.Found error=6.0 repetition=1>
)doc")
      .def_readonly("error", &api::FoundClustering::error, R"doc(The clustering's error.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.best_ten[0].error
    6.0
)doc")
      .def_readonly("repetition", &api::FoundClustering::repetition,
                    R"doc(The repetition that found it, from 1.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.best_ten[0].repetition
    1
)doc")
      .def_property_readonly(
          "partition", [](const api::FoundClustering& f) { return Partition(f.partition); },
          R"doc(Each unit's cluster, 1..k, a numpy array in the order of the units.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> len(r.best_ten[0].partition)
    6
)doc")
      .def("__repr__", [](const api::FoundClustering& f) {
        return "<karvelt.Found error=" + Real(f.error) +
               " repetition=" + std::to_string(f.repetition) + ">";
      });
  py::class_<api::DistinctClustering>(
      m, "Distinct",
      R"doc(A distinct clustering among the best ten of a search (Result.distinct): the same
partition found again, or under other cluster numbers, is one entry, its clusters renumbered
in the order their first units appear.

Its fields: .error, .partition, .found, .in_best_ten.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> [d.found for d in r.distinct]
    [...]
)doc")
      .def_readonly("error", &api::DistinctClustering::error, R"doc(The clustering's error.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.distinct[0].error
    6.0
)doc")
      .def_readonly("found", &api::DistinctClustering::found,
                    R"doc(How many repetitions of the series ended in this clustering.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.distinct[0].found >= 1
    True
)doc")
      .def_readonly("in_best_ten", &api::DistinctClustering::inBestTen,
                    R"doc(How many entries of the best ten are this clustering.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> sum(d.in_best_ten for d in r.distinct) == len(r.best_ten)
    True
)doc")
      .def_property_readonly(
          "partition", [](const api::DistinctClustering& d) { return Partition(d.partition); },
          R"doc(Each unit's cluster, 1..k, a numpy array in the order of the units.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.distinct[0].partition.max()
    2
)doc")
      .def("__repr__", [](const api::DistinctClustering& d) {
        return "<karvelt.Distinct error=" + Real(d.error) + " found=" + std::to_string(d.found) +
               ">";
      });
  py::class_<api::OptimizeResult>(
      m, "Result",
      R"doc(The result of a search (karvelt.optimize): the best clustering found, the best
ten, and the document run --json writes.

Its fields: .error, .partition, .evaluation, .best_ten, .distinct, .equivalent_optima, .seed,
.clusters, .repetitions, .stopped, .ended_by, .warnings, .certified, .optima, .optima_count;
.to_json(), .picture(path), .to_pandas(). In a notebook a result shows its picture.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.clusters, r.error, r.seed
    (2, 6.0, 1)
)doc")
      .def_readonly("error", &api::OptimizeResult::error,
                    R"doc(The error of the best clustering found (a float).

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.error
    6.0
)doc")
      .def_readonly("seed", &api::OptimizeResult::seed,
                    R"doc(The seed of the search: the one given, or the one drawn (0 to 2**53 - 1).

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.seed
    1
)doc")
      .def_readonly("clusters", &api::OptimizeResult::clusters,
                    R"doc(The number of clusters of the series.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.clusters
    2
)doc")
      .def_readonly(
          "repetitions", &api::OptimizeResult::repetitions,
          R"doc(The repetitions run (fewer than asked where until_found, time_limit or a stop
ended the series).

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.repetitions
    50
)doc")
      .def_readonly("stopped", &api::OptimizeResult::stopped,
                    R"doc(True where a stop (Ctrl-C, Problem.request_stop) ended the search.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.stopped
    False
)doc")
      .def_readonly(
          "equivalent_optima", &api::OptimizeResult::equivalentOptima,
          R"doc(How many repetitions of the series ended with an error equal to the best (within
the program's zero, a difference below 0.000001).

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.equivalent_optima
    50
)doc")
      .def_readonly("best_ten", &api::OptimizeResult::bestTen,
                    R"doc(The best ten clusterings found, best first: a list of Found (.error,
.partition, .repetition).

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> len(r.best_ten)
    10
)doc")
      .def_readonly("distinct", &api::OptimizeResult::distinct,
                    R"doc(The distinct clusterings among the best ten: a list of Distinct (.error,
.partition, .found, .in_best_ten).

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.distinct[0].error
    6.0
)doc")
      .def_readonly("evaluation", &api::OptimizeResult::evaluation,
                    R"doc(The Evaluation of the best clustering: its block types, block errors and
values, as the list file prints them.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.evaluation.block_errors.tolist()
    [[...], [...]]
)doc")
      .def_readonly(
          "ended_by", &api::OptimizeResult::endedBy,
          R"doc(What ended the series: "repetitions", "until-found", "time-limit", "stop", or
"exact" for an exact search.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.ended_by
    'repetitions'
)doc")
      .def_readonly("warnings", &api::OptimizeResult::warnings,
                    R"doc(Where the result may be no optimum (its best found only once), a list of
str; each is also given as a Python warning.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.warnings
    []
)doc")
      .def_readonly("certified", &api::OptimizeResult::certified,
                    R"doc(True for an exact search (exact=True): the best is then the optimum.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.certified
    False
)doc")
      .def_readonly("optima_count", &api::OptimizeResult::optimaCount,
                    R"doc(An exact search's number of optimal clusterings (0 for a random search).

Example:
    >>> karvelt.optimize(np.ones((4, 4)), ["complete"], 2, exact=True).optima_count
    7
)doc")
      .def_property_readonly(
          "optima",
          [](const api::OptimizeResult& r) {
            py::list optima;
            for (const auto& c : r.optima) optima.append(Partition(c));
            return optima;
          },
          R"doc(An exact search's optimal clusterings (the first 1000 of .optima_count), a list of
numpy arrays; empty for a random search.

Example:
    >>> karvelt.optimize(np.ones((3, 3)), ["complete"], 2, exact=True).optima[0].tolist()
    [1, 1, 2]
)doc")
      .def_property_readonly(
          "partition", [](const api::OptimizeResult& r) { return Partition(r.partition); },
          R"doc(The best clustering: each unit's cluster, 1..k, a numpy array in the order of the
units.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.partition.tolist()
    [...]
)doc")
      .def(
          "to_json", [](const api::OptimizeResult& r) { return Text(r.json); },
          R"doc(The results document, a str of JSON: the one karvelt-console run --json writes for
the same problem and seed, with null where only a command line has something (see
docs/python.md).

Returns a str.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> json.loads(r.to_json())["series"][0]["clusters"]
    2
)doc")
      .def(
          "picture",
          [](const api::OptimizeResult& r, const py::object& path) {
            const std::string file = PathArgument(path, "path");
            py::gil_scoped_release release;
            api::WritePicture(r, file);
          },
          py::arg("path"),
          R"doc(Writes the picture of the best clustering: the units in the order of their clusters,
each block with its type and error, the misfitting ties marked, as the console's run --picture
draws that series.

path    the file, a str or a pathlib.Path; PNG, SVG or PDF by its extension (another one raises
        karvelt.InvalidInput). A build without Qt 6 Gui and Svg raises karvelt.Error
        (karvelt.CAN_DRAW_PICTURES tells).

Returns None.

Example:
)doc" KARVELT_RING_EXAMPLE R"doc(    >>> r.picture("ring.svg")
)doc")
      .def("__repr__", [](const api::OptimizeResult& r) {
        return "<karvelt.Result clusters=" + std::to_string(r.clusters) +
               " error=" + Real(r.error) + ">";
      });
  py::reinterpret_borrow<py::class_<api::Problem>>(m.attr("Problem"))
      .def("optimize", &Optimize, py::arg("clusters"), py::arg("repetitions"), py::arg("seed"),
           py::arg("threads"), py::arg("starts"), py::arg("progress"), py::arg("exact") = false,
           py::arg("exact_limit") = 3e8, py::arg("until_found") = py::none(),
           py::arg("time_limit") = py::none(), py::arg("start_rule") = "mix",
           R"doc(The search as karvelt.optimize runs it, without its Python warnings and its
KeyboardInterrupt: help(karvelt.optimize) tells the parameters.

clusters            one number of clusters, or several.
repetitions         the random starts of a series.
seed                a whole number 0..2**64 - 1, or None to draw one.
threads             worker threads, None or 0 for all.
starts              None, or a list of starting partitions.
progress            None, or a callable progress(done, planned).
exact=False         True searches every partition.
exact_limit=3e8     the most partitions of an exact search.
until_found=None    N ends a series once its best was found N times.
time_limit=None     SECONDS ends a series after the repetition that passes them.
start_rule="mix"    "mix", "profiles" or "uniform".

Returns a tuple: the list of one Result per series, whether a KeyboardInterrupt stopped the
search, and whether several numbers of clusters were given.

Example:
    >>> p = karvelt.Problem(karvelt.Network(np.ones((3, 3))), karvelt.Model(["complete"]))
    >>> results, interrupted, several = p.optimize(2, 5, 1, None, None, None)
    >>> results[0].error, interrupted, several
    (0.0, False, False)
)doc")
      .def("relative_fit", &RelativeFitOf, py::arg("error"), py::arg("clusters"),
           py::arg("repetitions"), py::arg("seed"), py::arg("threads"), py::arg("randomisations"),
           py::arg("exact") = false, py::arg("exact_limit") = 3e8,
           py::arg("until_found") = py::none(), py::arg("time_limit") = py::none(),
           py::arg("start_rule") = "mix",
           R"doc(The relative fit as karvelt.relative_fit computes it, of the best error `error`
of the search with these settings: help(karvelt.relative_fit) tells the parameters.

error               the best error of the search.
clusters            its number of clusters.
repetitions         the random starts of each search.
seed                a whole number 0..2**64 - 1, or None to draw one.
threads             threads the randomisations run on side by side, None or 0 for all.
randomisations      how many randomised networks are searched.
exact=False         True searches every partition.
exact_limit=3e8     the most partitions of an exact search.
until_found=None    N ends a search once its best was found N times.
time_limit=None     SECONDS ends a search after the repetition that passes them.
start_rule="mix"    "mix", "profiles" or "uniform".

Returns a dict as karvelt.relative_fit's, without "result".

Example:
    >>> p = karvelt.Problem(karvelt.Network(np.roll(np.eye(6), 1, axis=1)),
    ...                     karvelt.Model(["null", "complete"]))
    >>> fit = p.relative_fit(6.0, 2, 10, 1, None, 20)
    >>> fit["randomisations"], len(fit["random_errors"])
    (20, 20)
)doc")
      .def("request_stop", &api::Problem::RequestStop,
           R"doc(Asks the search in progress to end after its repetition; any thread may call it.
The Result then has .stopped True.

Returns None.

Example:
    >>> p = karvelt.Problem(karvelt.Network(np.ones((3, 3))), karvelt.Model(["complete"]))
    >>> p.request_stop()
)doc");
}

}  // namespace karvelt::python
