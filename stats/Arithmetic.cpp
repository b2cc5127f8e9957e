// Arithmetic of the kernel: comparisons, number text, powers, floor and truncation.
#include "Arithmetic.h"

#include <clocale>
#include <cmath>
#include <cstdio>

namespace stats {

real LogOfOneMinus(real x, real y)
{
    return x < 0.5L ? std::log(x) : std::log1p(-y);
}

bool ApproxEqual(real a, real b)
{
    return std::fabs(b - a) < Tolerance;
}

bool IsWholeNumber(real x)
{
    if (!(std::fabs(x) < HugeValue))
        return false;
    return ApproxEqual(x, std::nearbyint(x));
}

std::string FormatNumber(real x)
{
    // Twelve decimals, then drop trailing zeros and a trailing separator.
    char buffer[5000];
    const int length = std::snprintf(buffer, sizeof buffer, "%.12Lf", x);
    if (length < 0)
        return {};
    std::string text(buffer, static_cast<std::size_t>(length) < sizeof buffer ? length : sizeof buffer - 1);
    const std::lconv* conventions = std::localeconv();
    const std::string separator =
        conventions && conventions->decimal_point && *conventions->decimal_point ? conventions->decimal_point : ".";
    const std::size_t point = text.find(separator);
    if (point != std::string::npos) {
        std::size_t end = text.size();
        while (end > point + separator.size() && text[end - 1] == '0')
            --end;
        if (end == point + separator.size())
            end = point;
        text.erase(end);
    }
    if (text == "-0")
        text = "0";  // a negative value that rounds to zero
    return text;
}

real PowerInt(real base, int32_t n)
{
    tFloatGuard guard;
    if (n == 0)
        return 1;
    // |n| as unsigned, so that n = -2147483648 is no overflow.
    uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    real result = 1;
    real factor = base;
    for (;;) {
        if (m & 1u)
            result *= factor;
        m >>= 1;
        if (m == 0)
            break;
        factor *= factor;
    }
    if (n < 0)
        result = 1 / result;
    return guard.Return(result);
}

real PowerReal(real base, real exponent)
{
    tFloatGuard guard;
    if (exponent == 0)
        return 1;
    if (base == 0 && exponent > 0)
        return 0;
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= HugeValue)
        return guard.Return(PowerInt(base, TruncateInt(exponent)));
    // A zero base with a negative exponent divides by zero in the logarithm;
    // a negative base with a fractional exponent is an invalid logarithm.
    return guard.Return(std::exp(exponent * std::log(base)));
}

int32_t TruncateInt(real x)
{
    if (std::isnan(x))
        throw EMathError(tMathFault::InvalidOperation);
    if (!(x > -2147483649.0L && x < 2147483648.0L))
        throw EMathError(tMathFault::Overflow);
    return static_cast<int32_t>(x);
}

int32_t FloorInt(real x)
{
    if (std::isnan(x))
        throw EMathError(tMathFault::InvalidOperation);
    // floor(x) must lie in [-2^31, 2^31 - 1].
    if (!(x >= -2147483648.0L && x < 2147483648.0L))
        throw EMathError(tMathFault::Overflow);
    const int32_t t = static_cast<int32_t>(x);
    return x - t < 0 ? t - 1 : t;
}

}  // namespace stats
