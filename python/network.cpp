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

bool OfModule(const py::handle& value, const char* module) {
  const std::string name = py::str(py::type::of(value).attr("__module__"));
  const size_t length = std::char_traits<char>::length(module);
  return name.compare(0, length, module) == 0 && (name.size() == length || name[length] == '.');
}

std::string Shape(const py::tuple& shape) {
  std::string text;
  for (size_t d = 0; d < shape.size(); ++d) {
    text += (d ? " x " : "") + std::string(py::str(shape[d]));
  }
  return text.empty() ? std::string("a single number") : text;
}

// The number of units of an n x n shape, checked before anything of the matrix's size is made.
int Units(const py::tuple& shape) {
  if (shape.size() != 2 || !shape[0].equal(shape[1])) {
    throw api::InvalidInput("The matrix must be n x n, not " + Shape(shape) + ".");
  }
  api::Network::CheckUnits(shape[0].cast<int64_t>());
  return shape[0].cast<int>();
}

std::vector<std::string> NamesOf(const py::object& names, int n) {
  std::vector<std::string> texts = Names(names);
  if (!names.is_none() && texts.empty()) {
    throw api::InvalidInput("The network has " + std::to_string(n) + " units but 0 names.");
  }
  return texts;
}

// A pandas DataFrame: its rows and columns in the order of its index (columns that hold the
// index's labels in another order are taken in that order), and, without names given, its labels
// as the names.
py::object FromDataFrame(py::object frame, py::object& names) {
  const py::list index(frame.attr("index"));
  const py::list columns(frame.attr("columns"));
  if (py::len(index) == py::len(columns) && !index.equal(columns)) {
    const py::set labels(index);
    if (py::len(labels) != py::len(index) || !labels.equal(py::set(columns))) {
      throw api::InvalidInput(
          "The DataFrame's columns are not the units of its index: a network's DataFrame has one "
          "row and one column for each unit, with the same labels.");
    }
    frame = frame.attr("reindex")(py::arg("columns") = frame.attr("index"));
  }
  if (names.is_none()) {
    py::list labels;
    for (py::handle label : index) labels.append(py::str(label));
    names = labels;
  }
  return frame.attr("to_numpy")();
}

bool IsSparse(const py::object& matrix) {
  return OfModule(matrix, "scipy") &&
         py::module_::import("scipy.sparse").attr("issparse")(matrix).cast<bool>();
}

// A scipy sparse matrix or array: its stored entries written straight into the one vector the
// library keeps, with no dense copy on the way; entries stored twice for one cell add up, as in
// scipy.
api::Network FromSparse(const py::object& sparse, const py::object& names) {
  const int n = Units(sparse.attr("shape"));
  const py::module_ np = py::module_::import("numpy");
  const py::object coo = sparse.attr("tocoo")();
  CheckNumbers(np.attr("asarray")(coo.attr("data")));
  std::vector<std::string> texts = NamesOf(names, n);
  const auto data = np.attr("asarray")(coo.attr("data"), "float64").cast<py::array_t<double>>();
  const auto rows = np.attr("asarray")(coo.attr("row"), "int64").cast<py::array_t<int64_t>>();
  const auto cols = np.attr("asarray")(coo.attr("col"), "int64").cast<py::array_t<int64_t>>();
  const auto d = data.unchecked<1>();
  const auto r = rows.unchecked<1>();
  const auto c = cols.unchecked<1>();
  std::vector<double> values(static_cast<size_t>(n) * static_cast<size_t>(n));
  for (py::ssize_t e = 0; e < d.shape(0); ++e) {
    values[static_cast<size_t>(r(e)) * static_cast<size_t>(n) + static_cast<size_t>(c(e))] += d(e);
  }
  return api::Network(n, std::move(values), std::move(texts));
}

api::Network FromMatrix(py::object matrix, py::object names) {
  if (IsSparse(matrix)) return FromSparse(matrix, names);
  if (OfModule(matrix, "pandas") && py::hasattr(matrix, "index") &&
      py::hasattr(matrix, "columns")) {
    matrix = FromDataFrame(matrix, names);
  }
  const py::module_ np = py::module_::import("numpy");
  py::array a;
  try {
    a = np.attr("asarray")(matrix);  // an array is taken as it is, without a copy
  } catch (const py::error_already_set&) {
    throw api::InvalidInput("The matrix is no n x n table of numbers.");
  }
  const int n = Units(a.attr("shape"));
  CheckNumbers(a);
  std::vector<std::string> texts = NamesOf(names, n);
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
  api::Network net = api::Network::Read(file, attribute);
  // Every operation here takes an n x n matrix.
  if (net.IsTwoMode()) {
    throw api::InvalidInput("The network file " + file + " holds a two-mode network (" +
                            std::to_string(net.Rows()) + " row units and " +
                            std::to_string(net.Columns()) +
                            " column units), and a one-mode network is read here.");
  }
  return net;
}

}  // namespace

void BindNetwork(py::module_& m) {
  py::class_<api::Network>(m, "Network",
                           R"doc(A network: an n x n matrix of tie values and the units' names.

Network(matrix, names=None)

matrix        the tie values, row by row from unit to unit: an n x n numpy array, nested lists of
              numbers, a pandas DataFrame (its index and columns label the units, and are the
              names) or a scipy sparse matrix. Integers, reals and booleans are numbers; up to
              karvelt.UNIT_LIMIT units. A real value is taken as a network file's real value:
              the binary criterion reads a tie where it reaches the tie threshold, the valued
              and homogeneity approaches read it as given.
names=None    one str (or UTF-8 bytes) per unit; None: a DataFrame's labels, else the unit
              numbers "1".."n".

Network.read(path) reads a network file; Network.from_networkx(G) and Network.from_igraph(g)
take a graph. Bad input raises karvelt.InvalidInput.

Example:
    >>> net = karvelt.Network([[0, 1, 0], [1, 0, 1], [0, 1, 0]], names=["a", "b", "c"])
    >>> net.n, net.names
    (3, ['a', 'b', 'c'])
)doc")
      .def(py::init(&FromMatrix), py::arg("matrix"), py::arg("names") = py::none(),
           R"doc(Makes the network of an n x n matrix of tie values.

matrix        an n x n numpy array, nested lists of numbers, a pandas DataFrame (index and
              columns with the same labels, which are then the names) or a scipy sparse matrix
              (taken without a dense copy of its own).
names=None    a sequence of one str (or UTF-8 bytes) per unit; None: a DataFrame's labels, else
              the unit numbers.

Example:
    >>> karvelt.Network(np.eye(4)).n
    4
)doc")
      .def_static("read", &Read, py::arg("path"), py::arg("weight") = py::none(),
                  R"doc(Reads any network file the console reads.

path          the file, a str or a pathlib.Path: a network file, a matrix, or a file of another
              format by its extension (.graphml, .gml, .dl, .ncol, .csv).
weight=None   the edge attribute that gives the tie values; None: "weight" where there is one,
              else every tie 1.

Returns a Network; a file that cannot be read raises karvelt.Error with the program's message.

Example:
    >>> net = karvelt.Network.read("examples/baker.net")
    >>> net.n, net.names[:2]
    (20, ['AMH', 'ASW'])
)doc")
      .def_property_readonly("n", &api::Network::Units, R"doc(The number of units.

Example:
    >>> karvelt.Network(np.zeros((5, 5))).n
    5
)doc")
      .def_property_readonly(
          "names",
          [](const api::Network& net) {
            py::list names;
            for (const std::string& s : net.Names()) names.append(Text(s));
            return names;
          },
          R"doc(The units' names, a list of str in the order of the units.

Example:
    >>> karvelt.Network(np.zeros((3, 3))).names
    ['1', '2', '3']
)doc")
      .def_property_readonly(
          "matrix",
          [](const api::Network& net) {
            const py::ssize_t n = net.Units();
            py::array_t<int32_t> a({n, n});
            std::copy(net.Values().begin(), net.Values().end(), a.mutable_data());
            return a;
          },
          R"doc(The tie values as whole numbers, an n x n numpy array of int32: each value's
nearest whole number (a half to the even one), as the binary criterion reads it.

Example:
    >>> karvelt.Network([[0, 1.5], [2.5, 0]]).matrix.tolist()
    [[0, 2], [2, 0]]
)doc")
      .def_property_readonly(
          "real_matrix",
          [](const api::Network& net) {
            const py::ssize_t n = net.Units();
            py::array_t<double> a({n, n});
            std::copy(net.RealValues().begin(), net.RealValues().end(), a.mutable_data());
            return a;
          },
          R"doc(The tie values as given or read, an n x n numpy array of float64, as the valued
and homogeneity approaches read them.

Example:
    >>> karvelt.Network([[0, 1.5], [2.5, 0]]).real_matrix.tolist()
    [[0.0, 1.5], [2.5, 0.0]]
)doc")
      .def("__repr__", [](const api::Network& net) {
        return "<karvelt.Network of " + std::to_string(net.Units()) + " units>";
      });
}

}  // namespace karvelt::python
