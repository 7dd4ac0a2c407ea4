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
                              "A clustering's criterion, as the list file prints it")
      .def_readonly("error", &api::Evaluation::error)
      .def_readonly("clusters", &api::Evaluation::clusters)
      .def_readonly("constraint_penalty", &api::Evaluation::constraintPenalty)
      .def_property_readonly("block_types",
                             [](const api::Evaluation& e) {
                               py::list rows;
                               for (int r = 0; r < e.clusters; ++r) {
                                 py::list row;
                                 for (int c = 0; c < e.clusters; ++c) {
                                   const int t =
                                       e.blockTypes[static_cast<size_t>(r * e.clusters + c)];
                                   row.append(t < 0 ? py::object(py::none())
                                                    : py::object(py::str(api::BlockTypeCode(t))));
                                 }
                                 rows.append(row);
                               }
                               return rows;
                             })
      .def_property_readonly("block_errors",
                             [](const api::Evaluation& e) {
                               const py::ssize_t k = e.clusters;
                               py::array_t<int32_t> a({k, k});
                               std::copy(e.blockErrors.begin(), e.blockErrors.end(),
                                         a.mutable_data());
                               return a;
                             })
      .def_property_readonly("block_real_errors",
                             [](const api::Evaluation& e) {
                               const py::ssize_t k = e.clusters;
                               py::array_t<double> a({k, k});
                               std::copy(e.blockRealErrors.begin(), e.blockRealErrors.end(),
                                         a.mutable_data());
                               return a;
                             })
      .def_property_readonly("block_values",
                             [](const api::Evaluation& e) -> py::object {
                               if (!e.hasValues) return py::none();
                               const py::ssize_t k = e.clusters;
                               py::array_t<double> a({k, k});
                               std::copy(e.blockValues.begin(), e.blockValues.end(),
                                         a.mutable_data());
                               return a;
                             })
      .def("__repr__", [](const api::Evaluation& e) {
        return "<karvelt.Evaluation error=" + std::to_string(e.error) + ">";
      });

  py::class_<api::Problem>(m, "Problem", "A network, a model and the criterion's settings")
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
          py::arg("homogeneity") = py::none())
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
          py::arg("partition"), py::arg("clusters") = py::none())
      .def_property_readonly("messages", &api::Problem::Messages);
}

}  // namespace karvelt::python
