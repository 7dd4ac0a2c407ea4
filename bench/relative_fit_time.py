#!/usr/bin/env python3
"""Times the relative fit of a 100-unit network: 100 randomisations of 20 repetitions each, on
all cores and on one (the target: under 10 s on all cores).

  PYTHONPATH=build/python python3 bench/relative_fit_time.py
"""
import os
import time

import numpy as np

import karvelt

rng = np.random.default_rng(39)
# Four planted clusters of 25, complete blocks on the diagonal, 10 % of the cells flipped.
clusters = np.repeat(np.arange(4), 25)
matrix = (clusters[:, None] == clusters[None, :]).astype(float)
flip = rng.random(matrix.shape) < 0.1
matrix[flip] = 1 - matrix[flip]
np.fill_diagonal(matrix, 0)
net = karvelt.Network(matrix)
for threads in (0, 1):
    start = time.perf_counter()
    fit = karvelt.relative_fit(net, ["null", "complete"], 4, 100, repetitions=20, seed=1,
                               threads=threads)
    seconds = time.perf_counter() - start
    print("threads %-3s %6.2f s  RF %.4f  mean random error %.2f (sd %.2f)" %
          (threads or os.cpu_count(), seconds, fit["rf"], fit["mean_error"], fit["sd"]))
