// Tests of the random streams and of the Bayesian estimate.
//
// Independent checks:
// - A stream started from the library's start-up seeds must give, draw for draw, what the
//   library's global generator and its normal and gamma samplers give after
//   InitialiseRandomSeeds, and the first values published for them (the generator's first
//   three numbers and each sampler's first draw).
// - Under the flat prior the posterior of delta = sqrt(n) x (population effect size) has
//   P(delta <= d) = 1 - G(c; nu, d) (G the non-central t distribution function), so the
//   credible limits are the classical confidence limits exactly, and the posterior mean of
//   Phi is the classical percentage below (P(N(0, 1 + 1/n) <= z sqrt(X / nu)) = P(T_nu <= t)).
//   The Monte Carlo estimates must lie within a few standard errors of those.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BayesEstimate.h"
#include "EffectSize.h"
#include "RandomStream.h"
#include "distrib.h"

namespace {

using stats::real;

std::string Full(double x)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
    return buffer;
}

// ---------------------------------------------------------------------------
// Streams against the global generator and samplers
// ---------------------------------------------------------------------------

stats::tRandomStream StartUpStream()
{
    return stats::tRandomStream(stats::Seed1StartValue, stats::Seed2StartValue);
}

TEST(RandomStream, UniformsAreTheGlobalGeneratorsFromTheSameSeeds)
{
    // Published: the first three numbers after start-up are 1120735397, 376398899 and
    // 248445365 times 4.656613e-10, leaving the seeds at 207443000 and 2106481197.
    stats::tRandomStream stream = StartUpStream();
    EXPECT_EQ(stream.Uniform(), 1120735397 * 4.656613e-10L);
    EXPECT_EQ(stream.Uniform(), 376398899 * 4.656613e-10L);
    EXPECT_EQ(stream.Uniform(), 248445365 * 4.656613e-10L);
    EXPECT_EQ(stream.GetSeed1(), 207443000);
    EXPECT_EQ(stream.GetSeed2(), 2106481197);

    stats::InitialiseRandomSeeds();
    stream = StartUpStream();
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(stream.Uniform(), stats::UniformRandom()) << "draw " << i;
}

TEST(RandomStream, NormalDrawsAreTheLibrarySamplersFromTheSameSeeds)
{
    // Published: the first standard normal draw after start-up is -1.06743403125 (1e-9).
    stats::tRandomStream first = StartUpStream();
    EXPECT_NEAR(static_cast<double>(first.StandardNormal()), -1.06743403125, 1e-9);

    stats::InitialiseRandomSeeds();
    const stats::tNormal_distribution normal(0, 1);
    stats::tRandomStream stream = StartUpStream();
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(stream.StandardNormal(), normal.RandomValue()) << "draw " << i;
}

TEST(RandomStream, GammaDrawsAreTheLibrarySamplersFromTheSameSeeds)
{
    struct Row {
        real shape;
        double firstDraw;  // published first draw after start-up (1e-9); 0: none published
    };
    // Shapes 1, 2 and 0.5 take the three methods (inversion, ratio of uniforms, GS); 4.5
    // and 1e6 are the chi-square halves of nu = 9 and of a very large sample.
    const Row rows[] = {{1, 0.650311658855}, {2, 0.588712496272}, {0.5L, 0.381773388314}, {4.5L, 0}, {1e6L, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE("shape " + Full(static_cast<double>(row.shape)));
        const stats::tGammaSampler sampler(row.shape);
        if (row.firstDraw != 0) {
            stats::tRandomStream first = StartUpStream();
            EXPECT_NEAR(static_cast<double>(sampler(first)), row.firstDraw, 1e-9);
        }
        stats::InitialiseRandomSeeds();
        const stats::tGamma_distribution gamma(row.shape, 1);
        stats::tRandomStream stream = StartUpStream();
        for (int i = 0; i < 20000; ++i)
            ASSERT_EQ(sampler(stream), gamma.RandomValue()) << "draw " << i;
    }
}

TEST(RandomStream, BlockStreamsDependOnSeedAndBlockAndAreValid)
{
    const stats::tRandomStream a = stats::tRandomStream::ForBlock(1, 0);
    const stats::tRandomStream again = stats::tRandomStream::ForBlock(1, 0);
    EXPECT_EQ(a.GetSeed1(), again.GetSeed1());
    EXPECT_EQ(a.GetSeed2(), again.GetSeed2());
    for (const auto& [seed, block] : {std::pair<uint64_t, uint64_t>{1, 1}, {2, 0}, {0, 0}}) {
        const stats::tRandomStream other = stats::tRandomStream::ForBlock(seed, block);
        EXPECT_FALSE(other.GetSeed1() == a.GetSeed1() && other.GetSeed2() == a.GetSeed2())
            << "seed " << seed << " block " << block;
    }
    EXPECT_THROW(stats::tRandomStream(0, 1), stats::EArgumentError);
    EXPECT_THROW(stats::tRandomStream(1, 2147483399), stats::EArgumentError);
}

// ---------------------------------------------------------------------------
// Sample quantiles
// ---------------------------------------------------------------------------

TEST(SampleQuantile, InterpolatesBetweenOrderStatistics)
{
    // By hand: sorted 1 2 3 4 10; position (N - 1) q = 4 q.
    struct Row {
        double q;
        double expected;
    };
    const Row rows[] = {{0, 1}, {0.25, 2}, {0.5, 3}, {0.625, 3.5}, {0.875, 7}, {1, 10}};
    for (const Row& row : rows) {
        std::vector<double> data = {10, 3, 1, 4, 2};
        EXPECT_DOUBLE_EQ(SampleQuantile(data, row.q), row.expected) << "q " << row.q;
    }
    std::vector<double> one = {5};
    EXPECT_EQ(SampleQuantile(one, 0.3), 5);
}

// ---------------------------------------------------------------------------
// The estimate against the classical values
// ---------------------------------------------------------------------------

struct BayesCase {
    const char* name;
    double mean, sd;
    int32_t n;
    double score;
    double level;
    IntervalKind kind;
};

// The quantile function's slope of the posterior at the classical limit for probability
// q, from the classical limits at the neighbouring levels (exact posterior quantiles),
// gives the Monte Carlo standard error of a sample quantile: sqrt(q (1 - q) / N) times the
// slope.
double QuantileError(const BayesCase& c, bool lowerEnd, bool percent, int64_t draws)
{
    const double h = 0.5;  // in level percent
    auto limit = [&](double level) {
        const EffectLimits l = ClassicalEffectLimits(c.mean, c.sd, c.n, c.score, level, c.kind);
        const IntervalEnds& ends = percent ? l.percent : l.effect;
        return lowerEnd ? *ends.lower : *ends.upper;
    };
    // q as a function of the level: two-sided (100 -+ L) / 200, one-sided (100 - L) / 100
    // or L / 100.
    const double dqdL = c.kind == IntervalKind::TwoSided ? 1.0 / 200 : 1.0 / 100;
    const double slope = std::fabs(limit(c.level + h) - limit(c.level - h)) / (2 * h) / dqdL;
    const double q = c.kind == IntervalKind::TwoSided ? (100 - c.level) / 200 : (100 - c.level) / 100;
    return std::sqrt(q * (1 - q) / static_cast<double>(draws)) * slope;
}

TEST(EstimateBayes, AgreesWithTheClassicalValuesWithinTheMonteCarloError)
{
    const int64_t draws = 1000000;
    const BayesCase cases[] = {
        {"worked example, 95% two-sided", 100, 15, 10, 70, 95, IntervalKind::TwoSided},
        {"worked example, 90% two-sided", 100, 15, 10, 70, 90, IntervalKind::TwoSided},
        {"n 20, above the mean, 95% lower", 100, 15, 20, 130, 95, IntervalKind::Lower},
        {"n 5, near the mean, 95% upper", 10, 2, 5, 10.5, 95, IntervalKind::Upper},
        {"n 3, 80% two-sided", 100, 15, 3, 70, 80, IntervalKind::TwoSided},
    };
    for (const BayesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BayesEstimate b = EstimateBayes(c.mean, c.sd, c.n, c.score, c.level, c.kind, draws, 4242, 2);
        const double classicalPercent = AnalyseSingleCase(c.mean, c.sd, c.n, c.score).PercentBelow;
        // The published acceptance bound for the percentage below (0.05 points) and five
        // standard errors.
        EXPECT_NEAR(b.percentBelow, classicalPercent, std::min(0.05, 5 * b.percentBelowError));
        EXPECT_GT(b.percentBelowError, 0);

        const EffectLimits classical = ClassicalEffectLimits(c.mean, c.sd, c.n, c.score, c.level, c.kind);
        EXPECT_EQ(b.limits.effect.lower.has_value(), c.kind != IntervalKind::Upper);
        EXPECT_EQ(b.limits.effect.upper.has_value(), c.kind != IntervalKind::Lower);
        EXPECT_EQ(b.limits.percent.lower.has_value(), c.kind != IntervalKind::Upper);
        EXPECT_EQ(b.limits.percent.upper.has_value(), c.kind != IntervalKind::Lower);
        for (const bool lowerEnd : {true, false}) {
            const auto& bayesEffect = lowerEnd ? b.limits.effect.lower : b.limits.effect.upper;
            if (!bayesEffect)
                continue;
            const double classicalEffect = lowerEnd ? *classical.effect.lower : *classical.effect.upper;
            const double classicalPercentLimit = lowerEnd ? *classical.percent.lower : *classical.percent.upper;
            const double bayesPercent = lowerEnd ? *b.limits.percent.lower : *b.limits.percent.upper;
            const double effectError = QuantileError(c, lowerEnd, false, draws);
            const double percentError = QuantileError(c, lowerEnd, true, draws);
            // The published bound for the effect-size limits is 0.01; five standard errors
            // are tighter here.
            EXPECT_NEAR(*bayesEffect, classicalEffect, std::min(0.01, 5 * effectError))
                << (lowerEnd ? "lower" : "upper") << " effect, error " << Full(effectError);
            EXPECT_NEAR(bayesPercent, classicalPercentLimit, 5 * percentError)
                << (lowerEnd ? "lower" : "upper") << " percent, error " << Full(percentError);
        }
    }
}

TEST(EstimateBayes, TheSameSeedGivesTheSameDigitsOnAnyNumberOfThreads)
{
    // 300001 draws: 37 blocks, the last one partial.
    auto run = [](uint32_t seed, unsigned threads) {
        return EstimateBayes(100, 15, 10, 70, 95, IntervalKind::TwoSided, 300001, seed, threads);
    };
    const BayesEstimate one = run(7, 1);
    for (const unsigned threads : {2u, 3u}) {
        const BayesEstimate many = run(7, threads);
        EXPECT_EQ(Full(many.percentBelow), Full(one.percentBelow)) << threads << " threads";
        EXPECT_EQ(Full(many.percentBelowError), Full(one.percentBelowError));
        EXPECT_EQ(Full(*many.limits.effect.lower), Full(*one.limits.effect.lower));
        EXPECT_EQ(Full(*many.limits.effect.upper), Full(*one.limits.effect.upper));
        EXPECT_EQ(Full(*many.limits.percent.lower), Full(*one.limits.percent.lower));
        EXPECT_EQ(Full(*many.limits.percent.upper), Full(*one.limits.percent.upper));
    }
    const BayesEstimate other = run(8, 2);
    EXPECT_NE(Full(other.percentBelow), Full(one.percentBelow));
    EXPECT_NE(Full(*other.limits.effect.lower), Full(*one.limits.effect.lower));
    EXPECT_NE(Full(*other.limits.percent.upper), Full(*one.limits.percent.upper));
}

// Every z_i of an estimate, made from the block streams as the posterior defines them
// (X = 2 G, G gamma of shape nu / 2, then a standard normal Z; z_i = z sqrt(X / nu) - Z / sqrt(n)).
std::vector<double> AllDraws(double mean, double sd, int32_t n, double score, int64_t draws, uint32_t seed)
{
    const real nu = n - 1;
    const real rootN = std::sqrt(static_cast<real>(n));
    const real z = (static_cast<real>(score) - mean) / sd;
    const stats::tGammaSampler halfChiSquare(nu / 2);
    std::vector<double> all;
    all.reserve(static_cast<std::size_t>(draws));
    for (int64_t block = 0; static_cast<int64_t>(all.size()) < draws; ++block) {
        stats::tRandomStream stream = stats::tRandomStream::ForBlock(seed, static_cast<uint64_t>(block));
        for (int64_t i = 0; i < BayesBlockSize && static_cast<int64_t>(all.size()) < draws; ++i) {
            const real x = 2 * halfChiSquare(stream);
            const real normal = stream.StandardNormal();
            all.push_back(static_cast<double>(z * std::sqrt(x / nu) - normal / rootN));
        }
    }
    return all;
}

// Beyond the draws the estimate keeps (2^20), the limits come from a selection over the
// draws made again pass by pass, holding a bounded number of them. They must be exactly
// the order statistics of all the draws sorted (interpolated as SampleQuantile does), on
// any number of threads. The second case's posterior is so narrow (n = 10^9) that all its
// draws share the first level's bucket, so the selection needs its deeper levels.
TEST(EstimateBayes, BeyondTheKeptDrawsTheLimitsAreTheExactOrderStatistics)
{
    struct Case {
        const char* name;
        double mean, sd;
        int32_t n;
        double score, level;
        IntervalKind kind;
    };
    const Case cases[] = {
        {"worked example, 95% two-sided", 100, 15, 10, 70, 95, IntervalKind::TwoSided},
        {"n 10^9, 90% lower", 0, 1, 1000000000, 1.5, 90, IntervalKind::Lower},
    };
    const int64_t draws = 3 * (int64_t{1} << 20) + 12345;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> all = AllDraws(c.mean, c.sd, c.n, c.score, draws, 11);
        std::vector<double> copy = all;
        const double q = c.kind == IntervalKind::TwoSided ? (100 - c.level) / 200 : (100 - c.level) / 100;
        const double expectedLower = SampleQuantile(copy, q);
        copy = all;
        const double expectedUpper = SampleQuantile(copy, (100 + c.level) / 200);
        for (const unsigned threads : {1u, 4u}) {
            const BayesEstimate b = EstimateBayes(c.mean, c.sd, c.n, c.score, c.level, c.kind, draws, 11, threads);
            EXPECT_EQ(Full(*b.limits.effect.lower), Full(expectedLower)) << threads << " threads";
            if (c.kind == IntervalKind::TwoSided) {
                EXPECT_EQ(Full(*b.limits.effect.upper), Full(expectedUpper)) << threads << " threads";
            }
        }
    }
}

TEST(EstimateBayes, PercentageLimitsArePhiOfTheEffectLimits)
{
    // The quantiles of the p_i are Phi of those of the z_i (Phi increases), up to the
    // interpolation between neighbouring order statistics, which is far below 1e-6 here.
    const BayesEstimate b = EstimateBayes(100, 15, 10, 70, 99, IntervalKind::TwoSided, 200000, 3, 1);
    auto phi = [](double x) { return 50 * std::erfc(-x / std::sqrt(2.0)); };
    EXPECT_NEAR(*b.limits.percent.lower, phi(*b.limits.effect.lower), 1e-6);
    EXPECT_NEAR(*b.limits.percent.upper, phi(*b.limits.effect.upper), 1e-6);
}

TEST(EstimateBayes, RefusesArgumentsOutsideItsRange)
{
    EXPECT_THROW(EstimateBayes(100, 15, 1, 70, 95, IntervalKind::TwoSided, 10, 1, 1), std::invalid_argument);
    EXPECT_THROW(EstimateBayes(100, 0, 10, 70, 95, IntervalKind::TwoSided, 10, 1, 1), std::invalid_argument);
    EXPECT_THROW(EstimateBayes(100, 15, 10, 70, 95, IntervalKind::TwoSided, 0, 1, 1), std::invalid_argument);
    EXPECT_THROW(EstimateBayes(100, 15, 10, 70, 99.95, IntervalKind::TwoSided, 10, 1, 1), std::invalid_argument);
    // A single draw is an estimate (every quantile is that draw).
    const BayesEstimate single = EstimateBayes(100, 15, 10, 70, 95, IntervalKind::TwoSided, 1, 1, 1);
    EXPECT_EQ(*single.limits.effect.lower, *single.limits.effect.upper);
}

}  // namespace
