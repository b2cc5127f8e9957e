// The checks, the classical tests of the difference between two tasks and the verdict on
// dissociation (see Difference.h for the mathematics).
//
// Precision: z_x, z_y, D, psi, the raw difference, s_D and t are formed in extended
// precision and rounded once; the tails come from the distribution library, both computed
// directly. The raw difference is (score_x - mean_x) - (score_y - mean_y): each bracket is
// exact in extended precision when score and mean are within 2^11 of each other in
// magnitude, so the cancellation of the two brackets loses nothing to rounding there.
#include "Difference.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <limits>

#include "CoreLinks.h"
#include "DifferenceBayes.h"
#include "distrib.h"

using stats::real;

namespace {

// A deficit: a one-tailed p below this on the impaired side; a significant difference: a
// two-tailed p below it.
constexpr double SignificanceLevel = 0.05;
constexpr double MinControls = 4;
constexpr double MaxControls = std::numeric_limits<int32_t>::max();

std::string ValueText(double x)
{
    if (std::isnan(x))
        return "not a number";
    if (std::isinf(x))
        return x > 0 ? "infinite" : "minus infinite";
    return difference_core::ShortestText(x);
}

DifferenceRefusal Refuse(std::string_view input, std::string_view words, std::string_view rule, double value)
{
    DifferenceRefusal refusal;
    refusal.input = input;
    refusal.rule = rule;
    refusal.value = value;
    refusal.message = std::string(words) + " (" + std::string(input) + ") must be " + std::string(rule) + "; it is " +
                      ValueText(value) + ".";
    return refusal;
}

struct InputRule {
    const char* name;
    const char* words;
    double DifferenceInputs::*field;
};

constexpr InputRule InputRules[] = {
    {"n", "The number of controls", &DifferenceInputs::n},
    {"mean_x", "The mean of task X", &DifferenceInputs::meanX},
    {"sd_x", "The SD of task X", &DifferenceInputs::sdX},
    {"score_x", "The score on task X", &DifferenceInputs::scoreX},
    {"mean_y", "The mean of task Y", &DifferenceInputs::meanY},
    {"sd_y", "The SD of task Y", &DifferenceInputs::sdY},
    {"score_y", "The score on task Y", &DifferenceInputs::scoreY},
    {"r", "The correlation of the tasks", &DifferenceInputs::r},
};

real Phi(const stats::tNormal_distribution& normal, real x)
{
    return normal.Cdf(x);
}

// The verdict in words, e.g. "Classical dissociation: a deficit on task X (one-tailed p =
// 0.016) and none on task Y (one-tailed p = 0.424), with a significant difference between
// the tasks (two-tailed p = 0.012)."
std::string VerdictWords(const DifferenceResult& r)
{
    using difference_core::ReportFixed;
    auto task = [](const char* name, const TaskTest& t, ImpairedSide side) {
        std::string s = std::string("task ") + name + " (one-tailed p = " + ReportFixed(t.oneTailed, 3);
        if (side == ImpairedSide::High)
            s += ", higher scores worse";
        return s + ")";
    };
    const std::string tx = task("X", r.x, r.options.impairedX);
    const std::string ty = task("Y", r.y, r.options.impairedY);
    const bool significant = r.twoTailed < SignificanceLevel;
    const std::string difference = std::string("the difference between the tasks ") +
                                   (significant ? "is significant" : "is not significant") +
                                   " (two-tailed p = " + ReportFixed(r.twoTailed, 3) + ")";
    std::string deficits;
    if (r.x.deficit && r.y.deficit)
        deficits = "deficits on " + tx + " and on " + ty;
    else if (r.x.deficit)
        deficits = "a deficit on " + tx + " and none on " + ty;
    else if (r.y.deficit)
        deficits = "a deficit on " + ty + " and none on " + tx;
    else
        deficits = "no deficit on " + tx + " or on " + ty;

    switch (r.dissociation) {
    case Dissociation::Strong:
        return "Strong dissociation: " + deficits + ", and " + difference + ".";
    case Dissociation::Classical:
        return "Classical dissociation: " + deficits + ", and " + difference + ".";
    default:
        if (!significant)
            return "No dissociation: " + difference + "; " + deficits + ".";
        return "No dissociation: " + deficits + ", although " + difference + ".";
    }
}

}  // namespace

std::optional<DifferenceRefusal> CheckDifference(const DifferenceInputs& in, const DifferenceOptions& options)
{
    for (const InputRule& rule : InputRules) {
        const double value = in.*rule.field;
        if (!std::isfinite(value))
            return Refuse(rule.name, rule.words, "a finite number", value);
        if (rule.field == &DifferenceInputs::n &&
            !(value >= MinControls && value <= MaxControls && value == std::floor(value)))
            return Refuse(rule.name, rule.words, "a whole number from 4 to 2147483647", value);
        if ((rule.field == &DifferenceInputs::sdX || rule.field == &DifferenceInputs::sdY) && !(value > 0))
            return Refuse(rule.name, rule.words, "above 0", value);
        if (rule.field == &DifferenceInputs::r && !(value > -1 && value < 1))
            return Refuse(rule.name, rule.words, "strictly between -1 and 1", value);
    }
    if (!(options.levelPercent >= DifferenceOptions::MinLevelPercent &&
          options.levelPercent <= DifferenceOptions::MaxLevelPercent))
        return Refuse("level", "The confidence level in percent", "between 50 and 99.9", options.levelPercent);
    if (options.method == DifferenceMethod::Bayes &&
        (options.draws < 1 || options.draws > DifferenceOptions::MaxDraws))
        return Refuse("draws", "The number of draws", "between 1 and 100000000", static_cast<double>(options.draws));
    return std::nullopt;
}

double StandardizedDifferencePsi(double d, double r, int32_t n)
{
    // a = (1 + r)(1 - r^2) > 0, b > 0 and c = -2 D^2 n (n - 1)^2 / (n + 1) <= 0, so
    // b^2 - 4ac = b^2 + 4a|c| has no cancellation, nor has b + sqrt(b^2 - 4ac); the
    // textbook -b + sqrt(...) loses all digits when 4a|c| is small beside b^2 (D near 0).
    const real rr = r;
    const real m = static_cast<real>(n) - 1;
    const real nn = n;
    const real dd = d;
    const real a = (1 + rr) * (1 - rr * rr);
    const real b = (1 - rr) * (4 * m * m + 4 * (1 + rr) * m + (1 + rr) * (5 + rr));
    const real c = -2 * dd * dd * nn * m * m / (nn + 1);
    const real psiSquared = -2 * c / (b + std::sqrt(b * b - 4 * a * c));
    return static_cast<double>(std::sqrt(psiSquared));
}

double StandardizedEffectSize(double d, double r)
{
    return static_cast<double>(static_cast<real>(d) / std::sqrt(2 - 2 * static_cast<real>(r)));
}

double DifferenceSd(double sdX, double sdY, double r)
{
    const real x = sdX;
    const real y = sdY;
    return static_cast<double>(std::sqrt((x - y) * (x - y) + 2 * (1 - static_cast<real>(r)) * x * y));
}

namespace {

// (score_x - mean_x) - (score_y - mean_y), the person's difference less the controls'.
real RawDifference(const DifferenceInputs& in)
{
    return (static_cast<real>(in.scoreX) - in.meanX) - (static_cast<real>(in.scoreY) - in.meanY);
}

// The standardized difference test: psi, its tails and the percentage below.
void StandardizedClassical(const real d, DifferenceResult& result)
{
    const double psi = StandardizedDifferencePsi(static_cast<double>(d), result.inputs.r, result.n);
    const stats::tT_distribution t(static_cast<real>(result.df));
    const real upper = t.UpperTail(psi);
    result.statistic = psi;
    result.oneTailed = static_cast<double>(upper);
    result.twoTailed = static_cast<double>(2 * upper);
    // The person's standardized difference is psi units from the controls' in D's direction.
    result.percentBelow = static_cast<double>(100 * (d < 0 ? upper : t.Cdf(psi)));
}

// The raw difference test: the single case's test and limits on the difference score.
void RawClassical(DifferenceResult& result)
{
    const DifferenceInputs& in = result.inputs;
    const real difference = RawDifference(in);
    const real sd = DifferenceSd(in.sdX, in.sdY, in.r);
    result.effectSize = static_cast<double>(difference / sd);
    if (!std::isfinite(result.effectSize))
        throw std::domain_error("The numbers entered are too large to analyse.");
    const real n = result.n;
    const real rootN = std::sqrt(n);
    const real t = difference / (sd * std::sqrt((n + 1) / n));
    const stats::tT_distribution distribution(static_cast<real>(result.df));
    const real upper = distribution.UpperTail(std::fabs(t));
    result.statistic = static_cast<double>(t);
    result.oneTailed = static_cast<double>(upper);
    result.twoTailed = static_cast<double>(2 * upper);
    result.percentBelow = static_cast<double>(100 * distribution.Cdf(t));

    // c = sqrt(n) z_D is an observation of the non-central t with n - 1 df and
    // noncentrality sqrt(n) times the population's z_D: the limits on z_D are delta / sqrt(n)
    // at the noncentralities that put c at the (1 + L) / 2 and (1 - L) / 2 points.
    const real c = rootN * (difference / sd);
    const real level = result.options.levelPercent;
    const real df = result.df;
    const stats::tNormal_distribution normal(0, 1);
    const real lower = difference_core::NoncentralityForQuantile(df, c, (100 + level) / 200) / rootN;
    const real upperDelta = difference_core::NoncentralityForQuantile(df, c, (100 - level) / 200) / rootN;
    result.effectLower = static_cast<double>(lower);
    result.effectUpper = static_cast<double>(upperDelta);
    result.lowerPct = static_cast<double>(100 * Phi(normal, lower));
    result.upperPct = static_cast<double>(100 * Phi(normal, upperDelta));
}

void Bayesian(DifferenceResult& result)
{
    const DifferenceOptions& o = result.options;
    const DifferenceBayesEstimate b =
        EstimateDifferenceBayes(result.inputs, o.scale, o.prior, o.levelPercent, o.draws, o.seed, o.threads);
    const double meanP = b.percentBelow / 100;
    result.statistic.reset();
    result.oneTailed = std::min(meanP, 1 - meanP);
    result.twoTailed = 2 * result.oneTailed;
    result.percentBelow = b.percentBelow;
    result.percentBelowError = b.percentBelowError;
    result.lowerPct = b.lowerPct;
    result.upperPct = b.upperPct;
    result.effectLower = b.effectLower;
    result.effectUpper = b.effectUpper;
}

TaskTest TaskAlone(double mean, double sd, int32_t n, double score, ImpairedSide impaired)
{
    const difference_core::SingleTest test = difference_core::SingleCaseTest(mean, sd, n, score);
    TaskTest task;
    task.z = static_cast<double>((static_cast<real>(score) - mean) / sd);
    task.t = test.t;
    task.oneTailed = test.oneTailed;
    const bool impairedSide = impaired == ImpairedSide::Low ? test.t < 0 : test.t > 0;
    task.deficit = impairedSide && test.oneTailed < SignificanceLevel;
    return task;
}

}  // namespace

CheckedDifference AnalyseDifference(const DifferenceInputs& in, const DifferenceOptions& options)
{
    CheckedDifference outcome;
    if (auto refusal = CheckDifference(in, options)) {
        outcome.refusal = std::move(refusal);
        return outcome;
    }
    try {
        DifferenceResult r;
        r.inputs = in;
        r.options = options;
        r.n = static_cast<int32_t>(in.n);
        r.df = r.n - 1;
        r.x = TaskAlone(in.meanX, in.sdX, r.n, in.scoreX, options.impairedX);
        r.y = TaskAlone(in.meanY, in.sdY, r.n, in.scoreY, options.impairedY);
        const real zx = (static_cast<real>(in.scoreX) - in.meanX) / in.sdX;
        const real zy = (static_cast<real>(in.scoreY) - in.meanY) / in.sdY;
        const real d = zx - zy;
        r.d = static_cast<double>(d);
        if (!std::isfinite(r.d) || !std::isfinite(r.x.t) || !std::isfinite(r.y.t))
            throw std::domain_error("The numbers entered are too large to analyse.");

        if (options.scale == DifferenceScale::Standardized) {
            r.effectSize = StandardizedEffectSize(r.d, in.r);
            StandardizedClassical(d, r);
        } else {
            RawClassical(r);
        }
        if (options.method == DifferenceMethod::Bayes)
            Bayesian(r);

        const bool significant = r.twoTailed < SignificanceLevel;
        if (significant && r.x.deficit && r.y.deficit)
            r.dissociation = Dissociation::Strong;
        else if (significant && r.x.deficit != r.y.deficit)
            r.dissociation = Dissociation::Classical;
        else
            r.dissociation = Dissociation::None;
        r.verdict = VerdictWords(r);
        outcome.value = std::move(r);
    } catch (const std::exception& error) {
        DifferenceRefusal refusal;
        refusal.input = "";
        refusal.rule = "computable";
        refusal.value = 0;
        refusal.message = std::string("The difference could not be computed: ") + error.what();
        outcome.refusal = std::move(refusal);
    }
    return outcome;
}

std::string_view ScaleName(DifferenceScale scale)
{
    return scale == DifferenceScale::Raw ? "raw" : "standardized";
}

std::string_view DifferenceMethodName(DifferenceMethod m)
{
    return m == DifferenceMethod::Bayes ? "bayes" : "classical";
}

std::string_view PriorName(DifferencePrior prior)
{
    return prior == DifferencePrior::Standard ? "standard" : "calibrated";
}

std::string_view ImpairedName(ImpairedSide side)
{
    return side == ImpairedSide::High ? "high" : "low";
}

std::string_view DissociationName(Dissociation d)
{
    switch (d) {
    case Dissociation::Classical: return "classical";
    case Dissociation::Strong: return "strong";
    default: return "none";
    }
}

std::optional<DifferenceScale> ScaleFromName(std::string_view name)
{
    if (name == "standardized")
        return DifferenceScale::Standardized;
    if (name == "raw")
        return DifferenceScale::Raw;
    return std::nullopt;
}

std::optional<DifferenceMethod> DifferenceMethodFromName(std::string_view name)
{
    if (name == "classical")
        return DifferenceMethod::Classical;
    if (name == "bayes")
        return DifferenceMethod::Bayes;
    return std::nullopt;
}

std::optional<DifferencePrior> PriorFromName(std::string_view name)
{
    if (name == "calibrated")
        return DifferencePrior::Calibrated;
    if (name == "standard")
        return DifferencePrior::Standard;
    return std::nullopt;
}

std::optional<ImpairedSide> ImpairedFromName(std::string_view name)
{
    if (name == "low")
        return ImpairedSide::Low;
    if (name == "high")
        return ImpairedSide::High;
    return std::nullopt;
}
