/*
 * Gives Python two measures of how alike the units of a network are, each as an n x n array. Both
 * functions convert their arguments, let the library compute a row-major vector and hand it to
 * Square, which copies it into a new numpy array. The GIL stays held throughout.
 */
#include <pybind11/numpy.h>

#include <algorithm>

#include "bindings.h"
#include "karvelt/karvelt.h"

namespace karvelt::python {

namespace {

// The number for units i and j, counted from 0, is values[i * n + j]: with 4 units, pair (1, 2) is
// entry 6. `values` must hold n * n numbers, because the copy goes by its length and a longer
// vector would write past the array's end.
py::array_t<double> Square(const std::vector<double>& values, int n) {
  py::array_t<double> a({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(n)});
  std::copy(values.begin(), values.end(), a.mutable_data());
  return a;
}

}  // namespace

void BindEquivalence(py::module_& m) {
  m.def(
      "sedist",
      [](const api::Network& net, const py::handle& handle_interaction) {
        const std::string rule = TextArgument(handle_interaction, "handle_interaction");
        return Square(api::StructuralEquivalence(net, rule), net.Units());
      },
      py::arg("net"), py::arg("handle_interaction") = "switch",
      R"doc(How far each pair of units is from structural equivalence: the corrected Euclidean
distance of Burt and Minor between the units' rows joined to their columns, as the peer
package blockmodeling's sedist computes it by default.

net                 a karvelt.Network; its real values are read.
handle_interaction='switch'
                    how the ties of a pair to each other and their loops count: 'switch' (also
                    'switch2'): i's tie to j against j's tie to i, loop against loop;
                    'switch1': the same over 2n - 2 columns; 'ignore': the loops left out and
                    the sum scaled up to 2n columns (nan for two units); 'none': the plain
                    Euclidean distance. Another text raises karvelt.InvalidInput.

Returns an n x n numpy array of float64, symmetric, 0 on the diagonal and for structurally
equivalent units.

Example:
    >>> net = karvelt.Network([[0, 1, 1, 0], [1, 0, 0, 1], [1, 0, 0, 1], [0, 1, 1, 0]])
    >>> karvelt.sedist(net).round(3).tolist()
    [[0.0, 2.0, 2.0, 0.0], [2.0, 0.0, 0.0, 2.0], [2.0, 0.0, 0.0, 2.0], [0.0, 2.0, 2.0, 0.0]]
)doc");
  m.def(
      "rege",
      [](const api::Network& net, const py::handle& iterations, const py::handle& until_change,
         const py::handle& use_diag, const py::handle& initial) {
        // Stays empty for None, which is how the library learns that the caller gave no
        // similarities.
        std::vector<double> start;
        if (!initial.is_none()) {
          // numpy converts, so a number, nested lists or an array will do, and what it cannot turn
          // into floats raises its own error, not InvalidInput. The c_style flag makes the data
          // one row-major block, copying a transposed array if need be; the read from data() to
          // data() + size() depends on that. The shape is not passed on: one number arrives as 1
          // value, a 4 x 4 array as 16.
          const py::array_t<double, py::array::c_style | py::array::forcecast> a =
              py::module_::import("numpy").attr("asarray")(initial, "float64");
          start.assign(a.data(), a.data() + a.size());
        }
        const api::RegularEquivalence r =
            api::RegularSimilarities(net, WholeNumber(iterations, "iterations"),
                                     Flag(until_change, "until_change"), Flag(use_diag, "use_diag"),
                                     start);
        return Square(r.similarity, net.Units());
      },
      py::arg("net"), py::arg("iterations") = 3, py::arg("until_change") = true,
      py::arg("use_diag") = true, py::arg("initial") = py::none(),
      R"doc(How alike each pair of units is by regular equivalence: White's iterative REGE, as the
peer package blockmodeling's REGE computes it. Each round scores every pair by how well each
tie of either (out and in) is matched by a tie of the other to a unit like its end, as alike as
the last round found them, divided by the pair's ties.

net                 a karvelt.Network; its real values are read.
iterations=3        the most rounds (at least 1).
until_change=True   end after a round that changes no similarity.
use_diag=True       count the loops; False takes them as 0.
initial=None        the similarities to start from: one number for every pair or an n x n
                    array; None: 1. The diagonal is taken as 1.

Returns an n x n numpy array of float64 from 0 to 1, symmetric, 1 on the diagonal and for a
pair without ties.

Example:
    >>> cycle = np.kron(np.roll(np.eye(4), 1, axis=1), np.ones((2, 2)))
    >>> e = karvelt.rege(karvelt.Network(cycle))
    >>> bool((e == 1).all())
    True
)doc");
}

}  // namespace karvelt::python
