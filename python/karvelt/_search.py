"""evaluate() and optimize(): a Problem made from their arguments, and the progress bar."""

import difflib
import os
import sys
import warnings

from ._karvelt import InvalidInput, Model, Network, Problem
from ._convert import from_igraph, from_networkx

# The settings of the criterion, which evaluate and optimize share, with their defaults.
_CRITERION = dict(error_type="constant", values="without", minimal_size=1, weights=None,
                  priorities=None, dia_density=None, out_density=None, tie_threshold=1,
                  approach="binary", m=None, homogeneity=None)

_CRITERION_HELP = """
    The criterion's settings (those of run's options of the same names):

    error_type="constant"  "constant" or "size": how the errors of a block count.
    values="without"       "without" or "averages": "averages" computes the block values
                           (.block_values).
    minimal_size=1         the least size of a cluster whose block may take a type that needs
                           it (1 to the number of units).
    weights=None           a dict of block type to weight (0 to 999999), e.g. {"com": 2};
                           a block type is a code, a name or a number 0..12.
    priorities=None        a dict of block type to priority (0 to the number of types), set in
                           turn as the priority list does.
    dia_density=None       the density a diagonal density block must reach (0.00001 to 1);
                           None keeps the program's default.
    out_density=None       the same for the blocks off the diagonal.
    tie_threshold=1        a tie value of at least this is a tie (the binary approach).
    approach="binary"      "binary" (ties at the tie threshold), "valued" (with m) or
                           "homogeneity" (with homogeneity); the latter two read the tie
                           values.
    m=None                 approach="valued" only, and needed there: the value at which a tie
                           counts fully, above 0.
    homogeneity=None       approach="homogeneity" only: "ss" (sums of squares, the default) or
                           "ad" (absolute deviations).
"""

_NETWORK_HELP = """
    network                a karvelt.Network, or anything karvelt.Network() takes (an n x n
                           numpy array, nested lists of numbers, a pandas DataFrame, a scipy
                           sparse matrix), or a networkx or igraph graph (as
                           Network.from_networkx and Network.from_igraph read them, the values
                           from the edge attribute "weight" where there is one).
    model                  a karvelt.Model, or what karvelt.Model() takes: one list of type
                           codes (the set of every block, as ["null", "complete"]) or k x k
                           nested lists.
"""


def _document(function):
    # The network, the model and the criterion's settings, told alike for both functions.
    function.__doc__ = (function.__doc__ or "") % (_NETWORK_HELP, _CRITERION_HELP)


def _network(network):
    if isinstance(network, Network):
        return network
    module = type(network).__module__.split(".")[0]
    if module == "networkx":
        return from_networkx(network)
    if module == "igraph":
        return from_igraph(network, weight="weight" if "weight" in
                           network.es.attributes() else None)
    if isinstance(network, (str, bytes, os.PathLike)):
        raise InvalidInput("network is a karvelt.Network, a matrix or a graph, not the file name "
                           "%r: read the file with karvelt.Network.read(path)." % (network,))
    return Network(network)


def _model(model):
    if isinstance(model, Model):
        return model
    if isinstance(model, (str, bytes, os.PathLike)):
        raise InvalidInput("model is a karvelt.Model or its blocks, not the file name %r: read "
                           "the file with karvelt.Model.read(path)." % (model,))
    return Model(model)


def _refuse_unknown(function, unknown, valid):
    names = []
    for name in unknown:
        close = difflib.get_close_matches(name, valid, n=1)
        names.append(name + (" (did you mean %s?)" % close[0] if close else ""))
    raise InvalidInput("%s() has no setting %s; its settings are %s." %
                       (function, ", ".join(names), ", ".join(valid)))


def evaluate(network, model, partition, *, clusters=None, error_type="constant",
             values="without", minimal_size=1, weights=None, priorities=None,
             dia_density=None, out_density=None, tie_threshold=1, approach="binary", m=None,
             homogeneity=None, **unknown):
    """The criterion of a clustering as the list file prints it.
%s
    partition              each unit's cluster, 1..k, in the order of the network's units.
    clusters=None          k, the number of clusters; None takes the largest number of the
                           partition.
%s
    Returns an Evaluation: .error, .clusters, .block_types (codes, None where no type could be
    chosen), .block_errors (whole numbers), .block_real_errors (as run --json gives them),
    .block_values (with values="averages", else None), .constraint_penalty.

    Example:
        >>> ring = np.roll(np.eye(6), 1, axis=1)       # 1 -> 2 -> ... -> 6 -> 1
        >>> e = karvelt.evaluate(ring, ["null", "complete"], [1, 1, 1, 2, 2, 2])
        >>> e.error, e.block_types
        (6.0, [['-', '-'], ['-', '-']])
    """
    if unknown:
        _refuse_unknown("evaluate", unknown, ["clusters"] + list(_CRITERION))
    problem = Problem(_network(network), _model(model), error_type=error_type, values=values,
                      minimal_size=minimal_size, weights=weights, priorities=priorities,
                      dia_density=dia_density, out_density=out_density,
                      tie_threshold=tie_threshold, approach=approach, m=m,
                      homogeneity=homogeneity)
    return problem.evaluate(partition, clusters)


_document(evaluate)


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
            self.shown = -1
        self.stream.flush()


def _starts(start):
    if start is None:
        return None
    if isinstance(start, (str, bytes)) or not hasattr(start, "__iter__"):
        raise InvalidInput("start is a partition or a list of partitions, not %r." % (start,))
    rows = list(start)
    if rows and all(hasattr(row, "__len__") and not isinstance(row, str) for row in rows):
        return rows
    return [rows]


def optimize(network, model, clusters=2, *, repetitions=50, seed=None, threads=None,
             start=None, progress=False, exact=False, exact_limit=3e8, until_found=None,
             time_limit=None, start_rule="mix", error_type="constant", values="without",
             minimal_size=1, weights=None, priorities=None, dia_density=None, out_density=None,
             tie_threshold=1, approach="binary", m=None, homogeneity=None, **unknown):
    """The console's search for the clustering that fits the model best.
%s
    clusters=2             the number of clusters of the random starts, or several of them (a
                           list, a range(2, 5), ...): one series for each, in turn, as
                           run --clusters 2-4 runs them, all from the one seed; then a list of
                           one Result per number, in the order given.
    repetitions=50         the random starts of a series (the most it runs with until_found
                           or time_limit).
    seed=None              the random generator's seed, a whole number 0..2**64 - 1; None
                           draws one (from 0 to 2**53 - 1), which .seed returns.
    threads=None           worker threads; None or 0: all hardware threads. The result is the
                           same for any number.
    start=None             one starting partition, or a list of them, one repetition each, in
                           place of random starts (their number of clusters is theirs).
    progress=False         True draws a progress bar on standard error; a callable is called
                           as progress(done, planned) after every repetition.
    exact=False            True searches every partition into exactly `clusters` non-empty
                           clusters instead: .certified is then True and .optima lists the
                           optimal partitions (the first 1000 of .optima_count).
    exact_limit=3e8        the exact search is refused for more partitions than this.
    until_found=None       N ends a random series once its best was found N times.
    time_limit=None        SECONDS ends a random series after the repetition that passes them.
    start_rule="mix"       how random starts are drawn: "mix" (the console scripts' rule),
                           "profiles" or "uniform", each also with "+indirect" (the starts
                           from equivalence first), or "indirect" (those alone).
%s
    Returns a Result: .error, .partition, .best_ten (.error, .partition, .repetition),
    .equivalent_optima, .distinct (.partition, .error, .found, .in_best_ten), .evaluation,
    .seed, .clusters, .repetitions, .stopped, .ended_by, .warnings, .certified, .optima,
    .optima_count, .to_json() (run's --json document), .picture(path), .to_pandas(); with
    several numbers of clusters a list of them. In a notebook a Result shows its picture.

    A best found only once is told by a Python warning and in .warnings. Ctrl-C ends the search
    after the repetition in progress and raises KeyboardInterrupt with the result so far as its
    .result (and the results of every series run, the last one stopped, as .results).

    Example:
        >>> ring = np.roll(np.eye(6), 1, axis=1)
        >>> r = karvelt.optimize(ring, ["null", "complete"], 2, seed=1)
        >>> r.error, r.clusters
        (6.0, 2)
        >>> [r.error for r in karvelt.optimize(ring, ["null", "complete"], [2, 3], seed=1)]
        [6.0, 5.0]
    """
    if unknown:
        _refuse_unknown("optimize", unknown,
                        ["clusters", "repetitions", "seed", "threads", "start", "progress",
                         "exact", "exact_limit", "until_found", "time_limit", "start_rule"] +
                        list(_CRITERION))
    if progress is True:
        callback = _Bar()
    elif progress is False or progress is None:
        callback = None
    elif callable(progress):
        callback = progress
    else:
        raise InvalidInput("progress is True, False or a callable progress(done, planned), "
                           "not %r." % (progress,))
    problem = Problem(_network(network), _model(model), error_type=error_type, values=values,
                      minimal_size=minimal_size, weights=weights, priorities=priorities,
                      dia_density=dia_density, out_density=out_density,
                      tie_threshold=tie_threshold, approach=approach, m=m,
                      homogeneity=homogeneity)
    results, interrupted, several = problem.optimize(
        clusters, repetitions, seed, threads, _starts(start), callback, exact=exact,
        exact_limit=exact_limit, until_found=until_found, time_limit=time_limit,
        start_rule=start_rule)
    for result in results:
        for text in result.warnings:
            warnings.warn("karvelt: clusters %d: %s" % (result.clusters, text), stacklevel=2)
    if interrupted:
        if isinstance(callback, _Bar):
            callback.stream.write("\n")
        error = KeyboardInterrupt("the search was stopped after repetition %d" %
                                  results[-1].repetitions)
        error.result = results[-1]
        error.results = results
        raise error
    return results if several else results[0]


_document(optimize)


def relative_fit(network, model, clusters=2, randomisations=10, *, repetitions=50, seed=None,
                 threads=None, exact=False, exact_limit=3e8, until_found=None, time_limit=None,
                 start_rule="mix", error_type="constant", values="without", minimal_size=1,
                 weights=None, priorities=None, dia_density=None, out_density=None,
                 tie_threshold=1, approach="binary", m=None, homogeneity=None, **unknown):
    """Relative fit (Cugmas and Ziberna), as run --rf and blockmodeling's RF give it: the search
    of karvelt.optimize, then the same search (the same seed, settings and number of clusters)
    on randomised networks, whose values are relocated at random among the cells off the
    diagonal, the diagonal (loops) kept; RF = 1 - error / the mean of their best errors.
%s
    clusters=2             the number of clusters.
    randomisations=10      how many randomised networks are searched, side by side on the
                           threads (each search on one): the result is the same for any number.
    repetitions=50         the random starts of every search.
    seed=None              the seed of every search and of the randomisations (randomisation i
                           of seed s is always the same network); None draws one.
    threads=None           threads; None or 0: all hardware threads.
    exact=False            True searches every partition, each time.
    exact_limit=3e8        the most partitions of an exact search.
    until_found=None       N ends every search once its best was found N times.
    time_limit=None        SECONDS ends every search after the repetition that passes them.
    start_rule="mix"       how random starts are drawn: "mix", "profiles" or "uniform",
                           each also with "+indirect", or "indirect".
%s
    Returns a dict: "rf", "error" (the best error of the search), "randomisations",
    "mean_error", "sd" (with n - 1), "min" and "max" of the random errors, "random_errors" (by
    randomisation), "seed" and "result", the search's Result. "rf" is 1 for an error of 0, and
    NaN where the mean is 0 under an error above 0.

    Example:
        >>> ring = np.roll(np.eye(8), 1, axis=1)
        >>> fit = karvelt.relative_fit(ring, ["null", "complete"], 2, 20, seed=1)
        >>> fit["error"], fit["randomisations"], fit["rf"] == 1 - fit["error"] / fit["mean_error"]
        (8.0, 20, True)
    """
    if unknown:
        _refuse_unknown("relative_fit", unknown,
                        ["clusters", "randomisations", "repetitions", "seed", "threads", "exact",
                         "exact_limit", "until_found", "time_limit", "start_rule"] +
                        list(_CRITERION))
    problem = Problem(_network(network), _model(model), error_type=error_type, values=values,
                      minimal_size=minimal_size, weights=weights, priorities=priorities,
                      dia_density=dia_density, out_density=out_density,
                      tie_threshold=tie_threshold, approach=approach, m=m,
                      homogeneity=homogeneity)
    rules = dict(exact=exact, exact_limit=exact_limit, until_found=until_found,
                 time_limit=time_limit, start_rule=start_rule)
    results, interrupted, _ = problem.optimize(clusters, repetitions, seed, threads, None, None,
                                               **rules)
    if interrupted:
        raise KeyboardInterrupt("the search was stopped after repetition %d" %
                                results[0].repetitions)
    result = results[0]
    fit = problem.relative_fit(result.error, result.clusters, repetitions, result.seed, threads,
                               randomisations, **rules)
    fit["result"] = result
    return fit


_document(relative_fit)
