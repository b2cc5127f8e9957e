// The score allowing for covariates: checks of the entries, the Cholesky factor of the
// covariates' correlation matrix, the regression quantities, the test and the limits.
//
// With R_xx = L L' (L lower triangular), w = L^-1 r_xy and u = L^-1 z0:
//   R^2 = w . w, beta . z0 = w . u, z0' R_xx^-1 z0 = u . u,
// so beta itself is never formed. 1 - R^2 is the last pivot of the Cholesky factor of the
// whole correlation matrix of the covariates and the test (test last): the whole matrix
// is positive definite exactly when every pivot of R_xx and 1 - R^2 are positive.
//
// The difference y - predicted is formed as (y - m_y) - s_y (w . u), never through the
// intercept a = m_y - sum b_j m_j, which would cancel for covariates far from zero.
//
// The factor, the solves, R^2, 1 - R^2 and theta are carried in quadruple precision (113-bit
// significand) where the compiler has it: an ill-conditioned matrix loses about log10 of
// its condition number in digits (a smallest eigenvalue of 2.5e-10 cost a long double's
// result seven of its 19 digits), and 1 - R^2 at r = 0.99999999999 cancels eleven of them.
// With 34 digits to start from the doubles printed keep all of theirs.
#include "Covariates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>

#include "CaseOptionText.h"
#include "ConfidenceLimits.h"
#include "EffectSize.h"
#include "EntryRules.h"
#include "distrib.h"

using stats::real;

namespace {

// A pivot of the Cholesky factor at or below this (on a matrix with unit diagonal) counts
// as singular: the matrix is then refused as not positive definite. Rounding in long
// double leaves pivots of about 1e-18 on an exactly singular matrix, and a pivot of 1e-12
// would already cost the results six of their digits.
constexpr real SingularPivot = 1e-12L;

#if defined(__SIZEOF_FLOAT128__)
using wide = __float128;
#else
using wide = long double;  // where long double is itself the widest type
#endif

using Matrix = std::array<std::array<wide, MaxCovariates>, MaxCovariates>;
using Vector = std::array<wide, MaxCovariates>;

// sqrt in wide: the long double root refined by two Newton steps (each doubles the correct
// digits: 19 to 38, beyond the 34 of the type).
wide Sqrt(wide x)
{
    if (!(x > 0))
        return std::sqrt(static_cast<real>(x));
    wide y = std::sqrt(static_cast<real>(x));
    y = (y + x / y) / 2;
    y = (y + x / y) / 2;
    return y;
}

std::string Number(int i)
{
    return std::to_string(i);
}

std::string MemberName(int j, std::string_view member)
{
    return "covariate_" + Number(j + 1) + "_" + std::string(member);
}

std::string PairName(int i, int j)
{
    return "covariate_correlation_" + Number(i) + "_" + Number(j);
}

// Each value against its input's rule (CovariateAnalysis.cpp), then n above k + 1 and the
// options. Entries that are not a case of the description (more than MaxCovariates
// covariates, the pairs not every pair once, the Bayesian method) are a caller's fault.
std::optional<Refusal> CheckEntries(const CovariateEntries& e)
{
    const int k = static_cast<int>(e.covariates.size());
    if (k > MaxCovariates)
        throw std::invalid_argument("At most " + Number(MaxCovariates) + " covariates can be allowed for; " +
                                    Number(k) + " were given.");
    for (const auto& [name, rule, value] : {std::tuple{"mean", EntryRule::AnyNumber, e.testMean},
                                            std::tuple{"sd", EntryRule::Positive, e.testSd},
                                            std::tuple{"n", EntryRule::SampleSize, e.sampleSizeValue},
                                            std::tuple{"score", EntryRule::AnyNumber, e.score}})
        if (auto refusal = CheckValue(name, rule, value))
            return refusal;
    for (int j = 0; j < k; ++j) {
        const Covariate& c = e.covariates[static_cast<std::size_t>(j)];
        for (const auto& [member, rule, value] : {std::tuple{"mean", EntryRule::AnyNumber, c.mean},
                                                  std::tuple{"sd", EntryRule::Positive, c.sd},
                                                  std::tuple{"value", EntryRule::AnyNumber, c.value},
                                                  std::tuple{"r", EntryRule::Correlation, c.rWithTest}})
            if (auto refusal = CheckValue(MemberName(j, member), rule, value))
                return refusal;
    }

    std::array<std::array<bool, MaxCovariates>, MaxCovariates> given{};
    for (const CovariatePairCorrelation& pair : e.correlations) {
        if (pair.first < 1 || pair.second < 1 || pair.first > k || pair.second > k || pair.first == pair.second)
            throw std::invalid_argument("The correlation between covariates " + Number(pair.first) + " and " +
                                        Number(pair.second) + " is not one of a pair of the " + Number(k) +
                                        " covariates.");
        bool& seen = given[static_cast<std::size_t>(std::min(pair.first, pair.second) - 1)]
                          [static_cast<std::size_t>(std::max(pair.first, pair.second) - 1)];
        if (seen)
            throw std::invalid_argument("The correlation between covariates " + Number(pair.first) + " and " +
                                        Number(pair.second) + " is given more than once.");
        seen = true;
        if (auto refusal = CheckValue(PairName(std::min(pair.first, pair.second), std::max(pair.first, pair.second)),
                                      EntryRule::Correlation, pair.r))
            return refusal;
    }
    for (int i = 0; i < k; ++i)
        for (int j = i + 1; j < k; ++j)
            if (!given[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)])
                throw std::invalid_argument("The correlation between covariates " + Number(i + 1) + " and " +
                                            Number(j + 1) + " is missing.");

    if (auto refusal = CheckSampleAboveCovariates(e.sampleSizeValue, k))
        return refusal;
    if (auto refusal = CheckCaseOptionValues(e.options))
        return refusal;
    if (e.options.method != EstimateMethod::Classical)
        throw std::invalid_argument("The score allowing for covariates is computed by the classical method only.");
    return std::nullopt;
}

// Cholesky factor of the k x k matrix a (lower triangle used) into l; false when a pivot
// is not above SingularPivot.
bool Cholesky(const Matrix& a, int k, Matrix& l)
{
    for (int j = 0; j < k; ++j) {
        wide pivot = a[j][j];
        for (int m = 0; m < j; ++m)
            pivot -= l[j][m] * l[j][m];
        if (!(pivot > SingularPivot))
            return false;
        l[j][j] = Sqrt(pivot);
        for (int i = j + 1; i < k; ++i) {
            wide s = a[i][j];
            for (int m = 0; m < j; ++m)
                s -= l[i][m] * l[j][m];
            l[i][j] = s / l[j][j];
        }
    }
    return true;
}

// x = L^-1 b by forward substitution.
Vector ForwardSolve(const Matrix& l, int k, const Vector& b)
{
    Vector x{};
    for (int i = 0; i < k; ++i) {
        wide s = b[i];
        for (int m = 0; m < i; ++m)
            s -= l[i][m] * x[m];
        x[i] = s / l[i][i];
    }
    return x;
}

wide Dot(const Vector& a, const Vector& b, int k)
{
    wide s = 0;
    for (int i = 0; i < k; ++i)
        s += a[i] * b[i];
    return s;
}

}  // namespace

std::optional<Refusal> CheckSampleAboveCovariates(double n, int k)
{
    if (n > k + 1)
        return std::nullopt;
    return Refusal{"n",
                   "must be greater than k + 1 = " + Number(k + 1) + " with " + Number(k) +
                       (k == 1 ? " covariate" : " covariates"),
                   GivenText(n)};
}

Refusal CorrelationsRefusal(const CovariateEntries& e)
{
    std::string given;
    auto add = [&given](const std::string& name, double r) {
        given += (given.empty() ? "" : ", ") + name + " " + GivenText(r);
    };
    const int k = static_cast<int>(e.covariates.size());
    for (int j = 0; j < k; ++j)
        add(MemberName(j, "r"), e.covariates[static_cast<std::size_t>(j)].rWithTest);
    for (const CovariatePairCorrelation& pair : e.correlations)
        add(PairName(pair.first, pair.second), pair.r);
    return Refusal{"correlations",
                   "must make a positive definite correlation matrix of the covariates and the test: these are "
                   "not positive definite (no set of scores can have them), or so close to it that the results "
                   "would carry no reliable digits",
                   given};
}

std::variant<CovariateResult, Refusal> AnalyseWithCovariates(const CovariateEntries& e)
{
    if (auto refusal = CheckEntries(e))
        return *refusal;

    const int k = static_cast<int>(e.covariates.size());
    CovariateResult r;
    r.n = static_cast<int32_t>(e.sampleSizeValue);
    r.k = k;
    r.df = r.n - k - 1;
    r.options = e.options;

    // 1. R_xx, r_xy and z0.
    Matrix rxx{};
    Vector rxy{};
    Vector z0{};
    for (int j = 0; j < k; ++j) {
        const Covariate& c = e.covariates[static_cast<std::size_t>(j)];
        rxx[j][j] = 1;
        rxy[j] = c.rWithTest;
        z0[j] = (static_cast<wide>(c.value) - c.mean) / c.sd;
    }
    for (const CovariatePairCorrelation& pair : e.correlations) {
        rxx[pair.first - 1][pair.second - 1] = pair.r;
        rxx[pair.second - 1][pair.first - 1] = pair.r;
    }

    // 2. Cholesky factor; the whole matrix's last pivot is 1 - R^2.
    Matrix l{};
    if (!Cholesky(rxx, k, l))
        return CorrelationsRefusal(e);
    const auto w = ForwardSolve(l, k, rxy);
    const auto u = ForwardSolve(l, k, z0);
    const wide rSquared = Dot(w, w, k);
    const wide unexplained = 1 - rSquared;
    if (!(unexplained > SingularPivot))
        return CorrelationsRefusal(e);

    // 3. Regression quantities.
    const wide n = r.n;
    const wide wideDf = r.df;
    const real df = r.df;
    const wide sy = e.testSd;
    const wide wideShift = sy * Dot(w, u, k);  // predicted - m_y
    const wide wideDifference = (static_cast<wide>(e.score) - e.testMean) - wideShift;
    const wide wideSyx = sy * Sqrt(unexplained * (n - 1) / wideDf);
    const wide wideTheta = 1 / n + Dot(u, u, k) / (n - 1);
    const auto shift = static_cast<real>(wideShift);
    const auto syx = static_cast<real>(wideSyx);
    const auto theta = static_cast<real>(wideTheta);
    const auto t = static_cast<real>(wideDifference / (wideSyx * Sqrt(1 + wideTheta)));
    const auto z = static_cast<real>(wideDifference / wideSyx);
    // Finite in long double is not enough: the results are doubles.
    for (const real value : {t, z, e.testMean + shift, syx, z / std::sqrt(theta)})
        if (!std::isfinite(static_cast<double>(value)))
            throw std::domain_error("The numbers entered are too large to analyse.");

    r.r_squared = static_cast<double>(rSquared);
    r.theta = static_cast<double>(theta);
    r.predicted = static_cast<double>(e.testMean + wideShift);
    r.s_yx = static_cast<double>(syx);
    r.t = static_cast<double>(t);
    r.effect_size = static_cast<double>(z);

    // 4. The test: each tail of the t distribution computed as a lower tail (by symmetry
    // P(T > x) = P(T < -x)), never as one minus the other.
    const stats::tT_distribution studentT(df);
    const real beyond = studentT.Cdf(-std::fabs(t));
    r.one_tailed = static_cast<double>(beyond);
    r.two_tailed = static_cast<double>(2 * beyond);
    r.percent_below = static_cast<double>(100 * studentT.Cdf(t));

    // 5. The limits, on c = z / sqrt(theta), for two or more degrees of freedom.
    if (r.df >= 2) {
        const real c = z / std::sqrt(theta);
        const real rootTheta = std::sqrt(theta);
        const stats::tNormal_distribution normal(0, 1);
        const LimitProbabilities p = ProbabilitiesForLimits(e.options.levelPercent, e.options.interval);
        if (p.forLower) {
            const real effect = NoncentralityForQuantile(df, c, *p.forLower) * rootTheta;
            r.effect_lower = static_cast<double>(effect);
            r.lower_pct = static_cast<double>(100 * normal.Cdf(effect));
        }
        if (p.forUpper) {
            const real effect = NoncentralityForQuantile(df, c, *p.forUpper) * rootTheta;
            r.effect_upper = static_cast<double>(effect);
            r.upper_pct = static_cast<double>(100 * normal.Cdf(effect));
        }
    }
    return r;
}

bool CorrelationsPositiveDefinite(const CovariateEntries& e)
{
    // The factorisation of AnalyseWithCovariates: every pivot of R_xx and 1 - R^2 positive.
    const int k = static_cast<int>(e.covariates.size());
    Matrix rxx{};
    Vector rxy{};
    for (int j = 0; j < k; ++j) {
        rxx[j][j] = 1;
        rxy[j] = e.covariates[static_cast<std::size_t>(j)].rWithTest;
    }
    for (const CovariatePairCorrelation& pair : e.correlations) {
        rxx[pair.first - 1][pair.second - 1] = pair.r;
        rxx[pair.second - 1][pair.first - 1] = pair.r;
    }
    Matrix l{};
    if (!Cholesky(rxx, k, l))
        return false;
    const auto w = ForwardSolve(l, k, rxy);
    return 1 - Dot(w, w, k) > SingularPivot;
}
