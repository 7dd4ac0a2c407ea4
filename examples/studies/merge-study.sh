#!/usr/bin/env bash
# Puts the tasks of a study back together: for every NET-MODEL folder of STUDY, the JSON of its
# seeds merged into STUDY/NET-MODEL.json. merge takes only runs of one network, one model and
# the same settings, as the tasks of one folder are.
# Usage: merge-study.sh STUDY
# KARVELT names the console program (default: karvelt-console on the PATH).
set -euo pipefail
shopt -s nullglob
[ $# -eq 1 ] || { echo "usage: merge-study.sh STUDY" >&2; exit 2; }
study=$1
merged=0
for folder in "$study"/*/; do
  folder=${folder%/}
  inputs=()
  for json in "$folder"/seed-*.json; do
    # A task that could not begin leaves no results (or, from older programs, an empty file).
    if [ -s "$json" ]; then inputs+=("$json"); else echo "merge-study.sh: skipped $json" >&2; fi
  done
  [ ${#inputs[@]} -gt 0 ] || continue
  "${KARVELT:-karvelt-console}" merge "${inputs[@]}" --json "$folder.json" > /dev/null
  echo "$folder.json: ${#inputs[@]} runs"
  merged=$((merged + 1))
done
[ $merged -gt 0 ] || { echo "merge-study.sh: no results under $study" >&2; exit 1; }
