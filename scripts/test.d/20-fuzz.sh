#!/usr/bin/env bash
# Fuzzes the entry parser, the data-file reader and the round trip of entries through a
# save and the start-up read (libFuzzer, clang, with address and undefined-behaviour
# sanitizers) for a bounded time each, then starts the real program against hostile data
# files. Fails on a crash, a sanitizer report or a broken property.
set -euo pipefail
cd "$(dirname "$0")/../.."

FUZZ_SECONDS="${FUZZ_SECONDS:-30}"
out=build-fuzz
mkdir -p "$out"

command -v clang++ >/dev/null || { echo "clang++ is missing (scripts/setup.sh installs it)"; exit 1; }

sources=(worksheet/Metrics_Papers.cpp worksheet/NormativeDataFile.cpp analysis/core/EntryRules.cpp
         io/NumberText.cpp io/AtomicFile.cpp io/ProcessIds.cpp)
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -fno-omit-frame-pointer -I. -Iworksheet -Ianalysis/core -Iio)

for target in FuzzReadNumericEntry FuzzDataFile FuzzSaveReload; do
  src=tests/worksheet/fuzz/$target.cpp
  bin=$out/$target
  # Rebuild only when a source is newer than the binary.
  if [ ! -x "$bin" ] || [ -n "$(find "$src" "${sources[@]}" worksheet/*.h analysis/core/*.h io/*.h ui/*.h tests/worksheet/fuzz/*.h -newer "$bin" 2>/dev/null)" ]; then
    clang++ "${flags[@]}" "$src" "${sources[@]}" -o "$bin"
  fi
done

run() {  # target, seed folder
  local target=$1 seeds=$2
  local corpus=$out/corpus-$target
  mkdir -p "$corpus"
  echo "-- $target for ${FUZZ_SECONDS}s"
  (cd "$out" && "./$target" -max_total_time="$FUZZ_SECONDS" -max_len=4096 -timeout=10 \
      -print_final_stats=1 "corpus-$target" "../$seeds" 2>&1 | tail -n 12)
  # pipefail and set -e end the stage when the fuzzer reports a failure.
}
run FuzzReadNumericEntry tests/worksheet/fuzz/seeds/entry
run FuzzDataFile tests/worksheet/fuzz/seeds/datafile
run FuzzSaveReload tests/worksheet/fuzz/seeds/savereload

# The real program against hostile data files: it must still be running (showing its
# error box) when it is stopped, never end by a crash.
program=${CASEBAND_PROGRAM:-build/app/caseband}
if [ -x "$program" ]; then
  echo "-- start-up with hostile data files"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp "$program" "$work/caseband"
  hostile() {  # name; the data file is prepared by the caller
    local status=0
    QT_QPA_PLATFORM=offscreen timeout 3 "$work/caseband" >/dev/null 2>&1 || status=$?
    if [ "$status" -ne 124 ]; then
      echo "start-up with $1 ended with status $status"; exit 1
    fi
    rm -rf "$work/caseband.txt"
  }
  head -c 1048576 /dev/urandom >"$work/caseband.txt";         hostile "random bytes"
  printf '%0200d' 9 >"$work/caseband.txt";                     hostile "a 200-digit value"
  printf -- '- 15 20 ' >"$work/caseband.txt";                  hostile "a lone minus"
  printf '1E99999 2 3' >"$work/caseband.txt";                  hostile "an overflowing value"
  : >"$work/caseband.txt";                                     hostile "an empty file"
  mkdir "$work/caseband.txt";                                  hostile "a directory"
  echo "program survived every hostile data file"
fi
