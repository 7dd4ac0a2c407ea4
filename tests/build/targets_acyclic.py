#!/usr/bin/env python3
"""Configures the project afresh with CMake's --graphviz and fails when the project's own targets
link one another in a circle, naming the circle (static libraries that need each other build
alone only by luck and link only in groups), or when a source file under src/ is listed by no
CMakeLists.txt (targets list their sources, so such a file would silently not be built)."""

import os
import re
import subprocess
import sys
import tempfile


def unlisted_sources(source):
    lists = ""
    for folder, _, files in os.walk(source):
        if "CMakeLists.txt" in files and not os.path.relpath(folder, source).startswith("build"):
            lists += open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8").read()
    missing = []
    for folder, _, files in os.walk(os.path.join(source, "src")):
        for name in files:
            if name.endswith(".cpp") and not re.search(r"(^|[\s/])" + re.escape(name) + r"\b",
                                                       lists):
                missing.append(os.path.relpath(os.path.join(folder, name), source))
    return sorted(missing)


def main():
    cmake, source = sys.argv[1], sys.argv[2]
    missing = unlisted_sources(source)
    if missing:
        sys.exit("sources no target lists: " + ", ".join(missing))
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
