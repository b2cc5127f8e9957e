#pragma once
// The significance test of one individual's score against a normative sample known by
// its mean, standard deviation and size, and the point estimate of the percentage of the
// population that would score lower, and the 95% confidence limits on that percentage.
#include <cstdint>

#include "distrib.h"

struct SingleCaseResult {
    int32_t SampleSize = 0;        // n
    int32_t DegreesOfFreedom = 0;  // n - 1
    double TValue = 0;             // (score - mean) / (SD * sqrt((n + 1) / n))
    double OneTailedP = 0;         // tail beyond |t|
    double TwoTailedP = 0;         // twice OneTailedP
    double PercentBelow = 0;       // 100 * P(T <= t)
    bool LimitsAvailable = false;  // n > 2
    double LowerLimitPercent = 0;  // 95% limits; set only when LimitsAvailable
    double UpperLimitPercent = 0;
};

// One-tailed p, two-tailed p and the percentage come from the distribution library's t
// distribution (both tails computed directly, relatively accurate for every df); a value
// below the double's range comes out as 0 or a subnormal.
// Inputs as the entry checks guarantee them: SD > 0, sample size a whole number > 1.
// Throws std::domain_error for a sample size beyond the 32-bit range or numbers too large
// to give a finite t (neither can be typed; both can be pasted).
SingleCaseResult AnalyseSingleCase(double mean, double sd, double sampleSizeValue, double score);

// The 95% confidence limits on the percentage below: the standardized statistic
// c = sqrt(n) (score - mean) / SD is an observation of a non-central t with n - 1 degrees
// of freedom; the noncentralities at which c is its 97.5% and 2.5% point
// (NoncentralityForQuantile, ConfidenceLimits.h) give the lower and upper limit as
// 100 Phi(delta / sqrt(n)). Sets result.LowerLimitPercent and result.UpperLimitPercent
// for a sample of n > 2, using normal (the standard normal) for Phi.
void ComputeConfidenceLimits(double mean, double sd, int32_t n, double score, stats::tNormal_distribution& normal,
                             SingleCaseResult& result);
