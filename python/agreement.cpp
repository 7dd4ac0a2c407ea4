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
      "How far two partitions of the same units agree (any cluster labels): a dict of the "
      "adjusted Rand index 'ari' (1 for identical partitions, also where it is 0/0), the Rand "
      "index 'rand', the normalised mutual information 'nmi' (2 I / (H(a) + H(b)), Danon et al.) "
      "and the variation of information 'vi' (natural logarithm). InvalidInput for partitions of "
      "different lengths.");
}

}  // namespace karvelt::python
