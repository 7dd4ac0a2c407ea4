#!/usr/bin/env bash
# Builds the Debian package with cpack and checks it with lintian: no errors, and no tag of any
# kind about the manual pages (a program without one, a page man warns on, a bad NAME line, a
# page not compressed). Other warnings and informational tags are printed, not failed on.
# Usage: lintian_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp" > "$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack"; }
debs=("$tmp"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single .deb in $tmp: ${debs[*]}"
status=0
lintian --fail-on error --display-info "${debs[0]}" > "$tmp/lintian.txt" 2>&1 || status=$?
cat "$tmp/lintian.txt"
! grep -q '^E: ' "$tmp/lintian.txt" || fail "lintian reports errors"
! grep -E '^[A-Z]: [^ ]+: [^ ]*(manual|manpage|whatis|groff)' "$tmp/lintian.txt" ||
  fail "lintian reports the manual pages"
[ $status -eq 0 ] || fail "lintian ended with status $status"
echo "$(basename "${debs[0]}"): no lintian errors"
