// Poisson and binomial terms by the saddle-point form (PoissonTerms.h gives the method).
#include "PoissonTerms.h"

#include <cmath>

#include "LogGamma.h"

namespace stats {

real Deviance(real k, real lambda)
{
    if (std::fabs(k - lambda) < 0.1L * (k + lambda)) {
        const real v = (k - lambda) / (k + lambda);
        const real v2 = v * v;
        real sum = (k - lambda) * v;
        real power = 2 * k * v;
        for (int j = 1; j < 200; ++j) {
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
