# Checks shared by the install, package and manual-page tests, on an installed tree: ROOT/bin and
# ROOT/share/doc/karvelt, ROOT being a prefix or the /usr of an unpacked package; and on one
# manual page.

# The cookbook and the guide are installed whole: every file of examples/ (the scripts still
# executable) and every page, picture and the schema of docs/, and each relative link of an
# installed page leads to an installed file.
check_docs() {
  local source=$1 doc=$2/share/doc/karvelt f page link
  (cd "$source/examples" && find . -type f | sed "s|^\./||") > "$tmp/examples.txt"
  [ -s "$tmp/examples.txt" ] || fail "no examples in $source"
  while read -r f; do
    cmp -s "$source/examples/$f" "$doc/examples/$f" || fail "not installed as it is: examples/$f"
    if [ -x "$source/examples/$f" ]; then
      [ -x "$doc/examples/$f" ] || fail "not executable once installed: examples/$f"
    fi
  done < "$tmp/examples.txt"
  for f in "$source"/docs/*.md "$source"/docs/*.json "$source"/docs/*.svg; do
    cmp -s "$f" "$doc/docs/$(basename "$f")" || fail "not installed as it is: docs/$(basename "$f")"
  done
  for page in "$doc"/README.md "$doc"/docs/*.md; do
    for link in $(grep -o '](\([^)#: ]*\)[)#]' "$page" | sed 's/^](//; s/.$//'); do
      [ -e "$(dirname "$page")/$link" ] || fail "${page#"$doc"/} links to $link, not installed"
    done
  done
  head -n 1 "$doc/copyright" | grep -qxF \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "the copyright file is not in Debian's machine-readable format"
  grep -q "^Copyright: .*The KARVELT developers" "$doc/copyright" || fail "copyright: no holder"
  grep -q "^License: ." "$doc/copyright" || fail "copyright: no license"
  gzip -t "$doc/changelog.gz" || fail "changelog.gz is not gzip"
}

# The installed programs carry no debug information or symbol table.
check_stripped() {
  local program
  for program in "$1"/bin/*; do
    ! readelf -S --wide "$program" | grep -E '\.(debug_|symtab)' ||
      fail "not stripped: $program ($(du -h "$program" | cut -f1))"
  done
}

# A manual page (compressed or not) renders without a warning, from man as lintian runs it and
# from groff with every warning on, and its NAME line is one whatis reads: PROGRAM - summary.
check_manpage() {
  local page=$1 program=$2 warnings whatis
  [ -s "$page" ] || fail "no manual page $page"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
             man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 > /dev/null) ||
    fail "man cannot render $page: $warnings"
  [ -z "$warnings" ] || fail "man warns on $page: $warnings"
  warnings=$(zcat -f "$page" | groff -man -ww -z 2>&1) || fail "groff fails on $page: $warnings"
  [ -z "$warnings" ] || fail "groff warns on $page: $warnings"
  whatis=$(lexgrog "$page") || fail "whatis cannot read the NAME line of $page: $whatis"
  case $whatis in
    *": \"$program - "?*) ;;
    *) fail "the NAME line of $page does not name $program: $whatis" ;;
  esac
}
