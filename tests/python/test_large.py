"""Networks beyond 250 units: errors that no finite number may stand for."""

import json
import math

import numpy as np

import karvelt


def planted(n, seed):
    rng = np.random.default_rng(seed)
    parity = np.arange(n) % 2
    inside = parity[:, None] == parity[None, :]
    m = (rng.random((n, n)) < np.where(inside, 0.6, 0.05)).astype(np.int32)
    np.fill_diagonal(m, 0)
    return karvelt.Network(m)


def test_weights_scale_the_errors_and_a_block_without_a_type_is_infinite():
    net = planted(300, 4)
    plain = karvelt.optimize(net, karvelt.Model.structural(2), 2, repetitions=4, seed=3)
    weighted = karvelt.optimize(net, karvelt.Model.structural(2), 2, repetitions=4, seed=3,
                                weights={"null": 1000, "complete": 1000})
    assert list(weighted.partition) == list(plain.partition)
    assert weighted.error == 1000 * plain.error > 999998
    assert [e.error for e in weighted.best_ten] == [1000 * e.error for e in plain.best_ten]

    # Two clusters of 300 units: one is smaller than 200, and its rows take no type.
    model = karvelt.Model([["rre"] * 2] * 2)
    r = karvelt.optimize(net, model, 2, repetitions=2, seed=3, minimal_size=200)
    assert math.isinf(r.error) and all(math.isinf(e.error) for e in r.best_ten)
    e = karvelt.evaluate(net, model, r.partition, minimal_size=200)
    assert math.isinf(e.error)
    small = 0 if list(r.partition).count(1) < 200 else 1
    assert e.block_types[small] == [None, None] and list(e.block_errors[small]) == [-1, -1]
    assert json.loads(r.to_json())["series"][0]["best"]["error"] is None
