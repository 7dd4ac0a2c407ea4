"""karvelt.sedist and karvelt.rege against the peer package blockmodeling's sedist and REGE,
run by R as a black box, on random binary and valued networks; refusals."""

import json
import shutil
import subprocess

import numpy as np
import pytest

import karvelt

PEER = """
suppressMessages(library(blockmodeling))
cases <- jsonlite::fromJSON(file("stdin"), simplifyVector = FALSE)
out <- lapply(cases, function(c) {
  M <- matrix(unlist(c$m), c$n, byrow = TRUE)
  list(se = unname(as.matrix(sedist(M, handle.interaction = c$rule))),
       rege = unname(REGE(M, iter = c$iter, use.diag = c$diag)$E))
})
cat(jsonlite::toJSON(out, digits = NA))
"""


def peer_available():
    if not shutil.which("Rscript"):
        return False
    probe = "quit(status = !all(sapply(c('blockmodeling', 'jsonlite'), requireNamespace)))"
    return subprocess.run(["Rscript", "-e", probe], capture_output=True).returncode == 0


@pytest.mark.skipif(not peer_available(), reason="R with blockmodeling and jsonlite is missing")
def test_equal_to_the_peer_on_random_networks():
    rng = np.random.default_rng(38)
    cases = []
    for i in range(30):
        n = int(rng.integers(3, 20))
        m = (rng.random((n, n)) < rng.uniform(0.1, 0.7)).astype(float)
        if i % 2:
            m *= rng.integers(1, 9, (n, n)) * 0.5
        cases.append({"n": n, "m": m.tolist(), "rule": ["switch", "switch1", "ignore", "none"][i % 4],
                      "iter": int(rng.integers(1, 6)), "diag": bool(i % 3)})
    done = subprocess.run(["Rscript", "-e", PEER], input=json.dumps(cases), capture_output=True,
                          text=True, check=True)
    for case, peer in zip(cases, json.loads(done.stdout)):
        net = karvelt.Network(case["m"])
        se = karvelt.sedist(net, handle_interaction=case["rule"])
        assert se.shape == (case["n"], case["n"]) and se.dtype == np.float64
        assert np.abs(se - np.array(peer["se"])).max() < 1e-9, case
        e = karvelt.rege(net, iterations=case["iter"], use_diag=case["diag"])
        assert np.abs(e - np.array(peer["rege"])).max() < 1e-9, case


def test_refusals_name_the_argument():
    net = karvelt.Network([[0, 1], [1, 0]])
    with pytest.raises(karvelt.InvalidInput, match="switch1"):
        karvelt.sedist(net, handle_interaction="swap")
    with pytest.raises(karvelt.InvalidInput, match="at least 1"):
        karvelt.rege(net, iterations=0)
    with pytest.raises(karvelt.InvalidInput, match="n x n"):
        karvelt.rege(net, initial=np.ones((3, 3)))
    assert np.isnan(karvelt.sedist(net, handle_interaction="ignore")[0, 1])
