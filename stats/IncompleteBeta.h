// The regularized incomplete beta function I_x(a, b), both tails computed directly.
//
//   The continued fraction of I_x(a, b) (even and odd steps, renormalised each step) on
//   the side where it converges, x < (a + 1) / (a + b + 2), and of I_y(b, a) on the other;
//   the tail asked for is that value or 1 minus it, and the converging side is never below
//   about 0.1, so both tails are relatively accurate. The front x^a y^b / B(a, b) is formed
//   from logarithms, ln x as ln(1 - y) when x is near 1. Stops at SeriesTolerance.
//   Range: a, b > 0; x, y = 1 - x in [0, 1], both given by the caller.
#pragma once

#include "KernelConstants.h"

namespace stats {

// Continued fraction of the incomplete beta function at x, given y = 1 - x as well (see the
// .cpp: near x = 1 its odd steps are formed from y). No checks.
real BetaContinuedFraction(real x, real y, real a, real b);

// I_x(a, b) (upper false) or 1 - I_x(a, b) (upper true) given both x and
// y = 1 - x, so that a caller who knows y without cancellation passes it.
// The side of the continued fraction that converges is evaluated and the
// other tail, when asked for, is 1 minus it; that side is never below about
// 0.1, so both tails are relatively accurate. Errors propagate.
real IncompleteBetaTail(real x, real y, real a, real b, bool upper);

// The same with the front x^a y^b / B(a, b) given by a caller who has formed it already
// (the non-central t forms it from logarithms it keeps). Errors propagate.
real IncompleteBetaTailFromFront(real x, real y, real a, real b, real front, bool upper);

}  // namespace stats
