#include "bindings.h"
#include "karvelt/karvelt.h"

namespace karvelt::python {

void BindAgreement(py::module_& m) {
  m.def(
      "compare",
      [](const py::handle& a, const py::handle& b) {
        const api::Agreement g = api::Compare(WholeNumbers(a, "a"), WholeNumbers(b, "b"));
        py::dict d;
        d["ari"] = g.ari;
        d["rand"] = g.rand;
        d["nmi"] = g.nmi;
        d["vi"] = g.vi;
        return d;
      },
      py::arg("a"), py::arg("b"),
      R"doc(How far two partitions of the same units agree.

a             the first partition: a sequence or numpy array of whole-number cluster labels,
              one per unit (only which units share a label counts).
b             the second partition, of as many units.

Returns a dict of four measures: 'ari' the adjusted Rand index (Hubert and Arabie; 1 for
identical partitions, also where it is 0/0), 'rand' the Rand index, 'nmi' the normalised mutual
information 2 I / (H(a) + H(b)) (Danon et al.) and 'vi' the variation of information (natural
logarithm). Partitions of different lengths raise karvelt.InvalidInput.

Example:
    >>> round(karvelt.compare([1, 1, 2, 2], [5, 5, 7, 7])["ari"], 12)
    1.0
)doc");
}

}  // namespace karvelt::python
