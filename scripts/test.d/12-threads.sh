#!/usr/bin/env bash
# The table of cases runs its rows on several threads: builds the window-free libraries, the
# batch runner's, the entry checks' and the table's tests with ThreadSanitizer in build-tsan/
# and runs them. A data race (for
# example global state added to the distribution library) fails the stage.
set -euo pipefail
cd "$(dirname "$0")/../.."

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWITH_GUI=OFF -DWITH_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
timeout 1200 cmake --build build-tsan -j2 --target CaseTableTest BatchRunnerTest EntryRulesTest
timeout 600 build-tsan/tests/io/BatchRunnerTest
timeout 600 build-tsan/tests/analysis/EntryRulesTest
timeout 600 build-tsan/tests/app/CaseTableTest
