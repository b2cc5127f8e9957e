#!/bin/sh
# Peak memory and time of reading a controls file of a million controls.
#   scripts/bench-controls.sh [BUILD_FOLDER]   (default: build)
# Writes the file once (python3), then reads it with bench_controls under
# /usr/bin/time -f %M (peak resident set in KiB), and, when the program was built, with
# `caseband --controls FILE --task memory --score 100` the two tasks and the covariates from the same file.
set -eu
build=${1:-build}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
file="$folder/controls.csv"
python3 - "$file" <<'PY'
import random, sys
rng = random.Random(20270103)
with open(sys.argv[1], "w", newline="") as out:
    out.write("\ufeffid,memory,speed,age,remark\r\n")
    for i in range(1000000):
        memory = "" if i % 50 == 7 else "%.2f" % rng.gauss(100, 15)
        out.write("c%07d,%s,%.4f,%d,%s\r\n" % (i, memory, rng.random(), 18 + i % 70,
                                                 '"seen twice, no change"' if i % 50 == 7 else "ok"))
PY
ls -l "$file" | awk '{print "file: " $5 " bytes"}'
echo "bench_controls (one read a repetition, three columns):"
CONTROLS_FILE="$file" /usr/bin/time -f "peak %M KiB, %e s wall, %U s user" \
  "$build/bench/bench_controls" --benchmark_repetitions=1
if [ -x "$build/app/caseband" ]; then
  echo "caseband --controls (one column, the single case):"
  /usr/bin/time -f "peak %M KiB, %e s wall, %U s user" \
    "$build/app/caseband" --controls "$file" --task memory --score 100 >/dev/null
  echo "caseband difference --controls (two columns, two tasks):"
  /usr/bin/time -f "peak %M KiB, %e s wall, %U s user" \
    "$build/app/caseband" difference --controls "$file" --task-x memory --task-y speed \
    --score-x 70 --score-y 0.4 >/dev/null
  echo "caseband covariates --controls (three columns, two covariates):"
  /usr/bin/time -f "peak %M KiB, %e s wall, %U s user" \
    "$build/app/caseband" covariates --controls "$file" --task memory --covariate-columns speed,age \
    --covariate-values 0.5,40 --score 100 >/dev/null
fi
