// The pieces of the module _karvelt, one binding file per topic of the library API. The
// bindings convert and forward; the library does the work.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

namespace karvelt::python {

namespace py = pybind11;

void BindNetwork(py::module_& m);
void BindModel(py::module_& m);
void BindCriterion(py::module_& m);
void BindSearch(py::module_& m);
void BindAgreement(py::module_& m);
void BindEquivalence(py::module_& m);

// A text of the program as a Python str; bytes that are no UTF-8 become U+FFFD.
py::str Text(const std::string& text);
// A real number as Python shows it (4.0, 2.5), for the objects' reprs.
std::string Real(double value);
// A short repr of a Python value, for messages.
std::string Shown(const py::handle& value);

// Conversions of arguments: each throws the library's InvalidInput naming the parameter `what`
// for a value that is not what the parameter takes.
// A sequence of whole numbers in the 32-bit range.
std::vector<int> WholeNumbers(const py::handle& seq, const char* what);
// A whole number in the 32-bit range (an int or a numpy integer, not a bool).
int WholeNumber(const py::handle& value, const char* what);
// A whole number from 0 to 2**64 - 1.
uint64_t UnsignedNumber(const py::handle& value, const char* what);
// A real number (an int, a float or a numpy number, not a bool).
double RealNumber(const py::handle& value, const char* what);
// A str, as UTF-8.
std::string TextArgument(const py::handle& value, const char* what);
// True or False (also numpy's).
bool Flag(const py::handle& value, const char* what);
// A file name: a str or an os.PathLike.
std::string PathArgument(const py::handle& value, const char* what);

}  // namespace karvelt::python
