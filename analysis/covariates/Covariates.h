#pragma once
// An individual's score compared with a control sample once up to five covariates (age,
// years of education, ...) are allowed for, from the controls' summary statistics alone:
// the regression of the test on the covariates is rebuilt from means, SDs and correlations,
// and the individual's score is compared with the score predicted for someone with the
// same covariate values. With no covariate this is the plain single-case analysis.
//
// With R_xx the covariates' correlation matrix, r_xy their correlations with the test and
// z0 the individual's standardised covariate values (x_j - m_j) / s_j:
//   beta = R_xx^-1 r_xy, R^2 = r_xy . beta, predicted = m_y + s_y beta . z0,
//   df = n - k - 1, s_yx = s_y sqrt((1 - R^2)(n - 1) / df),
//   theta = 1 / n + z0' R_xx^-1 z0 / (n - 1),
//   t = (y - predicted) / (s_yx sqrt(1 + theta)) on df degrees of freedom,
//   effect size z = (y - predicted) / s_yx; c = z / sqrt(theta) is taken as an observation
//   of a non-central t on df degrees of freedom, and the noncentralities at which c is its
//   1 - (1 - L) / 2 and (1 - L) / 2 points, times sqrt(theta), are the limits on z;
//   100 Phi of those are the limits on the percentage below the score.
// R_xx is factorised by Cholesky in long double; the factor also gives R^2 and theta.
// No Qt.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "CaseOptions.h"
#include "EntryRules.h"

inline constexpr int MaxCovariates = 5;

// One covariate as the controls' summary statistics give it, with the individual's value.
struct Covariate {
    double mean = 0;        // control mean m_j
    double sd = 0;          // control SD s_j, greater than 0
    double value = 0;       // the individual's value x_j
    double rWithTest = 0;   // correlation r_jy with the test, strictly between -1 and 1
};

// The correlation of two covariates, numbered from 1 in the order they are given.
struct CovariatePairCorrelation {
    int first = 0;
    int second = 0;
    double r = 0;
};

struct CovariateEntries {
    double testMean = 0;         // m_y
    double testSd = 0;           // s_y, greater than 0
    double sampleSizeValue = 0;  // n, a whole number greater than k + 1
    double score = 0;            // the individual's score y
    std::vector<Covariate> covariates;                 // 0 to MaxCovariates
    std::vector<CovariatePairCorrelation> correlations;  // every pair i < j exactly once
    CaseOptions options;  // its level and kind of interval; the method must be classical
};

struct CovariateResult {
    int32_t n = 0;
    int32_t k = 0;               // number of covariates
    int32_t df = 0;              // n - k - 1
    double r_squared = 0;        // R^2 of the test on the covariates
    double theta = 0;            // 1 / n + z0' R_xx^-1 z0 / (n - 1)
    double predicted = 0;        // the score predicted from the covariates
    double s_yx = 0;             // standard error of estimate
    double t = 0;
    double one_tailed = 0;       // P(T_df beyond |t|)
    double two_tailed = 0;       // twice one_tailed
    double percent_below = 0;    // 100 P(T_df < t)
    double effect_size = 0;      // (y - predicted) / s_yx
    CaseOptions options;         // as given: the level and kind of the limits
    // The limits; a one-sided interval leaves the other side empty, and none are given
    // for df < 2 (as the plain analysis gives none for fewer than three controls).
    std::optional<double> effect_lower;
    std::optional<double> effect_upper;
    std::optional<double> lower_pct;
    std::optional<double> upper_pct;
};

// The analysis, or the refusal of the input whose rule a value breaks, in the rule's words
// and under the input's name in the description ("sd", "covariate_2_r",
// "covariate_correlation_1_2": an SD <= 0, a correlation outside (-1, 1), a number that is
// not finite), of n not above k + 1 (CheckSampleAboveCovariates), of correlations that make
// no positive definite matrix (CorrelationsRefusal), or of a level outside [50, 99.9]
// (CheckCaseOptionValues). Throws std::invalid_argument for entries that are no case of the
// description (more than MaxCovariates covariates, a pair of covariates missing, given
// twice or naming no covariate, the Bayesian method), std::domain_error for numbers too
// large to give finite results. Errors of the distribution library pass to the caller.
std::variant<CovariateResult, Refusal> AnalyseWithCovariates(const CovariateEntries& entries);

// The check across inputs of n: greater than k + 1 with k covariates.
std::optional<Refusal> CheckSampleAboveCovariates(double n, int k);

// The refusal of correlations that make no positive definite correlation matrix of the
// covariates and the test (CorrelationsPositiveDefinite false), naming each correlation.
Refusal CorrelationsRefusal(const CovariateEntries& entries);

// True when the correlations (with the test and of each pair, every pair given once) make
// a positive definite correlation matrix of the covariates and the test, as the analysis
// needs (its pivots above the threshold at which it refuses them).
bool CorrelationsPositiveDefinite(const CovariateEntries& entries);
