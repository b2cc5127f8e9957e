// Numeric kernel of the distribution library.
//
// Tolerance comparison, whole-number test, number text, the argument checks
// that raise EArgumentError, integer and real powers, a floor, log-gamma
// (the C library's extended-precision lgammal, and Stirling's series for
// differences of log-gammas at large arguments), the regularized incomplete
// gamma (series / continued fraction) and beta (continued fraction) functions
// with both tails computed directly, and the combined multiplicative
// congruential generator of L'Ecuyer.
//
// All arithmetic is carried in `real` = long double (80-bit x87 on x86-64).
//
// How floating-point faults are detected and raised
// -------------------------------------------------
// An invalid operation, a division by zero or an overflow abandons the
// computation with EMathError (which names the fault); no routine returns an
// infinity or a not-a-number. Underflow and inexact results are not faults.
// The library does not trap; it tests the sticky IEEE flags instead:
//   1. Every public routine that does floating-point work opens a
//      `tFloatGuard guard;` first. The guard saves the caller's flags and
//      clears FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW; its destructor puts the
//      caller's flags back, so routines nest and a fault swallowed inside
//      (IncompleteBeta) leaves nothing raised behind.
//   2. Before returning, the routine ends with `return guard.Check(result);`
//      which throws EMathError when a fault flag is raised or the result is
//      not finite, and returns the result otherwise.
//   3. Every loop that compares against a tolerance makes sure on each pass
//      (or every so many passes) that a not-a-number or an infinity ends it
//      with EMathError instead of spinning forever: the series and continued
//      fractions test their value and call `CheckFinite(x)` once it is not
//      finite (reading the flags on every pass would cost more than the pass),
//      other loops call `CheckFaults()`; a fault that leaves the value finite
//      is raised by the closing guard.Check.
//   4. Operations taking a point x (Density, Cdf, ...) start with
//      RejectNaN(x): a not-a-number point is an invalid operation.
//   5. A real is converted to a 32-bit integer only through FloorInt or
//      TruncateInt, which raise EMathError(Overflow) outside the int32 range
//      and EMathError(InvalidOperation) for a not-a-number: never UB.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace stats {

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

// ---------------------------------------------------------------------------
// Argument errors
// ---------------------------------------------------------------------------

// Names one argument condition. For parameter i (1..3) the ids are
// 4i + 1297 (greater than), 4i + 1298 (at least), 4i + 1299 (less than),
// 4i + 1300 (whole number required).
using ArgumentMessageId = int32_t;

inline constexpr ArgumentMessageId IdGreaterThan(int i) { return 4 * i + 1297; }
inline constexpr ArgumentMessageId IdAtLeast(int i) { return 4 * i + 1298; }
inline constexpr ArgumentMessageId IdLessThan(int i) { return 4 * i + 1299; }
inline constexpr ArgumentMessageId IdWholeNumber(int i) { return 4 * i + 1300; }
inline constexpr ArgumentMessageId IdAtMost = 1315;             // probability of a quantile
inline constexpr ArgumentMessageId IdArgumentTooLarge = 1361;   // IncompleteGammaP argument above HugeValue
inline constexpr ArgumentMessageId IdNoMean = 1362;             // mean does not exist
inline constexpr ArgumentMessageId IdNoVariance = 1363;         // variance does not exist

// Text registered for an id ("" when none is registered).
std::string ArgumentMessageText(ArgumentMessageId id);

// The library's exception for arguments and parameters outside their bounds.
class EArgumentError : public std::invalid_argument {
public:
    EArgumentError(ArgumentMessageId id, const std::string& message);
    ArgumentMessageId Id() const noexcept { return id_; }

private:
    ArgumentMessageId id_;
};

// ---------------------------------------------------------------------------
// Arithmetic faults
// ---------------------------------------------------------------------------

enum class tMathFault { InvalidOperation, DivisionByZero, Overflow };

// The library's arithmetic exception.
class EMathError : public std::runtime_error {
public:
    explicit EMathError(tMathFault fault);
    tMathFault Fault() const noexcept { return fault_; }

private:
    tMathFault fault_;
};

// Throws EMathError when FE_INVALID, FE_DIVBYZERO or FE_OVERFLOW is raised
// (checked in that order). Leaves the flags as they are.
void CheckFaults();

// CheckFaults(), then throws for a non-finite x (NaN: invalid operation,
// infinity: overflow); returns x.
real CheckFinite(real x);

// Throws EMathError(InvalidOperation) for a not-a-number argument (which
// no comparison would catch); returns x. Infinities pass.
real RejectNaN(real x);

// Saves and clears the caller's fault flags; restores them on destruction.
class tFloatGuard {
public:
    tFloatGuard() noexcept;
    ~tFloatGuard();
    tFloatGuard(const tFloatGuard&) = delete;
    tFloatGuard& operator=(const tFloatGuard&) = delete;

    // Throws EMathError for a raised fault flag or a non-finite result.
    real Check(real result) const { return CheckFinite(result); }
    // Clears the fault flags raised since the guard opened.
    void Discard() const noexcept;

private:
    int saved_;
};

// ---------------------------------------------------------------------------
// Kernel routines
// ---------------------------------------------------------------------------

// |b - a| < Tolerance.
bool ApproxEqual(real a, real b);

// |x| < HugeValue and x is within Tolerance of the nearest whole number.
bool IsWholeNumber(real x);

// Pattern "0.############" with the locale's decimal separator.
std::string FormatNumber(real x);

// Raises EArgumentError(id) with the id's text when condition holds.
void RaiseArgumentErrorIf(bool condition, ArgumentMessageId id);

// Raises EArgumentError(id) with the id's text and FormatNumber(bound) when
// the id's relation between value and bound fails; ids without a relation
// check nothing.
void CheckBound(ArgumentMessageId id, real value, real bound);

// base^n by binary exponentiation.
real PowerInt(real base, int32_t n);

// base^exponent: integer branch for whole exponents up to HugeValue, else
// exp(exponent * ln(base)).
real PowerReal(real base, real exponent);

// Largest whole number not above x; EMathError outside the int32 range.
int32_t FloorInt(real x);

// x truncated towards zero; EMathError outside the int32 range.
int32_t TruncateInt(real x);

// ln Gamma(x) for x > 0, to the extended rounding (lgammal).
real LnGamma(real x);

// ln Gamma(x + h) - ln Gamma(x) for x > 0, h >= 0, without the cancellation
// of the two log-gammas when x is large (Stirling's series from x = 30 on).
real LnGammaRatio(real x, real h);

// ln B(a, b) = ln Gamma(a) + ln Gamma(b) - ln Gamma(a + b), accurate when one
// argument is large (through LnGammaRatio).
real LnBeta(real a, real b);

// ln Gamma(x) - ((x - 1/2) ln x - x + ln(2 pi) / 2), Stirling's series, for
// x >= 30 (its first omitted term, 3617 / (122400 x^15), is below 3e-24 there).
real StirlingCorrection(real x);

// ln x for x = 1 - y, both formed directly: near 1 as ln(1 - y) from the small y,
// which keeps the digits that ln of the rounded x loses (a large power of x
// multiplies that logarithm: 1e9 in the non-central t at delta = 50000).
real LogOfOneMinus(real x, real y);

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

// Continued fraction of the incomplete beta function. No checks.
real BetaContinuedFraction(real x, real a, real b);

// I_x(a, b); every error inside gives 1.
real IncompleteBeta(real x, real a, real b);

// I_x(a, b) (upper false) or 1 - I_x(a, b) (upper true) given both x and
// y = 1 - x, so that a caller who knows y without cancellation passes it.
// The side of the continued fraction that converges is evaluated and the
// other tail, when asked for, is 1 minus it; that side is never below about
// 0.1, so both tails are relatively accurate. Errors propagate.
real IncompleteBetaTail(real x, real y, real a, real b, bool upper);

// The same with the front x^a y^b / B(a, b) given by a caller who has formed it already
// (the non-central t forms it from logarithms it keeps). Errors propagate.
real IncompleteBetaTailFromFront(real x, real y, real a, real b, real front, bool upper);

// ---------------------------------------------------------------------------
// Uniform generator
// ---------------------------------------------------------------------------

inline constexpr int32_t Seed1StartValue = 897183450;
inline constexpr int32_t Seed2StartValue = 1841323562;

// Generator state, global to the process.
extern int32_t Seed1;
extern int32_t Seed2;

// Sets Seed1 and Seed2 to their start-up values. The program calls it at
// start-up; tests call it for a fresh generator.
void InitialiseRandomSeeds();

// Next uniform number, strictly between 0 and 1.
// One step of the combined generator on the pair of seeds given, the uniform it
// yields in (0, 1); UniformRandom and the per-stream generators both take it.
real UniformStep(int32_t& seed1, int32_t& seed2);

real UniformRandom();

}  // namespace stats
