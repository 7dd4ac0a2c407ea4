#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "bindings.h"
#include "karvelt/karvelt.h"

namespace karvelt::python {

namespace {

bool IsList(const py::handle& h) {
  return !py::isinstance<py::str>(h) && !py::isinstance<py::bytes>(h) &&
         py::isinstance<py::sequence>(h);
}

constexpr const char* BlocksForms =
    "blocks is one list of type codes, the types allowed in every block (as [\"null\", "
    "\"complete\"]), or k x k nested lists, one entry a block, each a code or a list of codes";

int TypeOf(const py::handle& t) {
  if (py::isinstance<py::str>(t)) return api::BlockTypeNumber(TextArgument(t, "A block type"));
  return api::BlockTypeNumber(std::to_string(WholeNumber(t, "A block type")));
}

uint16_t TypeSet(const py::handle& block) {
  uint16_t set = 0;
  if (IsList(block)) {
    for (py::handle t : block) set = static_cast<uint16_t>(set | (1u << TypeOf(t)));
  } else {
    set = static_cast<uint16_t>(1u << TypeOf(block));
  }
  return set;
}

// The rows of k x k nested lists, checked for their shape.
std::vector<py::sequence> Rows(const py::sequence& seq, const char* what, int k) {
  const size_t m = py::len(seq);
  if (k && m != static_cast<size_t>(k)) {
    throw api::InvalidInput(std::string(what) + " of " + std::to_string(k) + " clusters are " +
                            std::to_string(k) + " rows of " + std::to_string(k) +
                            " each (k x k nested lists), not a list of " + std::to_string(m) + ".");
  }
  std::vector<py::sequence> rows;
  for (py::handle row : seq) {
    if (!IsList(row) || py::len(row) != m) {
      throw api::InvalidInput(
          std::string(what) + " as nested lists are k rows of k blocks each: " + std::to_string(m) +
          " rows, but row " + std::to_string(rows.size() + 1) + " is " + Shown(row) + ".");
    }
    rows.push_back(row.cast<py::sequence>());
  }
  return rows;
}

api::Model FromBlocks(const py::object& blocks, const py::object& penalties,
                      const py::object& constraints) {
  if (!IsList(blocks) || py::len(blocks) == 0) {
    throw api::InvalidInput(std::string(BlocksForms) + "; not " + Shown(blocks) + ".");
  }
  const py::sequence seq = blocks.cast<py::sequence>();
  size_t lists = 0;
  for (py::handle item : seq) lists += IsList(item) ? 1 : 0;
  const bool everyBlock = lists == 0;
  if (!everyBlock && lists != py::len(seq)) {
    throw api::InvalidInput(std::string(BlocksForms) + "; these blocks mix codes and lists.");
  }

  std::vector<api::Constraint> cons;
  if (!constraints.is_none()) {
    if (!py::hasattr(constraints, "__iter__")) {
      throw api::InvalidInput("constraints is a list of (kind, weight, first, second), not " +
                              Shown(constraints) + ".");
    }
    for (py::handle c : py::iter(constraints)) {
      const std::vector<int> v = WholeNumbers(c, "A constraint");
      if (v.size() != 4) {
        throw api::InvalidInput("A constraint is (kind, weight, first, second), not " +
                                std::to_string(v.size()) + " numbers.");
      }
      cons.push_back({v[0], v[1], v[2], v[3]});
    }
  }

  if (everyBlock) {
    if (!penalties.is_none() && IsList(penalties)) {
      throw api::InvalidInput(
          "penalties of one set of types for every block is one whole number for every block; "
          "give k x k nested blocks for a penalty of each.");
    }
    const int32_t penalty = penalties.is_none() ? 1 : WholeNumber(penalties, "penalties");
    return api::Model::EveryBlock(TypeSet(seq), penalty, cons);
  }
  const std::vector<py::sequence> rows = Rows(seq, "blocks", 0);
  const int k = static_cast<int>(rows.size());
  std::vector<uint16_t> allowed;
  for (const py::sequence& row : rows) {
    for (py::handle b : row) allowed.push_back(TypeSet(b));
  }
  std::vector<int32_t> pen;
  if (!penalties.is_none()) {
    if (IsList(penalties)) {
      for (const py::sequence& row : Rows(penalties.cast<py::sequence>(), "penalties", k)) {
        for (py::handle p : row) pen.push_back(WholeNumber(p, "A penalty"));
      }
    } else {
      pen.assign(allowed.size(), WholeNumber(penalties, "penalties"));
    }
  }
  return api::Model(k, allowed, pen, cons);
}

py::list Codes(uint16_t set) {
  py::list codes;
  for (int t = 0; t < 16; ++t) {
    if (!(set >> t & 1)) continue;
    if (t < api::BlockTypeCount()) {
      codes.append(api::BlockTypeCode(t));
    } else {
      codes.append(t);
    }
  }
  return codes;
}

int Clusters(const py::handle& k) { return WholeNumber(k, "k"); }

}  // namespace

void BindModel(py::module_& m) {
  py::class_<api::Model>(
      m, "Model", R"doc(A block model: the types allowed in each block and the blocks' penalties.

Model(blocks, penalties=None, constraints=None)

blocks            either one list of type codes, the set of types allowed in every block of as
                  many clusters as the search or the clustering has (["null", "complete"]), or
                  k x k nested lists, one entry a block, each a code or a list of codes
                  ([["com", ["null", "reg"]], ["null", "com"]]). A code is as the list file
                  prints it ("-", "com", "reg", ...), a name ("null", "complete", "regular",
                  ...) or a number 0..12.
penalties=None    one whole number for every block (None: 1), or, with nested blocks, k x k
                  nested lists of them.
constraints=None  a list of (kind, weight, first, second), as in a model file.

Model.read(path) reads a model file; Model.structural(k) and Model.regular(k) make the two
common ones. Bad input raises karvelt.InvalidInput.

Example:
    >>> karvelt.Model(["null", "complete"]).blocks
    ['-', 'com']
    >>> karvelt.Model([["com", ["null", "reg"]], ["null", "com"]]).clusters
    2
)doc")
      .def(py::init(&FromBlocks), py::arg("blocks"), py::arg("penalties") = py::none(),
           py::arg("constraints") = py::none(),
           R"doc(Makes a model of its blocks.

blocks            one list of type codes for every block, or k x k nested lists of them.
penalties=None    one whole number for every block (None: 1), or k x k nested lists.
constraints=None  a list of (kind, weight, first, second), as in a model file.

Example:
    >>> karvelt.Model([["com", "-"], ["-", "com"]], penalties=[[2, 1], [1, 2]]).penalties.tolist()
    [[2, 1], [1, 2]]
)doc")
      .def_static(
          "read",
          [](const py::object& path) {
            const std::string file = PathArgument(path, "path");
            py::gil_scoped_release release;
            return api::Model::Read(file);
          },
          py::arg("path"), R"doc(Reads a model file as the program's Load reads it.

path    the model file, a str or a pathlib.Path.

Returns a Model, whose .warnings tell what the reader took in an unexpected way; a file that
cannot be read raises karvelt.Error.

Example:
    >>> karvelt.Model.read("examples/example.mdl").clusters
    4
)doc")
      .def_static(
          "structural", [](const py::object& k) { return api::Model::Structural(Clusters(k)); },
          py::arg("k"), R"doc(The structural model: k clusters, every block null or complete.

k    the number of clusters, 1 to karvelt.CLUSTER_LIMIT.

Returns a Model of k x k blocks.

Example:
    >>> karvelt.Model.structural(2).blocks
    [[['-', 'com'], ['-', 'com']], [['-', 'com'], ['-', 'com']]]
)doc")
      .def_static(
          "regular", [](const py::object& k) { return api::Model::Regular(Clusters(k)); },
          py::arg("k"), R"doc(The regular model: k clusters, every block null or regular.

k    the number of clusters, 1 to karvelt.CLUSTER_LIMIT.

Returns a Model of k x k blocks.

Example:
    >>> karvelt.Model.regular(3).clusters
    3
)doc")
      .def_property_readonly(
          "clusters",
          [](const api::Model& model) -> py::object {
            if (model.ForEveryBlock()) return py::none();
            return py::int_(model.Clusters());
          },
          R"doc(The number of clusters k; None for one set of types for every block, which takes
the number of clusters of the search or of the clustering.

Example:
    >>> karvelt.Model(["null", "complete"]).clusters is None
    True
)doc")
      .def_property_readonly(
          "blocks",
          [](const api::Model& model) -> py::list {
            if (model.ForEveryBlock()) return Codes(model.Allowed(0, 0));
            py::list rows;
            for (int r = 0; r < model.Clusters(); ++r) {
              py::list row;
              for (int c = 0; c < model.Clusters(); ++c) row.append(Codes(model.Allowed(r, c)));
              rows.append(row);
            }
            return rows;
          },
          R"doc(The codes of the types allowed: k x k lists of lists of codes, one a block, or one
list of codes for every block.

Example:
    >>> karvelt.Model([["complete", "null"], ["regular", "null"]]).blocks
    [[['com'], ['-']], [['reg'], ['-']]]
)doc")
      .def_property_readonly(
          "penalties",
          [](const api::Model& model) -> py::object {
            if (model.ForEveryBlock()) return py::int_(model.Penalty(0, 0));
            const py::ssize_t k = model.Clusters();
            py::array_t<int32_t> a({k, k});
            for (int r = 0; r < k; ++r) {
              for (int c = 0; c < k; ++c) a.mutable_at(r, c) = model.Penalty(r, c);
            }
            return a;
          },
          R"doc(The blocks' penalties: a k x k numpy array of int32, or the one whole number of
every block.

Example:
    >>> karvelt.Model(["null", "complete"], penalties=3).penalties
    3
)doc")
      .def_property_readonly(
          "constraints",
          [](const api::Model& model) {
            py::list out;
            for (const api::Constraint& c : model.Constraints()) {
              out.append(py::make_tuple(c.kind, c.weight, c.first, c.second));
            }
            return out;
          },
          R"doc(The constraints, a list of (kind, weight, first, second) tuples as in a model file.

Example:
    >>> karvelt.Model(["null", "complete"], constraints=[(1, 5, 1, 2)]).constraints
    [(1, 5, 1, 2)]
)doc")
      .def_property_readonly(
          "warnings",
          [](const api::Model& model) {
            py::list out;
            for (const std::string& w : model.Warnings()) out.append(Text(w));
            return out;
          },
          R"doc(What the reader of a model file took in an unexpected way, a list of str (empty
for a model made in memory).

Example:
    >>> karvelt.Model.structural(2).warnings
    []
)doc")
      .def("__repr__", [](const api::Model& model) {
        if (model.ForEveryBlock()) {
          return std::string("<karvelt.Model of one set of types for every block>");
        }
        return "<karvelt.Model of " + std::to_string(model.Clusters()) + " clusters>";
      });
}

}  // namespace karvelt::python
