#!/usr/bin/env bash
# Installs what is missing, builds everything in build/ and runs every test.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --tests
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DWITH_TESTS=ON -DWITH_BENCH=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure

# Further stages (sanitizer build, fuzzing, the print queue, the package), each a script of its own.
for stage in scripts/test.d/*.sh; do
  [ -e "$stage" ] || continue
  echo "== ${stage#scripts/test.d/}"
  bash "$stage"
done
echo "All tests passed."
