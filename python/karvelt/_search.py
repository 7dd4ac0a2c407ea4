"""evaluate() and optimize(): a Problem made from their arguments, and the progress bar."""

import warnings
import os
import sys

from ._karvelt import Problem


def _problem(network, model, settings):
    return Problem(network, model, **settings)


def evaluate(network, model, partition, *, clusters=None, error_type="constant",
             values="without", minimal_size=1, weights=None, priorities=None,
             dia_density=None, out_density=None, tie_threshold=1, approach="binary", m=None,
             homogeneity=None):
    """The criterion of a clustering (cluster numbers 1..k, one per unit) as the list file
    prints it: .error, .block_types, .block_errors, .block_real_errors, .block_values,
    .constraint_penalty. approach="valued" with m (the value a tie must reach) or
    approach="homogeneity" with homogeneity="ss" (the default) or "ad" read the tie values."""
    problem = Problem(network, model, error_type=error_type, values=values,
                      minimal_size=minimal_size, weights=weights, priorities=priorities,
                      dia_density=dia_density, out_density=out_density,
                      tie_threshold=tie_threshold, approach=approach, m=m,
                      homogeneity=homogeneity)
    return problem.evaluate(partition, clusters)


class _Bar:
    """A progress bar on standard error, redrawn in place (a terminal or a notebook)."""

    def __init__(self, stream=None):
        self.stream = stream or sys.stderr
        self.shown = -1

    def __call__(self, done, planned):
        width = 30
        filled = width * done // max(planned, 1)
        if filled == self.shown and done != planned:
            return
        self.shown = filled
        self.stream.write("\rkarvelt [" + "#" * filled + "." * (width - filled) +
                          "] %d/%d repetitions" % (done, planned))
        if done == planned:
            self.stream.write("\n")
        self.stream.flush()


def _starts(start):
    if start is None:
        return None
    rows = list(start)
    if rows and all(hasattr(row, "__len__") and not isinstance(row, str) for row in rows):
        return rows
    return [rows]


def optimize(network, model, clusters=2, *, repetitions=50, seed=None, threads=None,
             start=None, progress=False, exact=False, exact_limit=3e8, until_found=None,
             time_limit=None, start_rule="mix", **settings):
    """The console's search: `repetitions` random starts of `clusters` clusters, or one
    repetition from each starting partition in `start`. Returns a Result (.error, .partition,
    .best_ten, .equivalent_optima, .distinct, .evaluation, .seed, .ended_by, .warnings,
    .to_json(), .picture(path)).

    exact=True searches every partition into exactly `clusters` non-empty clusters instead
    (refused above `exact_limit` partitions): .certified is then True and .optima lists the
    optimal partitions (.optima_count of them). until_found=N ends a random series once its
    best was found N times, time_limit=SECONDS after the repetition that passes the time
    (`repetitions` is then the most it runs). start_rule draws the random starts: "mix" (the
    console scripts' rule), "profiles" or "uniform". A best found only once is told by a
    Python warning and in .warnings.

    Ctrl-C ends the search after the repetition in progress and raises KeyboardInterrupt with
    the result so far as its .result."""
    problem = _problem(network, model, settings)
    if progress is True:
        callback = _Bar()
    elif callable(progress):
        callback = progress
    else:
        callback = None
    if threads is None:
        threads = 0
    result, interrupted = problem.optimize(clusters, repetitions, seed, threads, _starts(start),
                                           callback, exact=exact, exact_limit=exact_limit,
                                           until_found=until_found or 0,
                                           time_limit=time_limit or 0.0, start_rule=start_rule)
    for text in result.warnings:
        warnings.warn("karvelt: clusters %d: %s" % (result.clusters, text), stacklevel=2)
    if interrupted:
        if isinstance(callback, _Bar):
            callback.stream.write("\n")
        error = KeyboardInterrupt("the search was stopped after repetition %d" %
                                  result.repetitions)
        error.result = result
        raise error
    return result
