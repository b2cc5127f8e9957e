// Named constants of the distribution library, each once, with how they relate.
//
//   Tolerance 5e-12: ApproxEqual and the step of the generic quantile search.
//   SeriesTolerance 1e-19: the relative stopping level of every series and continued
//     fraction (extended epsilon is 1.08e-19), so that each result is as accurate as the
//     extended rounding of its terms allows.
//   HugeValue 2^31 - 1: the end of every unbounded support and parameter range.
//   StirlingFrom 30: Stirling's series serves from there (its first omitted term,
//     3617 / (122400 x^15), is below 3e-24 at x = 30).
//   The mathematical constants to 34 digits (mpmath).
#pragma once

#include <numbers>

namespace stats {

// All arithmetic is carried in `real` = long double (80-bit x87 on x86-64).
using real = long double;

// Absolute tolerance of ApproxEqual and the step tolerance of the generic
// quantile search.
inline constexpr real Tolerance = 5e-12L;

// Relative stopping level of every series and continued fraction: a term
// below it no longer changes the extended sum (epsilon is 1.08e-19), so each
// result is as accurate as the extended rounding of its terms allows.
inline constexpr real SeriesTolerance = 1e-19L;

// End of every unbounded support and parameter range: the largest int32.
inline constexpr real HugeValue = 2147483647.0L;

// Stirling's series for log-gammas from this argument on.
inline constexpr real StirlingFrom = 30;

inline constexpr real Pi = std::numbers::pi_v<real>;
inline constexpr real LnTwo = std::numbers::ln2_v<real>;
inline constexpr real SqrtTwo = std::numbers::sqrt2_v<real>;
inline constexpr real LnTwoPi = 1.837877066409345483560659472811235L;       // ln(2 pi)
inline constexpr real InverseRootTwoPi = 0.3989422804014326779399460599343819L;  // 1 / sqrt(2 pi)
inline constexpr real EulerGamma = 0.5772156649015328606065120900824024L;

}  // namespace stats
