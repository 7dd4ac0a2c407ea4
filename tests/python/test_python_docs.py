"""docs/python.md's examples: each python block runs, and prints what the text block after it
shows; examples/karate.py prints the table and the numbers the worked analysis tells."""

import ast
import os
import pathlib
import re
import shutil
import subprocess
import sys
import textwrap

import pytest

import karvelt

ROOT = pathlib.Path(__file__).resolve().parents[2]
DOC = (ROOT / "docs" / "python.md").read_text()
FENCE = re.compile(r"^( *)```(\w*)\n(.*?)^\1```\n", re.M | re.S)


def examples():
    """(line, code, the output shown or None) of each python block."""
    fences = list(FENCE.finditer(DOC))
    out = []
    for m, after in zip(fences, fences[1:] + [None]):
        if m.group(2) != "python":
            continue
        shown = None
        if after is not None and after.group(2) == "text":
            shown = textwrap.dedent(after.group(3))
        out.append((DOC.count("\n", 0, m.start()) + 1, textwrap.dedent(m.group(3)), shown))
    return out


def run(args, folder):
    (folder / "examples").mkdir()
    for f in (ROOT / "examples").iterdir():
        if f.is_file():
            shutil.copy(f, folder / "examples" / f.name)
    done = subprocess.run([sys.executable, *args], cwd=folder, capture_output=True, text=True,
                          env=dict(os.environ, PYTHONWARNINGS="ignore"))
    assert done.returncode == 0, done.stderr
    return done.stdout


def lines(text):
    return [line.rstrip() for line in text.strip("\n").splitlines()]


@pytest.mark.parametrize("line,code,shown", examples(),
                         ids=["line %d" % e[0] for e in examples()])
def test_each_python_block_prints_what_the_page_shows(tmp_path, line, code, shown):
    printed = run(["-c", code], tmp_path)
    if shown is not None:
        assert lines(printed) == lines(shown), "the block at line %d" % line


def test_the_page_has_blocks_with_their_output():
    assert len(examples()) >= 5 and sum(shown is not None for _, _, shown in examples()) >= 4


def test_the_karate_example_prints_the_table_and_the_numbers_the_analysis_tells(tmp_path):
    printed = lines(run([str(ROOT / "examples" / "karate.py")], tmp_path))
    table = [l for l in lines(DOC) if l.startswith("| k |")]
    start = lines(DOC).index(table[0])
    table = lines(DOC)[start:start + 6]
    assert printed[:6] == table
    partition, evaluation = printed[6], printed[7]
    # "six members around the instructor (nodes 0-3, 7 and 13)"
    core = [i for i, c in enumerate(partition.strip("[]").split()) if c == "1"]
    nodes = re.search(r"\(nodes ([0-9]+)-([0-9]+), ([0-9]+) and ([0-9]+)\)", DOC).groups()
    first, last, *others = map(int, nodes)
    assert core == list(range(first, last + 1)) + others
    told = re.search(r"`best.evaluation.block_types` is\s+`(.*?)`, errors `(.*?)`", DOC, re.S)
    types, errors = evaluation.split("] [")
    assert ast.literal_eval(types + "]") == ast.literal_eval(told.group(1))
    assert ast.literal_eval("[" + errors) == ast.literal_eval(told.group(2))
    # The picture it draws of four clusters.
    assert (tmp_path / "karate-structural-4.png").exists() == karvelt.CAN_DRAW_PICTURES
