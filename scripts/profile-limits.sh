#!/bin/sh
# Where the confidence limits' time goes: builds a small driver over bench_limits' clinical
# grid (n 3 to 1000, |score - mean| / SD 0 to 10, both limits of each case) against the
# Release libraries of a build tree, and profiles it with perf (sampling, if the kernel lets
# the user record) or else with valgrind's callgrind (instruction counts and call counts).
#
#   scripts/profile-limits.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR defaults to ./build (configured with -DWITH_TESTS=ON or -DWITH_BENCH=ON, so that
# the evaluation counters are compiled in, and built); ROUNDS (default 100 under perf, 1
# under callgrind) repeats the grid. The driver and the profile go to a temporary directory,
# whose name is printed; nothing is installed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
work=$(mktemp -d)
for lib in analysis/libanalysis_core.a stats/libstats.a; do
    [ -f "$build/$lib" ] || { echo "missing $build/$lib: build the tree first" >&2; exit 1; }
done
cat >"$work/driver.cpp" <<'EOF'
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ConfidenceLimits.h"

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1;
    const int sizes[] = {3, 4, 5, 7, 10, 15, 20, 30, 50, 100, 200, 500, 1000};
    const double scores[] = {0, 0.25, 0.5, 1, 1.5, 2, 3, 4, 5, 6, 8, 10};
    long double total = 0;
    for (int round = 0; round < rounds; ++round)
        for (const int n : sizes)
            for (const double score : scores)
                for (const double sign : {1.0, -1.0}) {
                    if (score == 0 && sign < 0)
                        continue;
                    const long double c = std::sqrt(static_cast<long double>(n)) * sign * score;
                    total += std::fabs(NoncentralityForQuantile(n - 1, c, 0.975L)) +
                             std::fabs(NoncentralityForQuantile(n - 1, c, 0.025L));
                }
    std::printf("checksum %.12Lg\n", total);
    return 0;
}
EOF
c++ -O2 -g -std=c++20 -DSTATS_EVALUATION_COUNTS -I"$root/analysis/core" -I"$root/stats" "$work/driver.cpp" \
    "$build/analysis/libanalysis_core.a" "$build/stats/libstats.a" -o "$work/driver"
echo "profile in $work"
if command -v perf >/dev/null 2>&1 && perf record -q -o "$work/perf.data" "$work/driver" "${2:-100}" >/dev/null 2>&1; then
    perf report -i "$work/perf.data" --no-children --stdio 2>/dev/null | grep -E '^ +[0-9]' | head -30
elif command -v valgrind >/dev/null 2>&1; then
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$work/driver" "${2:-1}" >/dev/null 2>&1
    callgrind_annotate "$work/callgrind.out" | head -40
else
    echo "neither perf nor valgrind can profile here" >&2
    exit 1
fi
