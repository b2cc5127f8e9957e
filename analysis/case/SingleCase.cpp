#include "SingleCase.h"

#include "TDistribution.h"
#include "NumberText.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {
// A whole number below 10^16 in its digits (3000000000, not 3e+09), any other value in the
// shortest text that reads back as it.
std::string WholeOrShortest(double x)
{
    if (x == std::floor(x) && std::fabs(x) < 1e16)
        return std::to_string(static_cast<long long>(x));
    return RoundTripNumber(x);
}

}  // namespace

SingleCaseResult AnalyseSingleCase(double mean, double sd, double sampleSizeValue, double score)
{
    if (!(sampleSizeValue < 2147483648.0))
        throw std::domain_error("The sample size is too large to analyse: n = " + WholeOrShortest(sampleSizeValue) +
                                " is above the limit of 2147483647.");

    SingleCaseResult r;
    const int32_t n = static_cast<int32_t>(sampleSizeValue);
    r.SampleSize = n;
    r.DegreesOfFreedom = n - 1;

    // t in extended precision: the tails multiply its relative rounding by up to nu t^2 /
    // (nu + t^2) (890 at n = 2000, t = 40), so the double t, rounded four times, would
    // cost the p-value its last three digits. The double t is the extended one rounded once.
    using stats::real;
    const real t = (static_cast<real>(score) - mean) /
                   (sd * std::sqrt(static_cast<real>(n + 1.0) / static_cast<real>(n)));
    r.TValue = static_cast<double>(t);
    if (!std::isfinite(r.TValue))
        throw std::domain_error("The numbers entered are too large to analyse: "
                                "t = (score - mean) / (SD sqrt((n + 1) / n)) is beyond the largest double (1.7976931348623157e308) for score " +
                                RoundTripNumber(score) + " with mean " + RoundTripNumber(mean) + " and SD " +
                                RoundTripNumber(sd) + " at n = " + std::to_string(n) + ".");

    // Both tails of the t distribution are computed directly: the one beyond |t| gives the
    // p-values, the one below t the percentage (100 times the tail itself below the mean,
    // 100 minus 100 times the upper tail above it, each exact to the rounding).
    const stats::tT_distribution distribution(static_cast<real>(n - 1));
    const real tail = distribution.UpperTail(std::fabs(t));
    r.OneTailedP = static_cast<double>(tail);
    r.TwoTailedP = static_cast<double>(2 * tail);
    r.PercentBelow = static_cast<double>(r.TValue >= 0 ? 100 - 100 * tail : 100 * tail);
    r.LimitsAvailable = n > 2;
    return r;
}
