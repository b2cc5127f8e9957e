// The regularized incomplete gamma function, both tails computed directly.
//
//   P(a, x) by its power series (x < a + 1), Q(a, x) by its continued fraction (x >= a + 1,
//   Lentz-free forward recurrences renormalised at each step), and Q for a shape below 1
//   with x < a + 1 by the series of the lower function with every difference from 1 formed
//   by expm1 (Q is then about a E1(x), as small as the shape). Each stops at
//   SeriesTolerance. The common front x^a e^-x / Gamma(a) is formed from its logarithm,
//   combined before cancellation for a large shape (LnGammaFront).
//   Range: a > 0, 0 <= x <= HugeValue.
#pragma once

#include "KernelConstants.h"

namespace stats {

// ln(x^a e^-x / Gamma(a)), the front of both forms of the incomplete gamma
// function (x times the gamma density), without cancellation for a large a.
real LnGammaFront(real x, real a);

// P(a, x) by its series, stopping at SeriesTolerance. No checks.
real GammaSeries(real x, real a);

// Q(a, x) by its continued fraction. No checks.
real GammaContinuedFraction(real x, real a);

// P(a, x) with argument checks; the point x first, the shape a second.
// Relatively accurate wherever it is below about 0.9: x < a + 1 sums the
// series, otherwise 1 - Q with Q from the continued fraction (Q < 0.6 there).
real IncompleteGammaP(real x, real a);

// Q(a, x) = 1 - P(a, x), the upper tail, with the same checks; relatively
// accurate down to the smallest extended number: x >= a + 1 evaluates the
// continued fraction; below that a shape under 1 (Q near a E1(x), as small as
// the shape) sums its own series, and a shape of 1 or more takes 1 - P with
// P below 0.87.
real IncompleteGammaQ(real x, real a);

}  // namespace stats
