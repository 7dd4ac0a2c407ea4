#!/usr/bin/env bash
# A study on one machine: every network with every model and every seed is a task (task.sh),
# GNU parallel runs them side by side, then merge-study.sh merges the seeds of each network and
# model into STUDY/NET-MODEL.json.
# Usage: parallel-study.sh STUDY [RUN OPTIONS...]   (options for every run, e.g. --clusters 2-3)
# Blank-separated lists: NETWORKS (default baker.net), MODELS (default example.mdl
# regular.mdl), SEEDS (default 1 2 3 4). JOBS tasks at once (default: one per core),
# THREADS worker threads of each run (default 1); TIME_LIMIT the time limit of each task (as
# task.sh takes it).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: parallel-study.sh STUDY [RUN OPTIONS...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
study=$1
shift
read -r -a networks <<< "${NETWORKS:-baker.net}"
read -r -a models <<< "${MODELS:-example.mdl regular.mdl}"
read -r -a seeds <<< "${SEEDS:-1 2 3 4}"
mkdir -p "$study"
status=0
parallel --will-cite --quote --jobs "${JOBS:-100%}" --joblog "$study/joblog" \
  "$here/task.sh" "$study" {1} {2} {3} --threads "${THREADS:-1}" "$@" \
  ::: "${networks[@]}" ::: "${models[@]}" ::: "${seeds[@]}" || status=$?
[ $status -eq 0 ] || echo "parallel-study.sh: some tasks failed (status $status; see $study/joblog)" >&2
"$here/merge-study.sh" "$study"
exit $status
