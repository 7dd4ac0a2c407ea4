#!/usr/bin/env python3
"""Configures the project afresh with CMake's --graphviz and fails when the project's own targets
link one another in a circle, naming the circle; static libraries that need each other build
alone only by luck and link only in groups."""

import os
import re
import subprocess
import sys
import tempfile


def main():
    cmake, source = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as build:
        dot = os.path.join(build, "targets.dot")
        subprocess.run([cmake, "-S", source, "-B", build, "--graphviz=" + dot,
                        "-DKARVELT_TESTS=OFF", "-DKARVELT_BENCH=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
        text = open(dot, encoding="utf-8").read()
    names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
    edges = {}
    for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', text):
        edges.setdefault(names[a], set()).add(names[b])
    own = {n for n in names.values() if n.startswith("karvelt")}
    if "karvelt_api" not in own or "karvelt_core" not in own:
        sys.exit("the graph lacks the library targets: " + ", ".join(sorted(own)))
    state = {}

    def visit(node, path):
        state[node] = 1
        for nxt in sorted(edges.get(node, ())):
            if nxt not in own:
                continue
            if state.get(nxt) == 1:
                sys.exit("targets link in a circle: " + " -> ".join(path[path.index(nxt):] + [nxt]))
            if nxt not in state:
                visit(nxt, path + [nxt])
        state[node] = 2

    for node in sorted(own):
        if node not in state:
            visit(node, [node])
    print(f"{len(own)} targets, no circle")


if __name__ == "__main__":
    main()
