#include <pybind11/stl.h>

#include "bindings.h"
#include "karvelt/karvelt.h"

namespace karvelt::python {

py::str Text(const std::string& text) {
  PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (!s) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s);
}

std::vector<int> WholeNumbers(const py::handle& seq, const char* what) {
  std::vector<int> out;
  if (!py::isinstance<py::sequence>(seq) && !py::hasattr(seq, "__iter__")) {
    throw api::InvalidInput(std::string(what) + " is no sequence of whole numbers.");
  }
  for (py::handle item : py::iter(seq)) {
    PyObject* index = PyNumber_Index(item.ptr());
    if (!index) {
      PyErr_Clear();
      throw api::InvalidInput(std::string(what) + " holds " + std::string(py::str(py::repr(item))) +
                              ", which is no whole number.");
    }
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(index, &overflow);
    Py_DECREF(index);
    if (overflow || v < INT32_MIN || v > INT32_MAX) {
      throw api::InvalidInput(std::string(what) + " holds a number outside the 32-bit range.");
    }
    out.push_back(static_cast<int>(v));
  }
  return out;
}

}  // namespace karvelt::python

namespace py = pybind11;

PYBIND11_MODULE(_karvelt, m) {
  namespace kp = karvelt::python;
  m.doc() = "KARVELT: generalized blockmodeling of a network by local optimisation";
  m.attr("__version__") = karvelt::api::Version();
  m.attr("UNIT_LIMIT") = karvelt::api::UnitLimit();
  m.attr("CLUSTER_LIMIT") = karvelt::api::ClusterLimit();
  m.attr("CAN_DRAW_PICTURES") = karvelt::api::CanDrawPictures();
  static py::exception<karvelt::api::Error> error(m, "Error", PyExc_RuntimeError);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const karvelt::api::InvalidInput& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const karvelt::api::Error& e) {
      error(e.what());
    }
  });
  kp::BindNetwork(m);
  kp::BindModel(m);
  kp::BindCriterion(m);
  kp::BindSearch(m);
}
