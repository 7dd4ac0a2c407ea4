#!/usr/bin/env bash
# Builds the Debian package with cpack, lists its contents and its control fields, unpacks it
# and runs the packaged console on the packaged example and, when the Python package was built,
# imports the packaged one with that python3 and evaluates a network with it.
# Usage: deb_test.sh BUILD_DIR DESKTOP(0|1) SOURCE_DIR [PYTHON3|none]
set -euo pipefail
build=$1
desktop=$2
source=$3
python=${4:-none}
pydir=./usr/lib/python3/dist-packages/karvelt
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/common.sh"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp" > "$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack"; }
debs=("$tmp"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single .deb in $tmp: ${debs[*]}"
deb=${debs[0]}
dpkg-deb -c "$deb" > "$tmp/contents.txt"
expected=(./usr/bin/karvelt-console ./usr/share/doc/karvelt/README.md
          ./usr/share/doc/karvelt/docs/network-lists.md ./usr/share/doc/karvelt/examples/baker.net
          ./usr/share/doc/karvelt/examples/example.mdl ./usr/share/doc/karvelt/examples/example.script
          ./usr/share/doc/karvelt/copyright ./usr/share/doc/karvelt/changelog.gz
          ./usr/share/doc/karvelt/docs/karvelt-results.schema.json
          ./usr/share/man/man1/karvelt-console.1.gz)
programs=(karvelt-console)
if [ "$desktop" = 1 ]; then
  expected+=(./usr/bin/karvelt ./usr/share/applications/karvelt.desktop
             ./usr/share/icons/hicolor/scalable/apps/karvelt.svg ./usr/share/man/man1/karvelt.1.gz)
  programs+=(karvelt)
fi
if [ "$python" != none ]; then
  for f in "$source"/python/karvelt/*.py; do expected+=("$pydir/$(basename "$f")"); done
  awk '{print $NF}' "$tmp/contents.txt" |
    grep -qE '^\./usr/lib/python3/dist-packages/karvelt/_karvelt\.[^/]*\.so$' ||
    { cat "$tmp/contents.txt"; fail "not in the package: the module $pydir/_karvelt.*.so"; }
fi
for path in "${expected[@]}"; do
  awk '{print $NF}' "$tmp/contents.txt" | grep -qxF "$path" ||
    { cat "$tmp/contents.txt"; fail "not in the package: $path"; }
done
# Nothing outside /usr, and the programs are executable.
! awk '{print $NF}' "$tmp/contents.txt" | grep -v -e '^\./$' -e '^\./usr/' || fail "files outside /usr"
grep -E -- '-rwxr-xr-x .* \./usr/bin/karvelt-console$' "$tmp/contents.txt" > /dev/null ||
  fail "karvelt-console is not executable in the package"

[ "$(dpkg-deb -f "$deb" Package)" = karvelt ] || fail "package name"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "$depends" | grep -q libc6 || fail "no dependency on the C library"
if [ "$desktop" = 1 ]; then
  echo "$depends" | grep -q libqt6widgets6 || fail "no dependency on Qt 6 Widgets"
fi

dpkg-deb -x "$deb" "$tmp/root"
check_docs "$source" "$tmp/root/usr"
check_stripped "$tmp/root/usr"
# Every manual page compressed as Debian wants it (gzip -9, no name, no time stamp), the build's
# page, and rendered without a warning.
! awk '{print $NF}' "$tmp/contents.txt" | grep '^\./usr/share/man/.*[^/]$' | grep -v '\.gz$' ||
  fail "manual pages not compressed in the package"
for program in "${programs[@]}"; do
  page=$tmp/root/usr/share/man/man1/$program.1.gz
  gzip -9 -n -c "$build/packaging/man/$program.1" | cmp - "$page" ||
    fail "$program.1.gz is not the build's page compressed with gzip -9 -n"
  check_manpage "$page" "$program"
done
mkdir "$tmp/run"
cp -r "$tmp/root/usr/share/doc/karvelt/examples/." "$tmp/run/"
(cd "$tmp/run" && "$tmp/root/usr/bin/karvelt-console" --seed 1 example.script > stdout.txt 2>&1) ||
  { cat "$tmp/run/stdout.txt"; fail "the packaged console failed"; }
grep -q "final error =" "$tmp/run/example.lst" || fail "the packaged console wrote no report"
if [ "$python" != none ]; then
  # The unpacked package alone: not the build's, nor one installed elsewhere.
  (cd "$tmp/run" && PYTHONPATH="$tmp/root/usr/lib/python3/dist-packages" "$python" -s -c '
import sys, karvelt
root = sys.argv[1]
assert karvelt.__file__.startswith(root + "/"), karvelt.__file__
# a to and from b and c, and b to c: one tie too many in the null block of b and c
net = karvelt.Network([[0, 1, 1], [1, 0, 1], [1, 0, 0]], names=["a", "b", "c"])
e = karvelt.evaluate(net, karvelt.Model.structural(2), [1, 2, 2])
assert e.error == 1 and e.block_errors.tolist() == [[0, 0], [0, 1]], (e.error, e.block_errors)
print("packaged karvelt", karvelt.__version__, "evaluates: error", e.error)
' "$tmp/root") || fail "the packaged Python package does not import and evaluate"
fi
echo "$(basename "$deb"): ${#expected[@]} expected paths present"
