// Poisson and binomial terms by the saddle-point form (PoissonTerms.h gives the method).
#include "PoissonTerms.h"

#include <cmath>

#include "LogGamma.h"

namespace stats {

namespace {

// The series in v = (k - lambda) / (k + lambda) serves for |v| < DevianceSeriesWithin: its
// terms fall by v^2 < 0.01 each, so DevianceTermsAtMost bounds a loop that ends at the
// extended rounding after ten terms.
constexpr real DevianceSeriesWithin = 0.1L;
constexpr int DevianceTermsAtMost = 200;

}  // namespace

real Deviance(real k, real lambda)
{
    return Deviance(k, lambda, k - lambda);
}

real Deviance(real k, real lambda, real difference)
{
    if (std::fabs(difference) < DevianceSeriesWithin * (k + lambda)) {
        const real v = difference / (k + lambda);
        const real v2 = v * v;
        real sum = difference * v;
        real power = 2 * k * v;
        for (int j = 1; j < DevianceTermsAtMost; ++j) {
            power *= v2;
            const real next = sum + power / (2 * j + 1);
            if (next == sum)
                break;
            sum = next;
        }
        return sum;
    }
    return k * std::log(k / lambda) + lambda - k;
}

// StirlingCorrection(k) = ln Gamma(k + 1) - (k + 1/2) ln k + k - ln(2 pi) / 2 as well (since
// ln Gamma(k + 1) = ln Gamma(k) + ln k), accurate from k = 30 on.
real SaddlePointPoisson(real k, real lambda)
{
    return std::exp(-StirlingCorrection(k) - Deviance(k, lambda) - (LnTwoPi + std::log(k)) / 2);
}

real LnBinomialFront(real a, real m, real x, real y, real lnFront, real lnx, real lny)
{
    if (a < DevianceFrom || m < DevianceFrom)
        return lnFront + a * lnx + m * lny;
    const real n = a + m;
    return std::log(a * m / n) + StirlingCorrection(n) - StirlingCorrection(a) - StirlingCorrection(m) - Deviance(a, n * x) -
           Deviance(m, n * y) + (std::log(n / (a * m)) - LnTwoPi) / 2;
}

}  // namespace stats
