#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "bindings.h"
#include "karvelt/karvelt.h"

namespace karvelt::python {

namespace {

api::Network FromMatrix(const py::object& matrix, const py::object& names) {
  py::array_t<double, py::array::c_style | py::array::forcecast> a;
  try {
    a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(matrix);
  } catch (const py::error_already_set&) {
  }
  if (!a) {
    PyErr_Clear();
    throw api::InvalidInput("The matrix is no n x n table of numbers.");
  }
  if (a.ndim() != 2 || a.shape(0) != a.shape(1)) {
    std::string shape;
    for (py::ssize_t d = 0; d < a.ndim(); ++d) {
      shape += (d ? " x " : "") + std::to_string(a.shape(d));
    }
    throw api::InvalidInput("The matrix must be n x n, not " +
                            (shape.empty() ? std::string("a single number") : shape) + ".");
  }
  const int n = static_cast<int>(a.shape(0));
  std::vector<double> values(a.data(), a.data() + a.size());
  std::vector<std::string> texts;
  if (!names.is_none()) {
    for (py::handle name : py::iter(names)) texts.push_back(py::str(name));
    if (texts.empty() && n > 0) {
      throw api::InvalidInput("The network has " + std::to_string(n) + " units but 0 names.");
    }
  }
  return api::Network(n, values, texts);
}

}  // namespace

void BindNetwork(py::module_& m) {
  py::class_<api::Network>(m, "Network", "A network: an n x n matrix of tie values and names")
      .def(py::init(&FromMatrix), py::arg("matrix"), py::arg("names") = py::none())
      .def_static("read", &api::Network::Read, py::arg("path"), py::arg("weight") = "",
                  "Reads any network file the console reads (also .graphml, .gml, .dl, .ncol "
                  "and .csv); weight names the edge attribute that gives the tie values")
      .def_property_readonly("n", &api::Network::Units)
      .def_property_readonly("names",
                             [](const api::Network& net) {
                               py::list names;
                               for (const std::string& s : net.Names()) names.append(Text(s));
                               return names;
                             })
      .def_property_readonly("matrix",
                             [](const api::Network& net) {
                               const py::ssize_t n = net.Units();
                               py::array_t<int32_t> a({n, n});
                               std::copy(net.Values().begin(), net.Values().end(),
                                         a.mutable_data());
                               return a;
                             })
      .def_property_readonly("real_matrix",
                             [](const api::Network& net) {
                               const py::ssize_t n = net.Units();
                               py::array_t<double> a({n, n});
                               std::copy(net.RealValues().begin(), net.RealValues().end(),
                                         a.mutable_data());
                               return a;
                             })
      .def("__repr__", [](const api::Network& net) {
        return "<karvelt.Network of " + std::to_string(net.Units()) + " units>";
      });
}

}  // namespace karvelt::python
