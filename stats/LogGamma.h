// Log-gamma and its differences.
//
//   LnGamma: the C library's extended-precision lgammal.
//   LnGammaRatio, LnBeta: differences of log-gammas without the cancellation of the large
//     terms, by Stirling's series from StirlingFrom = 30 on.
//   StirlingCorrection: ln Gamma(x) - ((x - 1/2) ln x - x + ln(2 pi) / 2), Stirling's
//     series to the term 1 / (156 x^13); the first omitted term, 3617 / (122400 x^15), is
//     below 3e-24 at x = 30 (nmath's stirlerr for large arguments).
//   LnGammaOnePlus: ln Gamma(1 + a) for 0 <= a < 1 by the power series in a with the
//     coefficients zeta(k) - 1, relatively accurate as a tends to 0.
#pragma once

#include "KernelConstants.h"

namespace stats {

// ln Gamma(x) for x > 0, to the extended rounding (lgammal).
real LnGamma(real x);

// ln Gamma(x + h) - ln Gamma(x) for x > 0, h >= 0, without the cancellation
// of the two log-gammas when x is large (Stirling's series from x = 30 on).
real LnGammaRatio(real x, real h);

// ln B(a, b) = ln Gamma(a) + ln Gamma(b) - ln Gamma(a + b), accurate when one
// argument is large (through LnGammaRatio).
real LnBeta(real a, real b);

// ln Gamma(x) - ((x - 1/2) ln x - x + ln(2 pi) / 2), Stirling's series, for
// x >= 30 (its first omitted term, 3617 / (122400 x^15), is below 3e-24 there).
real StirlingCorrection(real x);

// ln Gamma(1 + a) for 0 <= a < 1, relatively accurate as a tends to 0.
real LnGammaOnePlus(real a);

}  // namespace stats
