#pragma once
// The significance test of one individual's score against a normative sample known by
// its mean, standard deviation and size, and the point estimate of the percentage of the
// population that would score lower. The confidence limits on that percentage are filled
// in separately (ConfidenceLimits.h).
#include <cstdint>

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
