import karvelt, networkx as nx, numpy as np

G = nx.karate_club_graph()
net = karvelt.Network.from_networkx(G, weight=None)   # ties only, both ways
club = np.array([1 if G.nodes[v]["club"] == "Mr. Hi" else 2 for v in G.nodes])

def core_periphery(k):
    # cluster 1 is the core: complete within, regular to and from the rest; the rest null
    blocks = [[["null"] for _ in range(k)] for _ in range(k)]
    blocks[0][0] = ["complete"]
    for c in range(1, k):
        blocks[0][c] = blocks[c][0] = ["null", "regular"]
    return karvelt.Model(blocks)

def agreement(partition):
    # units placed as the club split, taking each cluster's majority side
    hits = 0
    for c in set(partition):
        sides = club[partition == c]
        hits += max((sides == 1).sum(), (sides == 2).sum())
    return hits

print("| k | structural error | core-periphery error | structural: units on their faction's side |")
print("|---|---|---|---|")
for k in range(2, 6):
    s = karvelt.optimize(net, karvelt.Model.structural(k), k, repetitions=100, seed=1)
    c = karvelt.optimize(net, core_periphery(k), k, repetitions=100, seed=1)
    print("| %d | %g | %g | %d of 34 |" % (k, s.error, c.error, agreement(s.partition)))
    if k == 4 and karvelt.CAN_DRAW_PICTURES:
        # the blockmodel drawn as the console draws it: units by cluster, misfits marked
        s.picture("karate-structural-4.png")

best = karvelt.optimize(net, karvelt.Model.structural(2), 2, repetitions=100, seed=1)
print(best.partition)
print(best.evaluation.block_types, best.evaluation.block_errors.tolist())
print(len(best.distinct), best.equivalent_optima)
