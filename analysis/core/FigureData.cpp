#include "FigureData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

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

std::string ShortestText(double x)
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
        const double x = low + (high - low) * i / (CurveSamples - 1);
        const double density =
            static_cast<double>(standard->Density(static_cast<stats::real>((x - location) / scale))) / scale;
        curve.push_back({x, density});
    }
    return curve;
}

double StandardQuantile(double df, double p)
{
    if (df > 0)
        return static_cast<double>(stats::tT_distribution(static_cast<stats::real>(df)).Quantile(p));
    return static_cast<double>(stats::tNormal_distribution(0, 1).Quantile(p));
}

}  // namespace

void CompleteDistributionFigure(DistributionFigure& f)
{
    if (!(f.scale > 0) || !std::isfinite(f.scale) || !std::isfinite(f.location) || !std::isfinite(f.score))
        throw std::domain_error("The figure needs a finite score and a positive scale.");
    const auto atPercent = [&f](const std::optional<double>& percent) -> std::optional<double> {
        if (!percent || !(*percent > 0) || !(*percent < 100))
            return std::nullopt;
        return f.location + f.scale * StandardQuantile(f.df, *percent / 100);
    };
    f.lowerScore = atPercent(f.lowerPercent);
    f.upperScore = atPercent(f.upperPercent);
    const double halfWidth = std::clamp(-StandardQuantile(f.df, TailShare), CurveHalfWidth, MaxHalfWidth);
    double low = f.location - halfWidth * f.scale;
    double high = f.location + halfWidth * f.scale;
    for (const std::optional<double>& mark : {std::optional<double>(f.score), f.predicted, f.lowerScore, f.upperScore})
        if (mark) {
            low = std::min(low, *mark - MarkMargin * f.scale);
            high = std::max(high, *mark + MarkMargin * f.scale);
        }
    f.curve = SampleCurve(f.location, f.scale, f.df, low, high);
}

std::string FigurePercentText(double percent)
{
    if (percent < 0.01)
        return "<0.01%";
    if (percent > 99.99)
        return ">99.99%";
    return Fixed(percent, 2) + "%";
}

std::string FigureNumberText(double x)
{
    return ShortestText(x);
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
    f.differenceLabel = "Difference (" + f.labelX + " - " + f.labelY + ")";
    return f;
}
