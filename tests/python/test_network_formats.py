"""Networks as other tools write them, made here by networkx and python-igraph (and by hand
where a tool has no writer), each run by karvelt-console beside its matrix twin: the list and
partition files must be byte for byte the same, the network's file name aside."""
import os
import re
import subprocess

import igraph as ig
import networkx as nx
import pytest

CONSOLE = os.environ["KARVELT_CONSOLE"]
MODEL = "2\r\n1 1 com\r\n1 2 -\r\n2 1 -\r\n2 2 com\r\n"


def karate():
    g = nx.karate_club_graph()
    n = g.number_of_nodes()
    values = [[0] * n for _ in range(n)]
    for a, b, d in g.edges(data=True):
        values[a][b] = values[b][a] = d["weight"]
    return g, [str(v) for v in g.nodes], values


def matrix_net(names, values):
    lines = ["*Vertices %d" % len(names)]
    lines += ['%d "%s"' % (i + 1, name) for i, name in enumerate(names)]
    lines += ["*Matrix"] + [" ".join(str(v) for v in row) for row in values]
    return "\r\n".join(lines) + "\r\n"


def write(path, text, newline="\n"):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text.replace("\n", newline) if newline != "\n" else text)


def csv_edges(names, values, newline="\n"):
    rows = ['"from","to","weight"']
    for i, row in enumerate(values):
        rows += ['"%s","%s",%s' % (names[i], names[j], v) for j, v in enumerate(row) if v]
    return newline.join(rows) + newline


def csv_matrix(names, values, newline="\r\n"):
    rows = ['""' + "".join(',"%s"' % n for n in names)]
    rows += ['"%s",' % names[i] + ",".join(str(v) for v in row) for i, row in enumerate(values)]
    return newline.join(rows) + newline


def dl_edges(names, values):
    text = "DL N=%d\nFORMAT = EDGELIST1\nLABELS:\n%s\nDATA:\n" % (len(names), ",".join(names))
    for i, row in enumerate(values):
        text += "".join("%d %d %s\n" % (i + 1, j + 1, v) for j, v in enumerate(row) if v)
    return text


def dl_full_matrix(names, values):
    text = "DL N=%d\r\nFORMAT = FULLMATRIX\r\nLABELS:\r\n%s\r\nDATA:\r\n" % (
        len(names), ",".join(names))
    return text + "".join(" ".join(str(v) for v in row) + "\r\n" for row in values)


def igraph_of(g, names):
    h = ig.Graph.from_networkx(g)
    h.vs["name"] = names
    del h.vs["_nx_name"]
    return h


def run(folder, network, *options):
    write(os.path.join(folder, "m.mdl"), MODEL)
    out = subprocess.run([CONSOLE, "run", network, "m.mdl", "--seed", "11", "--repetitions", "20",
                          "--clusters", "2-3", "--out", "o", *options], cwd=folder,
                         capture_output=True, text=True,
                         env={**os.environ, "SOURCE_DATE_EPOCH": "1700000000"})
    assert out.returncode == 0, out.stderr
    stem = os.path.splitext(network)[0] + "-m"
    files = {}
    for name in sorted(os.listdir(os.path.join(folder, "o"))):
        if name.endswith((".lst", ".clu")):
            with open(os.path.join(folder, "o", name), "rb") as f:
                text = f.read().decode("utf-8", "replace")
            # The file's name stands in the list file, padded to its place: that is all that
            # may differ.
            text = re.sub(r"%s *" % re.escape(network), "NETWORK ", text)
            files[name.replace(stem, "STEM")] = text
    assert files
    return files


def twin_of(tmp_path, names, values, stem):
    folder = tmp_path / "twin"
    folder.mkdir()
    write(folder / (stem + ".net"), matrix_net(names, values))
    return run(str(folder), stem + ".net")


def fixtures():
    g, names, values = karate()
    h = igraph_of(g, names)
    return [
        # (what, file, writer, the matrix twin's values)
        ("GraphML by networkx", "k.graphml", lambda p: nx.write_graphml(g, p), values),
        ("GML by networkx", "k.gml", lambda p: nx.write_gml(g, p), values),
        ("names without quotes before coordinates, attributes after",
         "k.net", lambda p: nx.write_pajek(g, p), values),
        ("GraphML by igraph", "k.graphml", lambda p: h.write_graphml(p), values),
        ("GML by igraph", "k.gml", lambda p: h.write_gml(p), values),
        ("CSV edge list, quoted names", "k.csv", lambda p: write(p, csv_edges(names, values)),
         values),
        ("CSV edge list, CR LF", "k.csv",
         lambda p: write(p, csv_edges(names, values), "\r\n"), values),
        ("CSV adjacency matrix as R writes it", "k.csv",
         lambda p: write(p, csv_matrix(names, values)), values),
        ("UCINET DL edge list", "k.dl", lambda p: write(p, dl_edges(names, values)), values),
        ("UCINET DL full matrix with values, CR LF", "k.dl",
         lambda p: write(p, dl_full_matrix(names, values)), values),
    ]


@pytest.mark.parametrize("what,file,writer,twin", fixtures(), ids=[f[0] for f in fixtures()])
def test_karate_club_in_each_format_runs_as_its_matrix_twin(tmp_path, what, file, writer, twin):
    _, names, _ = karate()
    expected = twin_of(tmp_path, names, twin, "k")
    folder = tmp_path / "other"
    folder.mkdir()
    writer(str(folder / file))
    assert run(str(folder), file) == expected


def test_utf8_names_and_real_values_run_as_their_twin(tmp_path):
    names = ["Šime Ćorić", "Zoë", "Jürgen", "Åsa", "Ιωάννα", "Олег"]
    # Reals only: networkx gives whole and real weights a key each, both called weight.
    values = [[0, 0.5, 1.0, 0, 0, 2e-3], [0.5, 0, 1.5, 0, 0, 0], [1.0, 1.5, 0, 0.25, 0, 0],
              [0, 0, 0.25, 0, 3.5, 2.5], [0, 0, 0, 3.5, 0, 1.0], [2e-3, 0, 0, 2.5, 1.0, 0]]
    expected = twin_of(tmp_path, names, values, "u")
    g = nx.Graph()
    g.add_nodes_from(names)
    for i in range(len(names)):
        for j in range(i + 1, len(names)):
            if values[i][j]:
                g.add_edge(names[i], names[j], weight=values[i][j])
    for file, writer in [("u.graphml", lambda p: nx.write_graphml(g, p)),
                         ("u.csv", lambda p: write(p, csv_matrix(names, values))),
                         ("u.gml", lambda p: nx.write_gml(g, p))]:
        folder = tmp_path / file.replace(".", "_")
        folder.mkdir()
        writer(str(folder / file))
        assert run(str(folder), file) == expected, file


def test_convert_shows_what_was_read_and_reads_back(tmp_path):
    g, names, values = karate()
    nx.write_graphml(g, str(tmp_path / "k.graphml"))
    for out in ["k.net", "k2.graphml", "k.csv"]:
        done = subprocess.run([CONSOLE, "convert", "k.graphml", out], cwd=tmp_path,
                              capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        assert "34 units" in done.stdout
    with open(tmp_path / "k.net", encoding="utf-8", newline="") as f:
        assert f.read() == matrix_net(names, values)
    for again in ["k2.graphml", "k.csv"]:
        back = subprocess.run([CONSOLE, "convert", again, "-"], cwd=tmp_path,
                              capture_output=True)
        assert back.stdout.decode() == matrix_net(names, values), again
    same = subprocess.run([CONSOLE, "convert", "k.graphml", "./k.graphml"], cwd=tmp_path,
                          capture_output=True, text=True)
    assert same.returncode == 2 and "replace the input" in same.stderr


def test_refusals_of_run_name_the_file_and_what_to_do(tmp_path):
    # run takes networks of other formats up to the library's limit of 5,000 units.
    write(tmp_path / "big.csv", "from,to\n" + "".join("u%d,hub\n" % i for i in range(5000)))
    write(tmp_path / "two.gml",
          'graph [\n node [ id 1 label "a" ]\n node [ id 2 label "a" ]\n'
          ' edge [ source 1 target 2 ]\n]\n')
    write(tmp_path / "attrs.gml",
          "graph [\n node [ id 1 ]\n node [ id 2 ]\n edge [ source 1 target 2 a 1 b 2 ]\n]\n")
    write(tmp_path / "m.mdl", MODEL)
    for network, options, says in [("big.csv", [], "at most 5000"),
                                   ("two.gml", [], "both named"),
                                   ("attrs.gml", [], "--edge-weight NAME"),
                                   ("attrs.gml", ["--edge-weight", "c"], "no attribute c")]:
        done = subprocess.run([CONSOLE, "run", network, "m.mdl", "--out", "o", *options],
                              cwd=tmp_path, capture_output=True, text=True)
        assert done.returncode == 1, (network, done.stderr)
        assert network in done.stderr and says in done.stderr, done.stderr
    chosen = subprocess.run([CONSOLE, "run", "attrs.gml", "m.mdl", "--edge-weight", "b",
                             "--out", "o", "--seed", "1", "--repetitions", "2"],
                            cwd=tmp_path, capture_output=True, text=True)
    assert chosen.returncode == 0, chosen.stderr
    with open(tmp_path / "o" / "attrs-m.lst", encoding="utf-8", newline="") as f:
        assert re.search(r"\r\n1 +1 +0 +2\r\n", f.read())


def test_python_reads_other_formats_with_a_weight(tmp_path):
    import karvelt
    write(tmp_path / "a.gml",
          "graph [\n node [ id 1 label \"x\" ]\n node [ id 2 label \"y\" ]\n"
          " edge [ source 1 target 2 a 0.5 b 2 ]\n]\n")
    net = karvelt.Network.read(str(tmp_path / "a.gml"), weight="a")
    assert net.names == ["x", "y"] and net.matrix.tolist() == [[0, 0], [0, 0]]
    with pytest.raises(karvelt.Error, match="--edge-weight"):
        karvelt.Network.read(str(tmp_path / "a.gml"))


def test_python_refuses_a_two_mode_file_it_would_read_as_n_by_n(tmp_path):
    import karvelt
    g = nx.davis_southern_women_graph()
    g.graph.clear()
    nx.write_graphml(g, tmp_path / "davis.graphml")
    with pytest.raises(karvelt.Error, match=r"two-mode network \(18 row units and 14 column"):
        karvelt.Network.read(str(tmp_path / "davis.graphml"))
