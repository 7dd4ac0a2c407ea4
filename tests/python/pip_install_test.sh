#!/usr/bin/env bash
# Installs the Python package as docs/python.md tells a user: a virtual environment made with
# --system-site-packages and pip install --no-build-isolation . in a fresh copy of the checkout
# (as in a clone), with pip kept from any package index, so that the build downloads nothing.
# Then imports the package from the environment, outside the sources, and uses it. (An archive
# of the sources installs alike: pip unpacks it and builds the copy it made.)
# Arguments: the project's folder, the python3 to make the environments with, whether the
# project's build draws pictures (1 or 0), and the jobs of each build.
set -euo pipefail
source=$1
python=$2
pictures=$3
export CMAKE_BUILD_PARALLEL_LEVEL=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# pip's settings of this machine (extra folders of wheels) play no part.
unset PIP_FIND_LINKS PIP_INDEX_URL PIP_EXTRA_INDEX_URL PYTHONPATH
export PIP_CONFIG_FILE=/dev/null PIP_DISABLE_PIP_VERSION_CHECK=1

# The files of the checkout as they are now, committed or not, without what is ignored (the
# build folders).
mkdir "$tmp/copy"
if git -C "$source" rev-parse --git-dir > /dev/null 2>&1; then
  (cd "$source" && git ls-files -co --exclude-standard -z) > "$tmp/files"
else
  (cd "$source" && find . -path './build*' -prune -o -type f -print0) > "$tmp/files"
fi
# Files listed but deleted in the work tree are not part of it.
(cd "$source" && tar --null -T "$tmp/files" --ignore-failed-read -cf - 2> /dev/null) |
  tar -xf - -C "$tmp/copy"
touch "$tmp/copied"

check() {  # the environment, what was installed
  local venv=$1 what=$2
  mkdir -p "$tmp/use" && cd "$tmp/use"
  "$venv/bin/python" - "$venv" "$pictures" << 'EOF' || fail "the package installed from $what"
import inspect, pathlib, sys
import numpy as np
import karvelt

venv, pictures = pathlib.Path(sys.argv[1]).resolve(), sys.argv[2] == "1"
package = pathlib.Path(karvelt.__file__).resolve().parent
assert package.is_relative_to(venv), package
assert (package / "py.typed").exists() and (package / "__init__.pyi").exists()
# The 4-cycle: two clusters of neighbours misfit four ties; opposite units together, none.
ring = np.roll(np.eye(4), 1, axis=1) + np.roll(np.eye(4), -1, axis=1)
assert karvelt.evaluate(ring, ["null", "complete"], [1, 1, 2, 2]).error == 4
r = karvelt.optimize(ring, ["null", "complete"], 2, seed=1, repetitions=20)
assert r.error == 0 and r.partition[0] == r.partition[2] != r.partition[1] == r.partition[3]
doc = inspect.getdoc(karvelt.optimize)
for name in inspect.signature(karvelt.optimize).parameters:
    assert name == "unknown" or name in doc, name
assert karvelt.CAN_DRAW_PICTURES == pictures
if pictures:
    r.picture("x.svg")
    assert r._repr_svg_().encode("utf-8") == pathlib.Path("x.svg").read_bytes()
print("karvelt", karvelt.__version__, "from", package)
EOF
  cd "$tmp"
}

# The fresh copy, installed from inside it as `pip install .`.
"$python" -m venv --system-site-packages "$tmp/v"
(cd "$tmp/copy" && "$tmp/v/bin/pip" install --no-index --no-build-isolation . \
  > "$tmp/pip.log" 2>&1) ||
  { cat "$tmp/pip.log"; fail "pip install --no-build-isolation . in a copy of $source"; }
check "$tmp/v" "a copy of the checkout"
# Only the module was built, beside the sources, and nothing was left among them.
cmake_folder=$(echo "$tmp"/copy/build-python/temp.*/cmake)
[ -f "$cmake_folder/CMakeCache.txt" ] || fail "no CMake build in build-python/"
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$cmake_folder/CMakeCache.txt" ||
  fail "not a Release build"
[ ! -e "$cmake_folder/karvelt-console" ] || fail "the build made more than the module"
left=$(cd "$tmp/copy" && find . -path ./build-python -prune -o -type f -newer "$tmp/copied" -print)
[ -z "$left" ] || fail "the install left files among the sources: $left"

echo "PASS: installed with pip from a copy of $source"
