# Checks shared by the install and package tests, on an installed tree: ROOT/bin and
# ROOT/share/doc/karvelt, ROOT being a prefix or the /usr of an unpacked package.

# The cookbook and the guide are installed whole: every file of examples/ (the scripts still
# executable) and every page and the schema of docs/, and each relative link of an installed
# page leads to an installed file.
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
  for f in "$source"/docs/*.md "$source"/docs/*.json; do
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
