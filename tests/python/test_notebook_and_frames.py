"""A result in a notebook (its picture) and in pandas, and networks from pandas DataFrames and
scipy sparse matrices."""

import json
import pathlib
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest
import scipy.sparse as sp

import karvelt

ROOT = pathlib.Path(__file__).resolve().parents[2]
drawing = pytest.mark.skipif(not karvelt.CAN_DRAW_PICTURES, reason="this build draws no pictures")


def two_groups():
    # Two groups of four, ties within each but one, and two ties between them.
    m = np.kron(np.eye(2), np.ones((4, 4))) - np.eye(8)
    m[0, 1] = 0
    m[2, 5] = m[6, 3] = 1
    return m


def series(result):
    return json.loads(result.to_json())["series"]


@drawing
def test_a_notebook_shows_the_picture_that_picture_writes(tmp_path):
    from_memory = karvelt.optimize(two_groups(), ["null", "complete"], 2, seed=3, repetitions=20)
    # A network from a file: the picture's caption names it.
    from_file = karvelt.optimize(karvelt.Network.read(ROOT / "examples" / "baker.net"),
                                 karvelt.Model.structural(2), 2, seed=1, repetitions=50)
    svgs = []
    for i, r in enumerate([from_memory, from_file]):
        r.picture(tmp_path / ("%d.svg" % i))
        r.picture(tmp_path / ("%d.png" % i))
        svg = r._repr_svg_()
        assert isinstance(svg, str)
        assert svg.encode("utf-8") == (tmp_path / ("%d.svg" % i)).read_bytes()
        assert r._repr_png_() == (tmp_path / ("%d.png" % i)).read_bytes()
        svgs.append(svg)
    assert svgs[0] != svgs[1] and "baker.net" in svgs[1]


@drawing
def test_ipython_displays_a_result_as_its_picture(tmp_path):
    formatters = pytest.importorskip("IPython.core.formatters")
    r = karvelt.optimize(two_groups(), karvelt.Model.structural(2), 2, seed=3, repetitions=20)
    data, _ = formatters.DisplayFormatter().format(r)
    r.picture(tmp_path / "x.svg")
    r.picture(tmp_path / "x.png")
    assert data["image/svg+xml"].encode("utf-8") == (tmp_path / "x.svg").read_bytes()
    assert data["image/png"] == (tmp_path / "x.png").read_bytes()
    assert data["text/plain"] == "<karvelt.Result clusters=2 error=%r>" % r.error


LABELS = ["u%d" % i for i in range(8)]


def test_a_dataframe_is_a_network_named_by_its_labels():
    m = two_groups()
    frame = pd.DataFrame(m, index=LABELS, columns=LABELS)
    net = karvelt.Network(frame)
    assert net.names == LABELS and (net.real_matrix == m).all()
    # Columns in another order are taken in the order of the index.
    order = [3, 0, 7, 1, 6, 2, 5, 4]
    shuffled = frame.iloc[:, order]
    assert (karvelt.Network(shuffled).real_matrix == m).all()
    # Names given win over the labels; labels that are no str become their str.
    assert karvelt.Network(frame, names=list("abcdefgh")).names == list("abcdefgh")
    assert karvelt.Network(pd.DataFrame(m)).names == [str(i) for i in range(8)]
    # optimize and evaluate take one, as they take its matrix with the same names.
    mine = karvelt.optimize(shuffled, karvelt.Model.structural(2), 2, seed=4, repetitions=10)
    theirs = karvelt.optimize(karvelt.Network(m, LABELS), karvelt.Model.structural(2), 2,
                              seed=4, repetitions=10)
    assert mine.to_json() == theirs.to_json()
    assert karvelt.evaluate(frame, ["null", "complete"], [1] * 4 + [2] * 4).error == 3


DATAFRAME_REFUSALS = [
    (pd.DataFrame(np.eye(2), index=["a", "b"], columns=["a", "c"]),
     "The DataFrame's columns are not the units of its index"),
    (pd.DataFrame(np.eye(2), index=["a", "a"], columns=["a", "b"]),
     "The DataFrame's columns are not the units of its index"),
    (pd.DataFrame(np.ones((2, 3))), "The matrix must be n x n, not 2 x 3."),
    (pd.DataFrame({"a": ["x", "y"], "b": [1, 0]}, index=["a", "b"]), "which is no number"),
    (pd.DataFrame({"a": pd.array([1, None], dtype="Int64"), "b": [1, 0]}, index=["a", "b"]),
     "which is no number"),
]


@pytest.mark.parametrize("frame,message", DATAFRAME_REFUSALS,
                         ids=["other labels", "twice", "not square", "texts", "missing"])
def test_dataframes_that_are_no_network_are_refused(frame, message):
    with pytest.raises(karvelt.InvalidInput) as refused:
        karvelt.Network(frame)
    assert message in str(refused.value)


@pytest.mark.parametrize("kind", ["csr_matrix", "csc_matrix", "coo_matrix", "lil_matrix",
                                  "csr_array", "coo_array"])
def test_a_sparse_matrix_is_its_dense_network(kind):
    m = two_groups()
    m[4, 7] = 2.5
    sparse = getattr(sp, kind)(m)
    net = karvelt.Network(sparse, names=LABELS)
    assert net.names == LABELS and (net.real_matrix == m).all()
    assert (net.matrix == karvelt.Network(m).matrix).all()
    model = karvelt.Model.structural(2)
    assert series(karvelt.optimize(sparse, model, 2, seed=6, repetitions=10)) == series(
        karvelt.optimize(m, model, 2, seed=6, repetitions=10))


def test_entries_of_a_sparse_matrix_stored_twice_add_up_and_bad_ones_are_refused():
    twice = sp.coo_matrix(([1.0, 2.0, 1.0], ([0, 0, 1], [1, 1, 0])), shape=(2, 2))
    assert karvelt.Network(twice).real_matrix.tolist() == [[0, 3], [1, 0]]
    for sparse, message in [
            (sp.csr_matrix(np.ones((2, 3))), "The matrix must be n x n, not 2 x 3."),
            (sp.csr_matrix(([np.nan], ([0], [1])), shape=(2, 2)),
             "The value from unit 1 to unit 2 is no number"),
            (sp.csr_matrix((6000, 6000)), "at most 5000 are possible"),
            (sp.csr_matrix(np.ones((2, 2))), "The network has 2 units but 1 names.")]:
        with pytest.raises(karvelt.InvalidInput) as refused:
            karvelt.Network(sparse, names=["a"] if "names" in message else None)
        assert message in str(refused.value)


MEMORY = """
import numpy as np, scipy.sparse as sp
import karvelt

def peak():
    # The most address space the process held: a dense copy costs it even where the zeros of a
    # sparse matrix leave its pages untouched.
    status = dict(line.split(":", 1) for line in open("/proc/self/status"))
    return int(status["VmPeak"].split()[0]) / 1024

n = 3000
ties = np.random.default_rng(1).integers(0, n, size=(2, 9000))
sparse = sp.csr_matrix((np.ones(9000), (ties[0], ties[1])), shape=(n, n))
before = peak()
net = karvelt.Network(MATRIX)
print(peak() - before)
"""


def test_a_sparse_matrix_costs_no_more_memory_than_the_library_keeps():
    def cost(matrix):
        return float(subprocess.run([sys.executable, "-c", MEMORY.replace("MATRIX", matrix)],
                                    capture_output=True, text=True, check=True).stdout)
    # 3000 units: 69 MiB of reals and 34 MiB of whole values are kept; a dense copy on the way
    # adds 69 MiB.
    kept, densified = cost("sparse"), cost("sparse.toarray()")
    assert kept < 125 < densified, (kept, densified)


def test_to_pandas_gives_each_unit_its_cluster():
    frame = pd.DataFrame(two_groups(), index=LABELS, columns=LABELS)
    r = karvelt.optimize(frame, ["null", "complete"], 2, seed=2, repetitions=10)
    table = r.to_pandas()
    assert table.index.name == "unit" and list(table.index) == LABELS
    assert list(table.columns) == ["cluster"] and table["cluster"].tolist() == r.partition.tolist()
    assert sorted(set(table["cluster"])) == [1, 2]
    # Without names, the units' numbers; several series side by side.
    several = karvelt.optimize(two_groups(), ["null", "complete"], [2, 3], seed=2,
                               repetitions=10)
    side = pd.concat({s.clusters: s.to_pandas()["cluster"] for s in several}, axis=1)
    assert list(side.index) == [str(u) for u in range(1, 9)] and list(side.columns) == [2, 3]
    assert side[3].tolist() == several[1].partition.tolist()


WITHOUT = """
import sys
sys.modules["pandas"] = None
sys.modules["scipy"] = None
import numpy as np
import karvelt
r = karvelt.optimize(np.eye(4), ["null", "complete"], 2, seed=1, repetitions=2)
print(karvelt.Network([[0, 1], [1, 0]]).n, r.clusters)
try:
    r.to_pandas()
except ImportError as e:
    print(e)
"""


def test_pandas_and_scipy_are_needed_only_where_they_are_used():
    run = subprocess.run([sys.executable, "-c", WITHOUT], capture_output=True, text=True,
                         check=True)
    assert run.stdout.splitlines() == [
        "2 2", "Result.to_pandas() needs pandas (Debian's python3-pandas)."], run.stderr
