#include <pybind11/stl.h>

#include <new>

#include "bindings.h"
#include "karvelt/karvelt.h"

namespace karvelt::python {

namespace {

bool IsBool(const py::handle& value) {
  return PyBool_Check(value.ptr()) ||
         py::isinstance(value, py::module_::import("numpy").attr("bool_"));
}

}  // namespace

py::str Text(const std::string& text) {
  PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (!s) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s);
}

std::string Real(double value) { return py::str(py::repr(py::float_(value))); }

std::string Shown(const py::handle& value) {
  std::string text = py::str(py::repr(value));
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

std::vector<int> WholeNumbers(const py::handle& seq, const char* what) {
  std::vector<int> out;
  if (py::isinstance<py::str>(seq) || py::isinstance<py::bytes>(seq) ||
      (!py::isinstance<py::sequence>(seq) && !py::hasattr(seq, "__iter__"))) {
    throw api::InvalidInput(std::string(what) + " is no sequence of whole numbers.");
  }
  for (py::handle item : py::iter(seq)) {
    PyObject* index = PyNumber_Index(item.ptr());
    if (!index) {
      PyErr_Clear();
      throw api::InvalidInput(std::string(what) + " holds " + Shown(item) +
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

int WholeNumber(const py::handle& value, const char* what) {
  PyObject* index = IsBool(value) ? nullptr : PyNumber_Index(value.ptr());
  if (!index) {
    PyErr_Clear();
    throw api::InvalidInput(std::string(what) + " is a whole number, not " + Shown(value) + ".");
  }
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(index, &overflow);
  Py_DECREF(index);
  if (overflow || v < INT32_MIN || v > INT32_MAX) {
    throw api::InvalidInput(std::string(what) + " is a whole number in the 32-bit range, not " +
                            Shown(value) + ".");
  }
  return static_cast<int>(v);
}

uint64_t UnsignedNumber(const py::handle& value, const char* what) {
  const std::string refusal =
      std::string(what) + " is a whole number from 0 to 2**64 - 1, not " + Shown(value) + ".";
  PyObject* index = IsBool(value) ? nullptr : PyNumber_Index(value.ptr());
  if (!index) {
    PyErr_Clear();
    throw api::InvalidInput(refusal);
  }
  const unsigned long long v = PyLong_AsUnsignedLongLong(index);
  Py_DECREF(index);
  if (PyErr_Occurred()) {
    PyErr_Clear();
    throw api::InvalidInput(refusal);
  }
  return v;
}

double RealNumber(const py::handle& value, const char* what) {
  const bool real =
      !IsBool(value) && (PyFloat_Check(value.ptr()) || PyLong_Check(value.ptr()) ||
                         py::isinstance(value, py::module_::import("numbers").attr("Real")));
  const double v = real ? PyFloat_AsDouble(value.ptr()) : 0.0;
  if (!real || PyErr_Occurred()) {
    PyErr_Clear();
    throw api::InvalidInput(std::string(what) + " is a number, not " + Shown(value) + ".");
  }
  return v;
}

std::string TextArgument(const py::handle& value, const char* what) {
  if (!py::isinstance<py::str>(value)) {
    throw api::InvalidInput(std::string(what) + " is a str, not " + Shown(value) + ".");
  }
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (!text) {
    PyErr_Clear();
    throw api::InvalidInput(std::string(what) + " is no text of UTF-8 characters: " + Shown(value) +
                            ".");
  }
  return std::string(text, static_cast<size_t>(size));
}

bool Flag(const py::handle& value, const char* what) {
  if (!IsBool(value)) {
    throw api::InvalidInput(std::string(what) + " is True or False, not " + Shown(value) + ".");
  }
  return py::cast<bool>(value);
}

std::string PathArgument(const py::handle& value, const char* what) {
  py::object path;
  try {
    path = py::module_::import("os").attr("fsdecode")(value);
  } catch (const py::error_already_set&) {
    throw api::InvalidInput(std::string(what) + " is a file name (a str or a path), not " +
                            Shown(value) + ".");
  }
  // A name whose bytes are no UTF-8 keeps them, as the file system gave them.
  return py::cast<std::string>(py::module_::import("os").attr("fsencode")(path).cast<py::bytes>());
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
  error.doc() = R"doc(A failure of the program, with its message: a file that cannot be read, a
search refused, a picture this build cannot draw. A RuntimeError; bad input raises its kind
karvelt.InvalidInput.

Example:
    >>> try:
    ...     karvelt.Network.read("no such file.net")
    ... except karvelt.Error as e:
    ...     print(type(e).__name__)
    Error
)doc";
  // Bad input is both the program's error and a ValueError.
  const py::tuple bases = py::make_tuple(error, py::handle(PyExc_ValueError));
  // Held for the life of the process, as the module holds it.
  static py::handle invalid = PyErr_NewExceptionWithDoc(
      "karvelt.InvalidInput",
      R"doc(Input the program refuses, with a message that names the parameter: a wrong
shape, a value out of range, a code that is no type. Both a karvelt.Error and a ValueError.

Example:
    >>> try:
    ...     karvelt.optimize(np.ones((3, 3)), ["complete"], seed=1.5)
    ... except karvelt.InvalidInput as e:
    ...     print(e)
    seed is a whole number from 0 to 2**64 - 1, not 1.5.
)doc",
      bases.ptr(), nullptr);
  if (!invalid) throw py::error_already_set();
  m.attr("InvalidInput") = invalid;
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const karvelt::api::InvalidInput& e) {
      PyErr_SetString(invalid.ptr(), e.what());
    } catch (const karvelt::api::Error& e) {
      PyErr_SetString(error.ptr(), e.what());
    } catch (const py::error_already_set&) {
      throw;
    } catch (const py::builtin_exception&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      // Whatever else the library lets out is a failure of it, with its message.
      PyErr_SetString(error.ptr(), e.what());
    }
  });
  kp::BindNetwork(m);
  kp::BindModel(m);
  kp::BindCriterion(m);
  kp::BindSearch(m);
  kp::BindAgreement(m);
  kp::BindEquivalence(m);
}
