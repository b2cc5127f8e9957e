/*
 * Turns the numbers of an analysis into data for drawing: a bell curve with marked scores, a power
 * curve over sample sizes, or the values of a two-task comparison. The makers for a single score
 * set centre, scale, degrees of freedom and marks, then hand the figure to Complete, which relies
 * on them to add the limit scores and the sampled curve. FigureFromFields starts from raw inputs
 * and named result fields, picks a maker by the analysis's name, and returns nullopt when it has
 * no figure to give. A domain_error thrown by Complete passes through it to the caller.
 */
#include "FigureData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "CovariateAnalysis.h"
#include "Covariates.h"
#include "EffectSize.h"
#include "Power.h"
#include "SingleCase.h"
#include "distrib.h"

namespace {

// The curve is sampled at this many evenly spaced scores: enough that the trapezoids under
// it hold the area below a score to about 1e-5 of the whole.
constexpr int CurveSamples = 481;
// The plotted range: the curve's centre plus and minus at least this many scales, and far
// enough to hold all but TailShare of the curve's area in each tail (a heavy tail on few
// degrees of freedom: 7.2 scales on 4), but no more than MaxHalfWidth scales (a sample of
// 2, 1 degree of freedom, would need 318); widened to hold the marked scores with a margin
// of MarkMargin scales.
constexpr double CurveHalfWidth = 4;
constexpr double TailShare = 0.001;
constexpr double MaxHalfWidth = 8;
constexpr double MarkMargin = 0.6;
// A power curve runs to at least this many controls, and to this multiple of the largest
// sample size it marks; it is sampled at about PowerSamples sizes.
constexpr int32_t LeastPowerRange = 30;
constexpr double PowerRangeFactor = 1.6;
constexpr int PowerSamples = 90;

// A number in the C locale with `decimals` decimals, whatever the program's locale.
std::string Fixed(double x, int decimals)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << x;
    return out.str();
}

// Six significant digits without trailing zeros, for the titles: 30 gives "30", 12.3456789 gives
// "12.3457" and 1234567 gives "1.23457e+06".
std::string Shortest(double x)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(6);
    out << x;
    return out.str();
}

// The curve location + scale * T_df (df 0: normal) sampled over [low, high].
std::vector<CurvePoint> SampleCurve(double location, double scale, double df, double low, double high)
{
    std::unique_ptr<stats::tContinuous_distribution> standard;
    if (df > 0)
        standard = std::make_unique<stats::tT_distribution>(static_cast<stats::real>(df));
    else
        standard = std::make_unique<stats::tNormal_distribution>(0, 1);
    std::vector<CurvePoint> curve;
    curve.reserve(CurveSamples);
    for (int i = 0; i < CurveSamples; ++i) {
        // Dividing by CurveSamples - 1 puts the first sample on low and the last on high; i = 240
        // of 0 to 480 is the midpoint.
        const double x = low + (high - low) * i / (CurveSamples - 1);
        // The standard density is read at the standardised score and divided by scale, which keeps
        // the area over x at 1: with scale 10 the normal's peak of 0.399 becomes 0.0399.
        const double density =
            static_cast<double>(standard->Density(static_cast<stats::real>((x - location) / scale))) / scale;
        curve.push_back({x, density});
    }
    return curve;
}

// The point with share p of the standard curve below it, negative for p under one half. As in
// SampleCurve, df 0 selects the normal.
double StandardQuantile(double df, double p)
{
    if (df > 0)
        return static_cast<double>(stats::tT_distribution(static_cast<stats::real>(df)).Quantile(p));
    return static_cast<double>(stats::tNormal_distribution(0, 1).Quantile(p));
}

// Fills the scores at the limits' percentiles and samples the curve over a range that holds
// the score, the predicted score and those scores.
void Complete(DistributionFigure& f)
{
    // The negated comparison also refuses a NaN scale. The check comes first because the sampling
    // divides by scale and the range is built from all three values.
    if (!(f.scale > 0) || !std::isfinite(f.scale) || !std::isfinite(f.location) || !std::isfinite(f.score))
        throw std::domain_error("The figure needs a finite score and a positive scale.");
    const auto atPercent = [&f](const std::optional<double>& percent) -> std::optional<double> {
        // Percentiles of 0 and 100 lie at infinity on these curves and would make the range
        // infinite, so they give no score, just like a limit that is absent.
        if (!percent || !(*percent > 0) || !(*percent < 100))
            return std::nullopt;
        return f.location + f.scale * StandardQuantile(f.df, *percent / 100);
    };
    f.lowerScore = atPercent(f.lowerPercent);
    f.upperScore = atPercent(f.upperPercent);
    // The lower-tail quantile is negative, hence the minus. The normal's 3.09 is raised to 4, the
    // 7.17 of 4 degrees of freedom stays, and the 318 of 1 degree is cut to 8.
    const double halfWidth = std::clamp(-StandardQuantile(f.df, TailShare), CurveHalfWidth, MaxHalfWidth);
    double low = f.location - halfWidth * f.scale;
    double high = f.location + halfWidth * f.scale;
    // The limit scores must be filled before this loop reads them. With location 50, scale 10 and
    // half width 4 the range is 10 to 90; a score of 95 moves the upper end to 101 and leaves the
    // lower one alone.
    for (const std::optional<double>& mark : {std::optional<double>(f.score), f.predicted, f.lowerScore, f.upperScore})
        if (mark) {
            low = std::min(low, *mark - MarkMargin * f.scale);
            high = std::max(high, *mark + MarkMargin * f.scale);
        }
    f.curve = SampleCurve(f.location, f.scale, f.df, low, high);
}

}  // namespace

// The outer branches keep rounding from showing an impossible-looking share: 0.004 would print as
// "0.00%" and 99.996 as "100.00%". Exactly 0.01 and 99.99 still print as numbers.
std::string FigurePercentText(double percent)
{
    if (percent < 0.01)
        return "<0.01%";
    if (percent > 99.99)
        return ">99.99%";
    return Fixed(percent, 2) + "%";
}

// Repackages a bare test result for the overload below. The options are left as CaseAnalysis
// initialises them, and the limits are copied only when the result has them.
DistributionFigure SingleCaseFigure(double mean, double sd, double score, const SingleCaseResult& result)
{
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

// Of a.test only SampleSize is read, so a caller may leave the rest of it unfilled, as
// FigureFromFields does.
DistributionFigure SingleCaseFigure(const CaseAnalysis& a)
{
    DistributionFigure f;
    const int32_t n = a.test.SampleSize;
    f.title = "Score " + Shortest(a.score) + " against the controls (mean " + Shortest(a.mean) + ", SD " +
              Shortest(a.sd) + ", n = " + std::to_string(n) + ")";
    f.mean = a.mean;
    f.sd = a.sd;
    f.location = a.mean;
    // A new individual's score varies with the controls' spread and with the error of their mean,
    // so the scale exceeds the SD: SD 10 and n = 10 give 10 * sqrt(1.1) = 10.49. The 1.0 keeps the
    // division out of integers.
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
    Complete(f);
    return f;
}

DistributionFigure CovariateFigure(const CovariateResult& r, double score)
{
    DistributionFigure f;
    f.title = "Score " + Shortest(score) + " against controls with the same covariates (predicted " +
              Shortest(r.predicted) + ")";
    f.mean = r.predicted;
    f.sd = r.s_yx;
    f.location = r.predicted;
    // theta widens the residual spread for the uncertainty of the prediction itself: s_yx 10 with
    // theta 0.21 gives a scale of 11.
    f.scale = r.s_yx * std::sqrt(1 + r.theta);
    f.df = r.df;
    f.score = score;
    f.predicted = r.predicted;
    f.percentBelow = r.percent_below;
    f.lowerPercent = r.lower_pct;
    f.upperPercent = r.upper_pct;
    f.levelPercent = r.options.levelPercent;
    f.interval = r.options.interval;
    Complete(f);
    return f;
}

// Either pointer may be null; its marks then stay unset. The points are recomputed from alpha and
// effect, so these must be the values the two results were computed with.
PowerFigure PowerCurveFigure(double alpha, double effect, const PowerResult* atSize, const ControlsResult* forTarget)
{
    PowerFigure f;
    f.alpha = alpha;
    f.effect = effect;
    f.title = "Power of the one-tailed test (alpha " + Shortest(alpha) + ", effect " + Shortest(effect) + " SD)";
    int32_t largest = 2;
    if (atSize) {
        f.nGiven = atSize->n;
        f.ceiling = atSize->ceiling;
        largest = std::max(largest, atSize->n);
    }
    if (forTarget) {
        f.target = forTarget->target;
        f.ceiling = forTarget->ceiling;
        f.nRandomCase = forTarget->n_random_case;
        f.nFixedScore = forTarget->n_fixed_score;
        for (const std::optional<int32_t>& n : {forTarget->n_random_case, forTarget->n_fixed_score})
            if (n)
                largest = std::max(largest, *n);
    }
    // The marked sizes end well inside the plot: a largest size of 50 gives a top of 80, while 10
    // gives 16 and is raised to 30.
    const int32_t top = std::min<int32_t>(
        MaxControlsSearched, std::max<int32_t>(LeastPowerRange, static_cast<int32_t>(std::ceil(largest * PowerRangeFactor))));
    // The set drops sizes that rounding makes equal and keeps them ascending, so the points come
    // out in plotting order. With a top of 30 the 90 steps collapse to the 29 sizes from 2 to 30.
    std::set<int32_t> sizes;
    for (int i = 0; i < PowerSamples; ++i)
        sizes.insert(2 + static_cast<int32_t>(std::lround(static_cast<double>(top - 2) * i / (PowerSamples - 1))));
    // On a wide range the even steps can skip a marked size; adding it gives the curve a point
    // exactly there.
    for (const std::optional<int32_t>& n : {f.nGiven, f.nRandomCase, f.nFixedScore})
        if (n)
            sizes.insert(*n);
    for (const int32_t n : sizes)
        f.points.push_back({n, PowerRandomCase(alpha, n, effect), PowerFixedScore(alpha, n, effect)});
    return f;
}

TwoTaskFigure MakeTwoTaskFigure(double zX, double zY, double difference, std::optional<double> lower,
                                std::optional<double> upper, std::string labelX, std::string labelY)
{
    TwoTaskFigure f;
    f.zX = zX;
    f.zY = zY;
    f.difference = difference;
    f.differenceLower = lower;
    f.differenceUpper = upper;
    f.labelX = std::move(labelX);
    f.labelY = std::move(labelY);
    // Built from the figure's own labels, because the parameters have already been moved from.
    f.differenceLabel = "Difference (" + f.labelX + " - " + f.labelY + ")";
    return f;
}

std::optional<FigureData> FigureFromFields(std::string_view analysisName, const std::vector<double>& values,
                                           const std::vector<std::string_view>& fieldNames,
                                           const std::vector<std::optional<double>>& fields,
                                           const CaseOptions& options)
{
    // Yields nullopt both for an unknown name and for a field without a value; the double bound
    // guards against lists of unequal length.
    const auto field = [&](std::string_view name) -> std::optional<double> {
        for (std::size_t i = 0; i < fieldNames.size() && i < fields.size(); ++i)
            if (fieldNames[i] == name)
                return fields[i];
        return std::nullopt;
    };
    // Looks at the names alone, so a field that is listed but empty still counts. That tells a
    // target no sample size reached from a target never asked for.
    const auto has = [&](std::string_view name) {
        return std::find(fieldNames.begin(), fieldNames.end(), name) != fieldNames.end();
    };
    if (analysisName == "single case" && values.size() == 4) {
        CaseAnalysis a;
        a.options = options;
        a.mean = values[0];
        a.sd = values[1];
        a.score = values[3];
        a.test.SampleSize = static_cast<int32_t>(values[2]);
        a.percentBelow = field("percent_below").value_or(0);
        a.limits.percent.lower = field("lower_pct");
        a.limits.percent.upper = field("upper_pct");
        a.limitsAvailable = a.limits.percent.lower || a.limits.percent.upper;
        return SingleCaseFigure(a);
    }
    if (analysisName == "score allowing for covariates") {
        // The number of inputs identifies the number of covariates. The analysis is then run again
        // from those inputs rather than read from the fields, and a refusal gives no figure.
        for (int k = 1; k <= MaxCovariates; ++k)
            if (CovariateInputCount(k) == static_cast<int>(values.size())) {
                const CovariateEntries entries = CovariateEntriesFromValues(values, k, options);
                const auto outcome = AnalyseWithCovariates(entries);
                if (const auto* r = std::get_if<CovariateResult>(&outcome))
                    return CovariateFigure(*r, entries.score);
                return std::nullopt;
            }
        return std::nullopt;
    }
    if (analysisName == "power and number of controls" && values.size() >= 3) {
        const bool atSize = has("power_random_case");
        const bool forTarget = has("n_random_case");
        // Alpha and effect come first, then the sample size if asked for, then the target if asked
        // for. {0.05, -2, 10, 0.8} gives n = 10 and target 0.8; without the size, {0.05, -2, 0.8}
        // leaves next at 2 for the target.
        std::size_t next = 2;
        std::optional<PowerResult> power;
        std::optional<ControlsResult> controls;
        if (atSize && next < values.size()) {
            const auto outcome = ComputePower({values[0], values[next++], values[1]});
            if (const auto* p = std::get_if<PowerResult>(&outcome))
                power = *p;
        }
        if (forTarget && next < values.size()) {
            const auto outcome = ControlsForPower({values[0], values[1], values[next++]});
            if (const auto* c = std::get_if<ControlsResult>(&outcome))
                controls = *c;
        }
        // One refused half does not suppress the other; only when neither gave a result is there
        // no figure.
        if (!power && !controls)
            return std::nullopt;
        return PowerCurveFigure(values[0], values[1], power ? &*power : nullptr, controls ? &*controls : nullptr);
    }
    return std::nullopt;
}
