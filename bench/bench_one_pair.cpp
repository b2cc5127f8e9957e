// One pair of confidence limits, computed once, for instruction counts under
// `valgrind --tool=callgrind` (repeatable on a loaded machine, unlike timings):
//
//   valgrind --tool=callgrind --toggle-collect='ComputeConfidenceLimits*' ./build/bench/bench_one_pair [n] [z] [repeats]
//
// with the sample size n (default 20), the standardized score z = (score - mean) / SD
// (default -2) and the number of times the pair is computed (default 1; more for a
// sampling profiler). Prints both limits and the distribution-function calls spent.
#include <cstdio>
#include <cstdlib>

#include "ConfidenceLimits.h"
#include "SingleCase.h"
#include "distrib.h"

int main(int argc, char** argv)
{
    const int32_t n = argc > 1 ? static_cast<int32_t>(std::atoi(argv[1])) : 20;
    const double z = argc > 2 ? std::atof(argv[2]) : -2;
    stats::tNormal_distribution normal(0, 1);
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 1;
    SingleCaseResult result = AnalyseSingleCase(0, 1, n, z);
    for (int i = 0; i < repeats; ++i)
        ComputeConfidenceLimits(0, 1, n, z, normal, result);
    const auto& counts = stats::tNon_central_t_distribution::EvaluationCounts;
    std::printf("n = %d, z = %g: limits %.17g %% to %.17g %%, %llu Cdf calls in all\n", n, z, result.LowerLimitPercent,
                result.UpperLimitPercent, static_cast<unsigned long long>(counts.CdfCalls));
    return 0;
}
