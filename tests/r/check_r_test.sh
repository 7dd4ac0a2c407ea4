#!/usr/bin/env bash
# R CMD check --as-cran of the package's source tarball, as R CMD build makes it from the
# checkout: no ERROR, no WARNING, and no NOTE but those allowed below. The check installs from its
# own copy of the tarball, where configure finds the library's sources through KARVELT_SOURCE.
# Nothing is fetched: the checks that would ask the network (CRAN's incoming checks, the clock's
# check against a time server) are off.
set -euo pipefail
source=$1
missing=()
for tool in pandoc pdflatex checkbashisms qpdf tidy; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
for package in knitr rmarkdown testthat; do
  Rscript -e "quit(status = !requireNamespace('$package', quietly = TRUE))" >/dev/null 2>&1 ||
    missing+=("R's $package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: the check needs ${missing[*]} (scripts/install-deps installs them)"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
unset KARVELT_BUILD R_LIBS
export KARVELT_SOURCE="$source"
export KARVELT_JOBS="${KARVELT_JOBS:-$(nproc 2>/dev/null || echo 2)}"
export MAKEFLAGS="-j$KARVELT_JOBS"
export _R_CHECK_CRAN_INCOMING_=false _R_CHECK_CRAN_INCOMING_REMOTE_=false
export _R_CHECK_SYSTEM_CLOCK_=false
# The PDF manual in Times without Inconsolata, whose LaTeX package Debian ships only among
# texlive-fonts-extra's 1.4 GB.
export R_RD4PDF="times,hyper"

if ! R CMD build "$source/r/karvelt" > build.log 2>&1; then
  cat build.log
  echo "FAIL: R CMD build"
  exit 1
fi
tarball=$(ls karvelt_*.tar.gz)
R CMD check --as-cran "$tarball" > check.log 2>&1 || true
log=karvelt.Rcheck/00check.log
if [ ! -f "$log" ]; then
  cat check.log
  echo "FAIL: R CMD check wrote no log"
  exit 1
fi
# Each finding ends the line of its check ("* checking ... NOTE"), or the line of its time.
findings=$(grep -E ' (NOTE|WARNING|ERROR)$' "$log" | grep -v '^Status:' || true)
# The shared object holds the KARVELT library and the debugging information of R's -g flags
# (some 6 MB; 1.8 MB with R CMD INSTALL --strip): CRAN's limit is 5 MB.
allowed='^\* checking installed package size \.\.\. NOTE$'
unexpected=$(printf '%s\n' "$findings" | grep -v -E "$allowed" | grep . || true)
if [ -n "$unexpected" ] || ! grep -qE '^Status: (OK|[0-9]+ NOTEs?)$' "$log"; then
  cat "$log"
  for f in karvelt.Rcheck/tests/*.Rout.fail; do [ -f "$f" ] && tail -40 "$f"; done
  echo "FAIL: R CMD check --as-cran found:"
  printf '%s\n' "$unexpected"
  grep -E '^Status:' "$log" || true
  exit 1
fi
# Its parts that must have run: the examples, the tests and the vignette.
for part in "checking examples \.\.\. OK" "Running .*testthat\.R" \
            "checking re-building of vignette outputs \.\.\. OK"; do
  if ! grep -qE "$part" "$log"; then
    cat "$log"
    echo "FAIL: the check did not report \"$part\""
    exit 1
  fi
done
cat "$log"
echo "PASS: R CMD check --as-cran of $tarball"
