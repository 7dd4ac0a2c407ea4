"""KARVELT: generalized blockmodeling of a network by local optimisation.

    import karvelt, networkx as nx
    net = karvelt.Network.from_networkx(nx.karate_club_graph())
    best = karvelt.optimize(net, karvelt.Model.structural(2), 2, seed=1)
    best.error, best.partition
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
)
from ._convert import from_igraph, from_networkx
from ._search import evaluate, optimize

Network.from_networkx = staticmethod(from_networkx)
Network.from_igraph = staticmethod(from_igraph)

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
    "__version__",
    "compare",
    "evaluate",
    "optimize",
]
