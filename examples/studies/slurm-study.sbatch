#!/usr/bin/env bash
# A study on a Slurm cluster: each task of the job array is one seeded run of one network and one
# model (task k is network k / (models * seeds), model k / seeds mod models, seed k mod seeds),
# written to STUDY/NET-MODEL/seed-SEED/ and STUDY/NET-MODEL/seed-SEED.json as task.sh does.
# Submit from the folder of the network and model files, with options for every run:
#   sbatch slurm-study.sbatch --clusters 2-3 --repetitions 100000
# then, when the array has ended, merge the seeds: merge-study.sh study
# NETWORKS, MODELS and SEEDS as for parallel-study.sh (sbatch passes the environment on), STUDY
# the study folder (default study); the array numbers the tasks 0 to networks * models * seeds - 1.
#SBATCH --job-name=karvelt-study
#SBATCH --array=0-7
#SBATCH --cpus-per-task=4
#SBATCH --time=02:00:00
# Two minutes before the time limit the batch shell (B:) gets SIGTERM and passes it on to the run.
#SBATCH --signal=B:TERM@120
#SBATCH --output=karvelt-study-%A_%a.out
set -u
read -r -a networks <<< "${NETWORKS:-baker.net}"
read -r -a models <<< "${MODELS:-example.mdl regular.mdl}"
read -r -a seeds <<< "${SEEDS:-1 2 3 4}"
study=${STUDY:-study}

tasks=$((${#networks[@]} * ${#models[@]} * ${#seeds[@]}))
k=${SLURM_ARRAY_TASK_ID:?run me as a Slurm job array (sbatch) or set SLURM_ARRAY_TASK_ID}
if ! [[ $k =~ ^[0-9]+$ ]] || [ "$k" -ge "$tasks" ]; then
  echo "task $k: the array numbers the tasks 0 to $((tasks - 1))" >&2
  exit 2
fi
network=${networks[k / (${#models[@]} * ${#seeds[@]})]}
model=${models[k / ${#seeds[@]} % ${#models[@]}]}
seed=${seeds[k % ${#seeds[@]}]}
net=$(basename "$network") mdl=$(basename "$model")
task="$study/${net%.*}-${mdl%.*}/seed-$seed"
mkdir -p "$task" || exit 1
# Whatever JSON there is after the run is then this run's.
rm -f "$task.json"

# bash runs a trap only when the command in the foreground ends: the run goes to the background
# and the shell waits, so the signal is passed on at once. Once only: a second signal would cut
# short the close of the Run.
run=
forwarded=0
forward() {
  if [ "$forwarded" = 0 ] && [ -n "$run" ]; then
    forwarded=1
    kill -TERM "$run" 2> /dev/null
  fi
}
trap forward TERM HUP
"${KARVELT:-karvelt-console}" run "$network" "$model" --seed "$seed" --out "$task" \
  --json "$task.json" --threads "${SLURM_CPUS_PER_TASK:-1}" "$@" < /dev/null &
run=$!
while :; do
  wait "$run"
  status=$?
  kill -0 "$run" 2> /dev/null || break
done
echo "task $k: $network $model seed $seed: status $status"
# Stopped by a signal after the repetition in progress, every file and the JSON written (143
# SIGTERM, 129 SIGHUP, 130 Ctrl-C): the task has a result, short of its repetitions (the JSON
# says how many were done).
case $status in
129 | 130 | 143)
  if [ ! -s "$task.json" ]; then
    echo "task $k: stopped and left no results"
    exit "$status"
  fi
  echo "task $k: stopped before the time limit; its results up to then are kept"
  exit 0
  ;;
esac
exit "$status"
