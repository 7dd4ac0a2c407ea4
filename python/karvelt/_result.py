"""What a Result shows in a notebook, and a Result as a pandas DataFrame."""

import json
import os
import tempfile

from ._karvelt import CAN_DRAW_PICTURES


def _picture(result, extension):
    # The picture's bytes are those of a file: the one writer draws both.
    with tempfile.TemporaryDirectory(prefix="karvelt-") as folder:
        path = os.path.join(folder, "picture" + extension)
        result.picture(path)
        with open(path, "rb") as f:
            return f.read()


def _repr_svg_(self):
    """The picture of the best clustering as SVG, for a notebook, which shows it in place of
    the result: the text of the file Result.picture("x.svg") writes.

    Returns a str, or None in a build that draws no pictures (karvelt.CAN_DRAW_PICTURES).

    Example:
        >>> r = karvelt.optimize(np.roll(np.eye(6), 1, axis=1), ["null", "complete"], 2, seed=1)
        >>> r._repr_svg_().startswith("<?xml")
        True
    """
    if not CAN_DRAW_PICTURES:
        return None
    return _picture(self, ".svg").decode("utf-8")


def _repr_png_(self):
    """The picture of the best clustering as PNG, for a notebook: the bytes of the file
    Result.picture("x.png") writes.

    Returns bytes, or None in a build that draws no pictures (karvelt.CAN_DRAW_PICTURES).

    Example:
        >>> r = karvelt.optimize(np.roll(np.eye(6), 1, axis=1), ["null", "complete"], 2, seed=1)
        >>> r._repr_png_()[:8]
        b'\\x89PNG\\r\\n\\x1a\\n'
    """
    if not CAN_DRAW_PICTURES:
        return None
    return _picture(self, ".png")


def to_pandas(self):
    """The best clustering as a pandas DataFrame: one row per unit, in the order of the
    network's units, indexed by the units' names ("unit"), with its cluster ("cluster", 1..k).

    Returns a pandas.DataFrame; raises ImportError where pandas is not installed (Debian:
    python3-pandas).

    Example:
        >>> net = karvelt.Network(np.roll(np.eye(4), 1, axis=1), names=["a", "b", "c", "d"])
        >>> r = karvelt.optimize(net, ["null", "complete"], 2, seed=1, repetitions=10)
        >>> r.to_pandas()["cluster"].to_dict() == dict(zip(net.names, r.partition))
        True
    """
    try:
        import pandas
    except ImportError as e:
        raise ImportError("Result.to_pandas() needs pandas (Debian's python3-pandas).") from e
    names = json.loads(self.to_json())["network"]["names"]
    return pandas.DataFrame({"cluster": self.partition}, index=pandas.Index(names, name="unit"))
