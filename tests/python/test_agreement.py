"""karvelt.compare against python-igraph's compare_communities, used as a black box, on random
partitions; the conventions where igraph's adjusted Rand index is 0/0; refusals."""

import math
import random

import igraph
import numpy as np
import pytest

import karvelt


def igraph_compare(a, b, method):
    # igraph takes labels 0..n-1, and names the adjusted Rand index in full.
    method = "adjusted_rand" if method == "ari" else method
    return igraph.compare_communities([x - 1 for x in a], [x - 1 for x in b], method=method)


def random_pairs(count):
    rng = random.Random(39)
    for _ in range(count):
        n = rng.randint(2, 300)
        a = [rng.randint(1, rng.randint(1, min(n, 15))) for _ in range(n)]
        k = rng.randint(1, min(n, 15))
        follow = rng.random()
        # Part of b follows a, so that the measures spread over their ranges.
        b = [x % k + 1 if rng.random() < follow else rng.randint(1, k) for x in a]
        yield a, b


def test_equal_to_igraph_on_random_partitions():
    compared = 0
    for a, b in random_pairs(300):
        ours = karvelt.compare(a, b)
        for method in ("nmi", "vi", "rand", "ari"):
            theirs = igraph_compare(a, b, method)
            if math.isnan(theirs):  # the adjusted Rand index of identical trivial partitions
                continue
            assert ours[method] == pytest.approx(theirs, rel=0, abs=1e-12), (method, a, b)
            compared += 1
    assert compared > 1150


def test_labels_of_any_numbers_and_numpy_arrays():
    a = np.array([4, 4, -1, -1, 0, 0])
    b = [0, 0, 1, 1, 1, 2]
    assert karvelt.compare(a, b) == karvelt.compare(list(a + 10), b)
    assert karvelt.compare(b, a) == pytest.approx(karvelt.compare(a, b), abs=1e-15)


@pytest.mark.parametrize("a, b", [([1, 1, 1], [2, 2, 2]), ([1, 2, 3], [3, 1, 2])])
def test_identical_trivial_partitions_give_an_ari_of_1(a, b):
    assert math.isnan(igraph_compare(a, b, "ari"))
    assert karvelt.compare(a, b) == {"ari": 1.0, "rand": 1.0, "nmi": 1.0, "vi": 0.0}


def test_partitions_of_other_lengths_are_refused():
    with pytest.raises(karvelt.InvalidInput, match="partitions of 3 and 2 units"):
        karvelt.compare([1, 2, 3], [1, 2])
    with pytest.raises(karvelt.InvalidInput):
        karvelt.compare([], [])
    with pytest.raises(karvelt.InvalidInput, match="b"):
        karvelt.compare([1, 2], [1, "x"])
