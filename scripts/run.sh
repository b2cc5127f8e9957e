#!/usr/bin/env bash
# Installs what is missing, builds the program in build/ (incrementally) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target caseband
exec build/app/caseband
