"""What the package takes as a user naturally writes it, and what it refuses: models of one set
for every block, networks and cluster numbers in every form, drawn seeds, and a clear error
naming the parameter (never a guess, a raw binding error or a blown memory)."""

import ast
import inspect
import json
import os
import re
import subprocess
import sys

import igraph
import networkx as nx
import numpy as np
import pytest

import karvelt

CONSOLE = os.environ.get("KARVELT_CONSOLE", "karvelt-console")
# Short series find their best once; that warning is not what these tests are about.
pytestmark = pytest.mark.filterwarnings("ignore:karvelt.*found only once")


def ring(n):
    m = np.zeros((n, n))
    for i in range(n):
        m[i, (i + 1) % n] = m[i, (i + 2) % n] = m[i, (i * 7 + 3) % n] = 1
    return m


def net_file(path, m):
    n = len(m)
    lines = ["*Vertices %d" % n] + ['%d "u%d"' % (i + 1, i + 1) for i in range(n)]
    lines += ["*Matrix"] + [" ".join("%d" % v for v in row) for row in m]
    path.write_bytes(("\r\n".join(lines) + "\r\n").encode())


def found(result):
    """What a search found, less where its model came from."""
    doc = json.loads(result.to_json())
    return doc["series"], doc["model"]["clusters"], doc["criterion"]


# A flat list of codes is the set of every block: as the model file of the search's clusters
# that allows those types in every block ("0 3 1 t1 t2 ...").
SETS = [(["null", "complete"], "0 1"), (["null", "com", "rre", "cre"], "0 1 5 6"),
        (["-", 1, "regular"], "0 1 4")]


@pytest.mark.parametrize("codes,types", SETS, ids=[",".join(map(str, s[0])) for s in SETS])
@pytest.mark.parametrize("k", [2, 3])
def test_one_set_for_every_block_is_the_model_file_of_the_searchs_clusters(tmp_path, codes,
                                                                          types, k):
    (tmp_path / "m.mdl").write_bytes(("every\r\n%d\r\n 0 3 1 %s\r\n" % (k, types)).encode())
    net = karvelt.Network(ring(20))
    from_file = karvelt.optimize(net, karvelt.Model.read(str(tmp_path / "m.mdl")), clusters=k,
                                 repetitions=8, seed=4)
    every = karvelt.Model(codes)
    assert every.clusters is None
    from_set = karvelt.optimize(net, every, clusters=k, repetitions=8, seed=4)
    assert found(from_set) == found(from_file)
    assert [(b.error, b.partition.tolist()) for b in from_set.best_ten] == [
        (b.error, b.partition.tolist()) for b in from_file.best_ten]
    # Passed as the codes themselves, and evaluated.
    assert found(karvelt.optimize(net, codes, clusters=k, repetitions=8, seed=4)) == found(
        from_file)
    e = karvelt.evaluate(net, every, from_file.partition)
    assert e.error == from_file.error and e.block_types == from_file.evaluation.block_types


def test_one_nested_block_is_one_cluster_and_one_penalty_is_every_blocks():
    assert karvelt.Model([["com"]]).clusters == 1
    every = karvelt.Model(["null", "com"], penalties=3)
    assert every.penalties == 3 and every.blocks == ["-", "com"]
    net = karvelt.Network(ring(6))
    nested = karvelt.Model([[["null", "com"], ["null", "com"]], [["null", "com"], ["null", "com"]]],
                           penalties=[[3, 3], [3, 3]])
    assert karvelt.evaluate(net, every, [1, 1, 1, 2, 2, 2]).error == karvelt.evaluate(
        net, nested, [1, 1, 1, 2, 2, 2]).error


MODEL_REFUSALS = [
    (lambda: karvelt.Model("com"), "blocks is one list of type codes"),
    (lambda: karvelt.Model([]), "blocks is one list of type codes"),
    (lambda: karvelt.Model(["com", ["-"]]), "these blocks mix codes and lists"),
    (lambda: karvelt.Model([["com", "-"], ["-"]]), "2 rows, but row 2 is ['-']"),
    (lambda: karvelt.Model([["null", "com"]]), "1 rows, but row 1 is ['null', 'com']"),
    (lambda: karvelt.Model(["null", "com"], penalties=[[1, 2], [3, 4]]),
     "one whole number for every block"),
    (lambda: karvelt.Model([["com", "-"], ["-", "com"]], penalties=[1, 2, 3, 4]),
     "penalties of 2 clusters are 2 rows of 2 each (k x k nested lists), not a list of 4."),
    (lambda: karvelt.Model([["com", "-"], ["-", "com"]], penalties=[[1, 2, 3]]),
     "penalties of 2 clusters are 2 rows of 2 each (k x k nested lists), not a list of 1."),
    (lambda: karvelt.Model(["null", "squiggle"]), '"squiggle" is no block type'),
    (lambda: karvelt.Model(["null", 1.5]), "A block type is a whole number, not 1.5"),
    (lambda: karvelt.optimize(ring(5), karvelt.Model(["null", "com"]), clusters=51),
     "from 1 to 5 clusters"),
]


@pytest.mark.parametrize("call,message", MODEL_REFUSALS)
def test_models_refused_say_which_forms_there_are(call, message):
    with pytest.raises(karvelt.InvalidInput) as refused:
        call()
    assert message in str(refused.value)


def networkx_graph():
    g = nx.DiGraph()
    g.add_nodes_from(range(12))
    m = ring(12)
    g.add_edges_from((i, j) for i in range(12) for j in range(12) if m[i, j])
    return g


def igraph_graph():
    m = ring(12)
    return igraph.Graph(n=12, edges=[(i, j) for i in range(12) for j in range(12) if m[i, j]],
                        directed=True)


NETWORKS = [("numpy", lambda: ring(12)), ("lists", lambda: ring(12).tolist()),
            ("int8", lambda: ring(12).astype(np.int8)), ("bool", lambda: ring(12) > 0),
            ("networkx", networkx_graph), ("igraph", igraph_graph)]


@pytest.mark.parametrize("make", [n[1] for n in NETWORKS], ids=[n[0] for n in NETWORKS])
def test_anything_a_network_is_made_from_is_taken_in_place_of_one(make):
    model = karvelt.Model.structural(3)
    mine = karvelt.optimize(make(), model, 3, repetitions=5, seed=2)
    network = karvelt.Network(ring(12))
    assert json.loads(mine.to_json())["series"] == json.loads(
        karvelt.optimize(network, model, 3, repetitions=5, seed=2).to_json())["series"]
    partition = [1] * 4 + [2] * 4 + [3] * 4
    assert karvelt.evaluate(make(), model, partition).error == karvelt.evaluate(
        network, model, partition).error


@pytest.mark.parametrize("clusters", [[2, 3], range(2, 4), np.array([2, 3]), (2, 3)],
                         ids=["list", "range", "numpy", "tuple"])
def test_several_cluster_numbers_are_runs_series_one_result_each(tmp_path, clusters):
    net_file(tmp_path / "p.net", ring(16))
    (tmp_path / "p.mdl").write_bytes(b"s\r\n4\r\n 0 3 1 0 1\r\n")
    subprocess.run([CONSOLE, "run", "p.net", "p.mdl", "--json", "r.json", "--clusters", "2-3",
                    "--repetitions", "6", "--seed", "5"], cwd=tmp_path, check=True,
                   capture_output=True)
    series = json.loads((tmp_path / "r.json").read_text())["series"]
    results = karvelt.optimize(karvelt.Network.read(str(tmp_path / "p.net")),
                               karvelt.Model.read(str(tmp_path / "p.mdl")), clusters,
                               repetitions=6, seed=5)
    assert isinstance(results, list) and [r.clusters for r in results] == [2, 3]
    for r, s in zip(results, series):
        assert json.loads(r.to_json())["series"][0]["best_ten"] == s["best_ten"]
        assert r.seed == 5
    # One number is one Result, also as a numpy integer.
    one = karvelt.optimize(karvelt.Network(ring(16)), karvelt.Model.structural(4), np.int64(3),
                           repetitions=2, seed=5)
    assert isinstance(one, karvelt.Result) and one.clusters == 3


def test_drawn_seeds_lie_below_2_to_the_53_and_several_series_share_one():
    net, model = karvelt.Network(ring(8)), karvelt.Model.structural(2)
    with pytest.warns(UserWarning):
        seeds = [karvelt.optimize(net, model, 2, repetitions=1).seed for _ in range(20)]
    assert all(0 <= s < 2**53 for s in seeds) and len(set(seeds)) > 1
    with pytest.warns(UserWarning):
        several = karvelt.optimize(net, model, [1, 2], repetitions=1)
    assert several[0].seed == several[1].seed < 2**53
    assert "seed_text" not in json.loads(several[0].to_json())


def test_help_lists_every_setting_with_its_default():
    for function in (karvelt.optimize, karvelt.evaluate):
        doc = inspect.getdoc(function)
        settings = [(name, p.default) for name, p in inspect.signature(function).parameters.items()
                    if p.default is not p.empty]
        assert len(settings) >= 12
        for name, default in settings:
            # A line of its own: the setting, its default, and what it means.
            line = re.search(r"^ *%s=(\S+) +\S" % name, doc, re.M)
            assert line, (function.__name__, name)
            assert ast.literal_eval(line.group(1)) == default, (function.__name__, name)


def optimize(**settings):
    settings.setdefault("repetitions", 1)
    return karvelt.optimize(karvelt.Network(ring(6)), karvelt.Model.structural(2),
                            settings.pop("clusters", 2), **settings)


def evaluate(**settings):
    return karvelt.evaluate(karvelt.Network(ring(6)), karvelt.Model.structural(2),
                            [1, 1, 1, 2, 2, 2], **settings)


def network(matrix=None, **names):
    return karvelt.Network(ring(2) if matrix is None else matrix, **names)


REFUSALS = [
    # seeds are whole numbers
    (lambda: optimize(seed=1.5), "seed is a whole number from 0 to 2**64 - 1, not 1.5."),
    (lambda: optimize(seed="7"), "seed is a whole number from 0 to 2**64 - 1, not '7'."),
    (lambda: optimize(seed=True), "seed is a whole number from 0 to 2**64 - 1, not True."),
    (lambda: optimize(seed=2**64), "not 18446744073709551616."),
    # names are a sequence of str, or of bytes that are UTF-8
    (lambda: network(ring(6), names="abcdef"), "names is a sequence of names, one per unit, "
                                               "not the one text 'abcdef'."),
    (lambda: network(names=b"ab"), "names is a sequence of names, one per unit"),
    (lambda: network(names=[b"\xff\xfe", "b"]),
     "names[0] is bytes that are no UTF-8 text: b'\\xff\\xfe'."),
    (lambda: network(names=["a", 2]), "names[1] is a str (or UTF-8 bytes), not 2."),
    (lambda: network(names=["a", "\udcff"]), "names[1] is no text of UTF-8 characters"),
    (lambda: network(names=5), "names is a sequence of names, one per unit, not 5."),
    # matrices of numbers only
    (lambda: network(np.zeros((2, 2), "datetime64[D]")),
     "The matrix holds datetime64[D] values; tie values are numbers."),
    (lambda: network(np.zeros((2, 2), "timedelta64[s]")), "holds timedelta64[s] values"),
    (lambda: network([["0", "1"], ["1", "0"]]), "holds <U1 values"),
    (lambda: network(np.zeros((2, 2), complex)), "holds complex128 values"),
    (lambda: network([[0, None], [1, 0]]), "The matrix holds None, which is no number."),
    (lambda: network([[0, 1], [1]]), "The matrix is no n x n table of numbers."),
    # progress is a bool or a callable
    (lambda: optimize(progress="yes"), "progress is True, False or a callable"),
    (lambda: optimize(progress=1), "progress is True, False or a callable"),
    # every other setting, by its name
    (lambda: optimize(error_type=1), 'error_type is "constant" or "size", not 1.'),
    (lambda: optimize(values=None), 'values is "without" or "averages", not None.'),
    (lambda: optimize(approach=2), 'approach is "binary", "valued" or "homogeneity", not 2.'),
    (lambda: optimize(approach="valued", m="2"), "m is a number, not '2'."),
    (lambda: optimize(weights=[("com", 2)]), "weights is a dict of block types to numbers"),
    (lambda: optimize(weights={"com": "2"}), "A weight is a number, not '2'."),
    (lambda: optimize(priorities={"com": 1.5}), "A priority is a whole number, not 1.5."),
    (lambda: optimize(dia_density="x"), "dia_density is a number, not 'x'."),
    (lambda: optimize(minimal_size=None), "minimal_size is a whole number, not None."),
    (lambda: optimize(repetitions=2.5), "repetitions is a whole number, not 2.5."),
    (lambda: optimize(threads=1.0), "threads is a whole number, not 1.0."),
    (lambda: optimize(exact="yes"), "exact is True or False, not 'yes'."),
    (lambda: optimize(time_limit="1"), "time_limit is a number, not '1'."),
    (lambda: optimize(start_rule=None), "start_rule is a str, not None."),
    (lambda: optimize(clusters="3"), "clusters is a whole number, not '3'."),
    (lambda: optimize(clusters=[2, 2.5]), "A number of clusters is a whole number, not 2.5."),
    (lambda: optimize(clusters=[2, 2]), "give 2 twice"),
    (lambda: optimize(start=5), "start is a partition or a list of partitions, not 5."),
    (lambda: optimize(start=[[1, 2, 1, 2, 1, "x"]]), "A starting clustering holds 'x'"),
    (lambda: optimize(clusters=[]), "needs a number of clusters"),
    (lambda: evaluate(clusters=[2, 3]), "clusters is a whole number, not [2, 3]."),
    (lambda: karvelt.Model.read(5), "path is a file name (a str or a path), not 5."),
    (lambda: karvelt.Network.read("x.net", weight=1), "weight is a str, not 1."),
    # unknown keywords are named with the valid ones
    (lambda: optimize(errortype="size"),
     "optimize() has no setting errortype (did you mean error_type?); its settings are "
     "clusters, repetitions, seed, threads, start, progress, exact, exact_limit, until_found, "
     "time_limit, start_rule, error_type, values, minimal_size, weights, priorities, "
     "dia_density, out_density, tie_threshold, approach, m, homogeneity."),
    (lambda: evaluate(seed=1), "evaluate() has no setting seed; its settings are clusters, "
                               "error_type,"),
    # a file name is no network
    (lambda: karvelt.optimize("p.net", karvelt.Model.structural(2)),
     "read the file with karvelt.Network.read(path)"),
    (lambda: karvelt.optimize(ring(4), "p.mdl"), "read the file with karvelt.Model.read(path)"),
]


@pytest.mark.parametrize("call,message", REFUSALS)
def test_what_a_parameter_does_not_take_is_refused_naming_it(call, message):
    with pytest.raises(karvelt.InvalidInput) as refused:
        call()
    assert message in str(refused.value)
    # Never pybind11's own account of the types, with the arguments printed.
    assert "incompatible" not in str(refused.value)


def test_what_the_parameters_document_is_taken():
    names = network(names=[b"a\xc3\xbf", "b"]).names
    assert names == ["a\u00ff", "b"]
    assert network(names=np.array(["x", "y"])).names == ["x", "y"]
    assert network(names=("x", "y")).names == ["x", "y"]
    assert network(ring(2) > 0).matrix.tolist() == ring(2).tolist()
    assert network(np.array([[0, 2**40], [1, 0]], dtype=object) // 2**40).matrix.tolist() == [
        [0, 1], [0, 0]]
    r = optimize(seed=np.uint64(2**64 - 1), progress=lambda done, planned: None)
    assert r.seed == 2**64 - 1
    assert optimize(exact=np.bool_(False), threads=np.int32(1), weights={1: np.float32(2)})


# A file that cannot be read is the program's error with the program's message, and a network
# beyond the units of a file session names the limit of the library, 5,000.
def utf16(text):
    return text.encode("utf-16")


READ_FAILURES = [
    ("u16.net", lambda: utf16('*Vertices 2\r\n1 "a"\r\n2 "b"\r\n*Matrix\r\n0 1\r\n1 0\r\n'),
     "begins with the byte-order mark of UTF-16 LE"),
    ("u16.graphml", lambda: utf16("<graphml><graph><node id='a'/></graph></graphml>"),
     "begins with the byte-order mark of UTF-16 LE"),
    ("big.graphml", lambda: "\n".join(nx.generate_graphml(nx.path_graph(5001))).encode(),
     "the network has 5001 nodes; at most 5000 can be analysed"),
    ("big.gml", lambda: "\n".join(nx.generate_gml(nx.path_graph(5001))).encode(),
     "5001 nodes; at most 5000"),
    ("big.net", lambda: ("*Vertices 5001\r\n" + "".join('%d "v"\r\n' % (i + 1)
                                                        for i in range(5001)) +
                         "*Arcs\r\n1 2\r\n").encode(),
     "The network has 5001 units; at most 5000"),
]


@pytest.mark.parametrize("name,content,message", READ_FAILURES,
                         ids=[f[0] for f in READ_FAILURES])
def test_reads_that_fail_raise_the_programs_error(tmp_path, name, content, message):
    (tmp_path / name).write_bytes(content())
    with pytest.raises(karvelt.Error) as failed:
        karvelt.Network.read(tmp_path / name)
    assert message in str(failed.value) and "250" not in str(failed.value)


def test_a_model_file_that_cannot_be_read_raises_the_programs_error(tmp_path):
    (tmp_path / "u16.mdl").write_bytes(utf16("m\r\n2\r\n 0 3 1 0 1\r\n"))
    with pytest.raises(karvelt.Error, match="byte-order mark of UTF-16 LE"):
        karvelt.Model.read(tmp_path / "u16.mdl")


# The matrix's size is checked before anything of it is made, and it is converted without
# copies beyond the one the library keeps: the peak memory of a fresh process, in MB.
MEMORY = """
import resource, sys, numpy as np, karvelt
n, refused = int(sys.argv[1]), sys.argv[2] == "refused"
a = np.ones((n, n), np.int8) if not refused else np.zeros((n, n), np.int8)
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
try:
    net = karvelt.Network(a)
except karvelt.InvalidInput as e:
    print(e, file=sys.stderr)
print((resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) / 1024)
"""


@pytest.mark.parametrize("n,refused,most", [(12000, True, 50), (3000, False, 150)],
                         ids=["refused", "converted"])
def test_the_matrix_costs_no_more_memory_than_the_library_keeps(n, refused, most):
    run = subprocess.run([sys.executable, "-c", MEMORY, str(n), "refused" if refused else "ok"],
                         capture_output=True, text=True, check=True)
    if refused:
        assert "The network has 12000 units; at most 5000 are possible." in run.stderr
    # 3000 units: 72 MB of reals and 36 MB of whole values are kept.
    assert float(run.stdout) < most, run.stdout
