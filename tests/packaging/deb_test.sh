#!/usr/bin/env bash
# Builds the Debian package with cpack, lists its contents and its control fields, unpacks it
# and runs the packaged console on the packaged example.
# Usage: deb_test.sh BUILD_DIR DESKTOP(0|1) SOURCE_DIR
set -euo pipefail
build=$1
desktop=$2
source=$3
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
          ./usr/share/doc/karvelt/docs/karvelt-results.schema.json)
if [ "$desktop" = 1 ]; then
  expected+=(./usr/bin/karvelt ./usr/share/applications/karvelt.desktop
             ./usr/share/icons/hicolor/scalable/apps/karvelt.svg)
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
mkdir "$tmp/run"
cp -r "$tmp/root/usr/share/doc/karvelt/examples/." "$tmp/run/"
(cd "$tmp/run" && "$tmp/root/usr/bin/karvelt-console" --seed 1 example.script > stdout.txt 2>&1) ||
  { cat "$tmp/run/stdout.txt"; fail "the packaged console failed"; }
grep -q "final error =" "$tmp/run/example.lst" || fail "the packaged console wrote no report"
echo "$(basename "$deb"): ${#expected[@]} expected paths present"
