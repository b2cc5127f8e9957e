// Poisson and binomial terms by the saddle-point (deviance) form, without the cancellation
// of their large logarithms.
//
//   Deviance(k, lambda) = k ln(k / lambda) + lambda - k (nmath's bd0): near k = lambda by
//     its series in v = (k - lambda) / (k + lambda), 2 k v^3 / 3 + 2 k v^5 / 5 + ...,
//     otherwise directly.
//   SaddlePointPoisson(k, lambda) = exp(-S(k) - bd0(k, lambda)) / sqrt(2 pi k), the Poisson
//     probability, S = StirlingCorrection; keeps the extended rounding where the direct
//     exp(k ln lambda - lambda - ln Gamma(k + 1)) carries lambda ln(lambda) 1e-19.
//   LnBinomialFront: ln(x^a y^m / B(a, m)), x + y = 1, by the same form of the binomial term
//     when a and m are both from DevianceFrom = 50 on (where Stirling's series is accurate
//     to 1e-21).
#pragma once

#include "KernelConstants.h"

namespace stats {

// Both shapes from here on take the saddle-point form in LnBinomialFront.
inline constexpr real DevianceFrom = 50;

// k ln(k / lambda) + lambda - k without cancellation, k, lambda > 0.
real Deviance(real k, real lambda);

// The same given the difference k - lambda as well, for a caller who forms it without the
// rounding of lambda (at k = 1e9 a rounded lambda = k v^2 carries 1e-10, 5e-15 of a
// difference of 2e4).
real Deviance(real k, real lambda, real difference);

// The Poisson probability of k >= 50 at the mean lambda by the saddle-point form.
real SaddlePointPoisson(real k, real lambda);

// ln(x^a y^m / B(a, m)), x + y = 1, given lnFront = -ln B(a, m) and lnx, lny (see
// LogOfOneMinus). Below DevianceFrom it is lnFront + a lnx + m lny; from there on, where
// those three terms are each of size (a + m) ln 2 or more and cancel to the size of
// ln(a + m) (their roundings reach 7e-14 at nu = 10^6, delta = 1000), the saddle-point form
//   ln(a m / n) + S(n) - S(a) - S(m) - bd0(a, n x) - bd0(m, n y) + ln(n / (2 pi a m)) / 2,
// n = a + m.
real LnBinomialFront(real a, real m, real x, real y, real lnFront, real lnx, real lny);

}  // namespace stats
