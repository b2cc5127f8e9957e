#!/usr/bin/env bash
# Builds every non-GUI library and test with AddressSanitizer and
# UndefinedBehaviorSanitizer (undefined behaviour aborts) in build-sanitize/
# and runs the tests there.
set -euo pipefail
cd "$(dirname "$0")/../.."

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSANITIZE=ON -DWITH_GUI=OFF -DWITH_BENCH=OFF >/dev/null
timeout 1200 cmake --build build-sanitize -j2
timeout 600 ctest --test-dir build-sanitize --output-on-failure --timeout 300
