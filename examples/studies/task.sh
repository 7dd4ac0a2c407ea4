#!/usr/bin/env bash
# One task of a study: a seeded run of one network and one model, into a folder of its own.
# Usage: task.sh STUDY NETWORK MODEL SEED [RUN OPTIONS...]
# Leaves STUDY/NET-MODEL/seed-SEED/ (list, partition, analysis and environment files) and
# STUDY/NET-MODEL/seed-SEED.json, NET and MODEL being the file names without folder and suffix.
# Exit status: the run's, except that 143 (stopped by SIGTERM or SIGHUP after the repetition in
# progress, every file written) is a kept partial result: 0, with a note on standard error.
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
if [ "$status" -eq 143 ]; then
  if [ ! -s "$task.json" ]; then
    echo "task.sh: $task stopped early and left no results" >&2
    exit 143
  fi
  echo "task.sh: $task stopped early; its results up to then are kept" >&2
  exit 0
fi
exit "$status"
