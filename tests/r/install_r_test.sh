#!/usr/bin/env bash
# Installs the R package as docs/r.md tells a user: scripts/install-r into an empty library, with
# no build to link (KARVELT_BUILD unset), so that the package's configure builds the library from
# the sources; then loads it in a fresh R, evaluates a clustering with it and opens its vignette.
set -euo pipefail
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
lib=$tmp/library
mkdir "$lib"
unset KARVELT_BUILD KARVELT_SOURCE R_LIBS
cd "$tmp"
if ! "$source/scripts/install-r" "$lib" > install.log 2>&1; then
  cat install.log
  echo "FAIL: scripts/install-r $lib"
  exit 1
fi
if ! grep -qF "configure: building the KARVELT library from $source in " install.log; then
  cat install.log
  echo "FAIL: configure did not build the library from $source"
  exit 1
fi
# The structural model's error of two 2-unit clusters of the 4-cycle: four misfit cells.
got=$(Rscript -e "library(karvelt, lib.loc = '$lib')" \
  -e "M <- matrix(c(0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0), 4)" \
  -e "cat(find.package('karvelt'), critFun(M, c(1, 1, 2, 2), c('nul', 'com'))\$err, '\n')" 2>&1)
want="$lib/karvelt 4 "
if [ "$got" != "$want" ]; then
  echo "FAIL: library(karvelt) and critFun gave"
  echo "$got"
  echo "where \"$want\" was expected"
  exit 1
fi
# The vignette is installed and listed, and vignette("karvelt") opens it: R's help server
# serves its HTML to the browser, here a function that reads the page.
got=$(Rscript -e "library(karvelt, lib.loc = '$lib')" \
  -e "listed <- vignette(package = 'karvelt', lib.loc = '$lib')\$results[, 'Item']" \
  -e "options(browser = function(url) cat(grep('<title>', readLines(url, warn = FALSE), value = TRUE)))" \
  -e "print(vignette('karvelt', package = 'karvelt', lib.loc = '$lib'))" \
  -e "cat('', listed, file.exists(file.path('$lib', 'karvelt', 'doc', 'karvelt.html')), '\n')" 2>vignette.err)
want="<title>Generalized blockmodeling with karvelt</title> karvelt TRUE "
if [ "$got" != "$want" ]; then
  echo "FAIL: vignette(\"karvelt\") gave"
  echo "$got"
  cat vignette.err
  echo "where \"$want\" was expected"
  exit 1
fi
# The news, which news() reads from NEWS.md.
got=$(Rscript -e "cat(unique(news(package = 'karvelt', lib.loc = '$lib')\$Version), '\n')" 2>&1)
if [ "$got" != "1.0 " ]; then
  echo "FAIL: news(package = \"karvelt\") gave \"$got\""
  exit 1
fi
echo "PASS: installed into $lib, loaded, its vignette opens and its news reads"
