// The W test of normality for small samples: W, the squared correlation of the ordered
// values with the approximate expected normal order statistics scaled to unit length, and
// its p-value, for 3 to 5000 values.
//
// Coefficients: m_i = Phi^-1((i - 3/8) / (n + 1/4)); the two outermost coefficients of
// each end are polynomials in u = 1 / sqrt(n) added to m_i / |m| (one pair for n = 4 and
// 5), the others m_i rescaled so that the coefficients have unit length; for n = 3 they
// are -sqrt(1/2), 0, sqrt(1/2).
// p-value: for n = 3 the exact distribution, p = (6 / pi)(asin sqrt W - asin sqrt(3/4));
// for 4 <= n <= 11, -ln(gamma - ln(1 - W)) with gamma = 0.459 n - 2.273, and for
// n >= 12, ln(1 - W), are taken as normal with a mean and an SD given by polynomials in
// n (in ln n for n >= 12), and p is the upper tail of that normal (computed directly).
// This is the normalising approximation of algorithm AS R94, the one R's shapiro.test
// computes; for 4 <= n <= 11 and ln(1 - W) >= gamma the approximation has no value and
// p is given as the token 1e-99 (W is then far below anything a normal sample gives).
// Everything is computed in long double from the ordered values. No Qt.
#pragma once

#include <cstddef>
#include <span>

namespace stats {

inline constexpr std::size_t NormalityMinValues = 3;
inline constexpr std::size_t NormalityMaxValues = 5000;

struct tNormality_w {
    double w = 0;  // W, in (0, 1]
    double p = 0;  // its p-value: small values of W are evidence against normality
};

// W and its p-value. Throws std::domain_error for fewer than NormalityMinValues or more
// than NormalityMaxValues values, or values that are all equal.
tNormality_w NormalityW(std::span<const double> values);

// Phi^-1(p) of the standard normal for 0 < p <= 1/2: a rational first approximation
// (absolute error below 4.5e-4), then third-order steps (Newton's corrected for the
// curvature) on the directly computed lower tail until a step no longer shrinks or falls
// below 1e-19 |z|.
long double NormalQuantileLowerHalf(long double p);

}  // namespace stats
