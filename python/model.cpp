#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>

#include "bindings.h"
#include "karvelt/karvelt.h"

namespace karvelt::python {

namespace {

bool IsList(const py::handle& h) {
  return !py::isinstance<py::str>(h) && py::isinstance<py::sequence>(h);
}

// k x k nested lists or one flat list of k * k items, as one flat list; k is set.
std::vector<py::object> Blocks(const py::object& blocks, int& k, const char* what) {
  if (!IsList(blocks)) throw api::InvalidInput(std::string(what) + " must be a list.");
  const py::sequence seq = blocks.cast<py::sequence>();
  const size_t m = py::len(seq);
  bool nested = m > 0;
  for (py::handle row : seq) nested = nested && IsList(row) && py::len(row) == m;
  std::vector<py::object> flat;
  if (nested && (k == 0 || static_cast<size_t>(k) == m)) {
    k = static_cast<int>(m);
    for (py::handle row : seq) {
      for (py::handle item : row) flat.push_back(py::reinterpret_borrow<py::object>(item));
    }
    return flat;
  }
  const size_t root = static_cast<size_t>(std::llround(std::sqrt(static_cast<double>(m))));
  if (root * root != m || m == 0 || (k && static_cast<size_t>(k) != root)) {
    throw api::InvalidInput(std::string(what) + " must be k x k lists or k * k items" +
                            (k ? " for " + std::to_string(k) + " clusters" : std::string()) +
                            ", not " + std::to_string(m) + " items.");
  }
  k = static_cast<int>(root);
  for (py::handle item : seq) flat.push_back(py::reinterpret_borrow<py::object>(item));
  return flat;
}

int TypeOf(const py::handle& t) {
  if (py::isinstance<py::str>(t)) return api::BlockTypeNumber(t.cast<std::string>());
  const std::vector<int> v = WholeNumbers(py::make_tuple(t), "A block type");
  return api::BlockTypeNumber(std::to_string(v[0]));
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

api::Model FromBlocks(const py::object& blocks, const py::object& penalties,
                      const py::object& constraints) {
  int k = 0;
  std::vector<uint16_t> allowed;
  for (const py::object& b : Blocks(blocks, k, "The blocks")) allowed.push_back(TypeSet(b));
  std::vector<int32_t> pen;
  if (!penalties.is_none()) {
    if (IsList(penalties)) {
      for (const py::object& p : Blocks(penalties, k, "The penalties")) {
        pen.push_back(WholeNumbers(py::make_tuple(p), "The penalties")[0]);
      }
    } else {
      pen.assign(allowed.size(), WholeNumbers(py::make_tuple(penalties), "The penalty")[0]);
    }
  }
  std::vector<api::Constraint> cons;
  if (!constraints.is_none()) {
    for (py::handle c : constraints) {
      const std::vector<int> v = WholeNumbers(c, "A constraint");
      if (v.size() != 4) {
        throw api::InvalidInput("A constraint is (kind, weight, first, second), not " +
                                std::to_string(v.size()) + " numbers.");
      }
      cons.push_back({v[0], v[1], v[2], v[3]});
    }
  }
  return api::Model(k, allowed, pen, cons);
}

}  // namespace

void BindModel(py::module_& m) {
  py::class_<api::Model>(m, "Model", "A block model: allowed types and penalties of k x k blocks")
      .def(py::init(&FromBlocks), py::arg("blocks"), py::arg("penalties") = py::none(),
           py::arg("constraints") = py::none())
      .def_static("read", &api::Model::Read, py::arg("path"), "Reads a model file as Load does")
      .def_static("structural", &api::Model::Structural, py::arg("k"))
      .def_static("regular", &api::Model::Regular, py::arg("k"))
      .def_property_readonly("clusters", &api::Model::Clusters)
      .def_property_readonly("blocks",
                             [](const api::Model& model) {
                               py::list rows;
                               for (int r = 0; r < model.Clusters(); ++r) {
                                 py::list row;
                                 for (int c = 0; c < model.Clusters(); ++c) {
                                   py::list codes;
                                   for (int t = 0; t < 16; ++t) {
                                     if (!(model.Allowed(r, c) >> t & 1)) continue;
                                     if (t < api::BlockTypeCount()) {
                                       codes.append(api::BlockTypeCode(t));
                                     } else {
                                       codes.append(t);
                                     }
                                   }
                                   row.append(codes);
                                 }
                                 rows.append(row);
                               }
                               return rows;
                             })
      .def_property_readonly("penalties",
                             [](const api::Model& model) {
                               const py::ssize_t k = model.Clusters();
                               py::array_t<int32_t> a({k, k});
                               for (int r = 0; r < k; ++r) {
                                 for (int c = 0; c < k; ++c)
                                   a.mutable_at(r, c) = model.Penalty(r, c);
                               }
                               return a;
                             })
      .def_property_readonly("constraints",
                             [](const api::Model& model) {
                               py::list out;
                               for (const api::Constraint& c : model.Constraints()) {
                                 out.append(py::make_tuple(c.kind, c.weight, c.first, c.second));
                               }
                               return out;
                             })
      .def_property_readonly("warnings",
                             [](const api::Model& model) {
                               py::list out;
                               for (const std::string& w : model.Warnings()) out.append(Text(w));
                               return out;
                             })
      .def("__repr__", [](const api::Model& model) {
        return "<karvelt.Model of " + std::to_string(model.Clusters()) + " clusters>";
      });
}

}  // namespace karvelt::python
