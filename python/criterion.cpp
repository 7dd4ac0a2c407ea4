#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "bindings.h"
#include "karvelt/karvelt.h"

namespace karvelt::python {

namespace {

int Choice(const py::handle& value, const char* first, const char* second, const char* what) {
  const std::string refusal =
      std::string(what) + " is \"" + first + "\" or \"" + second + "\", not ";
  if (!py::isinstance<py::str>(value)) throw api::InvalidInput(refusal + Shown(value) + ".");
  const std::string given = TextArgument(value, what);
  if (given == first) return 0;
  if (given == second) return 1;
  throw api::InvalidInput(refusal + "\"" + given + "\".");
}

int TypeKey(const py::handle& key, const char* what) {
  if (py::isinstance<py::str>(key)) return api::BlockTypeNumber(TextArgument(key, what));
  return api::BlockTypeNumber(std::to_string(WholeNumber(key, what)));
}

// A dict of block types (codes, names or numbers) to values.
py::dict TypeTable(const py::object& table, const char* what) {
  if (!py::isinstance<py::dict>(table)) {
    throw api::InvalidInput(std::string(what) +
                            " is a dict of block types to numbers (as {\"com\": 2}), not " +
                            Shown(table) + ".");
  }
  return table.cast<py::dict>();
}

// As run takes --approach, --m and --homogeneity: m only with and always with "valued", the
// measure only with "homogeneity" (sums of squares when none is given).
void SetApproach(api::Settings& s, const py::object& approachValue, const py::object& m,
                 const py::object& homogeneity) {
  const std::string approach =
      py::isinstance<py::str>(approachValue) ? TextArgument(approachValue, "approach") : "";
  if (approach == "valued") {
    s.approach = api::Settings::Approach::Valued;
  } else if (approach == "homogeneity") {
    s.approach = api::Settings::Approach::Homogeneity;
  } else if (approach != "binary") {
    throw api::InvalidInput(
        "approach is \"binary\", \"valued\" or \"homogeneity\", not " +
        (py::isinstance<py::str>(approachValue) ? "\"" + approach + "\"" : Shown(approachValue)) +
        ".");
  }
  if (s.approach == api::Settings::Approach::Valued) {
    if (m.is_none())
      throw api::InvalidInput("approach=\"valued\" needs m, the value a tie must reach.");
    s.m = RealNumber(m, "m");
  } else if (!m.is_none()) {
    throw api::InvalidInput("m is the parameter of approach=\"valued\".");
  }
  if (!homogeneity.is_none()) {
    if (s.approach != api::Settings::Approach::Homogeneity) {
      throw api::InvalidInput("homogeneity is the measure of approach=\"homogeneity\".");
    }
    s.homogeneity = Choice(homogeneity, "ss", "ad", "homogeneity")
                        ? api::Settings::Homogeneity::AbsoluteDeviations
                        : api::Settings::Homogeneity::SumsOfSquares;
  }
}

api::Settings MakeSettings(const py::object& errorType, const py::object& values,
                           const py::object& minimalSize, const py::object& weights,
                           const py::object& priorities, const py::object& diaDensity,
                           const py::object& outDensity, const py::object& tieThreshold,
                           const py::object& approach, const py::object& m,
                           const py::object& homogeneity) {
  api::Settings s;
  SetApproach(s, approach, m, homogeneity);
  s.errorType = Choice(errorType, "constant", "size", "error_type")
                    ? api::Settings::ErrorType::Size
                    : api::Settings::ErrorType::Constant;
  s.averages = Choice(values, "without", "averages", "values") == 1;
  s.minimalSize = WholeNumber(minimalSize, "minimal_size");
  s.tieThreshold = WholeNumber(tieThreshold, "tie_threshold");
  if (!weights.is_none()) {
    for (auto [key, value] : TypeTable(weights, "weights")) {
      s.weights.emplace_back(TypeKey(key, "A key of weights"), RealNumber(value, "A weight"));
    }
  }
  if (!priorities.is_none()) {
    for (auto [key, value] : TypeTable(priorities, "priorities")) {
      s.priorities.emplace_back(TypeKey(key, "A key of priorities"),
                                WholeNumber(value, "A priority"));
    }
  }
  if (!diaDensity.is_none()) s.diaDensity = RealNumber(diaDensity, "dia_density");
  if (!outDensity.is_none()) s.outDensity = RealNumber(outDensity, "out_density");
  return s;
}

}  // namespace

void BindCriterion(py::module_& m) {
  py::class_<api::Evaluation>(m, "Evaluation",
                              R"doc(A clustering's criterion, as the list file prints it.

karvelt.evaluate returns one; Result.evaluation is the one of a search's best clustering. Its
fields: .error, .clusters, .block_types, .block_errors, .block_real_errors, .block_values,
.constraint_penalty.

Example:
    >>> ring = np.roll(np.eye(4), 1, axis=1)
    >>> e = karvelt.evaluate(ring, karvelt.Model.structural(2), [1, 1, 2, 2])
    >>> e.error, e.block_types
    (4.0, [['-', '-'], ['-', '-']])
)doc")
      .def_readonly(
          "error", &api::Evaluation::error,
          R"doc(The criterion: the blocks' errors, weighted and with their penalties, and the
constraints' penalty (a float; a whole number under the binary approach).

Example:
    >>> karvelt.evaluate(np.ones((2, 2)), ["complete"], [1, 1]).error
    0.0
)doc")
      .def_readonly("clusters", &api::Evaluation::clusters,
                    R"doc(The number of clusters k of the clustering evaluated.

Example:
    >>> karvelt.evaluate(np.ones((3, 3)), ["complete"], [1, 2, 2]).clusters
    2
)doc")
      .def_readonly(
          "constraint_penalty", &api::Evaluation::constraintPenalty,
          R"doc(The part of .error that the model's constraints add (0 without constraints).

Example:
    >>> karvelt.evaluate(np.ones((2, 2)), ["complete"], [1, 2]).constraint_penalty
    0.0
)doc")
      .def_property_readonly(
          "block_types",
          [](const api::Evaluation& e) {
            py::list rows;
            for (int r = 0; r < e.clusters; ++r) {
              py::list row;
              for (int c = 0; c < e.clusters; ++c) {
                const int t = e.blockTypes[static_cast<size_t>(r * e.clusters + c)];
                row.append(t < 0 ? py::object(py::none())
                                 : py::object(py::str(api::BlockTypeCode(t))));
              }
              rows.append(row);
            }
            return rows;
          },
          R"doc(The type chosen for each block, k x k lists of codes ("-", "com", ...); None
where no type could be chosen.

Example:
    >>> karvelt.evaluate(np.ones((2, 2)), ["null", "complete"], [1, 2]).block_types
    [['-', 'com'], ['com', '-']]
)doc")
      .def_property_readonly(
          "block_errors",
          [](const api::Evaluation& e) {
            const py::ssize_t k = e.clusters;
            py::array_t<int32_t> a({k, k});
            std::copy(e.blockErrors.begin(), e.blockErrors.end(), a.mutable_data());
            return a;
          },
          R"doc(The error of each block, a k x k numpy array of int32 (under the valued and
homogeneity approaches the real errors rounded).

Example:
    >>> karvelt.evaluate(np.ones((2, 2)), ["null"], [1, 2]).block_errors.tolist()
    [[0, 1], [1, 0]]
)doc")
      .def_property_readonly(
          "block_real_errors",
          [](const api::Evaluation& e) {
            const py::ssize_t k = e.clusters;
            py::array_t<double> a({k, k});
            std::copy(e.blockRealErrors.begin(), e.blockRealErrors.end(), a.mutable_data());
            return a;
          },
          R"doc(The error of each block as run --json gives it, a k x k numpy array of float64.

Example:
    >>> karvelt.evaluate(np.ones((2, 2)), ["null"], [1, 2]).block_real_errors.tolist()
    [[0.0, 1.0], [1.0, 0.0]]
)doc")
      .def_property_readonly(
          "block_values",
          [](const api::Evaluation& e) -> py::object {
            if (!e.hasValues) return py::none();
            const py::ssize_t k = e.clusters;
            py::array_t<double> a({k, k});
            std::copy(e.blockValues.begin(), e.blockValues.end(), a.mutable_data());
            return a;
          },
          R"doc(The value of each block, a k x k numpy array of float64, with values="averages";
else None.

Example:
    >>> e = karvelt.evaluate(np.ones((2, 2)), ["complete"], [1, 2], values="averages")
    >>> e.block_values.tolist()
    [[1.0, 1.0], [1.0, 1.0]]
)doc")
      .def("__repr__", [](const api::Evaluation& e) {
        return "<karvelt.Evaluation error=" + Real(e.error) + ">";
      });

  py::class_<api::Problem>(
      m, "Problem", R"doc(A network, a model and the criterion's settings: what karvelt.evaluate and
karvelt.optimize make of their arguments, for a caller that evaluates or searches one problem
many times.

Problem(network, model, *, error_type="constant", values="without", minimal_size=1,
        weights=None, priorities=None, dia_density=None, out_density=None, tie_threshold=1,
        approach="binary", m=None, homogeneity=None)

network    a karvelt.Network.
model      a karvelt.Model.
The keywords are the criterion's settings, as help(karvelt.evaluate) gives them.

Example:
    >>> p = karvelt.Problem(karvelt.Network(np.ones((2, 2))), karvelt.Model(["complete"]))
    >>> p.evaluate([1, 1]).error
    0.0
)doc")
      .def(
          py::init(
              [](const api::Network& network, const api::Model& model, const py::object& errorType,
                 const py::object& values, const py::object& minimalSize, const py::object& weights,
                 const py::object& priorities, const py::object& diaDensity,
                 const py::object& outDensity, const py::object& tieThreshold,
                 const py::object& approach, const py::object& m, const py::object& homogeneity) {
                return std::make_unique<api::Problem>(
                    network, model,
                    MakeSettings(errorType, values, minimalSize, weights, priorities, diaDensity,
                                 outDensity, tieThreshold, approach, m, homogeneity));
              }),
          py::arg("network"), py::arg("model"), py::kw_only(), py::arg("error_type") = "constant",
          py::arg("values") = "without", py::arg("minimal_size") = 1,
          py::arg("weights") = py::none(), py::arg("priorities") = py::none(),
          py::arg("dia_density") = py::none(), py::arg("out_density") = py::none(),
          py::arg("tie_threshold") = 1, py::arg("approach") = "binary", py::arg("m") = py::none(),
          py::arg("homogeneity") = py::none(),
          R"doc(Joins a network, a model and the criterion's settings.

network               a karvelt.Network.
model                 a karvelt.Model.
error_type="constant" "constant" or "size".
values="without"      "without" or "averages".
minimal_size=1        the least size of a cluster whose block may take a type that needs it.
weights=None          a dict of block type to weight.
priorities=None       a dict of block type to priority.
dia_density=None      the density a diagonal density block must reach.
out_density=None      the same for the blocks off the diagonal.
tie_threshold=1       a tie value of at least this is a tie.
approach="binary"     "binary", "valued" or "homogeneity".
m=None                approach="valued" only: the value at which a tie counts fully.
homogeneity=None      approach="homogeneity" only: "ss" or "ad".

help(karvelt.evaluate) tells each setting in full.

Example:
    >>> p = karvelt.Problem(karvelt.Network(np.ones((2, 2))), karvelt.Model(["null"]),
    ...                     error_type="size")
    >>> p.evaluate([1, 1]).error
    0.75
)doc")
      .def(
          "evaluate",
          [](const api::Problem& p, const py::object& partition, const py::object& clusters) {
            const std::vector<int> part = WholeNumbers(partition, "The partition");
            const int k = clusters.is_none() ? 0 : WholeNumber(clusters, "clusters");
            if (!clusters.is_none() && k < 1) {
              throw api::InvalidInput("clusters is 1 or more, not " + std::to_string(k) + ".");
            }
            py::gil_scoped_release release;
            return p.Evaluate(part, k);
          },
          py::arg("partition"), py::arg("clusters") = py::none(),
          R"doc(The criterion of a clustering, as karvelt.evaluate gives it.

partition      each unit's cluster, 1..k, in the order of the network's units.
clusters=None  k; None takes the largest number of the partition.

Returns an Evaluation.

Example:
    >>> p = karvelt.Problem(karvelt.Network(np.ones((2, 2))), karvelt.Model(["complete"]))
    >>> p.evaluate([1, 2], clusters=3).clusters
    3
)doc")
      .def_property_readonly("messages", &api::Problem::Messages,
                             R"doc(The messages the program showed during the last call (refusals,
warnings), a list of str.

Example:
    >>> p = karvelt.Problem(karvelt.Network(np.ones((2, 2))), karvelt.Model(["complete"]))
    >>> p.messages
    []
)doc");
}

}  // namespace karvelt::python
