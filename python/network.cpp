#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "bindings.h"
#include "karvelt/karvelt.h"

namespace karvelt::python {

namespace {

std::vector<std::string> Names(const py::object& names) {
  std::vector<std::string> texts;
  if (names.is_none()) return texts;
  if (py::isinstance<py::str>(names) || py::isinstance<py::bytes>(names)) {
    throw api::InvalidInput("names is a sequence of names, one per unit, not the one text " +
                            Shown(names) + ".");
  }
  if (!py::hasattr(names, "__iter__")) {
    throw api::InvalidInput("names is a sequence of names, one per unit, not " + Shown(names) +
                            ".");
  }
  for (py::handle name : py::iter(names)) {
    const std::string at = "names[" + std::to_string(texts.size()) + "]";
    if (py::isinstance<py::bytes>(name)) {
      std::string bytes = name.cast<std::string>();
      PyObject* decoded =
          PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "strict");
      if (!decoded) {
        PyErr_Clear();
        throw api::InvalidInput(at + " is bytes that are no UTF-8 text: " + Shown(name) + ".");
      }
      Py_DECREF(decoded);
      texts.push_back(std::move(bytes));
    } else if (py::isinstance<py::str>(name)) {
      texts.push_back(TextArgument(name, at.c_str()));
    } else {
      throw api::InvalidInput(at + " is a str (or UTF-8 bytes), not " + Shown(name) + ".");
    }
  }
  return texts;
}

// Only numbers are tie values: a matrix of times, texts or other objects is refused, not read as
// whatever numbers numpy would make of it.
void CheckNumbers(const py::array& a) {
  const char kind = a.dtype().kind();
  if (kind == 'b' || kind == 'i' || kind == 'u' || kind == 'f') return;
  if (kind != 'O') {
    throw api::InvalidInput("The matrix holds " + std::string(py::str(a.dtype())) +
                            " values; tie values are numbers.");
  }
  const py::object real = py::module_::import("numbers").attr("Real");
  for (py::handle item : a.attr("flat")) {
    if (!py::isinstance(item, real)) {
      throw api::InvalidInput("The matrix holds " + Shown(item) + ", which is no number.");
    }
  }
}

api::Network FromMatrix(const py::object& matrix, const py::object& names) {
  const py::module_ np = py::module_::import("numpy");
  py::array a;
  try {
    a = np.attr("asarray")(matrix);  // an array is taken as it is, without a copy
  } catch (const py::error_already_set&) {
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
  // Before anything of the matrix's size is made.
  api::Network::CheckUnits(a.shape(0));
  CheckNumbers(a);
  std::vector<std::string> texts = Names(names);
  const int n = static_cast<int>(a.shape(0));
  if (!names.is_none() && texts.empty()) {
    throw api::InvalidInput("The network has " + std::to_string(n) + " units but 0 names.");
  }
  // numpy converts the values straight into the one vector the library keeps.
  std::vector<double> values(static_cast<size_t>(n) * static_cast<size_t>(n));
  const py::array_t<double> into({n, n}, values.data(), py::capsule(values.data(), [](void*) {}));
  try {
    np.attr("copyto")(into, a, py::arg("casting") = "unsafe");
  } catch (const py::error_already_set& e) {
    throw api::InvalidInput("The matrix holds a value that is no number: " + std::string(e.what()));
  }
  return api::Network(n, std::move(values), std::move(texts));
}

api::Network Read(const py::object& path, const py::object& weight) {
  const std::string file = PathArgument(path, "path");
  const std::string attribute = weight.is_none() ? std::string() : TextArgument(weight, "weight");
  py::gil_scoped_release release;
  return api::Network::Read(file, attribute);
}

}  // namespace

void BindNetwork(py::module_& m) {
  py::class_<api::Network>(m, "Network", "A network: an n x n matrix of tie values and names")
      .def(py::init(&FromMatrix), py::arg("matrix"), py::arg("names") = py::none(),
           "An n x n matrix of numbers (numpy array or nested lists) and optionally the units' "
           "names, str or UTF-8 bytes (none: the unit numbers)")
      .def_static("read", &Read, py::arg("path"), py::arg("weight") = py::none(),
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
