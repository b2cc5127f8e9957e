// tSample_moments: n, the means, the standard deviations (divisor n - 1) and the
// correlations of k columns of complete rows, accumulated in one pass in memory
// independent of n.
//
// Method: each column is shifted by its value in the first row, K_j, so that the sums
// below are small when the data sit far from zero (1e9 + a small spread) and the final
// cancellation is bounded: K_j is one of the values, and no value lies further than
// sqrt((n - 1) / n) times the root of the sum of squared deviations from the mean, so
// sum d^2 <= n sum (x - mean)^2 whatever the offset. The deviations d_j = x_j - K_j are
// formed exactly (two-sum), and sum d_j and sum d_j d_l are accumulated in a pair of
// long doubles (about 128 bits: error-free two-sum and two-product, products split in
// halves of 32 bits), as are the closing mean = K + S_j / n, C_jl = S_jl - S_j S_l / n,
// SD = sqrt(C_jj / (n - 1)) and r = C_jl / sqrt(C_jj C_ll). Each pair is rounded to the
// nearest double once, at the end.
// Accuracy: the accumulated error is below about n^2 2^-127 sqrt(C_jj C_ll), about
// 3e-27 relative for a million rows, so the SD and r are the exactly rounded values
// except within that distance of a rounding midpoint (r near 0 is accurate to about
// 3e-27 absolutely); the mean is exactly rounded unless the values cancel to a mean below
// about 1e-30 of their magnitude. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace stats {

// An unevaluated sum hi + lo of two long doubles, |lo| <= half an ulp of hi.
struct tWide_real {
    long double hi = 0;
    long double lo = 0;
};

class tSample_moments {
public:
    explicit tSample_moments(std::size_t columns);

    // One complete row: one finite value per column.
    void Add(std::span<const double> row);

    std::size_t Columns() const { return columns_; }
    std::int64_t Count() const { return n_; }

    // The mean of a column; needs Count() >= 1 (std::domain_error otherwise).
    double Mean(std::size_t column) const;
    // The standard deviation, divisor n - 1; needs Count() >= 2. 0 when the column's
    // values are all equal.
    double StdDev(std::size_t column) const;
    // The correlation of two columns; needs Count() >= 2 and both SDs above 0.
    double Correlation(std::size_t a, std::size_t b) const;

private:
    tWide_real CrossDeviations(std::size_t a, std::size_t b) const;  // C_ab
    std::size_t PairIndex(std::size_t a, std::size_t b) const;

    std::size_t columns_;
    std::int64_t n_ = 0;
    std::vector<double> shift_;          // K_j, the first row
    std::vector<tWide_real> sum_;        // sum d_j
    std::vector<tWide_real> products_;   // sum d_j d_l, j <= l, row by row of the upper triangle
    std::vector<tWide_real> deviation_;  // the current row's d_j
};

// The nearest double to hi + lo.
double RoundToDouble(tWide_real x);

}  // namespace stats
