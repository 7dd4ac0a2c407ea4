"""scan(): the search at several numbers of clusters, summed up as run --clusters sums it up."""

import math

from ._karvelt import _write_k_plot, compare
from ._search import _NETWORK_HELP, optimize, relative_fit


class Scan:
    """The error against k: a series of karvelt.optimize per number of clusters, with one row per
    series (.rows) and the series themselves (.results). karvelt.scan makes it.

    Example:
        >>> baker = karvelt.Network.read("examples/baker.net")
        >>> s = karvelt.scan(baker, ["null", "complete"], range(2, 4), seed=1,
        ...                  repetitions=20)
        >>> [row["clusters"] for row in s.rows]
        [2, 3]
    """

    def _fill(self, results, fits=None):
        self._results = list(results)
        ordered = sorted(self._results, key=lambda r: r.clusters)
        self._rows = []
        for i, r in enumerate(ordered):
            later = [n for n in ordered[i + 1:] if n.clusters > r.clusters]
            self._rows.append({
                "clusters": r.clusters,
                "error": r.error,
                "found": r.equivalent_optima,
                "ari_to_next": compare(r.partition, later[0].partition)["ari"] if later else None,
            })
            if fits is not None:
                self._rows[-1]["relative_fit"] = fits[r.clusters]

    @property
    def rows(self):
        """One dict per series in the order of k, as run's k_summary: "clusters", "error" (the
        best error), "found" (how often the best was found) and "ari_to_next" (the adjusted Rand
        index of the best partition to the next larger k's best; None for the largest k), and
        with scan's rf "relative_fit", the RF of the best.

        Example:
            >>> baker = karvelt.Network.read("examples/baker.net")
            >>> s = karvelt.scan(baker, ["null", "complete"], [2, 3], seed=1,
            ...                  repetitions=20)
            >>> s.rows[0]["error"], s.rows[-1]["ari_to_next"]
            (57.0, None)
        """
        return [dict(row) for row in self._rows]

    @property
    def results(self):
        """The Result of each series, in the order the numbers of clusters were given.

        Example:
            >>> baker = karvelt.Network.read("examples/baker.net")
            >>> s = karvelt.scan(baker, ["null", "complete"], [3, 2], seed=1,
            ...                  repetitions=20)
            >>> [r.clusters for r in s.results]
            [3, 2]
        """
        return list(self._results)

    def to_pandas(self):
        """The rows as a pandas DataFrame indexed by the number of clusters ("clusters"), with
        the columns "error", "found" and "ari_to_next" (NaN for the largest k), and with scan's
        rf "relative_fit".

        Returns a pandas.DataFrame; raises ImportError where pandas is not installed (Debian:
        python3-pandas).

        Example:
            >>> baker = karvelt.Network.read("examples/baker.net")
            >>> s = karvelt.scan(baker, ["null", "complete"], [2, 3], seed=1,
            ...                  repetitions=20)
            >>> list(s.to_pandas().columns)
            ['error', 'found', 'ari_to_next']
        """
        try:
            import pandas
        except ImportError as e:
            raise ImportError("Scan.to_pandas() needs pandas (Debian's python3-pandas).") from e
        columns = ["clusters", "error", "found", "ari_to_next"]
        columns += ["relative_fit"] if self._rows and "relative_fit" in self._rows[0] else []
        frame = pandas.DataFrame(self._rows, columns=columns)
        return frame.astype({"ari_to_next": float}).set_index("clusters")

    def plot(self, path):
        """Writes the plot of the best error against k, and with scan's rf the RF on a second
        axis, as the console's run --k-plot draws it.

        path    the file, a str or a pathlib.Path; PNG, SVG or PDF by its extension in any case
                (another one raises karvelt.InvalidInput). A build without Qt 6 Gui and Svg
                raises karvelt.Error (karvelt.CAN_DRAW_PICTURES tells).

        Returns None.

        Example:
            >>> import os, tempfile
            >>> baker = karvelt.Network.read("examples/baker.net")
            >>> s = karvelt.scan(baker, ["null", "complete"], [2, 3], seed=1,
            ...                  repetitions=20)
            >>> with tempfile.TemporaryDirectory() as folder:
            ...     s.plot(os.path.join(folder, "k.svg"))
            ...     os.path.getsize(os.path.join(folder, "k.svg")) > 0
            True
        """
        fit = bool(self._rows) and "relative_fit" in self._rows[0]
        rows = []
        for row in self._rows:
            rf = row["relative_fit"] if fit else None
            if fit and (rf is None or not math.isfinite(rf)):
                rf = math.nan
            rows.append((row["clusters"], row["error"], rf))
        _write_k_plot(rows, path)

    def __repr__(self):
        fit = bool(self._rows) and "relative_fit" in self._rows[0]
        lines = ["%-3s%13s%10s%15s" % ("k", "best error", "found", "ARI to next k") +
                 ("%9s" % "RF" if fit else "")]
        for row in self._rows:
            ari = "-" if row["ari_to_next"] is None else "%.3f" % row["ari_to_next"]
            lines.append("%-3d%13.3f%10d%15s" % (row["clusters"], row["error"], row["found"], ari) +
                         ("%9.3f" % row["relative_fit"] if fit else ""))
        return "\n".join(lines)


def scan(network, model, clusters=range(2, 9), *, rf=None, **settings):
    """The search at every number of clusters of `clusters`, as run --clusters 2-8 runs it: one
    series of karvelt.optimize each, all from the one seed, summed up as run's k_summary.
%s
    clusters=range(2, 9)   the numbers of clusters, at least two.
    rf=None                N adds each best's relative fit on N randomised networks, as
                           run --rf N and karvelt.relative_fit give it.
    settings               every keyword of karvelt.optimize (repetitions, seed, threads,
                           until_found, the criterion's settings, ...), the same for each series.

    Returns a karvelt.Scan: .rows (per k its best error, how often it was found and the adjusted
    Rand index of its best to the next k's best), .results (the Result of each series),
    .to_pandas(); printed, the table run prints.

    Example:
        >>> baker = karvelt.Network.read("examples/baker.net")
        >>> print(karvelt.scan(baker, ["null", "complete"], range(2, 5),
        ...                    seed=1, repetitions=20))
        k     best error     found  ARI to next k
        2         57.000         2          0.470
        3         49.000         2          0.404
        4         41.000         1              -
    """
    ks = list(clusters) if hasattr(clusters, "__iter__") else [clusters]
    if len(ks) < 2:
        from ._karvelt import InvalidInput
        raise InvalidInput("scan takes at least two numbers of clusters, not %r." % (clusters,))
    results = optimize(network, model, ks, **settings)
    fits = None
    if rf is not None:
        # Each search again from the same seed, then its randomisations.
        shared = {k: v for k, v in settings.items() if k != "progress"}
        shared["seed"] = results[0].seed
        fits = {r.clusters: relative_fit(network, model, r.clusters, rf, **shared)["rf"]
                for r in results}
    table = Scan.__new__(Scan)
    table._fill(results, fits)
    return table


scan.__doc__ = (scan.__doc__ or "") % _NETWORK_HELP
