#!/usr/bin/env bash
# Installs what building and running the program needs when it is missing, builds only the
# program in build/ (incrementally, without the tests and benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DWITH_TESTS=OFF -DWITH_BENCH=OFF >/dev/null
cmake --build build --target caseband
exec build/app/caseband "$@"
