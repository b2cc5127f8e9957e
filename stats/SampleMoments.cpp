#include "SampleMoments.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace stats {

namespace {

using wide = tWide_real;

// Splits a long double (64-bit significand) into two halves of at most 32 bits each:
// 2^32 + 1. The products of halves are then exact in long double.
constexpr long double Splitter = 4294967297.0L;

// a + b = s + e exactly.
wide TwoSum(long double a, long double b)
{
    const long double s = a + b;
    const long double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b = s + e exactly, for |a| >= |b| or a == 0.
wide QuickTwoSum(long double a, long double b)
{
    const long double s = a + b;
    return {s, b - (s - a)};
}

// a b = p + e exactly (no overflow: the data are doubles, far inside the long double range).
wide TwoProduct(long double a, long double b)
{
    const long double p = a * b;
    const long double ca = Splitter * a;
    const long double ah = ca - (ca - a);
    const long double al = a - ah;
    const long double cb = Splitter * b;
    const long double bh = cb - (cb - b);
    const long double bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

wide WideAdd(wide x, wide y)
{
    wide s = TwoSum(x.hi, y.hi);
    const wide t = TwoSum(x.lo, y.lo);
    s.lo += t.hi;
    s = QuickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return QuickTwoSum(s.hi, s.lo);
}

wide Negate(wide x) { return {-x.hi, -x.lo}; }

wide Multiply(wide x, wide y)
{
    wide p = TwoProduct(x.hi, y.hi);
    p.lo += x.hi * y.lo + x.lo * y.hi;
    return QuickTwoSum(p.hi, p.lo);
}

// Long division in three partial quotients, each taken from the remainder left so far.
wide Divide(wide x, wide y)
{
    const long double q1 = x.hi / y.hi;
    wide r = WideAdd(x, Negate(Multiply({q1, 0}, y)));
    const long double q2 = r.hi / y.hi;
    r = WideAdd(r, Negate(Multiply({q2, 0}, y)));
    const long double q3 = r.hi / y.hi;
    return WideAdd(QuickTwoSum(q1, q2), {q3, 0});
}

// One Newton step from the long double root: s + (x - s^2) / (2 s).
wide SquareRoot(wide x)
{
    if (x.hi <= 0)
        return {};
    const long double s = std::sqrt(x.hi);
    const wide residual = WideAdd(x, Negate(TwoProduct(s, s)));
    return QuickTwoSum(s, residual.hi / (2 * s));
}

void RequireCount(std::int64_t n, std::int64_t needed, const char* what)
{
    if (n < needed)
        throw std::domain_error(std::string(what) + " needs at least " + std::to_string(needed) + " rows (got " +
                                std::to_string(n) + ")");
}

}  // namespace

double RoundToDouble(tWide_real x)
{
    // hi to the nearest double, then the rest (hi - first, exact, plus lo) added in one
    // correctly rounded double addition; this settles the case where hi lies on a
    // midpoint between doubles and lo says on which side the sum lies.
    const double first = static_cast<double>(x.hi);
    const long double rest = (x.hi - static_cast<long double>(first)) + x.lo;
    return first + static_cast<double>(rest);
}

tSample_moments::tSample_moments(std::size_t columns)
    : columns_(columns), shift_(columns), sum_(columns), products_(columns * (columns + 1) / 2), deviation_(columns)
{
}

std::size_t tSample_moments::PairIndex(std::size_t a, std::size_t b) const
{
    if (a > b)
        std::swap(a, b);
    // Rows of the upper triangle: row a holds columns a..k-1.
    return a * columns_ - a * (a - 1) / 2 + (b - a);
}

void tSample_moments::Add(std::span<const double> row)
{
    if (row.size() != columns_)
        throw std::invalid_argument("a row of " + std::to_string(row.size()) + " values for " +
                                    std::to_string(columns_) + " columns");
    if (n_ == 0)
        shift_.assign(row.begin(), row.end());
    for (std::size_t j = 0; j < columns_; ++j) {
        deviation_[j] = TwoSum(row[j], -static_cast<long double>(shift_[j]));
        sum_[j] = WideAdd(sum_[j], deviation_[j]);
    }
    std::size_t index = 0;
    for (std::size_t a = 0; a < columns_; ++a)
        for (std::size_t b = a; b < columns_; ++b, ++index)
            products_[index] = WideAdd(products_[index], Multiply(deviation_[a], deviation_[b]));
    ++n_;
}

double tSample_moments::Mean(std::size_t column) const
{
    RequireCount(n_, 1, "a mean");
    const wide n{static_cast<long double>(n_), 0};
    return RoundToDouble(WideAdd({shift_.at(column), 0}, Divide(sum_[column], n)));
}

tWide_real tSample_moments::CrossDeviations(std::size_t a, std::size_t b) const
{
    const wide n{static_cast<long double>(n_), 0};
    const wide c = WideAdd(products_[PairIndex(a, b)], Negate(Divide(Multiply(sum_.at(a), sum_.at(b)), n)));
    // Exact data give C_aa >= 0; a rounding below 0 is 0.
    if (a == b && c.hi < 0)
        return {};
    return c;
}

double tSample_moments::StdDev(std::size_t column) const
{
    RequireCount(n_, 2, "a standard deviation");
    const wide df{static_cast<long double>(n_ - 1), 0};
    return RoundToDouble(SquareRoot(Divide(CrossDeviations(column, column), df)));
}

double tSample_moments::Correlation(std::size_t a, std::size_t b) const
{
    RequireCount(n_, 2, "a correlation");
    const wide caa = CrossDeviations(a, a);
    const wide cbb = CrossDeviations(b, b);
    if (caa.hi == 0 || cbb.hi == 0)
        throw std::domain_error("a correlation needs two columns whose values are not all equal");
    const double r = RoundToDouble(Divide(CrossDeviations(a, b), SquareRoot(Multiply(caa, cbb))));
    return std::fmax(-1.0, std::fmin(1.0, r));
}

}  // namespace stats
