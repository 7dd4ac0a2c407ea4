"""KARVELT: generalized blockmodeling of a network by local optimisation.

Networks from numpy, pandas, scipy, networkx or igraph (karvelt.Network), models in a few lines
(karvelt.Model), the criterion of a clustering (karvelt.evaluate) and the console's search
(karvelt.optimize), whose Result a notebook shows as its picture. Every function and class has
its help(): help(karvelt.optimize) lists every setting.

Example:
    >>> import networkx as nx
    >>> net = karvelt.Network.from_networkx(nx.karate_club_graph(), weight=None)
    >>> best = karvelt.optimize(net, karvelt.Model.structural(2), 2, repetitions=100, seed=1)
    >>> best.error
    130.0
"""

from ._karvelt import (
    CAN_DRAW_PICTURES,
    CLUSTER_LIMIT,
    UNIT_LIMIT,
    Distinct,
    Error,
    Evaluation,
    Found,
    InvalidInput,
    Model,
    Network,
    Problem,
    Result,
    __version__,
    compare,
    rege,
    sedist,
)
from . import _convert, _result
from ._search import evaluate, optimize, relative_fit
from ._scan import Scan, scan

Network.from_networkx = staticmethod(_convert.from_networkx)
Network.from_igraph = staticmethod(_convert.from_igraph)
Result._repr_svg_ = _result._repr_svg_
Result._repr_png_ = _result._repr_png_
Result.to_pandas = _result.to_pandas

# help() and the reprs of the types name the package, where users find them.
for _type in (Distinct, Error, Evaluation, Found, InvalidInput, Model, Network, Problem, Result,
              Scan):
    _type.__module__ = __name__
del _type

__all__ = [
    "CAN_DRAW_PICTURES",
    "CLUSTER_LIMIT",
    "UNIT_LIMIT",
    "Distinct",
    "Error",
    "Evaluation",
    "Found",
    "InvalidInput",
    "Model",
    "Network",
    "Problem",
    "Result",
    "Scan",
    "__version__",
    "compare",
    "evaluate",
    "optimize",
    "rege",
    "relative_fit",
    "scan",
    "sedist",
]
