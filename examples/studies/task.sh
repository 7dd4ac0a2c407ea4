#!/usr/bin/env bash
# One task of a study: a seeded run of one network and one model, into a folder of its own.
# Usage: task.sh STUDY NETWORK MODEL SEED [RUN OPTIONS...]
# Leaves STUDY/NET-MODEL/seed-SEED/ (list, partition, analysis and environment files) and
# STUDY/NET-MODEL/seed-SEED.json, NET and MODEL being the file names without folder and suffix.
# Exit status: the run's, except for a run stopped by a signal after the repetition in progress
# with every file written (143 SIGTERM, 129 SIGHUP, 130 Ctrl-C): a kept partial result, 0 with a
# note on standard error. A task run again replaces its JSON; its list file is appended to.
# TIME_LIMIT (seconds, or as timeout(1) takes it: 90m, 2h) stops the run with SIGTERM after that
# time, and with SIGKILL one minute later if it has not ended by then.
# KARVELT names the console program (default: karvelt-console on the PATH).
set -u
[ $# -ge 4 ] || { echo "usage: task.sh STUDY NETWORK MODEL SEED [RUN OPTIONS...]" >&2; exit 2; }
study=$1 network=$2 model=$3 seed=$4
shift 4
net=$(basename "$network") mdl=$(basename "$model")
task="$study/${net%.*}-${mdl%.*}/seed-$seed"
mkdir -p "$task" || exit 1
# Whatever JSON there is after the run is then this run's.
rm -f "$task.json"

# A scheduler stops a task by signalling all its processes, the run among them; this shell
# outlives the signal (a trap, not an ignored signal, which the run would inherit) and waits.
trap : TERM HUP
limit=()
[ -z "${TIME_LIMIT:-}" ] || limit=(timeout --preserve-status --kill-after=60 "$TIME_LIMIT")
"${limit[@]}" "${KARVELT:-karvelt-console}" run "$network" "$model" --seed "$seed" --out "$task" \
  --json "$task.json" "$@" < /dev/null &
run=$!
while :; do
  wait "$run"
  status=$?
  kill -0 "$run" 2> /dev/null || break
done
case $status in
129 | 130 | 143)
  if [ ! -s "$task.json" ]; then
    echo "task.sh: $task stopped early and left no results" >&2
    exit "$status"
  fi
  echo "task.sh: $task stopped early; its results up to then are kept" >&2
  exit 0
  ;;
esac
exit "$status"
