#!/usr/bin/env bash
# The study recipes of examples/studies run as docs/studies.md has them, on the shipped example.
# Usage: studies_test.sh CASE CONSOLE SOURCE_DIR
#   parallel     GNU parallel on two seeds, then merged: repetitions and seeds add up
#   slurm        the batch script, one array task at a time: each task its network, model, seed
#   signals      a stopped task: the signal reaches the run once, status 143 is a kept result
#   time-limit   TIME_LIMIT and Slurm's signal stop real runs mid-series; what they did is kept
#                and merged
set -euo pipefail
case_=$1
console=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
source=$(cd "$3" && pwd)
recipes=$source/examples/studies
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$tmp"
cp "$source"/examples/{baker.net,example.mdl,regular.mdl} .
export KARVELT=$console SOURCE_DATE_EPOCH=1700000000

# python3 -c with the JSON files as arguments; the checks are in Python, where reading JSON is.
check() { python3 - "$@"; }

# A merged document against its inputs: per number of clusters the repetitions add up, and
# merged_from lists each input's seed.
check_merged() {
  check "$@" << 'PY'
import json, sys
merged = json.load(open(sys.argv[1]))
runs = [json.load(open(f)) for f in sys.argv[2:]]
assert [m["seed"] for m in merged["merged_from"]] == [r["seed"] for r in runs], merged["merged_from"]
for s in merged["series"]:
    parts = [t["repetitions"] for r in runs for t in r["series"] if t["clusters"] == s["clusters"]]
    assert len(parts) == len(runs), (s["clusters"], parts)
    assert s["repetitions"] == sum(parts), (s["clusters"], s["repetitions"], parts)
    print(f'{s["clusters"]} clusters: {s["repetitions"]} = {" + ".join(map(str, parts))}')
PY
}

case $case_ in
parallel)
  status=0
  NETWORKS=baker.net MODELS=example.mdl SEEDS="1 2" JOBS=2 \
    bash "$recipes/parallel-study.sh" study --clusters 2-3 --repetitions 25 > out.txt 2>&1 ||
    status=$?
  [ $status -eq 0 ] || { cat out.txt; fail "parallel-study.sh ended with status $status"; }
  for f in study/baker-example/seed-1.json study/baker-example/seed-2.json \
           study/baker-example.json; do
    [ -s "$f" ] || { cat out.txt; fail "not written: $f"; }
  done
  for seed in 1 2; do
    ls study/baker-example/seed-$seed/*.lst > /dev/null || fail "seed $seed: no list file"
  done
  check_merged study/baker-example.json study/baker-example/seed-{1,2}.json ||
    fail "the merged document does not add up its runs"
  # The task ran what was asked: the same series as the run by hand with that seed.
  "$console" run baker.net example.mdl --clusters 2-3 --repetitions 25 --seed 2 --out byhand \
    --json byhand.json > /dev/null
  check study/baker-example/seed-2.json byhand.json << 'PY' || fail "task and run by hand differ"
import json, sys
def series(f):
    return [{k: v for k, v in s.items() if k != "partition"} for s in json.load(open(f))["series"]]
a, b = series(sys.argv[1]), series(sys.argv[2])
assert [s["repetitions"] for s in a] == [25, 25], a
assert a == b
PY
  ;;

slurm)
  script=$recipes/slurm-study.sbatch
  bash -n "$script" || fail "bash -n"
  grep -q '^#SBATCH --array=' "$script" || fail "no #SBATCH --array"
  grep -q '^#SBATCH --signal=' "$script" || fail "no #SBATCH --signal"
  export NETWORKS=baker.net MODELS="example.mdl regular.mdl" SEEDS="1 2"
  for k in 0 1 2 3; do
    SLURM_ARRAY_TASK_ID=$k bash "$script" --clusters 2 --repetitions 10 > "task$k.out" 2>&1 ||
      { cat "task$k.out"; fail "array task $k"; }
  done
  for k in 4 x; do
    status=0
    SLURM_ARRAY_TASK_ID=$k bash "$script" > bad.out 2>&1 || status=$?
    [ $status -eq 2 ] || { cat bad.out; fail "array task $k outside the study: status $status"; }
  done
  status=0
  (unset SLURM_ARRAY_TASK_ID; bash "$script" > bad.out 2>&1) || status=$?
  [ $status -ne 0 ] || fail "ran without SLURM_ARRAY_TASK_ID"
  # Tasks 0..3 are every model with every seed, once each.
  check study/baker-*/seed-*.json << 'PY' || fail "the tasks do not cover the study"
import json, sys
seen = sorted((json.load(open(f))["model"]["file"], json.load(open(f))["seed"]) for f in sys.argv[1:])
assert seen == [("example.mdl", 1), ("example.mdl", 2), ("regular.mdl", 1), ("regular.mdl", 2)], seen
PY
  bash "$recipes/merge-study.sh" study > merge.out || { cat merge.out; fail "merge-study.sh"; }
  for model in example regular; do
    check_merged study/baker-$model.json study/baker-$model/seed-{1,2}.json ||
      fail "baker-$model.json does not add up its runs"
  done
  ;;

signals)
  # A console that logs each signal it gets and, like the real one, ends with 143 after a
  # moment, writing its JSON (the argument after --json).
  cat > stub << 'EOF2'
#!/usr/bin/env bash
json=
while [ $# -gt 0 ]; do [ "$1" = --json ] && json=$2; shift; done
got=0
trap 'got=1; echo TERM >> "$STUB_LOG"' TERM
echo started >> "$STUB_LOG"
for _ in $(seq 200); do [ $got = 0 ] || break; sleep 0.05; done
[ $got = 1 ] || exit 0
sleep 0.5
echo '{}' > "$json"
exit 143
EOF2
  chmod +x stub
  export KARVELT=$tmp/stub
  started() { for _ in $(seq 200); do grep -q started "$STUB_LOG" 2> /dev/null && return; sleep 0.05; done; fail "the stub did not start"; }
  # Slurm's --signal=B: signals the batch shell alone, here twice: the run gets it once.
  export STUB_LOG=$tmp/slurm.log
  SLURM_ARRAY_TASK_ID=0 SEEDS=1 MODELS=example.mdl bash "$recipes/slurm-study.sbatch" > slurm.out 2>&1 &
  batch=$!
  started
  kill -TERM $batch
  sleep 0.1
  kill -TERM $batch
  status=0
  wait $batch || status=$?
  [ $status -eq 0 ] || { cat slurm.out; fail "batch script: status $status after a stopped run"; }
  grep -q "results up to then are kept" slurm.out || { cat slurm.out; fail "no note of the kept result"; }
  [ "$(grep -c TERM "$STUB_LOG")" -eq 1 ] || { cat "$STUB_LOG"; fail "the run got $(grep -c TERM "$STUB_LOG") signals"; }
  # GNU parallel and a time limit signal every process of a task: task.sh waits, passes nothing on.
  export STUB_LOG=$tmp/task.log
  set -m
  bash "$recipes/task.sh" study2 baker.net example.mdl 1 > task.out 2>&1 &
  task=$!
  set +m
  started
  kill -TERM -- -$task
  status=0
  wait $task || status=$?
  [ $status -eq 0 ] || { cat task.out; fail "task.sh: status $status after a stopped run"; }
  [ "$(grep -c TERM "$STUB_LOG")" -eq 1 ] || { cat "$STUB_LOG"; fail "the run got $(grep -c TERM "$STUB_LOG") signals"; }
  [ -s study2/baker-example/seed-1.json ] || fail "task.sh: no JSON"
  # How a task ends, by the run's status and whether it wrote its JSON; a JSON of an earlier
  # attempt is no result of this one.
  cat > stub << 'EOF2'
#!/usr/bin/env bash
json=
while [ $# -gt 0 ]; do [ "$1" = --json ] && json=$2; shift; done
[ "$STUB_JSON" = 0 ] || echo '{}' > "$json"
exit "$STUB_STATUS"
EOF2
  while read -r run_status writes task_status; do
    for recipe in task slurm; do
      rm -rf study4
      mkdir -p study4/baker-example
      echo '{"earlier": true}' > study4/baker-example/seed-1.json
      status=0
      if [ $recipe = task ]; then
        STUB_STATUS=$run_status STUB_JSON=$writes \
          bash "$recipes/task.sh" study4 baker.net example.mdl 1 > end.out 2>&1 || status=$?
      else
        STUB_STATUS=$run_status STUB_JSON=$writes STUDY=study4 SLURM_ARRAY_TASK_ID=0 SEEDS=1 \
          MODELS=example.mdl bash "$recipes/slurm-study.sbatch" > end.out 2>&1 || status=$?
      fi
      [ $status -eq "$task_status" ] ||
        { cat end.out; fail "$recipe: run status $run_status, JSON $writes: status $status, not $task_status"; }
      if [ "$writes" = 0 ]; then
        [ ! -e study4/baker-example/seed-1.json ] || fail "$recipe: the earlier JSON is still there"
      fi
    done
  done << 'TABLE'
0 1 0
143 1 0
129 1 0
130 1 0
143 0 143
130 0 130
1 0 1
2 1 2
137 1 137
TABLE
  ;;

time-limit)
  status=0
  TIME_LIMIT=1 NETWORKS=baker.net MODELS=example.mdl SEEDS="1 2" JOBS=2 \
    bash "$recipes/parallel-study.sh" study --clusters 2 --repetitions 100000000 > out.txt 2>&1 ||
    status=$?
  [ $status -eq 0 ] || { cat out.txt; fail "parallel-study.sh ended with status $status"; }
  [ "$(grep -c "results up to then are kept" out.txt)" -eq 2 ] || { cat out.txt; fail "not two kept results"; }
  check_merged study/baker-example.json study/baker-example/seed-{1,2}.json ||
    fail "the merged document does not add up its runs"
  check study/baker-example/seed-{1,2}.json << 'PY' || fail "the stopped runs"
import json, sys
for f in sys.argv[1:]:
    r = json.load(open(f))["series"][0]["repetitions"]
    assert 0 < r < 100000000, (f, r)
PY
  for seed in 1 2; do
    # Whatever run names its list file, it is the only one in the task's folder.
    grep -q "final error =" study/baker-example/seed-$seed/*.lst || fail "seed $seed: no report"
  done
  # Slurm's early signal to the batch shell, passed on to a real run.
  SLURM_ARRAY_TASK_ID=0 SEEDS=3 MODELS=example.mdl bash "$recipes/slurm-study.sbatch" \
    --clusters 2 --repetitions 100000000 > slurm.out 2>&1 &
  batch=$!
  sleep 1
  kill -TERM $batch
  status=0
  wait $batch || status=$?
  [ $status -eq 0 ] || { cat slurm.out; fail "batch script: status $status"; }
  grep -q "results up to then are kept" slurm.out || { cat slurm.out; fail "no kept result"; }
  check study/baker-example/seed-3.json << 'PY' || fail "the stopped Slurm task"
import json, sys
s = json.load(open(sys.argv[1]))["series"][0]
assert 0 < s["repetitions"] < 100000000 and s.get("stopped") is True, s
PY
  ;;

*) fail "unknown case $case_" ;;
esac
echo "studies $case_: passed"
