"""The Python package against the console: evaluate, optimize with a seed and from starts,
threads, conversions, refusals and KeyboardInterrupt."""

import json
import os
import pathlib
import signal
import subprocess
import threading

import igraph
import networkx as nx
import numpy as np
import pytest

import karvelt

CONSOLE = os.environ.get("KARVELT_CONSOLE", "karvelt-console")

NET = (
    "*Network six\r\n*Vertices 6\r\n1 \"alpha\"\r\n2 \"beta\"\r\n3 \"gamma\"\r\n4 \"delta\"\r\n"
    "5 \"epsilon\"\r\n6 \"zeta\"\r\n*Matrix\r\n"
    "0 1 1 0 0 1\r\n1 0 1 0 0 0\r\n1 1 0 1 0 0\r\n0 0 0 0 1 1\r\n0 2 0 1 0 1\r\n1 0 0 1 1 0\r\n"
)

# Tie values with fractions, equal values and a loop, for the approaches that read them.
REAL_NET = (
    "*Network six\r\n*Vertices 6\r\n1 \"a\"\r\n2 \"b\"\r\n3 \"c\"\r\n4 \"d\"\r\n5 \"e\"\r\n6 \"f\"\r\n"
    "*Matrix\r\n"
    "0 2.5 1.25 0 0 3\r\n2 0 1.5 0 0.5 0\r\n1 2.75 0 1 0 0\r\n0 0 0.25 0 2 3.5\r\n"
    "0 1 0 2 1.5 2\r\n0.5 0 0 2.5 3 0\r\n"
)
MIXED = "m\r\n3\r\n 0 3 1 0 1 9\r\n 1 2 3 1 4 7\r\n"

# name, model file, run options, the same settings as keywords, clusters, network file
CASES = [
    ("structural", "s\r\n3\r\n 0 3 1 0 1\r\n", [], {}, 3),
    ("size_averages", "r\r\n3\r\n 0 3 1 0 4\r\n", ["--error-type", "size", "--values", "averages"],
     {"error_type": "size", "values": "averages"}, 2),
    ("weights", "m\r\n3\r\n 0 3 1 0 1 9\r\n 1 2 3 1 4\r\nConstraints\r\n 1 5 1 2\r\n",
     ["--weight", "com=2.5", "--weight", "9=0.5", "--priority", "reg=1", "--dia-density", "0.5",
      "--out-density", "0.25", "--minimal-size", "2"],
     {"weights": {"com": 2.5, 9: 0.5}, "priorities": {"regular": 1}, "dia_density": 0.5,
      "out_density": 0.25, "minimal_size": 2}, 3),
    ("ties", "s\r\n2\r\n 0 3 1 0 1\r\n", ["--tie-threshold", "2"], {"tie_threshold": 2}, 2),
]
CASES = [c + (NET,) for c in CASES] + [
    ("valued", MIXED, ["--approach", "valued", "--m", "2.5", "--values", "averages"],
     {"approach": "valued", "m": 2.5, "values": "averages"}, 3, REAL_NET),
    ("homogeneity_ss", MIXED, ["--approach", "homogeneity", "--error-type", "size"],
     {"approach": "homogeneity", "error_type": "size"}, 2, REAL_NET),
    ("homogeneity_ad", "r\r\n3\r\n 0 3 1 0 4\r\n",
     ["--approach", "homogeneity", "--homogeneity", "ad", "--weight", "reg=2"],
     {"approach": "homogeneity", "homogeneity": "ad", "weights": {"reg": 2}}, 3, REAL_NET),
    ("binary_real_values", "s\r\n2\r\n 0 3 1 0 1\r\n", ["--tie-threshold", "2"],
     {"tie_threshold": 2}, 2, REAL_NET),
]


def console_run(folder, model, options, net=NET):
    (folder / "p.net").write_bytes(net.encode())
    (folder / "p.mdl").write_bytes(model.encode())
    subprocess.run([CONSOLE, "run", "p.net", "p.mdl", "--json", "r.json", *options], cwd=folder,
                   check=True, capture_output=True)
    return json.loads((folder / "r.json").read_text())


def check_evaluation(e, best):
    assert e.error == best["error"]
    assert e.block_types == best["block_types"]
    # Whole errors under the binary approach; reals, and their nearest whole numbers, otherwise.
    assert e.block_real_errors.tolist() == best["block_errors"]
    assert e.block_errors.tolist() == [[round(x) for x in row] for row in best["block_errors"]]
    if best["block_values"] is None:
        assert e.block_values is None
    else:
        assert e.block_values.tolist() == best["block_values"]


@pytest.mark.parametrize("case", CASES, ids=[c[0] for c in CASES])
def test_optimize_and_evaluate_as_the_console(tmp_path, case):
    name, model, options, settings, k, network = case
    doc = console_run(tmp_path, model,
                      [*options, "--seed", "2024", "--clusters", str(k), "--repetitions", "30"],
                      network)
    series = doc["series"][0]
    net = karvelt.Network.read(str(tmp_path / "p.net"))
    mdl = karvelt.Model.read(str(tmp_path / "p.mdl"))
    r = karvelt.optimize(net, mdl, k, repetitions=30, seed=2024, **settings)
    assert [(b.error, b.partition.tolist(), b.repetition) for b in r.best_ten] == [
        (b["error"], b["clustering"], b["repetition"]) for b in series["best_ten"]]
    assert [(d.partition.tolist(), d.found, d.in_best_ten) for d in r.distinct] == [
        (d["clustering"], d["found"], d["in_best_ten"]) for d in series["distinct"]]
    assert r.equivalent_optima == series["equivalent_optima"]
    assert r.partition.tolist() == series["best"]["clustering"]
    assert r.seed == 2024
    check_evaluation(r.evaluation, series["best"])
    assert json.loads(r.to_json())["series"][0]["best_ten"] == series["best_ten"]
    e = karvelt.evaluate(net, mdl, series["best"]["clustering"], **settings)
    check_evaluation(e, series["best"])


@pytest.mark.parametrize("case", CASES, ids=[c[0] for c in CASES])
def test_optimize_from_starts_as_the_console(tmp_path, case):
    name, model, options, settings, k, network = case
    starts = [[1, 1, 1, 2, 2, 2], [1, 2, 1, 2, 1, 2], [2, 2, 1, 1, 1, 1]]
    ana = "".join("*CLUSTERING\r\n\r\n   KARVELT      READ    6    2\r\n" +
                  "".join("%4d" % c for c in s) + "\r\n" for s in starts)
    (tmp_path / "s.ana").write_bytes(ana.encode())
    doc = console_run(tmp_path, model, [*options, "--start-analysis", "s.ana"], network)
    series = doc["series"][0]
    net = karvelt.Network.read(str(tmp_path / "p.net"))
    r = karvelt.optimize(net, karvelt.Model.read(str(tmp_path / "p.mdl")), start=np.array(starts),
                         **settings)
    assert json.loads(r.to_json())["series"][0]["best_ten"] == series["best_ten"]
    one = karvelt.optimize(net, karvelt.Model.read(str(tmp_path / "p.mdl")), start=starts[0],
                           **settings)
    assert one.repetitions == 1


def ring(n):
    m = np.zeros((n, n))
    for i in range(n):
        m[i, (i + 1) % n] = m[i, (i * 7 + 3) % n] = 1
    return karvelt.Network(m)


def test_two_problems_in_two_threads_equal_one_after_the_other():
    a, b = ring(40), ring(35)
    model = karvelt.Model.structural(4)
    alone = [karvelt.optimize(net, model, 3, repetitions=40, seed=3, threads=2).to_json()
             for net in (a, b)]
    together = [None, None]

    def work(i, net):
        together[i] = karvelt.optimize(net, model, 3, repetitions=40, seed=3, threads=2).to_json()

    threads = [threading.Thread(target=work, args=(i, net)) for i, net in enumerate((a, b))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert together == alone


def test_keyboard_interrupt_from_a_signal_ends_after_the_repetition_in_progress():
    net = ring(60)
    seen = []

    def progress(done, planned):
        seen.append(done)
        if done == 3:
            os.kill(os.getpid(), signal.SIGINT)

    with pytest.raises(KeyboardInterrupt) as stopped:
        karvelt.optimize(net, karvelt.Model.structural(3), 3, repetitions=100000, seed=8,
                         threads=1, progress=progress)
    result = stopped.value.result
    assert result.stopped and result.repetitions == len(seen) == 3
    same = karvelt.optimize(net, karvelt.Model.structural(3), 3, repetitions=3, seed=8)
    # As in run's document, the stopped series says so; otherwise it is the shorter search.
    stopped_series, same_series = (json.loads(x.to_json())["series"] for x in (result, same))
    assert [s.pop("stopped") for s in stopped_series + same_series] == [True, False]
    assert [s.pop("ended_by") for s in stopped_series + same_series] == ["stop", "repetitions"]
    assert same_series == stopped_series


def test_networkx_and_igraph_keep_the_node_order_and_the_values():
    g = nx.DiGraph()
    g.add_nodes_from(["c", "a", "b"])
    g.add_edge("a", "b", weight=3)
    g.add_edge("c", "a")
    net = karvelt.Network.from_networkx(g)
    assert net.names == ["c", "a", "b"] and net.n == 3
    assert net.matrix.tolist() == [[0, 1, 0], [0, 0, 3], [0, 0, 0]]
    assert karvelt.Network.from_networkx(g, weight=None).matrix[1, 2] == 1
    u = karvelt.Network.from_networkx(nx.Graph([(2, 1)]))
    assert u.names == ["2", "1"] and u.matrix.tolist() == [[0, 1], [1, 0]]

    ig = igraph.Graph(directed=True)
    ig.add_vertices(3)
    ig.vs["name"] = ["x", "ÿ", "z"]
    ig.add_edges([(0, 2), (2, 1)])
    ig.es["w"] = [4, 5]
    net = karvelt.Network.from_igraph(ig, weight="w")
    assert net.names == ["x", "ÿ", "z"]
    assert net.matrix.tolist() == [[0, 0, 4], [0, 0, 0], [0, 5, 0]]
    und = karvelt.Network.from_igraph(igraph.Graph([(0, 1)]))
    assert und.names == ["1", "2"] and und.matrix.tolist() == [[0, 1], [1, 0]]


def test_approaches_read_the_real_values_of_a_network_from_memory():
    # Units 1 and 2 against unit 3: the block's cells are 0.5 and 3; every other block is free.
    m = [[0, 7, 0.5], [7, 0, 3], [7, 7, 0]]
    net = karvelt.Network(m)
    assert net.real_matrix.tolist() == m and net.matrix.tolist() == [[0, 7, 0], [7, 0, 3],
                                                                      [7, 7, 0]]
    model = karvelt.Model([["dnc", "com"], ["dnc", "dnc"]])
    for settings, error in [({"approach": "valued", "m": 2}, 1.5),  # 2 - 0.5; 3 reaches m
                            ({"approach": "valued", "m": 4}, 4.5),  # 3.5 + 1
                            ({"approach": "homogeneity"}, 3.125),  # 2 * 1.25 ** 2
                            ({"approach": "homogeneity", "homogeneity": "ss"}, 3.125),
                            ({"approach": "homogeneity", "homogeneity": "ad"}, 2.5),
                            ({}, 0), ({"tie_threshold": 2}, 1)]:  # 0.5 is no tie
        e = karvelt.evaluate(net, model, [1, 1, 2], **settings)
        assert e.error == error and e.block_real_errors[0][1] == error, settings
        assert e.block_types[0][1] == "com" and e.block_errors[0][1] == round(error)
    # Binary: a real value is a tie as in a network file, at the threshold.
    assert karvelt.evaluate(karvelt.Network([[0, 0.4], [0.6, 0]]), karvelt.Model(["com"]),
                            [1, 1]).error == 0
    assert karvelt.evaluate(karvelt.Network([[0, 0.4], [0.6, 0]]), karvelt.Model(["com"]),
                            [1, 1], tie_threshold=2).error == 2


def test_models_from_memory():
    m = karvelt.Model([["com", ["null", "reg"]], [0, "complete"]], penalties=[[1, 2], [3, 4]],
                      constraints=[(1, 5, 1, 2)])
    assert m.clusters == 2
    assert m.blocks == [[["com"], ["-", "reg"]], [["-"], ["com"]]]
    assert m.penalties.tolist() == [[1, 2], [3, 4]] and m.constraints == [(1, 5, 1, 2)]
    # A flat list of codes is the set of every block, of as many clusters as the clustering has.
    every = karvelt.Model(["com", "-", "-", "com"])
    assert every.clusters is None and every.blocks == ["-", "com"] and every.penalties == 1
    assert karvelt.Model.regular(3).blocks[0][0] == ["-", "reg"]
    net = karvelt.Network([[0, 1], [1, 0]], names=["a", "b"])
    e = karvelt.evaluate(net, karvelt.Model.structural(2), [1, 1])
    assert e.error == 0 and e.block_types[0][0] == "com"


def test_approaches_on_tie_values_beyond_250_units():
    # The engine's criterion on tie values: its best error is the evaluation of its best.
    g = np.random.default_rng(3)
    values = g.integers(0, 4, (300, 300)) * (g.random((300, 300)) < 0.1)
    net = karvelt.Network(values.astype(float))
    model = karvelt.Model.structural(2)
    for settings in ({"approach": "valued", "m": 2}, {"approach": "homogeneity", "homogeneity": "ad"}):
        r = karvelt.optimize(net, model, 2, repetitions=2, seed=5, **settings)
        e = karvelt.evaluate(net, model, r.partition, **settings)
        assert r.error == e.error and r.error > 0, settings


REFUSALS = [
    (lambda: karvelt.Network([[0, 1, 2], [1, 0, 1]]), "must be n x n, not 2 x 3"),
    (lambda: karvelt.Network([[0, 1], [1, 0]], names=["a"]), "2 units but 1 names"),
    (lambda: karvelt.Network(np.zeros((5001, 5001), dtype=np.uint8)), "at most 5000"),
    (lambda: karvelt.Network([[0, float("nan")], [1, 0]]), "from unit 1 to unit 2 is no number"),
    (lambda: karvelt.Network([[0, 3e9], [1, 0]]), "in the 32-bit range"),
    (lambda: karvelt.evaluate(karvelt.Network(np.zeros((3, 3))), karvelt.Model.structural(2),
                              [1, 2, 1], approach="fuzzy"), '"binary", "valued" or "homogeneity"'),
    (lambda: karvelt.evaluate(karvelt.Network(np.zeros((3, 3))), karvelt.Model.structural(2),
                              [1, 2, 1], approach="valued"), "needs m"),
    (lambda: karvelt.evaluate(karvelt.Network(np.zeros((3, 3))), karvelt.Model.structural(2),
                              [1, 2, 1], approach="valued", m=0), "m is a number above 0"),
    (lambda: karvelt.evaluate(karvelt.Network(np.zeros((3, 3))), karvelt.Model.structural(2),
                              [1, 2, 1], m=2), 'parameter of approach="valued"'),
    (lambda: karvelt.evaluate(karvelt.Network(np.zeros((3, 3))), karvelt.Model.structural(2),
                              [1, 2, 1], approach="valued", m=1, homogeneity="ss"),
     'measure of approach="homogeneity"'),
    (lambda: karvelt.evaluate(karvelt.Network(np.zeros((3, 3))), karvelt.Model.structural(2),
                              [1, 2, 1], approach="homogeneity", homogeneity="sd"),
     '"ss" or "ad"'),
    (lambda: karvelt.Model(["com", "squiggle", "-", "-"]), '"squiggle" is no block type'),
    (lambda: karvelt.Model(["com", ["-"], "-", "-"]), "these blocks mix codes and lists"),
    (lambda: karvelt.evaluate(karvelt.Network(np.zeros((3, 3))), karvelt.Model.structural(2),
                              [1, 2]), "gives 2 units, the network has 3"),
    (lambda: karvelt.evaluate(karvelt.Network(np.zeros((3, 3))), karvelt.Model.structural(2),
                              [1, 2, 3], clusters=2), "Unit 3 has cluster 3"),
    (lambda: karvelt.evaluate(karvelt.Network(np.zeros((3, 3))), karvelt.Model.structural(2),
                              [1, 0, 1]), "Unit 2 has cluster 0"),
    (lambda: karvelt.evaluate(karvelt.Network(np.zeros((3, 3))), karvelt.Model.structural(2),
                              [1, 1.5, 1]), "no whole number"),
    (lambda: karvelt.evaluate(karvelt.Network(np.zeros((3, 3))), karvelt.Model.structural(2),
                              [1, 2, 1], error_type="big"), '"constant" or "size"'),
    (lambda: karvelt.evaluate(karvelt.Network(np.zeros((3, 3))), karvelt.Model.structural(2),
                              [1, 2, 1], weights={"nope": 1}), '"nope" is no block type'),
    (lambda: karvelt.optimize(karvelt.Network(np.zeros((3, 3))), karvelt.Model.structural(2), 3),
     "from 1 to 2 clusters"),
    (lambda: karvelt.optimize(karvelt.Network(np.zeros((3, 3))), karvelt.Model.structural(2), 2,
                              seed=-1), "seed is a whole number from 0 to 2**64 - 1, not -1"),
]


@pytest.mark.parametrize("call,message", REFUSALS)
def test_bad_input_raises_value_error_with_the_programs_message(call, message):
    with pytest.raises(karvelt.InvalidInput) as refused:
        call()
    assert isinstance(refused.value, ValueError) and isinstance(refused.value, karvelt.Error)
    assert message in str(refused.value)


def test_files_that_cannot_be_read_raise_the_programs_error(tmp_path):
    with pytest.raises(karvelt.Error, match="cannot be opened"):
        karvelt.Network.read(str(tmp_path / "missing.net"))
    (tmp_path / "w.mdl").write_bytes(b"m\r\n2\r\n 0 3 1 0 1\r\n 3 1 1 0\r\n")
    assert len(karvelt.Model.read(str(tmp_path / "w.mdl")).warnings) == 1


drawing = pytest.mark.skipif(not karvelt.CAN_DRAW_PICTURES, reason="built without pictures")


@drawing
@pytest.mark.parametrize("case", CASES, ids=[c[0] for c in CASES])
def test_the_picture_is_the_consoles_picture_of_the_series(tmp_path, case):
    name, model, options, settings, k, network = case
    net_file, mdl_file = tmp_path / "p.net", tmp_path / "p.mdl"
    net_file.write_bytes(network.encode())
    mdl_file.write_bytes(model.encode())
    # The caption names the network file as it was given, so both are given the same path.
    for suffix in ("svg", "png"):
        subprocess.run([CONSOLE, "run", str(net_file), str(mdl_file), *options, "--seed", "31",
                        "--clusters", str(k), "--repetitions", "20", "--picture",
                        str(tmp_path / ("console." + suffix))],
                       cwd=tmp_path, check=True, capture_output=True)
    r = karvelt.optimize(karvelt.Network.read(str(net_file)), karvelt.Model.read(str(mdl_file)),
                         k, repetitions=20, seed=31, **settings)
    r.picture(tmp_path / "library.svg")
    r.picture(str(tmp_path / "library.png"))
    for suffix in ("svg", "png"):
        assert ((tmp_path / ("library." + suffix)).read_bytes() ==
                (tmp_path / ("console." + suffix)).read_bytes()), suffix


@drawing
def test_pictures_of_a_network_from_memory_and_other_extensions_refused(tmp_path):
    net = karvelt.Network([[0, 1, 0, 0], [1, 0, 0, 0], [0, 0, 0, 1], [0, 0, 1, 0]],
                          names=["a", "b", "c", "d"])
    r = karvelt.optimize(net, karvelt.Model.structural(2), 2, repetitions=5, seed=1)
    r.picture(tmp_path / "m.PNG")
    assert (tmp_path / "m.PNG").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    r.picture(tmp_path / "m.svg")
    svg = (tmp_path / "m.svg").read_text()
    assert svg.startswith("<?xml") and "2 clusters, error type constant, total error 0" in svg
    r.picture(tmp_path / "m.pdf")
    assert (tmp_path / "m.pdf").read_bytes()[:5] == b"%PDF-"
    for name in ("m.jpg", "m", "svg", "m.svg.txt"):
        with pytest.raises(ValueError, match="PNG, SVG or PDF"):
            r.picture(tmp_path / name)
        assert not (tmp_path / name).exists()


@pytest.mark.skipif(karvelt.CAN_DRAW_PICTURES, reason="this build draws pictures")
def test_a_build_without_pictures_says_so():
    r = karvelt.optimize(karvelt.Network([[0, 1], [1, 0]]), karvelt.Model.structural(2), 1,
                         repetitions=1, seed=1)
    with pytest.raises(karvelt.Error, match="cannot draw pictures"):
        r.picture("x.svg")


SCHEMA = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "karvelt-results.schema.json")


def schema_errors(doc):
    import jsonschema
    with open(SCHEMA) as f:
        validator = jsonschema.Draft7Validator(json.load(f))
    return ["/".join(map(str, e.path)) + ": " + e.message for e in validator.iter_errors(doc)]


@pytest.mark.parametrize("case", CASES, ids=[c[0] for c in CASES])
def test_to_json_is_runs_document_less_what_only_a_command_line_has(tmp_path, case):
    name, model, options, settings, k, network = case
    doc = console_run(tmp_path, model, [*options, "--seed", "12", "--clusters", str(k),
                                        "--repetitions", "15"], network)
    cwd = os.getcwd()
    os.chdir(tmp_path)  # the files named as run names them
    try:
        r = karvelt.optimize(karvelt.Network.read("p.net"), karvelt.Model.read("p.mdl"), k,
                             repetitions=15, seed=12, **settings)
    finally:
        os.chdir(cwd)
    mine = json.loads(r.to_json())
    assert schema_errors(mine) == []
    assert mine["program"] == "karvelt"
    assert mine["command_line"] is None and mine["files"] is None
    assert mine["settings"]["out"] is None and mine["series"][0]["partition"] is None
    for d in (doc, mine):
        for key in ("program", "command_line", "files"):
            d.pop(key)
        d["settings"].pop("out")
        d["series"][0].pop("partition")
    assert mine == doc


def test_to_json_of_memory_networks_and_models_and_of_starts(tmp_path):
    (tmp_path / "p.net").write_bytes(NET.encode())
    read = karvelt.Network.read(str(tmp_path / "p.net"))
    memory = karvelt.Network(read.matrix, names=read.names)
    r = karvelt.optimize(memory, karvelt.Model.structural(2), 2, repetitions=4, seed=2**64 - 1)
    doc = json.loads(r.to_json())
    assert schema_errors(doc) == []
    assert doc["network"]["file"] is None and doc["model"] == {"file": None, "clusters": 2,
                                                              "digest": None}
    # The digest is of the network as read, wherever it came from.
    assert doc["network"]["digest"] == json.loads(karvelt.optimize(
        read, karvelt.Model.structural(2), 2, repetitions=1, seed=1).to_json())["network"]["digest"]
    assert doc["seed_text"] == str(2**64 - 1)
    started = json.loads(karvelt.optimize(memory, karvelt.Model.structural(2),
                                          start=[[1, 1, 1, 2, 2, 2]]).to_json())
    assert schema_errors(started) == []
    assert started["settings"]["start"] == {"kind": "analysis"}
    assert started["series"][0]["start"] == "analysis"


def test_merge_takes_library_documents_of_one_problem(tmp_path):
    doc = console_run(tmp_path, CASES[0][1], ["--seed", "5", "--clusters", "3",
                                              "--repetitions", "7"])
    net = karvelt.Network.read(str(tmp_path / "p.net"))
    mdl = karvelt.Model.read(str(tmp_path / "p.mdl"))
    for seed in (1, 2):
        (tmp_path / ("l%d.json" % seed)).write_text(
            karvelt.optimize(net, mdl, 3, repetitions=6, seed=seed).to_json())
    merge = subprocess.run([CONSOLE, "merge", "l1.json", "l2.json", "r.json", "--json", "m.json"],
                           cwd=tmp_path, capture_output=True, text=True)
    assert merge.returncode == 0, merge.stderr
    merged = json.loads((tmp_path / "m.json").read_text())
    assert schema_errors(merged) == []
    assert merged["series"][0]["repetitions"] == 6 + 6 + 7
    assert [m["command_line"] is None for m in merged["merged_from"]] == [True, True, False]
    assert merged["files"][:2] == [None, None] and merged["files"][2] == doc["files"]
    # With run's document first.
    merge = subprocess.run([CONSOLE, "merge", "r.json", "l1.json", "l2.json", "--json", "rm.json"],
                           cwd=tmp_path, capture_output=True, text=True)
    assert merge.returncode == 0, merge.stderr
    again = json.loads((tmp_path / "rm.json").read_text())
    assert schema_errors(again) == [] and again["program"] == "karvelt-console"
    assert again["files"] == [doc["files"], None, None]

    # A model from memory has no digest: nothing shows the documents ran one model.
    for seed in (1, 2):
        (tmp_path / ("s%d.json" % seed)).write_text(karvelt.optimize(
            net, karvelt.Model.structural(3), 3, repetitions=3, seed=seed).to_json())
    merge = subprocess.run([CONSOLE, "merge", "s1.json", "s2.json", "--json", "n.json"],
                           cwd=tmp_path, capture_output=True, text=True)
    assert merge.returncode != 0 and not (tmp_path / "n.json").exists()
    assert "s1.json: /model/digest: null: the model was given in memory" in merge.stderr
    # Another model's document is refused as between runs.
    merge = subprocess.run([CONSOLE, "merge", "l1.json", "r.json", "s1.json", "--json", "n.json"],
                           cwd=tmp_path, capture_output=True, text=True)
    assert merge.returncode != 0 and "/model/digest: null" in merge.stderr


def test_exact_search_stopping_rules_start_rules_and_the_found_once_warning():
    net, model = ring(12), karvelt.Model.structural(3)
    exact = karvelt.optimize(net, model, 3, exact=True)
    assert exact.certified and exact.ended_by == "exact"
    assert len(exact.optima) == exact.optima_count >= 1
    assert all(karvelt.evaluate(net, model, c).error == exact.error for c in exact.optima)
    for rule in ("mix", "profiles", "uniform"):
        found = karvelt.optimize(net, model, 3, repetitions=100, seed=2, start_rule=rule)
        assert not found.certified and found.error >= exact.error
    ended = karvelt.optimize(ring(30), model, 3, repetitions=1000, seed=8, until_found=2)
    assert ended.ended_by == "until-found" and ended.equivalent_optima == 2
    assert ended.repetitions < 1000
    with pytest.warns(UserWarning, match="found only once"):
        once = karvelt.optimize(ring(30), model, 3, repetitions=1, seed=8)
    assert once.warnings and json.loads(once.to_json())["series"][0]["warnings"] == once.warnings
    with pytest.raises(ValueError, match="mix, profiles or uniform"):
        karvelt.optimize(net, model, 3, start_rule="equal")


def test_scan_sums_up_the_series_as_runs_k_summary(tmp_path):
    examples = pathlib.Path(__file__).resolve().parents[2] / "examples"
    subprocess.run([CONSOLE, "run", str(examples / "baker.net"), str(examples / "example.mdl"),
                    "--clusters", "2-4", "--repetitions", "15", "--seed", "5", "--out", "o",
                    "--json", "r.json"], cwd=tmp_path, check=True, capture_output=True)
    summary = json.loads((tmp_path / "r.json").read_text())["k_summary"]
    # Given out of order, the series are each run from the seed and summed up in the order of k.
    s = karvelt.scan(karvelt.Network.read(str(examples / "baker.net")),
                     karvelt.Model.read(str(examples / "example.mdl")), [4, 2, 3],
                     repetitions=15, seed=5)
    assert [r.clusters for r in s.results] == [4, 2, 3]
    assert [{"clusters": r["clusters"], "best_error": r["error"], "found": r["found"],
             "ari_to_next": r["ari_to_next"]} for r in s.rows] == summary
    pandas = pytest.importorskip("pandas")
    frame = s.to_pandas()
    assert frame.index.tolist() == [2, 3, 4]
    assert frame["ari_to_next"].tolist()[:2] == [r["ari_to_next"] for r in summary[:2]]
    assert pandas.isna(frame["ari_to_next"].iloc[-1])
    with pytest.raises(karvelt.InvalidInput, match="at least two"):
        karvelt.scan(karvelt.Network.read(str(examples / "baker.net")), ["null"], [3])


def test_relative_fit_is_runs_on_any_number_of_threads(tmp_path):
    examples = pathlib.Path(__file__).resolve().parents[2] / "examples"
    subprocess.run([CONSOLE, "run", str(examples / "baker.net"), str(examples / "example.mdl"),
                    "--clusters", "3", "--repetitions", "10", "--seed", "7", "--rf", "12",
                    "--out", "o", "--json", "r.json"], cwd=tmp_path, check=True,
                   capture_output=True)
    series = json.loads((tmp_path / "r.json").read_text())["series"][0]
    net = karvelt.Network.read(str(examples / "baker.net"))
    model = karvelt.Model.read(str(examples / "example.mdl"))
    fits = [karvelt.relative_fit(net, model, 3, 12, repetitions=10, seed=7, threads=t)
            for t in (1, 5)]
    for fit in fits:
        assert fit["error"] == series["best"]["error"]
        assert fit["random_errors"] == series["relative_fit"]["random_errors"]
        assert {k: fit[k] for k in ("rf", "randomisations", "mean_error", "sd", "min", "max")} == {
            k: v for k, v in series["relative_fit"].items() if k != "random_errors"}
    # The randomised networks fit worse than the network's structure.
    assert 0 < fits[0]["rf"] < 1 and fits[0]["min"] > fits[0]["error"]
    with pytest.raises(karvelt.InvalidInput, match="did you mean randomisations"):
        karvelt.relative_fit(net, model, 3, randomizations=5)


def test_scan_with_rf_has_runs_relative_fit_per_k(tmp_path):
    examples = pathlib.Path(__file__).resolve().parents[2] / "examples"
    subprocess.run([CONSOLE, "run", str(examples / "baker.net"), str(examples / "example.mdl"),
                    "--clusters", "2-3", "--repetitions", "8", "--seed", "3", "--rf", "5",
                    "--out", "o", "--json", "r.json"], cwd=tmp_path, check=True,
                   capture_output=True)
    summary = json.loads((tmp_path / "r.json").read_text())["k_summary"]
    s = karvelt.scan(karvelt.Network.read(str(examples / "baker.net")),
                     karvelt.Model.read(str(examples / "example.mdl")), [2, 3], rf=5,
                     repetitions=8, seed=3)
    assert [r["relative_fit"] for r in s.rows] == [r["relative_fit"] for r in summary]
    assert repr(s).splitlines()[0].endswith("RF")


@drawing
@pytest.mark.parametrize("rf", [None, 4])
def test_scan_plot_is_runs_k_plot(tmp_path, rf):
    examples = pathlib.Path(__file__).resolve().parents[2] / "examples"
    fit = ["--rf", str(rf)] if rf else []
    for suffix in ("svg", "png"):
        subprocess.run([CONSOLE, "run", str(examples / "baker.net"), str(examples / "example.mdl"),
                        "--clusters", "2-4", "--repetitions", "8", "--seed", "3", *fit,
                        "--out", "o", "--k-plot", "console." + suffix], cwd=tmp_path,
                       check=True, capture_output=True)
    s = karvelt.scan(karvelt.Network.read(str(examples / "baker.net")),
                     karvelt.Model.read(str(examples / "example.mdl")), [2, 3, 4], rf=rf,
                     repetitions=8, seed=3)
    s.plot(tmp_path / "library.svg")
    s.plot(str(tmp_path / "library.png"))
    for suffix in ("svg", "png"):
        assert ((tmp_path / ("library." + suffix)).read_bytes() ==
                (tmp_path / ("console." + suffix)).read_bytes()), suffix
    svg = (tmp_path / "library.svg").read_text()
    assert svg.count("<circle") == 3 and ("relative fit (RF)" in svg) == bool(rf)
    s.plot(tmp_path / "k.PDF")
    assert (tmp_path / "k.PDF").read_bytes()[:5] == b"%PDF-"
    with pytest.raises(karvelt.InvalidInput, match="PNG, SVG or PDF"):
        s.plot(tmp_path / "k.gif")
    assert not (tmp_path / "k.gif").exists()
