"""Networks from networkx and igraph graphs, with their node order kept."""

import numpy as np

from ._karvelt import Network


def from_networkx(G, weight="weight"):
    """The network of a networkx graph: units in the order of G.nodes, names str(node).

    G                 a networkx Graph, DiGraph, MultiGraph or MultiDiGraph. An undirected edge
                      is a tie both ways; the edges of a multigraph between two nodes add up.
    weight="weight"   the edge attribute of the tie values (an edge without it counts 1);
                      None makes every edge 1.

    Returns a Network.

    Example:
        >>> import networkx as nx
        >>> net = karvelt.Network.from_networkx(nx.path_graph(["a", "b", "c"]))
        >>> net.names, net.matrix.tolist()
        (['a', 'b', 'c'], [[0, 1, 0], [1, 0, 1], [0, 1, 0]])
    """
    nodes = list(G.nodes)
    index = {node: i for i, node in enumerate(nodes)}
    matrix = np.zeros((len(nodes), len(nodes)))
    directed = G.is_directed()
    for u, v, data in G.edges(data=True):
        w = 1 if weight is None else data.get(weight, 1)
        i, j = index[u], index[v]
        matrix[i, j] += w if G.is_multigraph() else w - matrix[i, j]
        if not directed and i != j:
            matrix[j, i] = matrix[i, j]
    return Network(matrix, [str(node) for node in nodes])


def from_igraph(g, weight=None):
    """The network of an igraph graph: units in vertex order, names from the "name" attribute
    (else the vertex numbers from 1).

    g             an igraph.Graph, directed or not (an undirected edge is a tie both ways; edges
                  between two vertices add up).
    weight=None   the edge attribute of the tie values; None makes every edge 1.

    Returns a Network.

    Example:
        >>> import igraph
        >>> g = igraph.Graph(edges=[(0, 1), (1, 2)], directed=True)
        >>> g.es["weight"] = [2, 3]
        >>> karvelt.Network.from_igraph(g, weight="weight").matrix.tolist()
        [[0, 2, 0], [0, 0, 3], [0, 0, 0]]
    """
    n = g.vcount()
    matrix = np.zeros((n, n))
    weights = g.es[weight] if weight is not None else [1] * g.ecount()
    for edge, w in zip(g.es, weights):
        i, j = edge.tuple
        matrix[i, j] += w
        if not g.is_directed() and i != j:
            matrix[j, i] += w
    if "name" in g.vs.attributes():
        names = [str(name) for name in g.vs["name"]]
    else:
        names = [str(i + 1) for i in range(n)]
    return Network(matrix, names)
