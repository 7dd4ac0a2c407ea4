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

// Runs the search without the GIL: one series, or one for each number of clusters. A
// KeyboardInterrupt (a signal, or one raised in the progress callback) ends it after the
// repetition in progress; the caller learns of it from the flag.
py::tuple Optimize(api::Problem& p, const py::object& clusters, const py::object& repetitions,
                   const py::object& seed, const py::object& threads, const py::object& starts,
                   const py::object& progress, const py::object& exact,
                   const py::object& exactLimit, const py::object& untilFound,
                   const py::object& timeLimit, const py::object& startRule) {
  api::OptimizeOptions o;
  bool several = false;
  const std::vector<int> ks = ClusterNumbers(clusters, several);
  o.clusters = ks.empty() ? 0 : ks.front();
  o.repetitions = WholeNumber(repetitions, "repetitions");
  if (!seed.is_none()) o.seed = UnsignedNumber(seed, "seed");
  o.threads = threads.is_none() ? 0 : WholeNumber(threads, "threads");
  o.exact = Flag(exact, "exact");
  o.exactLimit = RealNumber(exactLimit, "exact_limit");
  o.untilFound = untilFound.is_none() ? 0 : WholeNumber(untilFound, "until_found");
  o.timeLimit = timeLimit.is_none() ? 0.0 : RealNumber(timeLimit, "time_limit");
  o.startRule = TextArgument(startRule, "start_rule");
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

}  // namespace

void BindSearch(py::module_& m) {
  py::class_<api::FoundClustering>(m, "Found", "A clustering among the best ten")
      .def_readonly("error", &api::FoundClustering::error)
      .def_readonly("repetition", &api::FoundClustering::repetition)
      .def_property_readonly("partition",
                             [](const api::FoundClustering& f) { return Partition(f.partition); })
      .def("__repr__", [](const api::FoundClustering& f) {
        return "<karvelt.Found error=" + std::to_string(f.error) +
               " repetition=" + std::to_string(f.repetition) + ">";
      });
  py::class_<api::DistinctClustering>(m, "Distinct", "A distinct clustering among the best ten")
      .def_readonly("error", &api::DistinctClustering::error)
      .def_readonly("found", &api::DistinctClustering::found)
      .def_readonly("in_best_ten", &api::DistinctClustering::inBestTen)
      .def_property_readonly(
          "partition", [](const api::DistinctClustering& d) { return Partition(d.partition); })
      .def("__repr__", [](const api::DistinctClustering& d) {
        return "<karvelt.Distinct error=" + std::to_string(d.error) +
               " found=" + std::to_string(d.found) + ">";
      });
  py::class_<api::OptimizeResult>(m, "Result", "The result of a search")
      .def_readonly("error", &api::OptimizeResult::error)
      .def_readonly("seed", &api::OptimizeResult::seed)
      .def_readonly("clusters", &api::OptimizeResult::clusters)
      .def_readonly("repetitions", &api::OptimizeResult::repetitions)
      .def_readonly("stopped", &api::OptimizeResult::stopped)
      .def_readonly("equivalent_optima", &api::OptimizeResult::equivalentOptima)
      .def_readonly("best_ten", &api::OptimizeResult::bestTen)
      .def_readonly("distinct", &api::OptimizeResult::distinct)
      .def_readonly("evaluation", &api::OptimizeResult::evaluation)
      .def_readonly("ended_by", &api::OptimizeResult::endedBy)
      .def_readonly("warnings", &api::OptimizeResult::warnings)
      .def_readonly("certified", &api::OptimizeResult::certified)
      .def_readonly("optima_count", &api::OptimizeResult::optimaCount)
      .def_property_readonly("optima",
                             [](const api::OptimizeResult& r) {
                               py::list optima;
                               for (const auto& c : r.optima) optima.append(Partition(c));
                               return optima;
                             })
      .def_property_readonly("partition",
                             [](const api::OptimizeResult& r) { return Partition(r.partition); })
      .def("to_json", [](const api::OptimizeResult& r) { return Text(r.json); })
      .def(
          "picture",
          [](const api::OptimizeResult& r, const py::object& path) {
            const std::string file =
                py::module_::import("os").attr("fspath")(path).cast<std::string>();
            py::gil_scoped_release release;
            api::WritePicture(r, file);
          },
          py::arg("path"),
          "Writes the picture of the best clustering, as PNG, SVG or PDF by the file name's "
          "extension.")
      .def("__repr__", [](const api::OptimizeResult& r) {
        return "<karvelt.Result clusters=" + std::to_string(r.clusters) +
               " error=" + std::to_string(r.error) + ">";
      });
  py::reinterpret_borrow<py::class_<api::Problem>>(m.attr("Problem"))
      .def("optimize", &Optimize, py::arg("clusters"), py::arg("repetitions"), py::arg("seed"),
           py::arg("threads"), py::arg("starts"), py::arg("progress"), py::arg("exact") = false,
           py::arg("exact_limit") = 3e8, py::arg("until_found") = py::none(),
           py::arg("time_limit") = py::none(), py::arg("start_rule") = "mix",
           "The search as karvelt.optimize runs it: a list of one Result per series, whether a "
           "KeyboardInterrupt stopped it, and whether several numbers of clusters were given")
      .def("request_stop", &api::Problem::RequestStop);
}

}  // namespace karvelt::python
