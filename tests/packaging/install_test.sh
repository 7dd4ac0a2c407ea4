#!/usr/bin/env bash
# Installs the build stripped into a fresh prefix, as the README has it, checks where the files
# went and runs the installed console on the installed example: its files must equal those of
# the console in the build. The installed study recipes run and merge two seeds.
# Usage: install_test.sh BUILD_DIR DESKTOP(0|1) SOURCE_DIR
set -euo pipefail
build=$1
desktop=$2
source=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/common.sh"

cmake --install "$build" --prefix "$tmp/usr" --strip > "$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }
expected=(bin/karvelt-console share/doc/karvelt/README.md share/doc/karvelt/docs/network-lists.md
          share/doc/karvelt/examples/baker.net share/doc/karvelt/examples/example.mdl
          share/doc/karvelt/examples/example.script share/doc/karvelt/copyright
          share/doc/karvelt/changelog.gz share/doc/karvelt/docs/karvelt-results.schema.json
          share/doc/karvelt/examples/studies/task.sh share/man/man1/karvelt-console.1)
programs=(karvelt-console)
if [ "$desktop" = 1 ]; then
  expected+=(bin/karvelt share/applications/karvelt.desktop
             share/icons/hicolor/scalable/apps/karvelt.svg share/man/man1/karvelt.1)
  programs+=(karvelt)
fi
for f in "${expected[@]}"; do
  [ -f "$tmp/usr/$f" ] || fail "not installed: $f"
done
for program in "$tmp"/usr/bin/*; do
  [ -x "$program" ] || fail "not executable: $program"
  ! ldd "$program" | grep -q "not found" || fail "$program: libraries not found: $(ldd "$program")"
done
check_docs "$source" "$tmp/usr"
check_stripped "$tmp/usr"
# The manual pages as the build made them, where man finds them for a program on the PATH (as
# `man karvelt-console` after an install into /usr/local), and rendered without a warning.
for program in "${programs[@]}"; do
  page=$tmp/usr/share/man/man1/$program.1
  cmp "$build/packaging/man/$program.1" "$page" ||
    fail "the installed $program.1 is not the build's"
  found=$(env -u MANPATH PATH="$tmp/usr/bin:/usr/bin:/bin" man -w "$program") ||
    fail "man does not find the page of $program in the prefix"
  [ "$found" = "$page" ] || fail "man $program finds $found, not $page"
  check_manpage "$page" "$program"
done
for page in "$tmp"/usr/share/man/*/*; do
  [ -x "$tmp/usr/bin/$(basename "$page" .1)" ] ||
    fail "a manual page of no installed program: $page"
done
if [ "$desktop" = 1 ] && command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$tmp/usr/share/applications/karvelt.desktop" || fail "desktop entry"
fi

# The example, run by the installed console from the installed files and by the built one, in
# turn in one folder (the files name it).
run() {
  mkdir "$tmp/work"
  cp -r "$tmp/usr/share/doc/karvelt/examples/." "$tmp/work/"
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

# The installed recipes, as docs/studies.md runs them from the folder of the problem.
mkdir "$tmp/study"
cp "$tmp/usr/share/doc/karvelt/examples/"{baker.net,example.mdl} "$tmp/study/"
recipes=$tmp/usr/share/doc/karvelt/examples/studies
for seed in 1 2; do
  (cd "$tmp/study" && KARVELT="$tmp/usr/bin/karvelt-console" "$recipes/task.sh" study baker.net \
     example.mdl $seed --repetitions 5 > task.log 2>&1) || { cat "$tmp/study/task.log"; fail "task.sh"; }
done
(cd "$tmp/study" && KARVELT="$tmp/usr/bin/karvelt-console" "$recipes/merge-study.sh" study > merge.log 2>&1) ||
  { cat "$tmp/study/merge.log"; fail "merge-study.sh"; }
python3 -c 'import json, sys; s = json.load(open(sys.argv[1]))["series"]; assert s[0]["repetitions"] == 10, s' \
  "$tmp/study/study/baker-example.json" || fail "the merged seeds do not have 5 + 5 repetitions"
echo "installed and ran: ${expected[*]}"
