// Arithmetic of the kernel: the tolerance comparison, the whole-number test, the number
// text of the argument messages, integer and real powers, the floor and truncation to
// int32 that never overflow silently, and ln(1 - y) for a known complement.
#pragma once

#include <cstdint>
#include <string>

#include "KernelConstants.h"
#include "KernelErrors.h"

namespace stats {

// |b - a| < Tolerance.
bool ApproxEqual(real a, real b);

// |x| < HugeValue and x is within Tolerance of the nearest whole number.
bool IsWholeNumber(real x);

// Pattern "0.############" with the locale's decimal separator.
std::string FormatNumber(real x);

// base^n by binary exponentiation.
real PowerInt(real base, int32_t n);

// base^exponent: integer branch for whole exponents up to HugeValue, else
// exp(exponent * ln(base)).
real PowerReal(real base, real exponent);

// Largest whole number not above x; EMathError outside the int32 range.
int32_t FloorInt(real x);

// x truncated towards zero; EMathError outside the int32 range.
int32_t TruncateInt(real x);

// ln x for x = 1 - y, both formed directly: near 1 as ln(1 - y) from the small y,
// which keeps the digits that ln of the rounded x loses (a large power of x
// multiplies that logarithm: 1e9 in the non-central t at delta = 50000).
real LogOfOneMinus(real x, real y);

// p cut to [0, 1]: a probability formed as a sum of terms (1/2 + a sum, Phi(-d) + two sums)
// or as 1 minus a value can leave the unit interval by its last rounding (1 + 3e-18 in the
// non-central t's upper tail at a negative point); every tail the library returns is cut
// where it is formed. A not-a-number passes, for the caller's guard to raise.
inline real ClampProbability(real p)
{
    return p < 0 ? real{0} : p > 1 ? real{1} : p;
}

}  // namespace stats
