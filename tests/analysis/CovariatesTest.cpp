// Tests of the score allowing for covariates.
//
// Sources of the expected numbers:
// - the worked examples published with the analysis (one covariate, age; two covariates,
//   age and years of education), to the digits they give;
// - CovariatePowerReferences.h: 30-digit values from python3-mpmath by routes independent
//   of the code (LU solve and the intercept form of the regression, incomplete beta tails,
//   the non-central t by quadrature over the chi-square variable checked by a second
//   quadrature over the chi variable); tests/support/covariate_power_references.py makes it;
// - identities: with no covariate the plain single-case analysis; the order in which the
//   covariates are given and the units of a covariate change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ConfidenceLimits.h"
#include "CovariateExamples.h"
#include "CovariatePowerReferences.h"
#include "CovariatePublishedDigits.h"
#include "EdgeNumberReferences.h"
#include "Covariates.h"
#include "RelativeCheck.h"
#include "SingleCase.h"
#include "distrib.h"

namespace {

CovariateResult Analyse(const CovariateEntries& e)
{
    auto outcome = AnalyseWithCovariates(e);
    if (const auto* refusal = std::get_if<AnalysisRefusal>(&outcome))
        ADD_FAILURE() << "refused: " << refusal->message;
    return std::get<CovariateResult>(outcome);
}

std::string Refusal(const CovariateEntries& e)
{
    auto outcome = AnalyseWithCovariates(e);
    if (const auto* refusal = std::get_if<AnalysisRefusal>(&outcome))
        return refusal->message;
    return "(accepted)";
}

// A result's value by its output key, for the published digits' tables.
std::optional<double> ValueOf(const CovariateResult& r, std::string_view key)
{
    const std::pair<std::string_view, std::optional<double>> values[] = {
        {"predicted", r.predicted},     {"s_yx", r.s_yx},
        {"t", r.t},                     {"one_tailed", r.one_tailed},
        {"percent_below", r.percent_below}, {"effect_size", r.effect_size},
        {"effect_lower", r.effect_lower}, {"effect_upper", r.effect_upper},
        {"lower_pct", r.lower_pct},     {"upper_pct", r.upper_pct},
    };
    for (const auto& [name, value] : values)
        if (name == key)
            return value;
    ADD_FAILURE() << "no value " << key;
    return std::nullopt;
}

void ExpectPublishedDigits(const CovariateResult& r, const std::vector<PublishedDigits>& digits)
{
    for (const PublishedDigits& d : digits) {
        const std::optional<double> value = ValueOf(r, d.key);
        ASSERT_TRUE(value.has_value()) << d.key;
        EXPECT_TRUE(Rounds(*value, d.value, d.decimals)) << d.key << ": " << Full(*value) << " does not round to "
                                                         << d.value;
    }
}

TEST(Covariates, WorkedExampleOneCovariate)
{
    const CovariateResult r = Analyse(AgeExample());
    EXPECT_EQ(r.df, 28);
    EXPECT_TRUE(Rounds(r.predicted, 42.5, 4));  // one decimal more than the published table's
    ExpectPublishedDigits(r, AgeExampleDigits);
}

TEST(Covariates, WorkedExampleTwoCovariates)
{
    const CovariateResult r = Analyse(AgeAndEducationExample());
    EXPECT_EQ(r.df, 27);
    ExpectPublishedDigits(r, AgeAndEducationExampleDigits);
}

CovariateResult AnalyseReference(const CovariateReference& ref)
{
    return Analyse(EntriesOf(ref));
}

// The regression and the statistic within 1e-12 relative.
TEST(Covariates, RegressionAgainstThirtyDigitReferences)
{
    constexpr long double Tolerance = 1e-12L;
    for (const CovariateReference& ref : CovariateReferences) {
        SCOPED_TRACE(ref.name);
        const CovariateResult r = AnalyseReference(ref);
        EXPECT_EQ(r.df, ref.df);
        EXPECT_TRUE(Relative(r.predicted, ref.predicted, Tolerance)) << "predicted";
        EXPECT_TRUE(Relative(r.s_yx, ref.s_yx, Tolerance)) << "s_yx";
        EXPECT_TRUE(Relative(r.t, ref.t, Tolerance)) << "t";
        EXPECT_TRUE(Relative(r.effect_size, ref.effect_size, Tolerance)) << "effect size";
    }
}

// The probabilities of t within 1e-12 relative.
TEST(Covariates, ProbabilitiesAgainstThirtyDigitReferences)
{
    constexpr long double Tolerance = 1e-12L;
    for (const CovariateReference& ref : CovariateReferences) {
        SCOPED_TRACE(ref.name);
        const CovariateResult r = AnalyseReference(ref);
        EXPECT_TRUE(Relative(r.one_tailed, ref.one_tailed, Tolerance)) << "one-tailed p";
        EXPECT_TRUE(Relative(r.two_tailed, 2 * ref.one_tailed, Tolerance)) << "two-tailed p";
        EXPECT_TRUE(Relative(r.percent_below, ref.percent_below, Tolerance)) << "percent below";
    }
}

// The limits on the effect size and on the percentage within 1e-9 relative.
TEST(Covariates, LimitsAgainstThirtyDigitReferences)
{
    constexpr long double Tolerance = 1e-9L;
    for (const CovariateReference& ref : CovariateReferences) {
        SCOPED_TRACE(ref.name);
        const CovariateResult r = AnalyseReference(ref);
        const auto limit = [&](const std::optional<double>& got, long double want, const char* what) {
            if (std::isnan(want)) {
                EXPECT_FALSE(got.has_value()) << what << " given for a side not asked for";
                return;
            }
            ASSERT_TRUE(got.has_value()) << what << " missing";
            EXPECT_TRUE(Relative(*got, want, Tolerance)) << what;
        };
        limit(r.effect_lower, ref.effect_lower, "effect-size lower limit");
        limit(r.effect_upper, ref.effect_upper, "effect-size upper limit");
        limit(r.lower_pct, ref.lower_pct, "lower limit in percent");
        limit(r.upper_pct, ref.upper_pct, "upper limit in percent");
    }
}

// With no covariate, theta = 1 / n, s_yx = SD and df = n - 1: the plain analysis. Its
// probabilities come from a closed-form series that carries 2/pi to nine decimals (6e-10
// relative), which moves an odd-df probability by up to 3e-10: the p-values are compared
// to 1e-9 absolute, the rest relatively.
TEST(Covariates, NoCovariateIsThePlainAnalysis)
{
    struct Row {
        double mean, sd, n, score;
    };
    const Row rows[] = {
        {100, 15, 20, 70},   // df 19
        {50, 10, 5, 65},     // df 4
        {100, 15, 10, 70},   // df 9
        {0, 1, 3, -0.5},     // df 2, the smallest sample with limits
        {12.5, 2.5, 120, 20},  // far above the mean
        {100, 15, 2, 70},    // df 1: no limits
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("n = " + std::to_string(row.n) + ", score = " + std::to_string(row.score));
        CovariateEntries e;
        e.testMean = row.mean;
        e.testSd = row.sd;
        e.sampleSizeValue = row.n;
        e.score = row.score;
        const CovariateResult r = Analyse(e);

        SingleCaseResult plain = AnalyseSingleCase(row.mean, row.sd, row.n, row.score);
        EXPECT_EQ(r.df, plain.DegreesOfFreedom);
        EXPECT_TRUE(Relative(r.predicted, row.mean, 1e-15L));
        EXPECT_TRUE(Relative(r.s_yx, row.sd, 1e-15L));
        EXPECT_TRUE(Relative(r.t, plain.TValue, 1e-14L));
        EXPECT_NEAR(r.one_tailed, plain.OneTailedP, 1e-9);
        EXPECT_NEAR(r.two_tailed, plain.TwoTailedP, 2e-9);
        EXPECT_NEAR(r.percent_below, plain.PercentBelow, 1e-7);
        EXPECT_TRUE(Relative(r.effect_size, (row.score - row.mean) / row.sd, 1e-15L));
        ASSERT_EQ(r.lower_pct.has_value(), plain.LimitsAvailable);
        ASSERT_EQ(r.upper_pct.has_value(), plain.LimitsAvailable);
        if (!plain.LimitsAvailable)
            continue;
        stats::tNormal_distribution normal(0, 1);
        ComputeConfidenceLimits(row.mean, row.sd, plain.SampleSize, row.score, normal, plain);
        EXPECT_TRUE(Relative(*r.lower_pct, plain.LowerLimitPercent, 1e-9L));
        EXPECT_TRUE(Relative(*r.upper_pct, plain.UpperLimitPercent, 1e-9L));
    }
}

// The covariates in another order (and each pair named the other way round) give the same
// numbers: catches a pair written to the wrong place of the matrix.
TEST(Covariates, OrderOfCovariatesChangesNothing)
{
    CovariateEntries e;
    e.testMean = 31.5;
    e.testSd = 6.25;
    e.sampleSizeValue = 40;
    e.score = 22;
    e.covariates = {{60, 10, 71, -0.45}, {12, 3, 9, 0.38}, {101, 14, 93, 0.22}};
    e.correlations = {{1, 2, -0.3}, {1, 3, 0.1}, {2, 3, 0.46}};
    const CovariateResult a = Analyse(e);

    CovariateEntries reordered = e;
    reordered.covariates = {e.covariates[2], e.covariates[0], e.covariates[1]};
    // Old 1 is new 2, old 2 is new 3, old 3 is new 1.
    reordered.correlations = {{3, 2, -0.3}, {2, 1, 0.1}, {1, 3, 0.46}};
    const CovariateResult b = Analyse(reordered);

    EXPECT_TRUE(Relative(b.predicted, a.predicted, 1e-15L));
    EXPECT_TRUE(Relative(b.t, a.t, 1e-14L));
    EXPECT_TRUE(Relative(b.one_tailed, a.one_tailed, 1e-13L));
    EXPECT_TRUE(Relative(b.theta, a.theta, 1e-14L));
    EXPECT_TRUE(Relative(*b.effect_lower, *a.effect_lower, 1e-9L));
    EXPECT_TRUE(Relative(*b.effect_upper, *a.effect_upper, 1e-9L));
}

// A covariate measured in other units (months instead of years: mean, SD and value times
// 12) gives the same numbers.
TEST(Covariates, UnitsOfACovariateChangeNothing)
{
    const CovariateResult years = Analyse(AgeAndEducationExample());
    CovariateEntries e = AgeAndEducationExample();
    e.covariates[0] = {60 * 12, 10 * 12, 75 * 12, -0.5};
    const CovariateResult months = Analyse(e);
    EXPECT_TRUE(Relative(months.predicted, years.predicted, 1e-15L));
    EXPECT_TRUE(Relative(months.t, years.t, 1e-14L));
    EXPECT_TRUE(Relative(*months.lower_pct, *years.lower_pct, 1e-9L));
}

// One-sided intervals give one limit each, equal to the two-sided limit at the level
// whose tail matches: the 95% one-sided lower limit is the 90% two-sided one.
TEST(Covariates, OneSidedLimitsMatchTwoSidedAtTwiceTheTail)
{
    CovariateEntries e = AgeAndEducationExample();
    e.options = {90, IntervalKind::TwoSided};
    const CovariateResult two = Analyse(e);
    e.options = {95, IntervalKind::Lower};
    const CovariateResult lower = Analyse(e);
    e.options = {95, IntervalKind::Upper};
    const CovariateResult upper = Analyse(e);

    ASSERT_TRUE(lower.lower_pct && lower.effect_lower);
    EXPECT_FALSE(lower.upper_pct || lower.effect_upper);
    ASSERT_TRUE(upper.upper_pct && upper.effect_upper);
    EXPECT_FALSE(upper.lower_pct || upper.effect_lower);
    EXPECT_TRUE(Relative(*lower.lower_pct, *two.lower_pct, 1e-12L));
    EXPECT_TRUE(Relative(*upper.upper_pct, *two.upper_pct, 1e-12L));
}

TEST(Covariates, RefusesEntriesItCannotAnalyse)
{
    struct Row {
        const char* name;
        void (*change)(CovariateEntries&);
        const char* message;  // a part of the refusal's text
    };
    const Row rows[] = {
        {"test SD zero", [](CovariateEntries& e) { e.testSd = 0; }, "standard deviation of the test"},
        {"test SD negative", [](CovariateEntries& e) { e.testSd = -1; }, "standard deviation of the test"},
        {"covariate SD zero", [](CovariateEntries& e) { e.covariates[1].sd = 0; },
         "standard deviation of covariate 2"},
        {"r with test 1", [](CovariateEntries& e) { e.covariates[0].rWithTest = 1; },
         "covariate 1 with the test must lie strictly between -1 and 1"},
        {"r with test -1.2", [](CovariateEntries& e) { e.covariates[1].rWithTest = -1.2; },
         "covariate 2 with the test must lie strictly between -1 and 1"},
        {"r between covariates -1", [](CovariateEntries& e) { e.correlations[0].r = -1; },
         "between covariates 1 and 2 must lie strictly between -1 and 1"},
        {"missing pair", [](CovariateEntries& e) { e.correlations.clear(); },
         "between covariates 1 and 2 is missing"},
        {"pair given twice", [](CovariateEntries& e) { e.correlations.push_back({2, 1, -0.3}); },
         "given more than once"},
        {"pair names covariate 3 of 2", [](CovariateEntries& e) { e.correlations.push_back({1, 3, 0.1}); },
         "names a covariate that was not given"},
        {"pair of a covariate with itself", [](CovariateEntries& e) { e.correlations.push_back({2, 2, 0.1}); },
         "with itself"},
        // r12 = 0.9, r1y = 0.9, r2y = -0.9: each inside (-1, 1), together impossible.
        {"not positive definite",
         [](CovariateEntries& e) {
             e.covariates[0].rWithTest = 0.9;
             e.covariates[1].rWithTest = -0.9;
             e.correlations[0].r = 0.9;
         },
         "not positive definite"},
        // Three covariates pairwise -0.6: R_xx itself is not positive definite (its
        // smallest eigenvalue is 1 - 2 (0.6) < 0).
        {"covariates' matrix not positive definite",
         [](CovariateEntries& e) {
             e.covariates.push_back({0, 1, 0, 0});
             e.covariates[0].rWithTest = 0;
             e.covariates[1].rWithTest = 0;
             e.correlations = {{1, 2, -0.6}, {1, 3, -0.6}, {2, 3, -0.6}};
         },
         "not positive definite"},
        // r12 = 1 - 1e-14: positive definite in exact arithmetic, but its pivot 2e-14 is
        // below what long double rounding leaves the results (SingularPivot 1e-12).
        {"covariates correlated 1 - 1e-14",
         [](CovariateEntries& e) { e.correlations[0].r = 1 - 1e-14; },
         "not positive definite"},
        {"n = k + 1", [](CovariateEntries& e) { e.sampleSizeValue = 3; },
         "With 2 covariates the sample size must be greater than 3"},
        {"n not whole", [](CovariateEntries& e) { e.sampleSizeValue = 30.5; }, "whole number greater than 1"},
        {"n = 1", [](CovariateEntries& e) { e.sampleSizeValue = 1; }, "whole number greater than 1"},
        {"six covariates",
         [](CovariateEntries& e) { e.covariates.assign(6, Covariate{0, 1, 0, 0.1}); },
         "At most 5 covariates"},
        {"level 99.95", [](CovariateEntries& e) { e.options.levelPercent = 99.95; }, "confidence level"},
        {"level 40", [](CovariateEntries& e) { e.options.levelPercent = 40; }, "confidence level"},
        {"Bayesian method", [](CovariateEntries& e) { e.options.method = EstimateMethod::Bayes; }, "classical"},
        {"score not a number", [](CovariateEntries& e) { e.score = NAN; }, "finite"},
        // t near -2e308 / 1e-300: beyond the range of a double.
        {"score too far from the mean",
         [](CovariateEntries& e) {
             e.testMean = 1e308;
             e.testSd = 1e-300;
             e.score = -1e308;
         },
         "too large"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CovariateEntries e = AgeAndEducationExample();
        row.change(e);
        EXPECT_NE(Refusal(e).find(row.message), std::string::npos) << Refusal(e);
    }
}

// Strongly but not singularly correlated covariates are analysed: r12 = 0.999 leaves the
// pivot 1 - 0.999^2 = 0.002.
TEST(Covariates, StronglyCorrelatedCovariatesAreAnalysed)
{
    CovariateEntries e = AgeAndEducationExample();
    e.correlations[0].r = 0.999;
    // Keeps the whole matrix positive definite: its determinant
    // 1 - 0.999^2 - 0.5^2 - 0.49^2 + 2 (0.999)(0.5)(0.49) = 0.0014.
    e.covariates[1].rWithTest = -0.49;
    EXPECT_EQ(Refusal(e), "(accepted)");
}

// One degree of freedom (n = k + 2): the test, but no limits, as the plain analysis gives
// none for two controls.
TEST(Covariates, OneDegreeOfFreedomGivesNoLimits)
{
    CovariateEntries e = AgeAndEducationExample();
    e.sampleSizeValue = 4;
    const CovariateResult r = Analyse(e);
    EXPECT_EQ(r.df, 1);
    EXPECT_FALSE(r.lower_pct || r.upper_pct || r.effect_lower || r.effect_upper);
    EXPECT_GT(r.one_tailed, 0);
    EXPECT_LT(r.one_tailed, 0.5);
}

}  // namespace

namespace {

// Nearly singular: 1 - r^2 at r = 0.99999999999 cancels eleven digits, and a matrix of
// five covariates whose smallest eigenvalue is 2.5e-10 loses about ten. Against
// EdgeNumberReferences.h (mpmath at 80 digits, the intercept form over an LU solve), every
// printed digit must hold: 1e-14 relative. Computed in long double, s_yx, t and z of the
// first row were 2.5e-12 off and those of the second 2.5e-13.
TEST(Covariates, NearlySingularRegressionKeepsEveryPrintedDigit)
{
    constexpr long double Tolerance = 1e-14L;
    for (const IllConditionedReference& ref : IllConditionedReferences) {
        SCOPED_TRACE(ref.name);
        CovariateEntries e;
        e.testMean = ref.testMean;
        e.testSd = ref.testSd;
        e.sampleSizeValue = ref.n;
        e.score = ref.score;
        e.covariates = ref.covariates;
        e.correlations = ref.pairs;
        const CovariateResult r = Analyse(e);
        EXPECT_TRUE(Relative(r.predicted, ref.predicted, Tolerance)) << "predicted";
        EXPECT_TRUE(Relative(r.s_yx, ref.s_yx, Tolerance)) << "s_yx";
        EXPECT_TRUE(Relative(r.t, ref.t, Tolerance)) << "t";
        EXPECT_TRUE(Relative(r.effect_size, ref.z, Tolerance)) << "effect size";
    }
}

}  // namespace
