"""The package as its users see it: the stubs against the module, and the docstrings that help()
shows, whose examples run."""

import ast
import doctest
import inspect
import json
import pathlib
import re
import shutil
import subprocess
import sys
import types

import numpy as np
import pytest

import karvelt

ROOT = pathlib.Path(__file__).resolve().parents[2]
PACKAGE = pathlib.Path(karvelt.__file__).parent
STUB = PACKAGE / "__init__.pyi"
# No default.
NONE = inspect.Parameter.empty
# The dunder methods that are part of what a user calls or a notebook shows.
SHOWN = {"__init__", "_repr_svg_", "_repr_png_"}


def public_classes():
    return [getattr(karvelt, n) for n in karvelt.__all__ if inspect.isclass(getattr(karvelt, n))]


def has_constructor(cls):
    # pybind11 gives a class without one an __init__ that only refuses.
    return (inspect.getdoc(cls.__init__) or "").startswith("__init__(self")


def members(cls):
    """The members a user of the class reaches: its own, without the interpreter's."""
    return {name: value for name, value in vars(cls).items()
            if (not name.startswith("_") or name in SHOWN)
            and (name != "__init__" or has_constructor(cls))}


def pybind_signature(function):
    """The parameters of a pybind11 function from the signature line of its docstring, as
    (name, keyword-only, default text or None)."""
    line = inspect.getdoc(function).splitlines()[0]
    inside = re.fullmatch(r"\w+\((.*)\) -> .*", line).group(1)
    params, depth, part = [], 0, ""
    for ch in inside + ",":
        depth += ch in "[(" and 1 or ch in "])" and -1 or 0
        if ch == "," and depth == 0:
            params.append(part.strip())
            part = ""
        else:
            part += ch
    out, keyword = [], False
    for p in params:
        if p == "*":
            keyword = True
            continue
        m = re.fullmatch(r"(\w+)(?:: .+?)?(?: = (.+))?", p)
        out.append((m.group(1), keyword, m.group(2)))
    return [p for p in out if p[0] != "self"]


def runtime_parameters(function):
    """(name, keyword-only, default) of each parameter a caller passes; a function's **unknown,
    which only refuses a misspelt keyword, is none."""
    try:
        signature = inspect.signature(function)
    except ValueError:
        return [(name, keyword, NONE if default is None else ast.literal_eval(default))
                for name, keyword, default in pybind_signature(function)]
    return [(p.name, p.kind is p.KEYWORD_ONLY, p.default)
            for p in signature.parameters.values()
            if p.name not in ("self", "cls") and p.kind is not p.VAR_KEYWORD]


def stub_parameters(node):
    a = node.args
    positional = a.posonlyargs + a.args
    defaults = [None] * (len(positional) - len(a.defaults)) + a.defaults
    out = [(arg.arg, False, d) for arg, d in zip(positional, defaults)]
    out += [(arg.arg, True, d) for arg, d in zip(a.kwonlyargs, a.kw_defaults)]
    assert a.vararg is None and a.kwarg is None, node.name
    return [(name, keyword, NONE if d is None else ast.literal_eval(d))
            for name, keyword, d in out if name not in ("self", "cls")]


def decorators(node):
    return {d.id for d in node.decorator_list if isinstance(d, ast.Name)}


STUB_TREE = ast.parse(STUB.read_text())


def stub_names(body):
    names = {}
    for node in body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.setdefault(node.name, []).append(node)
        elif isinstance(node, ast.AnnAssign):
            names[node.target.id] = [node]
    return names


def test_every_public_name_has_a_stub_and_every_stub_names_something_real():
    # The public names are those of __all__, and nothing else public lies in the package.
    runtime = {n for n, v in vars(karvelt).items()
               if not n.startswith("_") and not isinstance(v, types.ModuleType)}
    assert runtime | {"__version__"} == set(karvelt.__all__)
    stubbed = {n for n in stub_names(STUB_TREE.body) if not n.startswith("_") or n == "__version__"}
    assert stubbed == set(karvelt.__all__)
    stub_all = next(n for n in STUB_TREE.body if isinstance(n, ast.Assign)
                    and n.targets[0].id == "__all__")
    assert sorted(ast.literal_eval(stub_all.value)) == sorted(karvelt.__all__)
    for node in STUB_TREE.body:
        if isinstance(node, ast.AnnAssign) and not node.target.id.startswith("_"):
            annotation = ast.unparse(node.annotation)
            assert type(getattr(karvelt, node.target.id)).__name__ == annotation, node.target.id


@pytest.mark.parametrize("cls", public_classes(), ids=lambda c: c.__name__)
def test_each_class_stub_has_the_members_kinds_and_parameters_of_the_class(cls):
    node = stub_names(STUB_TREE.body)[cls.__name__][0]
    # pybind11's base of its classes is left out.
    assert [ast.unparse(b) for b in node.bases] == [
        b.__name__ for b in cls.__bases__ if b.__module__ != "pybind11_builtins"]
    stubbed = stub_names(node.body)
    real = members(cls)
    assert sorted(stubbed) == sorted(real)
    for name, value in real.items():
        (stub,) = stubbed[name]
        if isinstance(value, property):
            assert decorators(stub) == {"property"}, name
            continue
        if isinstance(value, staticmethod):
            assert decorators(stub) == {"staticmethod"}, name
            value = value.__func__
        else:
            assert not decorators(stub), name
        assert stub_parameters(stub) == runtime_parameters(value), name


def test_each_function_stub_has_the_parameters_of_the_function():
    for name in ("evaluate", "optimize"):
        stubs = stub_names(STUB_TREE.body)[name]
        runtime = runtime_parameters(getattr(karvelt, name))
        for stub in stubs:
            parameters = stub_parameters(stub)
            if stub is not stubs[0]:
                # optimize's overload of several numbers of clusters, which have no default.
                assert parameters[2] == ("clusters", False, NONE)
                parameters[2] = runtime[2]
            assert parameters == runtime, name


def run_tool(args, tmp_path):
    return subprocess.run([sys.executable, "-m", *args], cwd=tmp_path, capture_output=True,
                          text=True, env={"PATH": "/usr/bin:/bin", "MYPYPATH": str(PACKAGE.parent),
                                          "PYTHONPATH": str(PACKAGE.parent)})


def test_stubtest_finds_the_stubs_consistent_with_the_module(tmp_path):
    pytest.importorskip("mypy")
    (tmp_path / "mypy.ini").write_text("[mypy]\nignore_missing_imports = True\ncache_dir = cache\n")
    # pybind11's classes are of its own metaclass, and those only the package makes have no
    # constructor: what stubtest reports of them is no fault of the stubs.
    (tmp_path / "allow.txt").write_text(
        "karvelt\\.(Distinct|Evaluation|Found|Model|Network|Problem|Result)\n"
        "karvelt\\.(Distinct|Evaluation|Found|Result)\\.__init__\n")
    run = run_tool(["mypy.stubtest", "karvelt", "--mypy-config-file", "mypy.ini",
                    "--allowlist", "allow.txt"], tmp_path)
    assert run.returncode == 0, run.stdout + run.stderr


USE = """\
import numpy as np
import karvelt

net = karvelt.Network(np.eye(4), names=["a", "b", "c", "d"])
reveal_type(karvelt.optimize(net, ["null", "complete"], 2, seed=1))
reveal_type(karvelt.optimize(net, karvelt.Model.structural(2), range(2, 4)))
reveal_type(karvelt.evaluate(net, [["com", "-"], ["-", "com"]], [1, 1, 2, 2]).block_types)
reveal_type(karvelt.Network.read("x.net").matrix)
karvelt.optimize(net, ["null"], 2, errortype="size")
karvelt.optimize(net, ["null"], 2, approach="valid")
"""


def test_a_type_checker_reads_the_types_and_refuses_wrong_keywords(tmp_path):
    pytest.importorskip("mypy")
    (tmp_path / "use.py").write_text(USE)
    run = run_tool(["mypy", "--ignore-missing-imports", "--cache-dir", str(tmp_path / "cache"),
                    "use.py"], tmp_path)
    lines = run.stdout.splitlines()
    assert 'use.py:5: note: Revealed type is "karvelt.Result"' in lines, run.stdout
    assert 'use.py:6: note: Revealed type is "builtins.list[karvelt.Result]"' in lines
    assert ('use.py:7: note: Revealed type is '
            '"builtins.list[builtins.list[Union[builtins.str, None]]]"') in lines
    assert any(l.startswith("use.py:8: note: Revealed type is \"numpy.ndarray[Any, "
                            "numpy.dtype[numpy.signedinteger") for l in lines)
    errors = [l.split(": error:")[0] for l in lines if ": error:" in l]
    assert errors == ["use.py:9", "use.py:10"], run.stdout


def documented():
    """Every public class, callable and field with its docstring, as help() shows them."""
    out = [("karvelt", karvelt, ())]
    for name in ("evaluate", "optimize", "relative_fit", "scan"):
        out.append((name, getattr(karvelt, name), runtime_parameters(getattr(karvelt, name))))
    # The equivalence measures, functions of the module.
    for name in ("sedist", "rege"):
        out.append((name, getattr(karvelt, name), runtime_parameters(getattr(karvelt, name))))
    for cls in public_classes():
        out.append((cls.__name__, cls, ()))
        for member, value in members(cls).items():
            if isinstance(value, staticmethod):
                value = value.__func__
            params = () if isinstance(value, property) else runtime_parameters(value)
            out.append((cls.__name__ + "." + member, value, params))
    return out


def prose(obj):
    """The docstring without pybind11's signature line."""
    doc = inspect.getdoc(obj) or ""
    return re.sub(r"\A\w+\(.*\) -> .*\n", "", doc).strip()


@pytest.mark.parametrize("name,obj,params", documented(), ids=[d[0] for d in documented()])
def test_each_public_name_tells_its_parameters_what_it_returns_and_an_example(name, obj, params):
    doc = prose(obj)
    assert doc, name
    for param, _, default in params:
        # A line of its own for each parameter: its name, with its default where it has one.
        shown = re.escape(param) + ("" if default is NONE else r"=\S+")
        assert re.search(r"^ *%s(\s|$)" % shown, doc, re.M), (name, param)
    if callable(obj) and not inspect.isclass(obj) and not name.endswith("__init__"):
        assert "Returns " in doc, name
    assert re.search(r"^Example:\n    >>> ", doc, re.M), name


PICTURES = {"Result.picture", "Result._repr_svg_", "Result._repr_png_"}


@pytest.fixture()
def in_examples_folder(tmp_path, monkeypatch):
    (tmp_path / "examples").mkdir()
    for name in ("baker.net", "example.mdl"):
        shutil.copy(ROOT / "examples" / name, tmp_path / "examples" / name)
    monkeypatch.chdir(tmp_path)
    return tmp_path


@pytest.mark.parametrize("name,obj,params", documented(), ids=[d[0] for d in documented()])
def test_the_examples_of_the_docstrings_print_what_they_show(in_examples_folder, name, obj,
                                                             params):
    if name in PICTURES and not karvelt.CAN_DRAW_PICTURES:
        pytest.skip("this build draws no pictures")
    test = doctest.DocTestParser().get_doctest(
        prose(obj), {"karvelt": karvelt, "np": np, "json": json}, name, None, 0)
    assert test.examples, name
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    out = []
    runner.run(test, out=out.append)
    assert runner.failures == 0, "".join(out)
