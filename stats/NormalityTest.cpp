#include "NormalityTest.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "NormalDistribution.h"
#include "NumericKernel.h"

namespace stats {

namespace {

// The rational approximation of the lower normal quantile, t = sqrt(-2 ln p):
// z = -(t - (c0 + c1 t + c2 t^2) / (1 + d1 t + d2 t^2 + d3 t^3)), |error| < 4.5e-4.
constexpr long double QuantileC0 = 2.515517L;
constexpr long double QuantileC1 = 0.802853L;
constexpr long double QuantileC2 = 0.010328L;
constexpr long double QuantileD1 = 1.432788L;
constexpr long double QuantileD2 = 0.189269L;
constexpr long double QuantileD3 = 0.001308L;
// A third-order step below this part of |z| no longer changes z in long double (epsilon 1.08e-19).
constexpr long double QuantileStepTolerance = 1e-19L;

constexpr long double InverseSqrt2Pi = 0.398942280401432677939946059934381868L;

// Corrections of the two outermost coefficients, in powers u^1 .. u^5 of u = 1 / sqrt(n).
constexpr long double OuterCorrection[5] = {0.221157L, -0.147981L, -2.071190L, 4.434685L, -2.706056L};
constexpr long double NextCorrection[5] = {0.042981L, -0.293762L, -1.752461L, 5.682633L, -3.582633L};

// The normalising transformation's mean and ln SD: cubic in n for 4 <= n <= 11 (with
// gamma linear in n), cubic and quadratic in ln n for n >= 12.
constexpr std::size_t LargeSampleFrom = 12;
constexpr long double GammaConstant = -2.273L, GammaSlope = 0.459L;
constexpr long double SmallMean[4] = {0.5440L, -0.39978L, 0.025054L, -0.0006714L};
constexpr long double SmallLogSd[4] = {1.3822L, -0.77857L, 0.062767L, -0.0020322L};
constexpr long double LargeMean[4] = {-1.5861L, -0.31082L, -0.083751L, 0.0038915L};
constexpr long double LargeLogSd[3] = {-0.4803L, -0.082676L, 0.0030302L};
// The p-value given when the small-sample transformation has no value (ln(1 - W) >= gamma).
constexpr double BeyondTransformationP = 1e-99;

template <std::size_t N>
long double Polynomial(const long double (&c)[N], long double x)
{
    long double value = 0;
    for (std::size_t i = N; i-- > 0;)
        value = value * x + c[i];
    return value;
}

// sum_{k=1..5} c_k u^k
long double Correction(const long double (&c)[5], long double u)
{
    long double value = 0;
    for (std::size_t i = 5; i-- > 0;)
        value = (value + c[i]) * u;
    return value;
}

// The coefficients a_1 .. a_h of the lower half (h = n / 2), all negative; the upper half
// is their mirror image with the sign changed, and the middle one of an odd n is 0.
std::vector<long double> LowerCoefficients(std::size_t n)
{
    const std::size_t half = n / 2;
    std::vector<long double> a(half);
    if (n == 3) {
        a[0] = -std::sqrt(0.5L);
        return a;
    }
    const long double nn = static_cast<long double>(n);
    long double lengthSquared = 0;  // m'm over all n
    for (std::size_t i = 0; i < half; ++i) {
        a[i] = NormalQuantileLowerHalf((static_cast<long double>(i + 1) - 0.375L) / (nn + 0.25L));
        lengthSquared += 2 * a[i] * a[i];
    }
    const long double length = std::sqrt(lengthSquared);
    const long double u = 1 / std::sqrt(nn);
    const std::size_t corrected = n > 5 ? 2 : 1;
    const long double outer = a[0] / length - Correction(OuterCorrection, u);
    const long double next = corrected == 2 ? a[1] / length - Correction(NextCorrection, u) : 0;
    long double rest = lengthSquared - 2 * a[0] * a[0];
    long double restOfUnit = 1 - 2 * outer * outer;
    if (corrected == 2) {
        rest -= 2 * a[1] * a[1];
        restOfUnit -= 2 * next * next;
    }
    const long double scale = std::sqrt(rest / restOfUnit);
    a[0] = outer;
    if (corrected == 2)
        a[1] = next;
    for (std::size_t i = corrected; i < half; ++i)
        a[i] /= scale;
    return a;
}

}  // namespace

long double NormalQuantileLowerHalf(long double p)
{
    if (!(p > 0 && p <= 0.5L))
        throw std::domain_error("the lower normal quantile needs 0 < p <= 1/2 (got " + std::to_string(p) + ")");
    tFloatGuard guard;
    const long double t = std::sqrt(-2 * std::log(p));
    long double z = -(t - (QuantileC0 + t * (QuantileC1 + t * QuantileC2)) /
                              (1 + t * (QuantileD1 + t * (QuantileD2 + t * QuantileD3))));
    long double previous = INFINITY;
    for (;;) {
        const long double density = InverseSqrt2Pi * std::exp(-z * z / 2);
        const long double newton = (tNormal_distribution::Tail(z, false) - p) / density;
        // The Newton step corrected for the curvature (Phi'' / Phi' = -z): third order.
        const long double step = newton / (1 + z * newton / 2);
        z -= step;
        const long double size = std::fabs(step);
        if (size <= QuantileStepTolerance * std::fabs(z) || size >= previous)
            break;
        previous = size;
    }
    return guard.Return(z);
}

tNormality_w NormalityW(std::span<const double> values)
{
    const std::size_t n = values.size();
    if (n < NormalityMinValues || n > NormalityMaxValues)
        throw std::domain_error("the W test of normality needs " + std::to_string(NormalityMinValues) + " to " +
                                std::to_string(NormalityMaxValues) + " values (got " + std::to_string(n) + ")");
    std::vector<long double> x(values.begin(), values.end());
    std::sort(x.begin(), x.end());
    if (x.front() == x.back())
        throw std::domain_error("the W test of normality needs values that are not all equal");

    tFloatGuard guard;
    const std::vector<long double> a = LowerCoefficients(n);
    const auto coefficient = [&](std::size_t i) -> long double {  // a_i of the ordered x_i, 0-based
        if (i < a.size())
            return a[i];
        if (n - 1 - i < a.size())
            return -a[n - 1 - i];
        return 0;  // the middle value of an odd n
    };

    // W as the squared correlation of the coefficients with the ordered values, which
    // neither a shift nor a scale changes: the values are taken from the least one first
    // (exact for values of like magnitude, so that an offset such as 1e9 costs no digits)
    // and then divided by their range, so that their squares stay in range.
    const long double least = x.front();
    const long double range = x.back() - least;
    long double meanX = 0, meanA = 0;
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = (x[i] - least) / range;
        meanX += x[i];
        meanA += coefficient(i);
    }
    meanX /= static_cast<long double>(n);
    meanA /= static_cast<long double>(n);
    long double saa = 0, sxx = 0, sax = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const long double da = coefficient(i) - meanA;
        const long double dx = x[i] - meanX;
        saa += da * da;
        sxx += dx * dx;
        sax += da * dx;
    }
    // 1 - W formed directly, so that W near 1 keeps its digits.
    const long double root = std::sqrt(saa * sxx);
    const long double oneMinusW = std::max(0.0L, (root - sax) * (root + sax) / (saa * sxx));
    tNormality_w result;
    result.w = static_cast<double>(1 - oneMinusW);

    long double p;
    if (n == 3) {
        p = std::max(0.0L, 6 / Pi * (std::asin(std::sqrt(1 - oneMinusW)) - Pi / 3));
    } else if (oneMinusW == 0) {
        p = 1;  // ln(1 - W) = -infinity: the upper tail of everything
    } else {
        const long double nn = static_cast<long double>(n);
        long double y = std::log(oneMinusW);
        long double mean, sd;
        if (n < LargeSampleFrom) {
            const long double gamma = GammaConstant + GammaSlope * nn;
            if (y >= gamma) {
                result.p = BeyondTransformationP;
                guard.Check(result.w);
                return result;
            }
            y = -std::log(gamma - y);
            mean = Polynomial(SmallMean, nn);
            sd = std::exp(Polynomial(SmallLogSd, nn));
        } else {
            const long double logN = std::log(nn);
            mean = Polynomial(LargeMean, logN);
            sd = std::exp(Polynomial(LargeLogSd, logN));
        }
        p = tNormal_distribution::Tail((y - mean) / sd, true);
    }
    result.p = static_cast<double>(guard.Check(p));
    return result;
}

}  // namespace stats
