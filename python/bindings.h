// The pieces of the module _karvelt, one binding file per topic of the library API. The
// bindings convert and forward; the library does the work.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace karvelt::python {

namespace py = pybind11;

void BindNetwork(py::module_& m);
void BindModel(py::module_& m);
void BindCriterion(py::module_& m);
void BindSearch(py::module_& m);

// A text of the program as a Python str; bytes that are no UTF-8 become U+FFFD.
py::str Text(const std::string& text);
// A sequence of whole numbers; throws the library's InvalidInput naming `what` otherwise.
std::vector<int> WholeNumbers(const py::handle& seq, const char* what);

}  // namespace karvelt::python
