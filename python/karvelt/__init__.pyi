# The types of the package karvelt, for type checkers and completion; help() of each name tells
# what it does.
import os
from typing import Any, Callable, Iterable, Literal, Mapping, Sequence, overload

import numpy as np
import numpy.typing as npt
import pandas

__version__: str
UNIT_LIMIT: int
CLUSTER_LIMIT: int
CAN_DRAW_PICTURES: bool

__all__ = [
    "CAN_DRAW_PICTURES",
    "CLUSTER_LIMIT",
    "UNIT_LIMIT",
    "Distinct",
    "Error",
    "Evaluation",
    "Found",
    "InvalidInput",
    "Model",
    "Network",
    "Problem",
    "Result",
    "Scan",
    "__version__",
    "compare",
    "evaluate",
    "optimize",
    "rege",
    "relative_fit",
    "scan",
    "sedist",
]

_Path = str | os.PathLike[str]
_Partition = npt.NDArray[np.int32]
# A block type: its code ("com"), its name ("complete") or its number 0..12.
_Type = str | int
# A network's matrix: a numpy array, nested lists, a pandas DataFrame or a scipy sparse matrix
# (the last untyped).
_Matrix = npt.ArrayLike | pandas.DataFrame | Any
# What evaluate and optimize take for a network: also a networkx or igraph graph.
_NetworkLike = Network | _Matrix
_Blocks = Sequence[_Type] | Sequence[Sequence[_Type | Sequence[_Type]]]
_ModelLike = Model | _Blocks
_ErrorType = Literal["constant", "size"]
_Values = Literal["without", "averages"]
_Approach = Literal["binary", "valued", "homogeneity"]
_Homogeneity = Literal["ss", "ad"]
_StartRule = Literal["mix", "profiles", "uniform"]

class Error(RuntimeError): ...
class InvalidInput(Error, ValueError): ...

class Network:
    def __init__(self, matrix: _Matrix, names: Sequence[str | bytes] | None = None) -> None: ...
    @staticmethod
    def read(path: _Path, weight: str | None = None) -> Network: ...
    @staticmethod
    def from_networkx(G: Any, weight: str | None = "weight") -> Network: ...
    @staticmethod
    def from_igraph(g: Any, weight: str | None = None) -> Network: ...
    @property
    def n(self) -> int: ...
    @property
    def names(self) -> list[str]: ...
    @property
    def matrix(self) -> npt.NDArray[np.int32]: ...
    @property
    def real_matrix(self) -> npt.NDArray[np.float64]: ...

class Model:
    def __init__(
        self,
        blocks: _Blocks,
        penalties: int | Sequence[Sequence[int]] | None = None,
        constraints: Iterable[Sequence[int]] | None = None,
    ) -> None: ...
    @staticmethod
    def read(path: _Path) -> Model: ...
    @staticmethod
    def structural(k: int) -> Model: ...
    @staticmethod
    def regular(k: int) -> Model: ...
    @property
    def clusters(self) -> int | None: ...
    @property
    def blocks(self) -> list[Any]: ...
    @property
    def penalties(self) -> npt.NDArray[np.int32] | int: ...
    @property
    def constraints(self) -> list[tuple[int, int, int, int]]: ...
    @property
    def warnings(self) -> list[str]: ...

class Evaluation:
    @property
    def error(self) -> float: ...
    @property
    def clusters(self) -> int: ...
    @property
    def constraint_penalty(self) -> float: ...
    @property
    def block_types(self) -> list[list[str | None]]: ...
    @property
    def block_errors(self) -> npt.NDArray[np.int32]: ...
    @property
    def block_real_errors(self) -> npt.NDArray[np.float64]: ...
    @property
    def block_values(self) -> npt.NDArray[np.float64] | None: ...

class Found:
    @property
    def error(self) -> float: ...
    @property
    def repetition(self) -> int: ...
    @property
    def partition(self) -> _Partition: ...

class Distinct:
    @property
    def error(self) -> float: ...
    @property
    def found(self) -> int: ...
    @property
    def in_best_ten(self) -> int: ...
    @property
    def partition(self) -> _Partition: ...

class Result:
    @property
    def error(self) -> float: ...
    @property
    def seed(self) -> int: ...
    @property
    def clusters(self) -> int: ...
    @property
    def repetitions(self) -> int: ...
    @property
    def stopped(self) -> bool: ...
    @property
    def equivalent_optima(self) -> int: ...
    @property
    def best_ten(self) -> list[Found]: ...
    @property
    def distinct(self) -> list[Distinct]: ...
    @property
    def evaluation(self) -> Evaluation: ...
    @property
    def ended_by(self) -> str: ...
    @property
    def warnings(self) -> list[str]: ...
    @property
    def certified(self) -> bool: ...
    @property
    def optima_count(self) -> int: ...
    @property
    def optima(self) -> list[_Partition]: ...
    @property
    def partition(self) -> _Partition: ...
    def to_json(self) -> str: ...
    def picture(self, path: _Path) -> None: ...
    def to_pandas(self) -> pandas.DataFrame: ...
    def _repr_svg_(self) -> str | None: ...
    def _repr_png_(self) -> bytes | None: ...

class Problem:
    def __init__(
        self,
        network: Network,
        model: Model,
        *,
        error_type: _ErrorType = "constant",
        values: _Values = "without",
        minimal_size: int = 1,
        weights: Mapping[_Type, float] | None = None,
        priorities: Mapping[_Type, int] | None = None,
        dia_density: float | None = None,
        out_density: float | None = None,
        tie_threshold: int = 1,
        approach: _Approach = "binary",
        m: float | None = None,
        homogeneity: _Homogeneity | None = None,
    ) -> None: ...
    def evaluate(
        self, partition: Sequence[int] | npt.ArrayLike, clusters: int | None = None
    ) -> Evaluation: ...
    def relative_fit(
        self,
        error: float,
        clusters: int,
        repetitions: int,
        seed: int | None,
        threads: int | None,
        randomisations: int,
        exact: bool = False,
        exact_limit: float = 3e8,
        until_found: int | None = None,
        time_limit: float | None = None,
        start_rule: _StartRule = "mix",
    ) -> dict[str, Any]: ...
    def optimize(
        self,
        clusters: int | Iterable[int],
        repetitions: int,
        seed: int | None,
        threads: int | None,
        starts: Sequence[Sequence[int]] | None,
        progress: Callable[[int, int], object] | None,
        exact: bool = False,
        exact_limit: float = 3e8,
        until_found: int | None = None,
        time_limit: float | None = None,
        start_rule: _StartRule = "mix",
    ) -> tuple[list[Result], bool, bool]: ...
    def request_stop(self) -> None: ...
    @property
    def messages(self) -> list[str]: ...

def evaluate(
    network: _NetworkLike,
    model: _ModelLike,
    partition: Sequence[int] | npt.ArrayLike,
    *,
    clusters: int | None = None,
    error_type: _ErrorType = "constant",
    values: _Values = "without",
    minimal_size: int = 1,
    weights: Mapping[_Type, float] | None = None,
    priorities: Mapping[_Type, int] | None = None,
    dia_density: float | None = None,
    out_density: float | None = None,
    tie_threshold: int = 1,
    approach: _Approach = "binary",
    m: float | None = None,
    homogeneity: _Homogeneity | None = None,
) -> Evaluation: ...
@overload
def optimize(
    network: _NetworkLike,
    model: _ModelLike,
    clusters: int = 2,
    *,
    repetitions: int = 50,
    seed: int | None = None,
    threads: int | None = None,
    start: Sequence[int] | Sequence[Sequence[int]] | npt.ArrayLike | None = None,
    progress: bool | Callable[[int, int], object] = False,
    exact: bool = False,
    exact_limit: float = 3e8,
    until_found: int | None = None,
    time_limit: float | None = None,
    start_rule: _StartRule = "mix",
    error_type: _ErrorType = "constant",
    values: _Values = "without",
    minimal_size: int = 1,
    weights: Mapping[_Type, float] | None = None,
    priorities: Mapping[_Type, int] | None = None,
    dia_density: float | None = None,
    out_density: float | None = None,
    tie_threshold: int = 1,
    approach: _Approach = "binary",
    m: float | None = None,
    homogeneity: _Homogeneity | None = None,
) -> Result: ...
@overload
def optimize(
    network: _NetworkLike,
    model: _ModelLike,
    clusters: Iterable[int],
    *,
    repetitions: int = 50,
    seed: int | None = None,
    threads: int | None = None,
    start: Sequence[int] | Sequence[Sequence[int]] | npt.ArrayLike | None = None,
    progress: bool | Callable[[int, int], object] = False,
    exact: bool = False,
    exact_limit: float = 3e8,
    until_found: int | None = None,
    time_limit: float | None = None,
    start_rule: _StartRule = "mix",
    error_type: _ErrorType = "constant",
    values: _Values = "without",
    minimal_size: int = 1,
    weights: Mapping[_Type, float] | None = None,
    priorities: Mapping[_Type, int] | None = None,
    dia_density: float | None = None,
    out_density: float | None = None,
    tie_threshold: int = 1,
    approach: _Approach = "binary",
    m: float | None = None,
    homogeneity: _Homogeneity | None = None,
) -> list[Result]: ...
def compare(a: Sequence[int] | npt.ArrayLike, b: Sequence[int] | npt.ArrayLike) -> dict[str, float]: ...

class Scan(object):
    @property
    def rows(self) -> list[dict[str, Any]]: ...
    @property
    def results(self) -> list[Result]: ...
    def to_pandas(self) -> pandas.DataFrame: ...
    def plot(self, path: _Path) -> None: ...

def scan(
    network: _NetworkLike,
    model: _ModelLike,
    clusters: Iterable[int] = ...,
    *,
    rf: int | None = None,
    **settings: Any,
) -> Scan: ...

def relative_fit(
    network: _NetworkLike,
    model: _ModelLike,
    clusters: int = 2,
    randomisations: int = 10,
    *,
    repetitions: int = 50,
    seed: int | None = None,
    threads: int | None = None,
    exact: bool = False,
    exact_limit: float = 3e8,
    until_found: int | None = None,
    time_limit: float | None = None,
    start_rule: _StartRule = "mix",
    error_type: _ErrorType = "constant",
    values: _Values = "without",
    minimal_size: int = 1,
    weights: Mapping[_Type, float] | None = None,
    priorities: Mapping[_Type, int] | None = None,
    dia_density: float | None = None,
    out_density: float | None = None,
    tie_threshold: int = 1,
    approach: _Approach = "binary",
    m: float | None = None,
    homogeneity: _Homogeneity | None = None,
) -> dict[str, Any]: ...

def sedist(net: Network, handle_interaction: Literal["switch", "switch1", "switch2", "ignore", "none"] = "switch") -> npt.NDArray[np.float64]: ...
def rege(
    net: Network,
    iterations: int = 3,
    until_change: bool = True,
    use_diag: bool = True,
    initial: float | npt.ArrayLike | None = None,
) -> npt.NDArray[np.float64]: ...
