// The Bayesian estimate of a difference: against an independent numpy sampler
// (DifferenceBayesReference.h, made by difference_bayes_reference.py) within Monte Carlo
// error, both priors and both scales; the relation to the classical raw test; the seed and
// the threads.
#include <gtest/gtest.h>

#include <cmath>

#include "Difference.h"
#include "DifferenceBayes.h"
#include "DifferenceBayesReference.h"
#include "DifferenceReference.h"

namespace {

// Draws of the program's sampler a case; its standard errors are the reference's scaled
// by sqrt(reference draws / these), the reference's coming from the same kind of estimate.
constexpr int64_t Draws = 2000000;
constexpr double ReferenceDraws = 1e8;
// A difference beyond this many combined standard errors is a fault, not chance (about 1 in
// 150000 for a normal error; the tests are seeded, so a pass is repeatable).
constexpr double Sigmas = 4.5;

::testing::AssertionResult WithinError(const char* what, double actual, double expected, double referenceError,
                                       double ownError)
{
    const double combined = std::sqrt(referenceError * referenceError + ownError * ownError);
    if (std::fabs(actual - expected) <= Sigmas * combined)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": actual " << actual << ", expected " << expected
                                         << ", difference " << actual - expected << ", combined error " << combined;
}

}  // namespace

TEST(DifferenceBayes, AgreesWithAnIndependentSampler)
{
    const double scale = std::sqrt(ReferenceDraws / static_cast<double>(Draws));
    for (const DifferenceBayesReferenceRow& row : DifferenceBayesReference) {
        SCOPED_TRACE(row.name);
        const DifferenceBayesEstimate b =
            EstimateDifferenceBayes(row.inputs, row.scale, row.prior, 95, Draws, DifferenceOptions::DefaultSeed);
        EXPECT_TRUE(WithinError("percent below", b.percentBelow, row.percentBelow, row.percentBelowError,
                                b.percentBelowError));
        EXPECT_TRUE(WithinError("lower pct", b.lowerPct, row.lowerPct, row.lowerPctError, row.lowerPctError * scale));
        EXPECT_TRUE(WithinError("upper pct", b.upperPct, row.upperPct, row.upperPctError, row.upperPctError * scale));
        EXPECT_TRUE(WithinError("effect lower", b.effectLower, row.effectLower, row.effectLowerError,
                                row.effectLowerError * scale));
        EXPECT_TRUE(WithinError("effect upper", b.effectUpper, row.effectUpper, row.effectUpperError,
                                row.effectUpperError * scale));
    }
}

// Under the standard prior on the raw scale the posterior mean of the p estimates the
// classical percentage below of the raw difference test.
TEST(DifferenceBayes, StandardPriorOnOneScaleHasTheClassicalPercentage)
{
    for (const DifferenceReferenceRow& row : DifferenceReference) {
        SCOPED_TRACE(row.name);
        const DifferenceInputs in{row.n, row.meanX, row.sdX, row.scoreX, row.meanY, row.sdY, row.scoreY, row.r};
        const DifferenceBayesEstimate b = EstimateDifferenceBayes(in, DifferenceScale::Raw, DifferencePrior::Standard,
                                                                  95, Draws, DifferenceOptions::DefaultSeed);
        EXPECT_TRUE(WithinError("percent below", b.percentBelow, static_cast<double>(row.percentBelowRaw), 0,
                                b.percentBelowError));
    }
}

// The calibrated prior is not the standard one: on the worked case their percentages lie
// far more than their errors apart (3.80% and 3.16% standardized), so a prior swapped
// or ignored shows.
TEST(DifferenceBayes, ThePriorsDiffer)
{
    const DifferenceInputs worked{20, 100, 15, 70, 50, 10, 48, 0.6};
    for (DifferenceScale scale : {DifferenceScale::Standardized, DifferenceScale::Raw}) {
        const DifferenceBayesEstimate calibrated =
            EstimateDifferenceBayes(worked, scale, DifferencePrior::Calibrated, 95, 200000, 1);
        const DifferenceBayesEstimate standard =
            EstimateDifferenceBayes(worked, scale, DifferencePrior::Standard, 95, 200000, 1);
        EXPECT_GT(calibrated.percentBelow - standard.percentBelow,
                  10 * std::hypot(calibrated.percentBelowError, standard.percentBelowError));
    }
}

TEST(DifferenceBayes, TheSeedAloneFixesTheNumbers)
{
    const DifferenceInputs in{12, 20, 4, 30, 25, 5, 24, 0.2};
    // Not a whole number of blocks, so that the last block is a short one.
    const int64_t draws = 5 * DifferenceBlockSize + 123;
    for (DifferenceScale scale : {DifferenceScale::Standardized, DifferenceScale::Raw})
        for (DifferencePrior prior : {DifferencePrior::Calibrated, DifferencePrior::Standard}) {
            SCOPED_TRACE(std::string(ScaleName(scale)) + ", " + std::string(PriorName(prior)));
            const auto one = EstimateDifferenceBayes(in, scale, prior, 90, draws, 2024, 1);
            const auto four = EstimateDifferenceBayes(in, scale, prior, 90, draws, 2024, 4);
            const auto again = EstimateDifferenceBayes(in, scale, prior, 90, draws, 2024, 0);
            const auto other = EstimateDifferenceBayes(in, scale, prior, 90, draws, 2025, 4);
            for (const auto* same : {&four, &again}) {
                EXPECT_EQ(same->percentBelow, one.percentBelow);
                EXPECT_EQ(same->percentBelowError, one.percentBelowError);
                EXPECT_EQ(same->lowerPct, one.lowerPct);
                EXPECT_EQ(same->upperPct, one.upperPct);
                EXPECT_EQ(same->effectLower, one.effectLower);
                EXPECT_EQ(same->effectUpper, one.effectUpper);
            }
            EXPECT_NE(other.percentBelow, one.percentBelow);
            EXPECT_NE(other.lowerPct, one.lowerPct);
            EXPECT_NE(other.effectUpper, one.effectUpper);
        }
}

// Beyond the draws it keeps, the estimate makes the draws again and selects the order
// statistics by their bits: the very numbers of keeping every draw, on any threads, for
// bounds that leave one collecting pass (a bucket fits), several counting passes (a
// bucket never fits until its bits are all fixed: one draw kept) and the bound between.
TEST(DifferenceBayes, BoundedMemoryGivesTheOrderStatisticsOfAllDraws)
{
    const DifferenceInputs in{15, 40, 6, 31, 12, 3, 13, -0.3};
    const int64_t draws = 7 * DifferenceBlockSize + 555;
    for (DifferenceScale scale : {DifferenceScale::Standardized, DifferenceScale::Raw})
        for (double level : {95.0, 50.0, 99.9}) {
            SCOPED_TRACE(std::string(ScaleName(scale)) + ", level " + std::to_string(level));
            const auto all = EstimateDifferenceBayes(in, scale, DifferencePrior::Calibrated, level, draws, 7, 1, draws);
            for (const int64_t kept : {int64_t{1}, int64_t{40}, int64_t{5000}, draws - 1})
                for (const unsigned threads : {1u, 5u}) {
                    SCOPED_TRACE("kept " + std::to_string(kept) + ", threads " + std::to_string(threads));
                    const auto bounded =
                        EstimateDifferenceBayes(in, scale, DifferencePrior::Calibrated, level, draws, 7, threads, kept);
                    EXPECT_EQ(bounded.percentBelow, all.percentBelow);
                    EXPECT_EQ(bounded.lowerPct, all.lowerPct);
                    EXPECT_EQ(bounded.upperPct, all.upperPct);
                    EXPECT_EQ(bounded.effectLower, all.effectLower);
                    EXPECT_EQ(bounded.effectUpper, all.effectUpper);
                }
        }
    EXPECT_THROW(EstimateDifferenceBayes(in, DifferenceScale::Raw, DifferencePrior::Standard, 95, 10, 1, 1, 0),
                 std::invalid_argument);
}

// Through the analysis: the Bayesian fields come from the estimate, the tasks' tests and
// the effect size stay classical, and one_tailed is the smaller tail of the posterior mean.
TEST(DifferenceBayes, AnalysisFillsTheBayesianFields)
{
    const DifferenceInputs in{20, 100, 15, 70, 50, 10, 48, 0.6};
    DifferenceOptions options;
    options.method = DifferenceMethod::Bayes;
    options.scale = DifferenceScale::Raw;
    options.draws = 100000;
    options.seed = 99;
    options.threads = 3;
    const CheckedDifference outcome = AnalyseDifference(in, options);
    ASSERT_TRUE(outcome.ok());
    const DifferenceResult& r = *outcome.value;
    const DifferenceBayesEstimate b =
        EstimateDifferenceBayes(in, DifferenceScale::Raw, DifferencePrior::Calibrated, 95, 100000, 99, 1);
    EXPECT_FALSE(r.statistic.has_value());
    EXPECT_EQ(r.percentBelow, b.percentBelow);
    EXPECT_EQ(*r.lowerPct, b.lowerPct);
    EXPECT_EQ(*r.effectUpper, b.effectUpper);
    EXPECT_DOUBLE_EQ(r.oneTailed, b.percentBelow / 100);  // below the controls: the lower tail is the smaller
    EXPECT_DOUBLE_EQ(r.twoTailed, 2 * r.oneTailed);
    const CheckedDifference classical = AnalyseDifference(in, DifferenceOptions{.scale = DifferenceScale::Raw});
    EXPECT_EQ(r.effectSize, classical.value->effectSize);
    EXPECT_EQ(r.x.t, classical.value->x.t);
}

TEST(DifferenceBayes, RefusesInputsOutsideItsRange)
{
    const DifferenceInputs in{20, 100, 15, 70, 50, 10, 48, 0.6};
    DifferenceInputs three = in;
    three.n = 3;
    DifferenceInputs flat = in;
    flat.sdY = 0;
    DifferenceInputs one = in;
    one.r = 1;
    EXPECT_THROW(EstimateDifferenceBayes(three, DifferenceScale::Raw, DifferencePrior::Standard, 95, 10, 1),
                 std::invalid_argument);
    EXPECT_THROW(EstimateDifferenceBayes(flat, DifferenceScale::Raw, DifferencePrior::Standard, 95, 10, 1),
                 std::invalid_argument);
    EXPECT_THROW(EstimateDifferenceBayes(one, DifferenceScale::Raw, DifferencePrior::Standard, 95, 10, 1),
                 std::invalid_argument);
    EXPECT_THROW(EstimateDifferenceBayes(in, DifferenceScale::Raw, DifferencePrior::Standard, 95, 0, 1),
                 std::invalid_argument);
    EXPECT_THROW(EstimateDifferenceBayes(in, DifferenceScale::Raw, DifferencePrior::Standard, 40, 10, 1),
                 std::invalid_argument);
}
