#!/usr/bin/env python3
"""Writes a planted problem as the console reads it: NAME.net (a matrix of n units) and
NAME.mdl (structural, regular or mixed model on k clusters), with the planting of
network_generator.h (cluster of unit u is (u - 1) % k + 1; block (r, s) complete when r = s or s
follows r cyclically). Also NAME.csv, the binary matrix, for other programs.

    planted_problem.py FOLDER NAME UNITS CLUSTERS MODEL [SEED]     MODEL: structural|regular|mixed
"""
import os
import random
import sys


def main():
    folder, name, n, k, model = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), \
        sys.argv[5]
    seed = int(sys.argv[6]) if len(sys.argv) > 6 else 1
    rng = random.Random(seed)
    cluster = [0] + [(u - 1) % k + 1 for u in range(1, n + 1)]
    rows = []
    for i in range(1, n + 1):
        row = []
        for j in range(1, n + 1):
            r, c = cluster[i], cluster[j]
            complete = r == c or c == r % k + 1
            tie = rng.random() < (0.85 if complete else 0.05)
            if rng.random() < 0.02:
                tie = not tie
            row.append(1 + rng.randrange(3) if tie else 0)
        rows.append(row)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".net"), "w", newline="") as f:
        f.write("*Vertices %d\r\n" % n)
        for u in range(1, n + 1):
            f.write('%d "u%d"\r\n' % (u, u))
        f.write("*Matrix\r\n")
        for row in rows:
            f.write(" ".join(str(v) for v in row) + "\r\n")
    with open(os.path.join(folder, name + ".csv"), "w") as f:
        for row in rows:
            f.write(",".join("1" if v > 0 else "0" for v in row) + "\n")
    lines = ["Planted %s model" % model, "%d" % k]
    if model == "structural":
        lines.append(" 0 3 1 0 1")
    elif model == "regular":
        lines.append(" 0 3 1 0 4")
    else:
        # complete or row-dominant on the diagonal, regular or row-function in the planted
        # complete blocks off it, null and column-dominant or density in the others
        for r in range(1, k + 1):
            for c in range(1, k + 1):
                if r == c:
                    types = (1, 2)
                elif c == r % k + 1:
                    types = (4, 7)
                else:
                    types = (0, 3 if (r + c) % 2 else 9)
                lines.append(" %d %d 1 %s" % (r, c, " ".join(str(t) for t in types)))
    with open(os.path.join(folder, name + ".mdl"), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


if __name__ == "__main__":
    main()
