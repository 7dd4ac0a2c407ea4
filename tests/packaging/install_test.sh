#!/usr/bin/env bash
# Installs the build into a fresh prefix, checks where the files went and runs the installed
# console on the installed example: its files must equal those of the console in the build.
# Usage: install_test.sh BUILD_DIR DESKTOP(0|1)
set -euo pipefail
build=$1
desktop=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/usr" > "$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }
expected=(bin/karvelt-console share/doc/karvelt/README.md share/doc/karvelt/docs/network-lists.md
          share/doc/karvelt/examples/baker.net share/doc/karvelt/examples/example.mdl
          share/doc/karvelt/examples/example.script)
if [ "$desktop" = 1 ]; then
  expected+=(bin/karvelt share/applications/karvelt.desktop
             share/icons/hicolor/scalable/apps/karvelt.svg)
fi
for f in "${expected[@]}"; do
  [ -f "$tmp/usr/$f" ] || fail "not installed: $f"
done
for program in "$tmp"/usr/bin/*; do
  [ -x "$program" ] || fail "not executable: $program"
  ! ldd "$program" | grep -q "not found" || fail "$program: libraries not found: $(ldd "$program")"
done
if [ "$desktop" = 1 ] && command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$tmp/usr/share/applications/karvelt.desktop" || fail "desktop entry"
fi

# The example, run by the installed console from the installed files and by the built one, in
# turn in one folder (the files name it).
run() {
  mkdir "$tmp/work"
  cp "$tmp/usr/share/doc/karvelt/examples/"* "$tmp/work/"
  local status=0
  (cd "$tmp/work" && SOURCE_DATE_EPOCH=1700000000 "$2" --seed 7 example.script > stdout.txt 2>&1) ||
    status=$?
  [ $status -eq 0 ] || { cat "$tmp/work/stdout.txt"; fail "$2 ended with status $status"; }
  mv "$tmp/work" "$tmp/$1"
}
run installed "$tmp/usr/bin/karvelt-console"
run built "$build/karvelt-console"
grep -q "final error =" "$tmp/installed/example.lst" || fail "the installed console wrote no report"
for f in example.lst example.clu example.env stdout.txt; do
  cmp "$tmp/installed/$f" "$tmp/built/$f" || fail "$f differs between the installed and the built console"
done
echo "installed and ran: ${expected[*]}"
