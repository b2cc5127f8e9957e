// Numeric kernel: argument checks, powers, floor, log-gamma, incomplete
// gamma and beta functions, the uniform generator.
//
// Constants:
//   Tolerance 5e-12 (NumericKernel.h): ApproxEqual.
//   SeriesTolerance 1e-19: the relative stopping test of GammaSeries,
//     GammaContinuedFraction and BetaContinuedFraction.
//   StirlingFrom 30: LnGammaRatio uses Stirling's series from there (its
//     first omitted term, 3617 / (122400 x^15), is below 3e-24 at x = 30).
//   Generator: L'Ecuyer's multipliers 40014 / 40692, moduli 2147483563 /
//     2147483399 with Schrage's decomposition (q, r) = (53668, 12211) and
//     (52774, 3791); the output scale 4.656613e-10 is the decimal given by
//     the method, not the exact reciprocal of 2147483563.
#include "NumericKernel.h"

#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace stats {

namespace {

constexpr int FaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
constexpr real StirlingFrom = 30;

const char* FaultText(tMathFault fault)
{
    switch (fault) {
    case tMathFault::InvalidOperation:
        return "Invalid floating point operation";
    case tMathFault::DivisionByZero:
        return "Floating point division by zero";
    case tMathFault::Overflow:
        return "Floating point overflow";
    }
    return "Floating point error";
}

// Relation that CheckBound enforces for an id.
enum class tRelation { None, Greater, AtLeast, Less, AtMost };

tRelation RelationOf(ArgumentMessageId id)
{
    if (id == IdAtMost)
        return tRelation::AtMost;
    if (id < 1301 || id > 1312)
        return tRelation::None;
    switch ((id - 1301) % 4) {
    case 0:
        return tRelation::Greater;
    case 1:
        return tRelation::AtLeast;
    case 2:
        return tRelation::Less;
    default:
        return tRelation::None;  // whole-number ids compare nothing
    }
}

}  // namespace

real StirlingCorrection(real x)
{
    const real r = 1 / x;
    const real r2 = r * r;
    return r * (1.0L / 12 +
                r2 * (-1.0L / 360 +
                      r2 * (1.0L / 1260 +
                            r2 * (-1.0L / 1680 + r2 * (1.0L / 1188 + r2 * (-691.0L / 360360 + r2 / 156))))));
}

real LogOfOneMinus(real x, real y)
{
    return x < 0.5L ? std::log(x) : std::log1p(-y);
}

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

std::string ArgumentMessageText(ArgumentMessageId id)
{
    if (id == 1302)
        return "Argument must be at least ";
    if (id >= 1301 && id <= 1312) {
        const std::string parameter = "Parameter " + std::to_string((id - 1301) / 4 + 1);
        switch ((id - 1301) % 4) {
        case 0:
            return parameter + " must be greater than ";
        case 1:
            return parameter + " must be at least ";
        case 2:
            return parameter + " must be less than ";
        default:
            return parameter + " must be a whole number";
        }
    }
    switch (id) {
    case IdAtMost:
        return "Probability must be at most ";
    case IdArgumentTooLarge:
        return "Argument must not exceed 2147483647";
    case IdNoMean:
        return "The mean does not exist for these parameters";
    case IdNoVariance:
        return "The variance does not exist for these parameters";
    default:
        return "";
    }
}

EArgumentError::EArgumentError(ArgumentMessageId id, const std::string& message)
    : std::invalid_argument(message), id_(id)
{
}

EMathError::EMathError(tMathFault fault) : std::runtime_error(FaultText(fault)), fault_(fault) {}

void CheckFaults()
{
    const int raised = std::fetestexcept(FaultFlags);
    if (raised == 0)
        return;
    if (raised & FE_INVALID)
        throw EMathError(tMathFault::InvalidOperation);
    if (raised & FE_DIVBYZERO)
        throw EMathError(tMathFault::DivisionByZero);
    throw EMathError(tMathFault::Overflow);
}

real CheckFinite(real x)
{
    CheckFaults();
    if (std::isnan(x))
        throw EMathError(tMathFault::InvalidOperation);
    if (std::isinf(x))
        throw EMathError(tMathFault::Overflow);
    return x;
}

real RejectNaN(real x)
{
    if (std::isnan(x))
        throw EMathError(tMathFault::InvalidOperation);
    return x;
}

tFloatGuard::tFloatGuard() noexcept : saved_(std::fetestexcept(FaultFlags))
{
    if (saved_ != 0)
        std::feclearexcept(saved_);
}

tFloatGuard::~tFloatGuard()
{
    // Leave the caller's flags exactly as they were on entry.
    const int now = std::fetestexcept(FaultFlags);
    if (now & ~saved_)
        std::feclearexcept(now & ~saved_);
    if (saved_ & ~now)
        std::feraiseexcept(saved_ & ~now);
}

void tFloatGuard::Discard() const noexcept
{
    std::feclearexcept(FaultFlags);
}

// ---------------------------------------------------------------------------
// Comparisons, text, checks
// ---------------------------------------------------------------------------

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

void RaiseArgumentErrorIf(bool condition, ArgumentMessageId id)
{
    if (condition)
        throw EArgumentError(id, ArgumentMessageText(id));
}

void CheckBound(ArgumentMessageId id, real value, real bound)
{
    bool holds = true;
    switch (RelationOf(id)) {
    case tRelation::None:
        break;
    case tRelation::Greater:
        holds = value > bound;
        break;
    case tRelation::AtLeast:
        holds = value >= bound;
        break;
    case tRelation::Less:
        holds = value < bound;
        break;
    case tRelation::AtMost:
        holds = value <= bound;
        break;
    }
    if (!holds)
        throw EArgumentError(id, ArgumentMessageText(id) + FormatNumber(bound));
}

// ---------------------------------------------------------------------------
// Powers and floor
// ---------------------------------------------------------------------------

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
    return guard.Check(result);
}

real PowerReal(real base, real exponent)
{
    tFloatGuard guard;
    if (exponent == 0)
        return 1;
    if (base == 0 && exponent > 0)
        return 0;
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= HugeValue)
        return guard.Check(PowerInt(base, TruncateInt(exponent)));
    // A zero base with a negative exponent divides by zero in the logarithm;
    // a negative base with a fractional exponent is an invalid logarithm.
    return guard.Check(std::exp(exponent * std::log(base)));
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

// ---------------------------------------------------------------------------
// Log-gamma and the incomplete gamma function
// ---------------------------------------------------------------------------

real LnGamma(real x)
{
    tFloatGuard guard;
    int sign = 0;
    return guard.Check(lgammal_r(x, &sign));
}

real LnGammaRatio(real x, real h)
{
    tFloatGuard guard;
    if (x < StirlingFrom)
        return guard.Check(LnGamma(x + h) - LnGamma(x));
    // (x + h - 1/2) ln(x + h) - (x - 1/2) ln x - h
    //   = (x - 1/2) ln(1 + h / x) + h ln(x + h) - h, with no large terms cancelling.
    const real main = (x - 0.5L) * std::log1p(h / x) + h * std::log(x + h) - h;
    return guard.Check(main + StirlingCorrection(x + h) - StirlingCorrection(x));
}

real LnBeta(real a, real b)
{
    tFloatGuard guard;
    const real large = a > b ? a : b;
    const real small = a > b ? b : a;
    if (large < StirlingFrom)
        return guard.Check(LnGamma(a) + LnGamma(b) - LnGamma(a + b));
    if (small < StirlingFrom)
        return guard.Check(LnGamma(small) - LnGammaRatio(large, small));
    // Both large: Stirling's series for all three log-gammas, combined before they are
    // formed (each is of size a ln a; the result only of size b ln(a / b)):
    //   ln(2 pi) / 2 - (a - 1/2) ln(1 + b / a) + (b - 1/2) ln(b / (a + b)) - ln(a + b) / 2
    //   + S(a) + S(b) - S(a + b).
    const real sum = a + b;
    const real main = std::log(2 * std::numbers::pi_v<real>) / 2 - (a - 0.5L) * std::log1p(b / a) +
                      (b - 0.5L) * std::log(b / sum) - std::log(sum) / 2;
    return guard.Check(main + StirlingCorrection(a) + StirlingCorrection(b) - StirlingCorrection(sum));
}

// ln(x^a e^-x / Gamma(a)), the front of both forms of the incomplete gamma function. For a
// large shape the three terms are each of size a ln a and cancel to the size of ln a; from
// StirlingFrom on they are combined before they are formed, as
//   -a (d - ln(1 + d)) + ln(a / (2 pi)) / 2 - StirlingCorrection(a),  d = (x - a) / a.
real LnGammaFront(real x, real a)
{
    if (a < StirlingFrom)
        return a * std::log(x) - x - LnGamma(a);
    const real d = (x - a) / a;
    return -a * (d - std::log1p(d)) + std::log(a / (2 * std::numbers::pi_v<real>)) / 2 - StirlingCorrection(a);
}

// The per-pass check of the series and continued fractions: a value that is no longer
// finite ends the loop with CheckFinite's EMathError. Reading the IEEE flags costs more
// than a pass, so a fault that leaves the value finite is raised by the routine's closing
// guard.Check instead of inside the loop.
inline void EndUnlessFinite(real x)
{
    if (!std::isfinite(x))
        CheckFinite(x);
}

real GammaSeries(real x, real a)
{
    tFloatGuard guard;
    if (x == 0)
        return 0;
    real ap = a;
    real term = 1 / a;
    real sum = term;
    do {
        ap = ap + 1;
        term = term * x / ap;
        sum = sum + term;
        EndUnlessFinite(sum);  // a not-a-number would never meet the tolerance
    } while (!(std::fabs(term) < SeriesTolerance * std::fabs(sum)));
    return guard.Check(sum * std::exp(LnGammaFront(x, a)));
}

real GammaContinuedFraction(real x, real a)
{
    // Forward recurrences for the numerators and denominators of the
    // continued fraction, renormalised by the last numerator at each step so
    // that neither overflows.
    tFloatGuard guard;
    real a0 = 1, a1 = x, b0 = 0, b1 = 1, factor = 1, g = 0, previous = 1;
    real n = 1;
    for (;;) {
        const real d = n - a;
        a0 = (a1 + a0 * d) * factor;
        b0 = (b1 + b0 * d) * factor;
        const real e = n * factor;
        a1 = x * a0 + e * a1;
        b1 = x * b0 + e * b1;
        if (a1 != 0) {
            previous = g;
            factor = 1 / a1;
            g = b1 * factor;
        }
        n = n + 1;
        const real change = std::fabs((g - previous) / g);
        EndUnlessFinite(change);  // a not-a-number would never meet the tolerance
        if (change < SeriesTolerance)
            break;
    }
    return guard.Check(std::exp(LnGammaFront(x, a)) * g);
}

namespace {

// ln Gamma(1 + a) for 0 <= a < 1, relatively accurate as a tends to 0, where forming 1 + a
// would round a's last digits away. Below SmallShapeSeriesBelow it sums the power series
//   ln Gamma(1 + a) = -gamma a + (a - ln(1 + a)) + sum_{k>=2} (-1)^k (zeta(k) - 1) a^k / k,
// whose k-th term is about (a / 2)^k / k: at a = 1/4 the last term kept, k = 22, is 6e-22
// against a result of 0.10. ZetaMinusOne[k - 2] = zeta(k) - 1, to 21 digits (mpmath, 30 digits).
constexpr real SmallShapeSeriesBelow = 0.25L;
constexpr real EulerGamma = 0.5772156649015328606065121L;
constexpr real ZetaMinusOne[] = {
    0.644934066848226436472L,    0.2020569031595942854L,     0.082323233711138191516L,
    0.0369277551433699263314L,   0.0173430619844491397145L,  0.0083492773819228268398L,
    0.00407735619794433937869L,  0.00200839282608221441785L, 0.000994575127818085337146L,
    0.000494188604119464558702L, 0.000246086553308048298638L, 0.000122713347578489146752L,
    6.12481350587048292585e-5L,  3.05882363070204935517e-5L, 1.52822594086518717326e-5L,
    7.6371976378997622736e-6L,   3.81729326499983985646e-6L, 1.90821271655393892566e-6L,
    9.53962033872796113152e-7L,  4.76932986787806463117e-7L, 2.38450502727732990004e-7L,
};

real LnGammaOnePlus(real a)
{
    if (a >= SmallShapeSeriesBelow)
        return LnGamma(1 + a);
    constexpr int Last = 2 + int(std::size(ZetaMinusOne)) - 1;
    real sum = 0;
    for (int k = Last; k >= 2; --k)  // Horner's rule in -a for sum_k (zeta(k) - 1) (-a)^(k-2) / k
        sum = ZetaMinusOne[k - 2] / k - a * sum;
    return -EulerGamma * a + (a - std::log1p(a)) + a * a * sum;
}

// Q(a, x) for a shape below 1 and x < a + 1, where P is near 1 and Q, about a E1(x) for a
// small shape, holds the digits. From the series of the lower incomplete gamma function,
//   Q = -expm1(a ln x - ln Gamma(1 + a)) - a x^a / Gamma(1 + a) sum_{n>=1} (-x)^n / (n! (a + n)),
// every difference from 1 formed by expm1, none as 1 - P. With x < 2 the alternating sum's
// terms stay below 2 and the sum itself near -Ein(x), of size x / 2 or more, so it stops at
// SeriesTolerance against its own size.
real GammaUpperSmallShape(real x, real a)
{
    tFloatGuard guard;
    const real exponent = a * std::log(x) - LnGammaOnePlus(a);
    real sum = 0;
    real power = 1;  // (-x)^n / n!
    for (real n = 1;; n = n + 1) {
        power = power * -x / n;
        const real term = power / (a + n);
        sum = sum + term;
        EndUnlessFinite(sum);
        if (std::fabs(term) < SeriesTolerance * std::fabs(sum))
            break;
    }
    return guard.Check(-std::expm1(exponent) - a * std::exp(exponent) * sum);
}

}  // namespace

real IncompleteGammaP(real x, real a)
{
    tFloatGuard guard;
    CheckBound(1302, x, 0);
    RaiseArgumentErrorIf(x > HugeValue, IdArgumentTooLarge);
    CheckBound(1301, a, 0);
    RaiseArgumentErrorIf(a > HugeValue, IdArgumentTooLarge);
    if (x < a + 1)
        return guard.Check(GammaSeries(x, a));
    // x >= a + 1 lies above the median (which is below a for every shape), so P > 1/2 and
    // forming it from the upper tail keeps its relative accuracy.
    return guard.Check(1 - GammaContinuedFraction(x, a));
}

real IncompleteGammaQ(real x, real a)
{
    tFloatGuard guard;
    CheckBound(1302, x, 0);
    RaiseArgumentErrorIf(x > HugeValue, IdArgumentTooLarge);
    CheckBound(1301, a, 0);
    RaiseArgumentErrorIf(a > HugeValue, IdArgumentTooLarge);
    if (x == 0)
        return 1;
    if (x < a + 1 && a < 1)
        return guard.Check(GammaUpperSmallShape(x, a));
    // x < a + 1 with a >= 1: P <= P(1, 2) = 1 - e^-2 < 0.87, so Q >= 0.13 and its complement
    // costs less than one digit of the extended precision.
    if (x < a + 1)
        return guard.Check(1 - GammaSeries(x, a));
    return guard.Check(GammaContinuedFraction(x, a));
}

// ---------------------------------------------------------------------------
// Incomplete beta function
// ---------------------------------------------------------------------------

real BetaContinuedFraction(real x, real a, real b)
{
    // Even and odd steps of the continued fraction, renormalised by the
    // denominator of each step.
    tFloatGuard guard;
    const real sum = a + b;
    const real up = a + 1;
    const real down = a - 1;
    real am = 1, bm = 1, az = 1;
    real bz = 1 - sum * x / up;
    real m = 1;
    for (;;) {
        const real m2 = 2 * m;
        real d = m * (b - m) * x / ((down + m2) * (a + m2));
        const real ap = az + d * am;
        const real bp = bz + d * bm;
        d = -(a + m) * (sum + m) * x / ((a + m2) * (up + m2));
        const real app = ap + d * az;
        const real bpp = bp + d * bz;
        const real previous = az;
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1;
        m = m + 1;
        EndUnlessFinite(az);  // a not-a-number would never meet the tolerance
        if (std::fabs(az - previous) < SeriesTolerance * std::fabs(az))
            break;
    }
    return guard.Check(az);
}

real IncompleteBetaTail(real x, real y, real a, real b, bool upper)
{
    tFloatGuard guard;
    // Only an exact 0 ends a side: y may round to 1 while a tiny x still matters (a t with
    // 0.1 degrees of freedom at 2147483647 keeps 5% beyond it).
    if (x <= 0)
        return guard.Check(upper ? real{1} : real{0});
    if (y <= 0)
        return guard.Check(upper ? real{0} : real{1});
    // x^a y^b / B(a, b), the common front of both continued fractions. The larger of x and y
    // has its logarithm from the other, as ln(1 - y): a large a multiplies ln x, and ln of a
    // rounded x near 1 would carry its rounding (3e-14 of a t with 1e8 degrees of freedom at 0.5).
    const real lnx = LogOfOneMinus(x, y);
    const real lny = LogOfOneMinus(y, x);
    const real front = std::exp(a * lnx + b * lny - LnBeta(a, b));
    return guard.Check(IncompleteBetaTailFromFront(x, y, a, b, front, upper));
}

real IncompleteBetaTailFromFront(real x, real y, real a, real b, real front, bool upper)
{
    tFloatGuard guard;
    if (x <= 0)
        return guard.Check(upper ? real{1} : real{0});
    if (y <= 0)
        return guard.Check(upper ? real{0} : real{1});
    const bool lowerConverges = x < (a + 1) / (a + b + 2);
    const real direct = lowerConverges ? front * BetaContinuedFraction(x, a, b) / a
                                       : front * BetaContinuedFraction(y, b, a) / b;
    // direct is the lower tail when lowerConverges, the upper tail otherwise.
    return guard.Check(upper == !lowerConverges ? direct : 1 - direct);
}

real IncompleteBeta(real x, real a, real b)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    tFloatGuard guard;
    try {
        return guard.Check(IncompleteBetaTail(x, 1 - x, a, b, false));
    } catch (const std::exception&) {
        // The one routine that turns errors into a result; the guard puts the
        // caller's flags back, so nothing raised here is reported later.
        guard.Discard();
        return 1;
    }
}

// ---------------------------------------------------------------------------
// Uniform generator
// ---------------------------------------------------------------------------

int32_t Seed1 = Seed1StartValue;
int32_t Seed2 = Seed2StartValue;

void InitialiseRandomSeeds()
{
    Seed1 = Seed1StartValue;
    Seed2 = Seed2StartValue;
}

real UniformStep(int32_t& seed1, int32_t& seed2)
{
    // Schrage: s = a (s mod q) - (s div q) r stays within int32.
    int32_t k = seed1 / 53668;
    seed1 = 40014 * (seed1 - k * 53668) - k * 12211;
    if (seed1 < 0)
        seed1 += 2147483563;
    k = seed2 / 52774;
    seed2 = 40692 * (seed2 - k * 52774) - k * 3791;
    if (seed2 < 0)
        seed2 += 2147483399;
    int32_t z = seed1 - seed2;
    if (z < 1)
        z += 2147483562;
    return static_cast<real>(z) * 4.656613e-10L;
}

real UniformRandom()
{
    return UniformStep(Seed1, Seed2);
}

}  // namespace stats
