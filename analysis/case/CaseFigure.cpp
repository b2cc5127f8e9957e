/*
 * Turns an analysed case into the data of its distribution figure. The overload taking plain
 * entries packs them into a CaseAnalysis and hands it to the other, so both figures are filled in
 * one place.
 */
#include "CaseFigure.h"

#include <cmath>
#include <string>


DistributionFigure SingleCaseFigure(double mean, double sd, double score, const SingleCaseResult& result)
{
    // The options keep their defaults, which must match the level and kind of the limits in
    // `result`.
    CaseAnalysis a;
    a.mean = mean;
    a.sd = sd;
    a.score = score;
    a.test = result;
    a.percentBelow = result.PercentBelow;
    a.limitsAvailable = result.LimitsAvailable;
    if (result.LimitsAvailable) {
        a.limits.percent.lower = result.LowerLimitPercent;
        a.limits.percent.upper = result.UpperLimitPercent;
    }
    return SingleCaseFigure(a);
}

DistributionFigure SingleCaseFigure(const CaseAnalysis& a)
{
    DistributionFigure f;
    const int32_t n = a.test.SampleSize;
    f.title = "Score " + FigureNumberText(a.score) + " against the controls (mean " + FigureNumberText(a.mean) +
              ", SD " + FigureNumberText(a.sd) + ", n = " + std::to_string(n) + ")";
    f.mean = a.mean;
    f.sd = a.sd;
    f.location = a.mean;
    // A new control varies around a mean that is itself estimated, hence the factor above 1: for n
    // = 10 and SD 10 the scale is about 10.49. Adding 1.0 rather than 1 keeps the sum and the
    // division in floating point.
    f.scale = a.sd * std::sqrt((n + 1.0) / n);
    f.df = n - 1;
    f.score = a.score;
    f.percentBelow = a.percentBelow;
    if (a.limitsAvailable) {
        f.lowerPercent = a.limits.percent.lower;
        f.upperPercent = a.limits.percent.upper;
    }
    f.levelPercent = a.options.levelPercent;
    f.interval = a.options.interval;
    CompleteDistributionFigure(f);
    return f;
}
