// Non-central t distribution: the series of AS 243, with both tails summed directly.
//
// For delta >= 0, with x = t^2 / (t^2 + nu), y = nu / (t^2 + nu) = 1 - x, m = nu / 2,
// lambda = delta^2 / 2, the halved weights P_j = e^-lambda lambda^j / (2 j!) and
// Q_j = delta e^-lambda lambda^j / (2 sqrt 2 Gamma(j + 3/2)), and
// I^o_j = I_x(j + 1/2, m), I^e_j = I_x(j + 1, m), C = 1 - I = I_y(m, .):
//   t > 0:  P(T <= t) = Phi(-delta) + sum P_j I^o_j + sum Q_j I^e_j
//           P(T > t)  = sum P_j C^o_j + sum Q_j C^e_j
//   t < 0:  P(T > t)  = 1/2 + sum P_j I^o_j + sum Q_j C^e_j
//           P(T <= t) = Phi(-delta) - sum P_j I^o_j + sum Q_j I^e_j
// (sum P_j = 1/2 and Phi(-delta) + sum P_j + sum Q_j = 1 turn one form into the other).
// Every sum but the last has positive terms, so each tail is relatively accurate however
// small. The last, the far lower tail, cancels; where it has lost more than
// CancellationLimit of its size it is integrated instead over the chi variable,
// E[Phi(t V - delta)], with Gauss-Legendre panels around the integrand's peak.
// delta < 0 by the reflection P(T <= t; delta) = P(T >= -t; -delta).
//
// Each family is summed from k0, the index nearest lambda, outward in both directions,
// each term from its neighbour by recurrences:
//   G_j = I_x(a_j, m) - I_x(a_j + 1, m) = x^a_j y^m / (a_j B(a_j, m)),
//   G_(j+1) = G_j x (a_j + m) / (a_j + 1),
// so that only the two incomplete beta functions at k0 are evaluated per call. A direction
// stops when a geometric bound on all its remaining terms falls below SeriesTolerance of
// the result (see SumFamily). For the limit search the same loops also run in double (the
// coarse evaluations, see CoarseTolerance) and, for its value alone, in extended precision
// near k0 and in double in the tails under a running error bound (see
// HybridSumsOfBothFamilies). The density is the same series differentiated in t:
// dI_x(a, m)/dt = 2 a G / t.
//
// Range of the series (the published recurrences leave these to us):
//   - The reciprocal beta functions Gamma(k0 + 1/2 + m) / (Gamma(k0 + 3/2) Gamma(m))
//     overflow the extended range for k0 = m near 8200 (nu = 20000, delta = 141)
//     when formed before the powers x^(k0+1/2) (1-x)^m they multiply: each
//     factor is formed as one exp of the sum of the logarithms, and
//     ln Gamma(m + k0 + 1/2) - ln Gamma(m) by Stirling's series without cancellation.
//   - Poisson indices are 64-bit; lambda above HugeValue (|delta| above 65536)
//     is refused with id 1361, as the incomplete gamma function of Phi(-delta)
//     refuses it.
//   - The starting weight exp(k0 ln lambda - lambda - ln Gamma(k0 + 1)) carries a relative
//     rounding of about lambda ln(lambda) 1e-19 as its three terms cancel; from
//     LargeLambda on it is formed by the saddle-point (deviance) form of the Poisson
//     probability, p(k; lambda) = exp(-stirlerr(k) - bd0(k, lambda)) / sqrt(2 pi k),
//     which keeps the extended rounding.
//   - No pass runs past KMax = k0 + 39 sqrt(lambda) + 520 (or below k0 minus as much): by
//     the Chernoff bounds exp(-D^2 / (2 lambda)) below and exp(-D^2 / (2 (lambda + D / 3)))
//     above, D = |j - lambda|, the Poisson mass beyond is below exp(-760) = 1e-330, so every
//     tail down to 1e-311 keeps SeriesTolerance. The passes must not end sooner: where the
//     tail is tiny its terms peak far from k0 (nu = 29, delta = 40, t = 3: P(T <= t) =
//     5.7e-247 from terms near j = 190, k0 = 800), and a bound at exp(-70) of the mass cut
//     the rising terms off. Elsewhere the stop tests end the passes long before.
#include "NonCentralTDistribution.h"

#include "NormalDistribution.h"
#include "NumericKernel.h"

#include <cmath>
#include <numbers>
#include <algorithm>
#include <limits>

namespace stats {

namespace {

// The passes end at the latest this many deviations (plus ForwardSlack terms) from k0;
// see the range notes above.
constexpr real ForwardDeviations = 39;
constexpr real ForwardSlack = 520;
// From this lambda on the starting Poisson weight takes the saddle-point form (k0 >= 100,
// where Stirling's series below is accurate to 1e-21); below it the direct form, whose
// rounding is under 1e-16 there.
constexpr real LargeLambda = 100;
// Faults are read from the IEEE flags once per this many terms (and at the
// end); the passes are bounded, so a not-a-number cannot keep one running.
constexpr int64_t FaultCheckInterval = 1024;

// One family of the series, sum_j w_j f_j over the Poisson-type weights w_j and
// the incomplete beta values f_j = I_x(j + shift, m) (or their complements
// 1 - I_x = I_y(m, j + shift) when complement is set), from the values at k0.
// Neighbours follow from
//   G_j = I_x(a_j, m) - I_x(a_j + 1, m) = x^a_j y^m / (a_j B(a_j, m)),  a_j = j + shift,
//   G_(j+1) = G_j x (a_j + m) / (a_j + 1),
//   w_(j+1) = w_j lambda / (j + 1 + weightShift),
// I falling and its complement rising with j by G_j. Each direction stops when
// a geometric bound on all its remaining terms (the weights fall at least by
// the ratio of the current step beyond the mode, and the f's are bounded by 1
// or by the last f when they fall) is below SeriesTolerance times the sum plus
// base, the part of the result outside this family; jLow and jHigh bound the
// passes in any case.
struct tFamily {
    real W0;           // w_k0
    real F0;           // f_k0
    real G0;           // G_k0
    real Shift;        // a_j = j + Shift
    real WeightShift;  // w_(j+1) = w_j lambda / (j + 1 + WeightShift)
    bool Complement;   // f_j = 1 - I_x(a_j, m)
};

// The slope in delta is summed to this relative level of itself (the search's Newton steps
// need far less; the value keeps SeriesTolerance).
constexpr real SlopeTolerance = 1e-14L;
// The value that comes with the slope is summed to this relative level: the search's
// Newton steps move delta by the value over the slope, so an error of 1e-15 of the value
// (a value near the search's target probability) moves the root by far less than the
// 1e-13 the search asks of it; about a tenth of the terms fewer than SeriesTolerance.
constexpr real SearchTolerance = FinestSearchLevel;

// The search's coarse evaluations (its Newton steps until they are short) sum the same
// loops in double to these levels. Such a value only places the next point: the search
// returns only after a step formed from a full evaluation (see NoncentralityForQuantile), so
// the error e of a coarse value moves the next point by e / slope, and Newton's method from
// there removes it; a coarse value of the wrong sign only sends the search to its bracketed
// fallback, which evaluates in full.
// Error in double (unit u = 1.1e-16): a term's weight and G are formed from k0 by N = |j - k0|
// steps, each rounding the ratio's factors, the ratio and the product (about 5 u for the
// weight and 6 u for G a step); f is formed from the G's by N additions (an absolute error
// of the same relative order of F at k0). The stop tests end the passes some 9 sqrt(lambda)
// terms from k0 (2,900 at lambda = CoarseLambdaAtMost): at most about 11 N u = 3.5e-12 of the
// sum, far below what the next point needs (the starts are off by 1e-4 to 1e-2 of the
// spread). Above CoarseLambdaAtMost the chi mixture takes over for nu >= ChiMixtureFromDf,
// and below nu = 60 the series keeps the full evaluation. A term below the double range
// (2.2e-308) is at most that absolutely: coarse sums are formed only where each family's k0
// term, and its slope's, is above CoarseFloor, the cancelling far lower tail never.
constexpr real CoarseTolerance = 1e-12L;
constexpr real CoarseSlopeTolerance = 1e-10L;
constexpr real CoarseFloor = 1e-200L;
constexpr real CoarseLambdaAtMost = 1e5L;

// The stopping test runs on every StopCheckInterval-th term only (the bound holds for any
// term, so a later stop only adds terms that are already negligible). The test costs about
// as much as a term: on the table benchmark's clinical rows, one thread computed 9,200 rows
// per second checking every 2nd term, 10,500 every 4th, 11,000 every 16th, 10,900 every 32nd.
constexpr int64_t StopCheckInterval = 16;

// The steps' factors (j + shift)(j + weightShift) and (j + shift - 1 + m)(j + weightShift)
// are multiples of a quarter where m is whole or half; below this (2^51) a double holds every
// such multiple. ExactInDouble says whether a pass up to the index last may form them there.
constexpr double ExactProductBelow = 2251799813685248.0;

inline bool ExactInDouble(real m, int64_t last)
{
    const double mDouble = static_cast<double>(m);
    const double largest = static_cast<double>(last) + mDouble + 2;
    if (!(static_cast<real>(mDouble) == m && largest * largest < ExactProductBelow))
        return false;
    const double twice = 2 * mDouble;  // below 2^26 here: its whole part fits a 64-bit integer
    return twice == static_cast<double>(static_cast<int64_t>(twice));
}

// The factors of a family's recurrences at index j, in precision T, from a_j = j + shift:
//   forward  G_j = G_(j-1) x (a_(j-1) + m) / (a_(j-1) + 1),  w_j = w_(j-1) lambda / (j + weightShift),
//            both ratios from one division, off the chains of g and w;
//   backward w_j = w_(j+1) (j + 1 + weightShift) / lambda,  G_j = G_(j+1) a_(j+1) / (x (a_(j+1) - 1 + m)).
// With Exact the integer parts (multiples of a quarter, see ExactInDouble) are formed in
// double: the same values, and the x87 stack is left to the loops' state.
template <typename T, bool Exact>
struct tStepFactors {
    tStepFactors(double shift, double weightShift, T x, T m, T lambda)
        : X(x), Lambda(lambda), InverseX(1 / x), InverseLambda(1 / lambda), Shift(shift), WeightShift(weightShift),
          ShiftM1(Shift - 1 + static_cast<double>(m)), ShiftM(Shift + static_cast<double>(m)),
          ShiftT(static_cast<T>(shift)), WeightShiftT(static_cast<T>(weightShift)), ShiftM1T(ShiftT - 1 + m),
          ShiftMT(ShiftT + m)
    {
    }
    // The step from j - 1 to j: G's factor and the weights' ratio.
    void Forward(int64_t i, T& gFactor, T& ratio) const
    {
        if constexpr (Exact) {
            const double j = static_cast<double>(i);
            const double gDenominator = j + Shift;
            const double wDenominator = j + WeightShift;
            const T inverse = 1 / static_cast<T>(gDenominator * wDenominator);
            gFactor = X * static_cast<T>((j + ShiftM1) * wDenominator) * inverse;
            ratio = Lambda * static_cast<T>(gDenominator) * inverse;
        } else {
            const T j = static_cast<T>(i);
            const T gDenominator = j + ShiftT;
            const T wDenominator = j + WeightShiftT;
            const T inverse = 1 / (gDenominator * wDenominator);
            gFactor = X * (j + ShiftM1T) * wDenominator * inverse;
            ratio = Lambda * gDenominator * inverse;
        }
    }
    // The step from j + 1 to j.
    void Backward(int64_t i, T& gFactor, T& ratio) const
    {
        if constexpr (Exact) {
            const double j = static_cast<double>(i);
            ratio = static_cast<T>(j + 1 + WeightShift) * InverseLambda;
            gFactor = static_cast<T>(j + 1 + Shift) * InverseX / static_cast<T>(j + ShiftM);
        } else {
            const T j = static_cast<T>(i);
            ratio = (j + 1 + WeightShiftT) * InverseLambda;
            gFactor = (j + 1 + ShiftT) * InverseX / (j + ShiftMT);
        }
    }
    T X, Lambda, InverseX, InverseLambda;
    double Shift, WeightShift, ShiftM1, ShiftM;
    T ShiftT, WeightShiftT, ShiftM1T, ShiftMT;
};

// Runs loop.template operator()<Exact>() with Exact = exactInDouble (see tStepFactors).
template <class Loop>
void WithFactorsIn(bool exactInDouble, const Loop& loop)
{
    if (exactInDouble)
        loop.template operator()<true>();
    else
        loop.template operator()<false>();
}

// With WithSlope, slope receives sum_j w_j G_j over the same terms (the derivative of the
// family in lambda is minus that sum, since dw_j / dlambda = w_(j-1) - w_j), and next, where
// given, sum_j w_j G_(j+1), which the second derivative takes (see SumTail); its terms are a
// factor of about x of the slope's, so the slope's stop test covers them.
//
// T is the precision of the loop (real; the search's coarse evaluations in double are
// CoarseSumsOfBothFamilies, the same loops two families at a time).
template <typename T, bool Complement, bool WithSlope>
real SumFamilyOf(const tFamily& family, real xIn, real mIn, real lambdaIn, int64_t k0, int64_t jLow, int64_t jHigh,
                 real baseIn, real* slope, T valueTolerance, T slopeTolerance, real* next = nullptr)
{
    const T x = static_cast<T>(xIn);
    const T m = static_cast<T>(mIn);
    const T lambda = static_cast<T>(lambdaIn);
    const T base = static_cast<T>(baseIn);
    const T w0 = static_cast<T>(family.W0);
    const T f0 = static_cast<T>(family.F0);
    const T g0 = static_cast<T>(family.G0);
    T sum = w0 * f0;
    T slopeSum = w0 * g0;
    T nextSum = 0;  // sum w_j G_(j+1)
    const bool withNext = WithSlope && next != nullptr;
    // The loops carry only w, f, g and the sum (the x87 stack holds eight values; a value
    // spilled to memory and reloaded every step costs more than the step's arithmetic):
    // a_j, the weight's divisor and the ratio's factors are formed from the index
    // (tStepFactors), their integer parts in double where they are exact there.
    const T shift = static_cast<T>(family.Shift);
    const T shiftM = shift + m;
    const bool exactInDouble = sizeof(T) > sizeof(double) && ExactInDouble(mIn, jHigh + 2);
    const auto passes = [&]<bool Exact>() {
    const tStepFactors<T, Exact> factors(static_cast<double>(family.Shift), static_cast<double>(family.WeightShift), x, m,
                                         lambda);
    // Forward: j = k0 + 1, k0 + 2, ...; the step from j - 1 to j.
    {
        T w = w0, f = f0, g = g0;
        for (int64_t i = k0 + 1; i <= jHigh; ++i) {
            const T j = static_cast<T>(i);
            f = Complement ? f + g : f - g;
            if (f < 0)
                f = 0;
            T gFactor, ratio;  // the ratio of this step bounds every later one (they fall with j)
            factors.Forward(i, gFactor, ratio);
            g *= gFactor;
            if constexpr (WithSlope) {
                if (withNext)
                    nextSum += w * g;  // w_(j-1) G_j
            }
            w *= ratio;
            sum += w * f;
            if constexpr (WithSlope)
                slopeSum += w * g;
            if (ratio < 1 && (i & (StopCheckInterval - 1)) == 0) {
                // Later f's: I falls, so f bounds them; the complement rises, by at most
                // G / (1 - rho) with rho = x (a + m) / (a + 1) the ratio of the G's, which
                // falls with a when m >= 1; otherwise by at most up to 1.
                T bound = f;
                const T rho = x * (j + shiftM) / (j + shift + 1);
                if (Complement) {
                    const bool falling = m >= 1 && rho < 1;
                    bound = falling ? std::fmin(T{1}, f + g / (1 - rho)) : T{1};
                }
                const bool done = w * ratio * bound <= valueTolerance * (sum + base) * (1 - ratio);
                if (done && !WithSlope)
                    break;
                if constexpr (WithSlope) {
                    // The slope's terms w_j G_j fall at least by ratio times the G's ratio,
                    // which is rho and falls with a for m >= 1, and is below x otherwise.
                    const T gRho = (m >= 1 ? rho : x) * ratio;
                    if (done && gRho < 1 && w * g * gRho <= slopeTolerance * slopeSum * (1 - gRho))
                        break;
                }
            }
            if ((i & (FaultCheckInterval - 1)) == 0)
                CheckFaults();
        }
    }
    // Backward: j = k0 - 1, k0 - 2, ..., jLow; the step from j + 1 to j.
    {
        T w = w0, f = f0, g = g0;
        for (int64_t i = k0 - 1; i >= jLow; --i) {
            // The ratio of this step bounds every earlier one (they fall as j falls).
            T gFactor, ratio;
            factors.Backward(i, gFactor, ratio);
            w *= ratio;
            if constexpr (WithSlope) {
                if (withNext)
                    nextSum += w * g;  // w_j G_(j+1)
            }
            g *= gFactor;
            f = Complement ? f - g : f + g;
            if (f < 0)
                f = 0;
            sum += w * f;
            if constexpr (WithSlope)
                slopeSum += w * g;
            if (ratio < 1 && (i & (StopCheckInterval - 1)) == 0 &&
                w * ratio * (Complement ? f : T{1}) <= valueTolerance * (sum + base) * (1 - ratio)) {
                if (!WithSlope)
                    break;
                // Earlier slope terms: the G's grow backwards by a_j / (x (a_j - 1 + m)) <= 1 / x
                // for m >= 1, so the terms fall at least by ratio / x; otherwise G_j <= 1.
                const T gRho = ratio / x;
                const bool slopeDone = m >= 1 && gRho < 1
                                           ? w * g * gRho <= slopeTolerance * slopeSum * (1 - gRho)
                                           : w * ratio <= slopeTolerance * slopeSum * (1 - ratio);
                if (slopeDone)
                    break;
            }
            if ((i & (FaultCheckInterval - 1)) == 0)
                CheckFaults();
        }
    }
    };
    WithFactorsIn(exactInDouble, passes);
    if constexpr (WithSlope) {
        *slope = slopeSum;
        if (withNext)
            *next = nextSum;
    }
    return static_cast<real>(sum);
}

// The search's value alone (SearchTail), in two precisions: each direction runs its first
// few deviations sqrt(lambda) (plus HybridExtendedSlack) terms from k0 in extended precision
// (see HybridDirectionOfBoth), the rest in double from the extended values there. The double terms carry
// rounding that grows with the steps N from the switch (about 5 u for the weight and 6 u
// for G a step, u = 1.1e-16; f formed by additions of the G's, so its absolute error is of
// that order of the larger of f and f at the switch; the rounding of x, lambda and m into
// double adds a unit a step): each such term's error is below 20 N u w (f + f_switch),
// which the pass sums alongside, with the double sum's own rounding
// (count u times it). Where those bounds exceed HybridShare of the search's tolerance of the
// result, the direction is summed again in extended precision from the switch. Beyond three
// deviations the Poisson weights hold about 1e-3 of their mass, so the double part's error
// is some 1e-18 sqrt(lambda) of the sum: the check fails only for lambda far beyond the
// clinical range, where the cost is one more pass over the tail.
constexpr real HybridExtendedDeviations = 0.5L;
constexpr real HybridSwitchScale = 2.2e-15L;
// The levels SearchTail accepts: from SearchTolerance to this.
constexpr real LoosestSearchTolerance = 1e-12L;
constexpr int64_t HybridExtendedSlack = 8;
constexpr real HybridShare = 0.25L;
constexpr real HybridSmallestX = 1e-290L;
constexpr real HybridSmallestState = 1e-290L;

struct tPassState {
    real W, F, G, Sum;
};

// One direction of a family's value-only sum in precision T from the state at index from
// (its w, f, g; not yet summed) over the indices from + step, ..., to, adding to sum until the
// stop test holds (true) or to is reached (false); base is the rest of the result outside
// this direction's sum. With errorWeight, it also sums N w (f + f at the start), N the steps.
template <typename T, bool Complement, bool Forward>
bool ValuePass(T& wState, T& fState, T& gState, T& sumState, int64_t from, int64_t to, T x, T m, T lambda,
               double shift, double weightShift, T base, T tolerance, T* errorWeightSum, int64_t* steps = nullptr)
{
    // The loop works on local copies, written back on the way out: through the references
    // (which may alias one another and errorWeightSum) every step would store and reload them.
    T w = wState, f = fState, g = gState, sum = sumState;
    T errorWeight = 0;
    const bool withError = errorWeightSum != nullptr;
    const T shiftM = static_cast<T>(shift) + m;
    const T fStart = f;
    bool stopped = false;
    int64_t at = to;
    // The steps' factors (tStepFactors), their integer parts formed in double where they are
    // exact there: in extended precision the same exact values crowded the x87 stack, and
    // the state went to memory every step.
    const int64_t last = std::max(from, to) + 2;
    const bool exactInDouble = sizeof(T) > sizeof(double) && ExactInDouble(static_cast<real>(m), last);
    const auto loop = [&]<bool Exact>() {
        const tStepFactors<T, Exact> factors(shift, weightShift, x, m, lambda);
        if constexpr (Forward) {
            for (int64_t i = from + 1; i <= to; ++i) {
                const T j = static_cast<T>(i);
                f = Complement ? f + g : f - g;
                if (f < 0)
                    f = 0;
                T gFactor, ratio;
                factors.Forward(i, gFactor, ratio);
                g *= gFactor;
                w *= ratio;
                sum += w * f;
                if (withError)
                    errorWeight += static_cast<T>(i - from) * w * (f + fStart);
                if (ratio < 1 && (i & (StopCheckInterval - 1)) == 0) {
                    T bound = f;
                    const T rho = x * (j + shiftM) / (j + static_cast<T>(shift) + 1);
                    if (Complement) {
                        const bool falling = m >= 1 && rho < 1;
                        bound = falling ? std::fmin(T{1}, f + g / (1 - rho)) : T{1};
                    }
                    if (w * ratio * bound <= tolerance * (sum + base) * (1 - ratio)) {
                        stopped = true;
                        at = i;
                        return;
                    }
                }
                if ((i & (FaultCheckInterval - 1)) == 0)
                    CheckFaults();
            }
        } else {
            for (int64_t i = from - 1; i >= to; --i) {
                T gFactor, ratio;
                factors.Backward(i, gFactor, ratio);
                w *= ratio;
                g *= gFactor;
                f = Complement ? f - g : f + g;
                if (f < 0)
                    f = 0;
                sum += w * f;
                if (withError)
                    errorWeight += static_cast<T>(from - i) * w * (f + fStart);
                if (ratio < 1 && (i & (StopCheckInterval - 1)) == 0 &&
                    w * ratio * (Complement ? f : T{1}) <= tolerance * (sum + base) * (1 - ratio)) {
                    stopped = true;
                    at = i;
                    return;
                }
                if ((i & (FaultCheckInterval - 1)) == 0)
                    CheckFaults();
            }
        }
    };
    WithFactorsIn(exactInDouble, loop);
    wState = w, fState = f, gState = g, sumState = sum;
    if (withError)
        *errorWeightSum += errorWeight;
    // The steps taken, for the double sum's rounding bound.
    if (steps != nullptr)
        *steps = at > from ? at - from : from - at;
    return stopped;
}

// The steps from k0 that HybridDirectionOfBoth sums in extended precision. The switch lies where
// the double part's bound, about 30 u sqrt(lambda) times the mean distance of the weights
// beyond it (phi(k) / k^2 beyond k deviations), is expected to fall within its share of the
// tolerance: k^2 = 2 ln(1 + HybridSwitchScale sqrt(lambda) / tolerance), plus
// HybridExtendedDeviations as a margin (3.1 deviations at lambda = 200 and the tolerance
// SearchTolerance, 2.0 at 1.5e-14); where the bound is exceeded all the same, the direction is
// summed again in extended precision. A rule of thumb in double: it sets only the cost.
int64_t HybridExtendedSteps(real lambda, real tolerance)
{
    const double root = std::sqrt(static_cast<double>(lambda));
    const double deviations =
        std::sqrt(2 * std::log1p(static_cast<double>(HybridSwitchScale) * root / static_cast<double>(tolerance))) +
        static_cast<double>(HybridExtendedDeviations);
    return static_cast<int64_t>(std::ceil(deviations * root)) + HybridExtendedSlack;
}

// The search's value alone for both families at once: each direction's extended part from k0
// to the switch (HybridExtendedSteps), one family after the other, then the double parts of both families in the
// two lanes of a vector pair (DoublePairPass), each lane under its own running error bound and
// stop test (to the result outside its own sum: base, the families' sums so far and the other
// lane's running sum), each summed again in extended precision from the switch where its bound
// is exceeded. A lane whose extended part has ended, or whose state at the switch is not in
// double's normal range, takes no part in the double pass (its weight and G are 0 there).
typedef double tDoublePair __attribute__((vector_size(16)));

struct tLaneState {
    real W, F, G, Sum;
};

// One family's extended pass in either direction (ValuePass by the family's tail).
template <bool Forward>
bool ExtendedPass(const tFamily& family, tLaneState& state, int64_t from, int64_t to, real x, real m, real lambda,
                  real rest, real tolerance)
{
    const double shift = static_cast<double>(family.Shift);
    const double weightShift = static_cast<double>(family.WeightShift);
    if (family.Complement)
        return ValuePass<real, true, Forward>(state.W, state.F, state.G, state.Sum, from, to, x, m, lambda, shift,
                                              weightShift, rest, tolerance, nullptr);
    return ValuePass<real, false, Forward>(state.W, state.F, state.G, state.Sum, from, to, x, m, lambda, shift,
                                           weightShift, rest, tolerance, nullptr);
}

// Both lanes' double parts from the index from over from + step, ..., to: ValuePass in double
// for the two lanes at once, with the error weights sum N w (f + f at from) and the steps each
// lane took. active: the lanes that take part.
template <bool Forward>
void DoublePairPass(const tFamily* families[2], const bool active[2], tDoublePair& w, tDoublePair& f, tDoublePair& g,
                    tDoublePair& sum, tDoublePair& errorWeight, int64_t taken[2], int64_t from, int64_t to, double x,
                    double m, double lambda, double rest, double tolerance)
{
    const tDoublePair shift = {static_cast<double>(families[0]->Shift), static_cast<double>(families[1]->Shift)};
    const tDoublePair weightShift = {static_cast<double>(families[0]->WeightShift),
                                     static_cast<double>(families[1]->WeightShift)};
    // f moves by +g for a complement going forward, -g for I (and the other way backward).
    const tDoublePair sign = {families[0]->Complement ? 1.0 : -1.0, families[1]->Complement ? 1.0 : -1.0};
    const tDoublePair shiftM = shift + m;
    const tDoublePair shiftM1 = shift - 1 + m;
    const tDoublePair fStart = f;
    const auto positivePart = [](tDoublePair v) { return tDoublePair{v[0] > 0 ? v[0] : 0, v[1] > 0 ? v[1] : 0}; };
    bool done[2] = {!active[0], !active[1]};
    for (int lane = 0; lane < 2; ++lane) {
        taken[lane] = 0;
        if (done[lane])
            w[lane] = 0, g[lane] = 0;
    }
    const double inverseLambda = 1 / lambda;
    const double inverseX = 1 / x;
    const int64_t step = Forward ? 1 : -1;
    for (int64_t i = from + step; Forward ? i <= to : i >= to; i += step) {
        const double j = static_cast<double>(i);
        tDoublePair ratio;
        if constexpr (Forward) {
            f = positivePart(f + sign * g);
            const tDoublePair gDenominator = j + shift;
            const tDoublePair wDenominator = j + weightShift;
            const tDoublePair inverse = 1 / (gDenominator * wDenominator);
            g *= x * (j + shiftM1) * wDenominator * inverse;
            ratio = lambda * gDenominator * inverse;
            w *= ratio;
        } else {
            ratio = (j + 1 + weightShift) * inverseLambda;
            w *= ratio;
            g *= (j + 1 + shift) * inverseX / (j + shiftM);
            f = positivePart(f - sign * g);
        }
        sum += w * f;
        const double n = static_cast<double>(Forward ? i - from : from - i);
        errorWeight += n * w * (f + fStart);
        if ((i & (StopCheckInterval - 1)) == 0) {
            for (int lane = 0; lane < 2; ++lane) {
                if (done[lane] || !(ratio[lane] < 1))
                    continue;
                double bound = families[lane]->Complement ? f[lane] : 1.0;
                if constexpr (Forward) {
                    bound = f[lane];
                    if (families[lane]->Complement) {
                        const double rho = x * (j + shiftM[lane]) / (j + shift[lane] + 1);
                        const bool falling = m >= 1 && rho < 1;
                        bound = falling ? std::fmin(1.0, f[lane] + g[lane] / (1 - rho)) : 1.0;
                    }
                }
                const double whole = sum[lane] + rest + sum[1 - lane];
                if (w[lane] * ratio[lane] * bound <= tolerance * whole * (1 - ratio[lane])) {
                    done[lane] = true;
                    taken[lane] = Forward ? i - from : from - i;
                    w[lane] = 0;
                    g[lane] = 0;
                }
            }
            if (done[0] && done[1])
                return;
        }
        if ((i & (FaultCheckInterval - 1)) == 0)
            CheckFaults();
    }
    for (int lane = 0; lane < 2; ++lane)
        if (!done[lane])
            taken[lane] = Forward ? to - from : from - to;
}

// One direction of both families; rest: the result outside both families' sums of this
// direction (base, the k0 terms and what the other direction gave). Adds to sums[lane].
template <bool Forward>
void HybridDirectionOfBoth(const tFamily* families[2], real x, real m, real lambda, int64_t k0, int64_t end,
                           real rest, real tolerance, int64_t extendedSteps, real sums[2])
{
    const int64_t switchAt = Forward ? std::min(end, k0 + extendedSteps) : std::max(end, k0 - extendedSteps);
    tLaneState lanes[2];
    bool active[2] = {false, false};
    for (int lane = 0; lane < 2; ++lane) {
        const tFamily& family = *families[lane];
        lanes[lane] = {family.W0, family.F0, family.G0, 0};
        const real others = rest + (lane == 1 ? lanes[0].Sum : real{0});
        const bool stopped = ExtendedPass<Forward>(family, lanes[lane], k0, switchAt, x, m, lambda, others, tolerance);
        const auto normal = [](real v) { return v > HybridSmallestState; };
        const tLaneState& at = lanes[lane];
        active[lane] = !stopped && switchAt != end && normal(at.W) && normal(at.G) && (at.F == 0 || normal(at.F));
    }
    const tLaneState atSwitch[2] = {lanes[0], lanes[1]};
    const real extendedRest = rest + lanes[0].Sum + lanes[1].Sum;
    if (active[0] || active[1]) {
        tDoublePair w = {static_cast<double>(lanes[0].W), static_cast<double>(lanes[1].W)};
        tDoublePair f = {static_cast<double>(lanes[0].F), static_cast<double>(lanes[1].F)};
        tDoublePair g = {static_cast<double>(lanes[0].G), static_cast<double>(lanes[1].G)};
        tDoublePair sum = {0, 0};
        tDoublePair errorWeight = {0, 0};
        int64_t taken[2] = {0, 0};
        DoublePairPass<Forward>(families, active, w, f, g, sum, errorWeight, taken, switchAt, end,
                                static_cast<double>(x), static_cast<double>(m), static_cast<double>(lambda),
                                static_cast<double>(extendedRest), static_cast<double>(tolerance));
        const real unit = std::numeric_limits<double>::epsilon() / 2;
        const real whole = extendedRest + static_cast<real>(sum[0]) + static_cast<real>(sum[1]);
        for (int lane = 0; lane < 2; ++lane) {
            if (!active[lane])
                continue;
            const real steps = static_cast<real>(taken[lane]);
            const real errorBound =
                20 * unit * static_cast<real>(errorWeight[lane]) + steps * unit * static_cast<real>(sum[lane]);
            // Terms below the double range (2.2e-308) are at most that, each.
            const real underflowBound = steps * std::numeric_limits<double>::min();
            if (errorBound + underflowBound <= HybridShare * tolerance * whole && std::isfinite(errorBound)) {
                lanes[lane].Sum += static_cast<real>(sum[lane]);
            } else {
                // Again in extended precision from the switch.
                lanes[lane] = atSwitch[lane];
                ExtendedPass<Forward>(*families[lane], lanes[lane], switchAt, end, x, m, lambda,
                                      extendedRest - atSwitch[lane].Sum, tolerance);
            }
        }
    }
    for (int lane = 0; lane < 2; ++lane) {
        const tLaneState& at = atSwitch[lane];
        const bool inRange = at.W > HybridSmallestState && at.G > HybridSmallestState &&
                             (at.F == 0 || at.F > HybridSmallestState);
        if (!active[lane] && switchAt != end && !inRange) {
            // Outside double's range at the switch: on in extended precision.
            ExtendedPass<Forward>(*families[lane], lanes[lane], switchAt, end, x, m, lambda,
                                  rest + lanes[1 - lane].Sum, tolerance);
        }
        sums[lane] += lanes[lane].Sum;
    }
}

// Both families' value-only sums to the relative level tolerance (SearchTolerance or above):
// forward, then backward with the forward sums in the rest.
void HybridSumsOfBothFamilies(const tFamily& odd, const tFamily& even, real x, real m, real lambda, int64_t k0,
                              int64_t jLow, int64_t jHigh, real base, real tolerance, int64_t extendedSteps,
                              real& oddSum, real& evenSum)
{
    const tFamily* families[2] = {&odd, &even};
    real sums[2] = {odd.W0 * odd.F0, even.W0 * even.F0};
    HybridDirectionOfBoth<true>(families, x, m, lambda, k0, jHigh, base + sums[0] + sums[1], tolerance, extendedSteps,
                                sums);
    HybridDirectionOfBoth<false>(families, x, m, lambda, k0, jLow, base + sums[0] + sums[1], tolerance,
                                 extendedSteps, sums);
    oddSum = sums[0];
    evenSum = sums[1];
}

// valueOnlyTolerance: the value's level when no slope is formed (SeriesTolerance for Cdf and
// UpperTail, SearchTolerance for the search's value-only evaluations).
// The search's coarse evaluation of both families at once: SumFamilyOf's loops in double,
// with the slope and the second derivative's sums, the odd family in one lane of a pair of
// doubles and the even family in the other, so that each instruction steps both (their
// recurrences differ only in the shifts, and in whether f is I or its complement). Every
// StopCheckInterval-th term each lane's stop tests are SumFamilyOf's, to the result outside
// that lane's sum, base plus the other lane's sum so far; a lane that has stopped has its
// weight and G set to 0, so that its sums and f stay as they are while the other runs on.
// The directions run forward, then backward, from k0.

struct tCoarseSums {
    real Value[2], Slope[2], Next[2];  // [0] odd, [1] even
};

tCoarseSums CoarseSumsOfBothFamilies(const tFamily& odd, const tFamily& even, real xIn, real mIn, real lambdaIn,
                                     int64_t k0, int64_t jLow, int64_t jHigh, real baseIn)
{
    const double x = static_cast<double>(xIn);
    const double m = static_cast<double>(mIn);
    const double lambda = static_cast<double>(lambdaIn);
    const double base = static_cast<double>(baseIn);
    const double valueTolerance = static_cast<double>(CoarseTolerance);
    const double slopeTolerance = static_cast<double>(CoarseSlopeTolerance);
    const tFamily* families[2] = {&odd, &even};
    const tDoublePair w0 = {static_cast<double>(odd.W0), static_cast<double>(even.W0)};
    const tDoublePair f0 = {static_cast<double>(odd.F0), static_cast<double>(even.F0)};
    const tDoublePair g0 = {static_cast<double>(odd.G0), static_cast<double>(even.G0)};
    const tDoublePair shift = {static_cast<double>(odd.Shift), static_cast<double>(even.Shift)};
    const tDoublePair weightShift = {static_cast<double>(odd.WeightShift), static_cast<double>(even.WeightShift)};
    // f + sign g: the complement rises with j, I falls.
    const tDoublePair sign = {odd.Complement ? 1.0 : -1.0, even.Complement ? 1.0 : -1.0};
    const tDoublePair shiftM = shift + m;
    const tDoublePair shiftM1 = shift - 1 + m;
    tDoublePair sum = w0 * f0;
    tDoublePair slopeSum = w0 * g0;
    tDoublePair nextSum = {0, 0};
    const auto positivePart = [](tDoublePair v) { return tDoublePair{v[0] > 0 ? v[0] : 0, v[1] > 0 ? v[1] : 0}; };
    // A lane that has met its stop tests takes no more terms: its weight and G become 0.
    const auto stopLane = [](int lane, bool done[2], tDoublePair& w, tDoublePair& g) {
        done[lane] = true;
        w[lane] = 0;
        g[lane] = 0;
    };
    // Forward: j = k0 + 1, k0 + 2, ...; the step from j - 1 to j.
    {
        tDoublePair w = w0, f = f0, g = g0;
        bool done[2] = {false, false};
        for (int64_t i = k0 + 1; i <= jHigh; ++i) {
            const double j = static_cast<double>(i);
            f = positivePart(f + sign * g);
            const tDoublePair gDenominator = j + shift;
            const tDoublePair wDenominator = j + weightShift;
            const tDoublePair inverse = 1 / (gDenominator * wDenominator);
            g *= x * (j + shiftM1) * wDenominator * inverse;
            nextSum += w * g;  // w_(j-1) G_j
            const tDoublePair ratio = lambda * gDenominator * inverse;
            w *= ratio;
            sum += w * f;
            slopeSum += w * g;
            if ((i & (StopCheckInterval - 1)) == 0) {
                for (int lane = 0; lane < 2; ++lane) {
                    if (done[lane] || !(ratio[lane] < 1))
                        continue;
                    const double rho = x * (j + shiftM[lane]) / (j + shift[lane] + 1);
                    double bound = f[lane];
                    if (families[lane]->Complement) {
                        const bool falling = m >= 1 && rho < 1;
                        bound = falling ? std::fmin(1.0, f[lane] + g[lane] / (1 - rho)) : 1.0;
                    }
                    const double rest = base + sum[1 - lane];
                    const bool valueDone =
                        w[lane] * ratio[lane] * bound <= valueTolerance * (sum[lane] + rest) * (1 - ratio[lane]);
                    const double gRho = (m >= 1 ? rho : x) * ratio[lane];
                    if (valueDone && gRho < 1 &&
                        w[lane] * g[lane] * gRho <= slopeTolerance * slopeSum[lane] * (1 - gRho))
                        stopLane(lane, done, w, g);
                }
                if (done[0] && done[1])
                    break;
            }
            if ((i & (FaultCheckInterval - 1)) == 0)
                CheckFaults();
        }
    }
    // Backward: j = k0 - 1, k0 - 2, ..., jLow; the step from j + 1 to j.
    {
        tDoublePair w = w0, f = f0, g = g0;
        bool done[2] = {false, false};
        const double inverseLambda = 1 / lambda;
        const double inverseX = 1 / x;
        for (int64_t i = k0 - 1; i >= jLow; --i) {
            const double j = static_cast<double>(i);
            const tDoublePair ratio = (j + 1 + weightShift) * inverseLambda;
            w *= ratio;
            nextSum += w * g;  // w_j G_(j+1)
            g *= (j + 1 + shift) * inverseX / (j + shiftM);
            f = positivePart(f - sign * g);
            sum += w * f;
            slopeSum += w * g;
            if ((i & (StopCheckInterval - 1)) == 0) {
                for (int lane = 0; lane < 2; ++lane) {
                    if (done[lane] || !(ratio[lane] < 1))
                        continue;
                    const double rest = base + sum[1 - lane];
                    const bool valueDone = w[lane] * ratio[lane] * (families[lane]->Complement ? f[lane] : 1.0) <=
                                           valueTolerance * (sum[lane] + rest) * (1 - ratio[lane]);
                    if (!valueDone)
                        continue;
                    const double gRho = ratio[lane] / x;
                    const bool slopeDone =
                        m >= 1 && gRho < 1 ? w[lane] * g[lane] * gRho <= slopeTolerance * slopeSum[lane] * (1 - gRho)
                                           : w[lane] * ratio[lane] <= slopeTolerance * slopeSum[lane] * (1 - ratio[lane]);
                    if (slopeDone)
                        stopLane(lane, done, w, g);
                }
                if (done[0] && done[1])
                    break;
            }
            if ((i & (FaultCheckInterval - 1)) == 0)
                CheckFaults();
        }
    }
    tCoarseSums sums;
    for (int lane = 0; lane < 2; ++lane) {
        sums.Value[lane] = sum[lane];
        sums.Slope[lane] = slopeSum[lane];
        sums.Next[lane] = nextSum[lane];
    }
    return sums;
}

// With the slope, next (where given) receives sum_j w_j G_(j+1) (see SumFamilyOf). The coarse
// sums in double are CoarseSumsOfBothFamilies'.
real SumFamily(const tFamily& family, real x, real m, real lambda, int64_t k0, int64_t jLow, int64_t jHigh,
               real base, real* slope, real valueOnlyTolerance, real* next = nullptr)
{
    if (slope != nullptr) {
        if (family.Complement)
            return SumFamilyOf<real, true, true>(family, x, m, lambda, k0, jLow, jHigh, base, slope, SearchTolerance,
                                                 SlopeTolerance, next);
        return SumFamilyOf<real, false, true>(family, x, m, lambda, k0, jLow, jHigh, base, slope, SearchTolerance,
                                              SlopeTolerance, next);
    }
    if (family.Complement)
        return SumFamilyOf<real, true, false>(family, x, m, lambda, k0, jLow, jHigh, base, nullptr,
                                              valueOnlyTolerance, SlopeTolerance);
    return SumFamilyOf<real, false, false>(family, x, m, lambda, k0, jLow, jHigh, base, nullptr, valueOnlyTolerance,
                                           SlopeTolerance);
}

// P(T <= u) for u < 0 and noncentrality d > 0, the far lower tail, where the series'
// terms cancel: E[Phi(u V - d)] over V = sqrt(chi-square(nu) / nu), integrated directly.
// The integrand's logarithm, -(u v - d)^2 / 2 + (nu - 1) ln v - nu v^2 / 2 up to slowly
// varying factors, peaks at the positive root v* of (u^2 + nu) v^2 - d u v - (nu - 1) = 0
// with curvature width w = (u^2 + nu + (nu - 1) / v*^2)^(-1/2); panels of width w cover
// v* - QuadratureHalfWidth w (cut at 0) to v* + QuadratureUpperWidth w, each with the 20-point
// rule. Above the peak the integrand may fall only exponentially, not as a normal density:
// for small nu and a peak near 0 it is about v^(nu-1) exp(-d |u| v) (nu = 2, delta = 25,
// t = -3), which 24 widths leave at 1e-9 of its peak; 64 widths leave it below 1e-25.
// Below nu = 1 there is no interior peak (the integrand falls from v = 0 on): the panels
// start at 0 with w = (u^2 + nu)^(-1/2), and a fractional nu takes the halving panels
// towards 0 described in the function.
constexpr int QuadratureHalfWidth = 24;
constexpr int QuadratureUpperWidth = 64;
// Halvings of the first panel for a fractional nu (see the function): they end where the
// smooth factor changes by less than GradedRestLevel over the rest, some 70 halvings from a
// panel of unit width and rate; the bound is only a guard.
constexpr real GradedRestLevel = 1e-20L;
constexpr int GradedPanelsAtMost = 400;

real FarLowerTailByQuadrature(real u, real d, real nu)
{
    const tGaussLegendre20& rule = GaussLegendre20();
    const real uu = u * u;
    // Below nu = 1 the integrand falls from v = 0 on: no interior peak.
    const real discriminant = d * d * uu + 4 * (uu + nu) * (nu - 1);
    const real peak = nu >= 1 && discriminant >= 0 ? (d * u + std::sqrt(discriminant)) / (2 * (uu + nu)) : 0;
    const real atPeak = peak > 0 ? peak : 1 / std::sqrt(uu + nu);
    const real curvature = uu + nu + (nu - 1) / (atPeak * atPeak);
    const real width = curvature > uu + nu ? 1 / std::sqrt(curvature) : 1 / std::sqrt(uu + nu);
    const real lnNormaliser = LnTwo + nu / 2 * std::log(nu / 2) - LnGamma(nu / 2);
    // From a = nu / 2 = StirlingFrom on the density's logarithm is taken in the form without
    // cancellation (see ChiMixtureTail): the normaliser's two large terms alone carried
    // 4.3e-14 of every far lower tail at nu = 99999.
    const real a = nu / 2;
    const bool large = a >= StirlingFrom;
    const real lnConstant = large ? LnTwo + std::log(a / (2 * Pi)) / 2 - StirlingCorrection(a) : 0;
    const real lowest = std::fmax(real{0}, atPeak - QuadratureHalfWidth * width);
    const real highest = atPeak + QuadratureUpperWidth * width;
    const int panels = static_cast<int>(std::ceil((highest - lowest) / width));
    const real panel = (highest - lowest) / panels;
    const auto integrand = [&](real v) {
        const real lnDensity = large ? lnConstant - std::log(v) - Deviance(a, a * v * v, a * (1 - v) * (1 + v))
                                     : lnNormaliser + (nu - 1) * std::log(v) - nu * v * v / 2;
        // Phi(w) = erfc(-w / sqrt 2) / 2, w = u v - d < 0: a direct tail.
        const real phi = std::erfc(-(u * v - d) / SqrtTwo) / 2;
        return phi * std::exp(lnDensity);
    };
    // For a whole nu the factor v^(nu - 1) is a polynomial and the rule integrates the first
    // panel as any other. Otherwise it is not smooth at v = 0 (nu = 1.5: v^(1/2); below 1 it
    // is unbounded), and the rule on a panel from 0 lost 1e-5 of the tail (nu = 1.5,
    // delta = 5, t = -1). That panel is then integrated over panels halving towards 0,
    // [e / 2, e], on each of which the singularity lies a panel's width away (the rule's
    // error there is about 5.8^-40), down to an e at which the smooth factor
    // f(v) = Phi(u v - d) exp(-nu v^2 / 2) is constant to GradedRestLevel over [0, e] (its
    // logarithmic slope is below |u| (d + 1) + u^2 + nu there), or at which the rest is
    // below SeriesTolerance of the sum; the rest [0, e] is then e^lnNormaliser f(0) e^nu / nu.
    if (lowest > 0 || IsWholeNumber(nu))
        return rule.OverPanels(lowest, panel, panels, integrand);
    real sum = rule.OverPanels(panel, panel, panels - 1, integrand);
    const real restFactor = std::erfc(d / SqrtTwo) / 2 * std::exp(lnNormaliser) / nu;
    const real rate = std::fabs(u) * (d + 1) + uu + nu;
    real end = panel;
    for (int level = 0; level < GradedPanelsAtMost; ++level) {
        const real rest = restFactor * std::exp(nu * std::log(end));
        if (end * rate <= GradedRestLevel || rest <= SeriesTolerance * sum)
            break;
        const real start = end / 2;
        sum += rule.OverPanels(start, end - start, 1, integrand);
        end = start;
    }
    return sum + restFactor * std::exp(nu * std::log(end));
}

// Panels of the mixture over the normal variable: MixtureHalfWidth widths either side of
// the integrand's peak (its mass beyond is below e^-128 of the whole), in panels of
// MixturePanelWidths widths, each with the 20-point rule.
constexpr int MixtureHalfWidth = 16;
constexpr int MixturePanelWidths = 4;

}  // namespace

// For d >= LargeNoncentrality the Poisson series would need lambda = d^2 / 2 above 2^31
// terms. With V = sqrt(chi-square(nu) / nu), T <= u > 0 exactly when V >= (d + Z) / u, so
//   P(T <= u) = E[ Q(nu / 2, y(Z)) ],  P(T > u) = E[ P(nu / 2, y(Z)) ],  y(z) = nu (d + z)^2 / (2 u^2),
// with P and Q the regularised incomplete gamma functions, each relatively accurate; the
// part with d + Z < 0 has probability Phi(-d) < e^-(2^31), zero in the extended range. For
// u <= 0 the lower tail is at most Phi(-d), zero likewise. The expectation is integrated
// over z around the peak z* of ln g(z) - z^2 / 2 (g the gamma tail at y(z)), found by
// Newton's method on D(z) - z with D = d ln g / dz = -+ (gamma density at y) y'(z) / g; its
// width is 1 / sqrt(1 - D'(z*)). With d this large ln g is nearly linear over the normal's
// range, so the integrand is close to a normal density of about unit width.
real LargeNoncentralityTail(real u, real d, real nu, bool upper)
{
    tFloatGuard guard;
    if (!(u > 0))
        return upper ? 1 : 0;
    const real a = nu / 2;
    const real scale = nu / (2 * u * u);
    const auto y = [&](real z) { return scale * (d + z) * (d + z); };
    // Above HugeValue, where the incomplete gamma functions refuse the point, y is far above
    // a + 1 (a < 2^30): the continued fraction serves there directly.
    const auto tail = [&](real z) {
        const real at = y(z);
        if (at > HugeValue)
            return ClampProbability(upper ? 1 - GammaContinuedFraction(at, a) : GammaContinuedFraction(at, a));
        return upper ? IncompleteGammaP(at, a) : IncompleteGammaQ(at, a);
    };
    // D(z), from the gamma density x^(a-1) e^-x / Gamma(a) = exp(LnGammaFront(x, a)) / x.
    const auto logSlope = [&](real z, real g) {
        const real at = y(z);
        const real density = std::exp(LnGammaFront(at, a)) / at;
        const real slope = density * 2 * scale * (d + z) / g;
        return upper ? slope : -slope;
    };
    real z = 0;
    real g = tail(z);
    if (!(g > 0))
        return 0;  // a tail below the extended range at z = 0 stays there: see the header
    real width = 1;
    for (int iteration = 0; iteration < 50; ++iteration) {
        const real h = 1e-4L * (1 + std::fabs(z));
        const real gh = tail(z + h);
        if (!(gh > 0))
            break;
        const real slope = logSlope(z, g);
        const real curvature = (logSlope(z + h, gh) - slope) / h;
        const real fall = 1 - curvature;  // -(d/dz)(D(z) - z), positive near the peak
        width = fall > 0 ? 1 / std::sqrt(fall) : 1;
        const real step = fall > 0 ? (slope - z) / fall : slope - z;
        z += step;
        g = tail(z);
        if (!(g > 0) || std::fabs(step) < 1e-6L * width)
            break;
    }
    const tGaussLegendre20& rule = GaussLegendre20();
    constexpr int Panels = 2 * MixtureHalfWidth / MixturePanelWidths;
    const real panel = MixturePanelWidths * width;
    const real lowest = z - MixtureHalfWidth * width;
    const real sum = rule.OverPanels(lowest, panel, Panels, [&](real v) { return tail(v) * std::exp(-v * v / 2); });
    return guard.Return(ClampProbability(sum / std::sqrt(2 * Pi)));
}

namespace {

// The chi mixture's layout: panels of ChiPanelWidths local widths (1 / sqrt(-h'') of the
// log integrand h where the panel starts) from the peak outward on each side, until h has
// fallen ChiDrop below its peak (e^-54 = 3.5e-24); at most ChiPanelsAtMost a side. The peak
// is found by Newton's method on h' to ChiPeakStep of its width, in ChiPeakSteps at most.
constexpr real ChiPanelWidths = 3;
// A step is shortened (at most ChiStepRefinements times) while the panel's far end allows
// less than ChiStepShrink of it.
constexpr int ChiStepRefinements = 8;
// Phi(w) is 1 to 7.6e-24 from here on (the panels need not resolve it there).
constexpr real PhiSaturatedFrom = 10;
constexpr real ChiStepShrink = 0.7L;
constexpr real ChiDrop = 54;
constexpr int ChiPanelsAtMost = 64;
constexpr real ChiPeakStep = 1e-3L;
constexpr int ChiPeakSteps = 100;
}  // namespace

// With V = sqrt(W / a), W gamma(a = nu / 2), T <= t exactly when Z <= t V - delta, so
//   P(T <= t) = E[Phi(t V - delta)],  P(T > t) = E[Phi(delta - t V)],
// each tail integrated in its own right. The density of V is, without the cancellation of its
// large logarithms (a >= 30),
//   ln f(v) = ln 2 - ln v - bd0(a, a v^2) + ln(a / (2 pi)) / 2 - S(a),
// bd0 the deviance and S Stirling's correction (PoissonTerms, LogGamma). The integrand
// exp(h(v)), h = ln Phi(s (t v - delta)) + ln f(v), is log-concave for nu >= 1 (both parts
// are), so it has one peak; Newton's method on h' finds it, and panels of ChiPanelWidths
// local widths each are laid from it outward until h has fallen by ChiDrop. Each panel
// spans a few widths of a log-concave bump, where the 20-point rule is exact to far below
// the extended rounding. The slope: d/d delta Phi(s (t v - delta)) = -s phi(t v - delta).
namespace {
real ChiMixtureSide(real t, real delta, real nu, bool upper, real* slope);
}  // namespace

// The panels are laid out from the integrand's peak, which holds the mass of the smaller
// tail; where the asked side is the larger one (above 1/2), its integrand is flat over
// the chi density's bulk and the panels can miss part of it (0.60 for 0.85 at nu = 60,
// t = 1e4, delta = 9e3). Both sides are integrated, the smaller is taken as it is and the
// larger as its complement, which is exact to the rounding above 1/2; the two slopes are
// each other's negatives.
real ChiMixtureTail(real t, real delta, real nu, bool upper, real* slope)
{
    real slopeAsked = 0, slopeOther = 0;
    const real asked = ChiMixtureSide(t, delta, nu, upper, slope != nullptr ? &slopeAsked : nullptr);
    const real other = ChiMixtureSide(t, delta, nu, !upper, slope != nullptr ? &slopeOther : nullptr);
    if (asked <= other) {
        if (slope != nullptr)
            *slope = slopeAsked;
        return asked;
    }
    if (slope != nullptr)
        *slope = -slopeOther;
    return 1 - other;
}

namespace {

real ChiMixtureSide(real t, real delta, real nu, bool upper, real* slope)
{
    tFloatGuard guard;
    const real s = upper ? -1 : 1;
    const real a = nu / 2;
    const real lnConstant = LnTwo + std::log(a / (2 * Pi)) / 2 - StirlingCorrection(a);
    // a - a v^2 = a (1 - v)(1 + v), exact in 1 - v near v = 1, keeps the deviance's digits.
    const auto lnDensity = [&](real v) {
        return lnConstant - std::log(v) - Deviance(a, a * v * v, a * (1 - v) * (1 + v));
    };
    // h and its first two derivatives at v.
    const auto h = [&](real v, real& first, real& second) {
        const real w = s * (t * v - delta);
        real lnPhi = 0, mills = 0;
        StandardNormalLogLowerTailAndMills(w, lnPhi, mills);
        first = s * t * mills + (nu - 1) / v - nu * v;
        second = -t * t * mills * (w + mills) - (nu - 1) / (v * v) - nu;
        return lnPhi + lnDensity(v);
    };
    // 1. The peak, from the chi density's mode.
    real v = std::sqrt((nu - 1) / nu);
    real first = 0, second = 0;
    real top = h(v, first, second);
    for (int step = 0; step < ChiPeakSteps; ++step) {
        real change = -first / second;
        if (!(std::fabs(change) <= v / 2))
            change = change > 0 ? v / 2 : -v / 2;
        v += change;
        top = h(v, first, second);
        if (std::fabs(change) * std::sqrt(-second) < ChiPeakStep)
            break;
    }
    const real peak = v;
    // 2. The panels' ends, outward from the peak on each side. A step of ChiPanelWidths
    // local widths is shortened while the width at its far end is less than it assumed:
    // where the Phi factor turns steeply (nu = 999, delta = 316, t = 330: its edge 0.003
    // wide, 0.04 from the peak, where the chi density's width is 0.022), one panel across
    // the edge cost 3.5e-6.
    const real edgeStep = t != 0 ? ChiPanelWidths / std::fabs(t) : std::numeric_limits<real>::infinity();
    const auto nextEnd = [&](real at, real atSecond, real direction, real& value, real& nextSecond) {
        real step = ChiPanelWidths / std::sqrt(-atSecond);
        real next = at;
        for (int refine = 0; refine < ChiStepRefinements; ++refine) {
            next = at + direction * step;
            // Short of saturation Phi turns on the scale 1 / |t| whatever h'' says (near
            // its shoulder ln Phi is nearly straight): nu = 999998, delta = 50000,
            // t = 50010, a panel of 18 such widths across it cost 2.8e-13.
            const real wNear = s * (t * at - delta);
            const real wFar = s * (t * next - delta);
            if (std::fmin(wNear, wFar) < PhiSaturatedFrom && step > edgeStep) {
                step = edgeStep;
                next = at + direction * step;
            }
            if (next <= 0)
                return real{0};
            real nextFirst = 0;
            value = h(next, nextFirst, nextSecond);
            const real allowed = ChiPanelWidths / std::sqrt(-nextSecond);
            if (allowed >= ChiStepShrink * step)
                break;
            step = allowed;
        }
        return next;
    };
    real ends[2 * ChiPanelsAtMost + 1];
    int count = 0;
    {
        real left[ChiPanelsAtMost];
        int leftCount = 0;
        real at = peak, atSecond = second, value = top;
        while (leftCount < ChiPanelsAtMost) {
            at = nextEnd(at, atSecond, -1, value, atSecond);
            left[leftCount++] = at;
            if (at <= 0 || top - value > ChiDrop)
                break;
        }
        for (int i = leftCount - 1; i >= 0; --i)
            ends[count++] = left[i];
        ends[count++] = peak;
        at = peak, atSecond = second;
        for (int i = 0; i < ChiPanelsAtMost; ++i) {
            at = nextEnd(at, atSecond, 1, value, atSecond);
            ends[count++] = at;
            if (top - value > ChiDrop)
                break;
        }
    }
    // 3. The rule on each panel, with the slope's integrand from the same points. The nodes
    // are placed in e = v - 1, not in v: at nu = 2e9 the chi density is 1.6e-5 wide about
    // v = 1, where the rounding of v (1e-19) would move the nodes by 1e-14 of a width (and
    // cost 1.5e-15 of the tail); ln v = ln(1 + e), t v - delta = (t - delta) + t e and
    // a - a v^2 = -a e (2 + e) keep e's digits.
    const tGaussLegendre20& rule = GaussLegendre20();
    const real tMinusDelta = t - delta;
    real sum = 0, slopeSum = 0;
    for (int k = 0; k + 1 < count; ++k) {
        const real lo = ends[k] - 1, hi = ends[k + 1] - 1;
        const real half = (hi - lo) / 2, centre = (hi + lo) / 2;
        real part = 0, slopePart = 0;
        for (int i = 0; i < tGaussLegendre20::Order; ++i) {
            const real e = centre + rule.Node[i] * half;
            const real w = s * (tMinusDelta + t * e);
            const real ln = lnConstant - std::log1p(e) - Deviance(a, a * (1 + e) * (1 + e), -a * e * (2 + e));
            part += rule.Weight[i] * std::erfc(-w / SqrtTwo) / 2 * std::exp(ln);
            if (slope != nullptr)
                slopePart += rule.Weight[i] * std::exp(ln - w * w / 2);
        }
        sum += part * half;
        slopeSum += slopePart * half;
    }
    if (slope != nullptr)
        *slope = -s * slopeSum * InverseRootTwoPi;
    return guard.Return(ClampProbability(sum));
}

}  // namespace

namespace {

// The incomplete beta values I_x (or their complements) and the G's at k0 of both families
// for the point u, nu and the tail asked for: one call's starting values, kept per thread.
struct tStartValues {
    bool Valid = false;
    bool Upper = false;
    real U = 0;
    real Df = 0;
    int64_t K0 = 0;
    real FOdd = 0, FEven = 0, GOdd = 0, GEven = 0;
    real YPowerM = 0;  // y^m = 1 - I_x(1, m)
};

// The series' far lower tail is replaced by the quadrature once its terms cancel to less
// than this fraction of their size. The series' sums carry more rounding than the bare
// cancellation suggests (nu = 100, delta = 10, t = -0.5: cancelled to 1e-2 and off by 3e-13
// of the tail), so the quadrature takes over as soon as half the size is lost.
constexpr real CancellationLimit = 0.5L;
// With the slope (the search's evaluations, wanted to SearchTolerance of the sums) the series
// and its slope are kept until five digits of the extended nineteen are lost.
constexpr real SearchCancellationLimit = 1e-5L;

}  // namespace

#ifdef STATS_EVALUATION_COUNTS
thread_local tNon_central_t_distribution::tEvaluationCounts tNon_central_t_distribution::EvaluationCounts;
#define COUNT_EVALUATION(counter) (++EvaluationCounts.counter)
#else
#define COUNT_EVALUATION(counter) ((void)0)
#endif

tNon_central_t_distribution::tNon_central_t_distribution(real df, real delta)
{
    ParameterCount = 2;
    DeclareParameter(1, 0, HugeValue);
    DeclareParameter(2, -HugeValue, HugeValue);
    // Refuses an out-of-range df already (ids 1301 and 1303).
    CentralT = std::make_unique<tT_distribution>(df);
    tNon_central_t_distribution::SetParameters(df, delta, 0);
}

void tNon_central_t_distribution::SetParameters(real p1, real p2, real p3)
{
    tFloatGuard guard;
    tContinuous_distribution::SetParameters(p1, p2, p3);
    const real nu = p1;
    const real delta = p2;
    // Everything is formed before anything is stored, so that a fault leaves
    // the previous state.
    // A search over delta keeps nu: what depends on nu alone is then kept as it is.
    const bool sameDf = nu == Df && Prepared;
    const real meanFactor = sameDf ? MeanFactor
                            : nu > 1 ? std::sqrt(nu / 2) * std::exp(LnGamma((nu - 1) / 2) - LnGamma(nu / 2))
                                     : real{0};
    const real lnCentralDensityAtZero =
        sameDf ? LnCentralDensityAtZero
               : LnGamma(nu / 2 + 0.5L) - LnGamma(0.5L) - LnGamma(nu / 2) - std::log(nu) / 2;
    const tSeriesConstants series =
        ApproxEqual(0, delta) ? tSeriesConstants{} : PrepareSeries(nu, delta);
    // A search over delta (nu kept) only stores after the check: the guard's Return then
    // spares the destruction its reading of the flags.
    if (sameDf) {
        guard.Return(meanFactor + lnCentralDensityAtZero);
    } else {
        CheckFinite(meanFactor + lnCentralDensityAtZero);
        CentralT->SetParameters(nu, 0, 0);
    }
    Prepared = true;
    LnCentralDensityAtZero = lnCentralDensityAtZero;
    Df = nu;
    Delta = delta;
    Series = series;
    MeanFactor = meanFactor;
}

tNon_central_t_distribution::tSeriesConstants tNon_central_t_distribution::PrepareSeries(real nu, real delta)
{
    // No guard of its own: SetParameters, its only caller, holds one, and the CheckFinite at
    // the end reads the flags raised here.
    tSeriesConstants c;
    c.D = std::fabs(delta);
    c.Lambda = c.D * c.D / 2;
    c.M = nu / 2;
    if (!(c.Lambda <= HugeValue))
        return c;  // InRange false: the tails take the mixture over the normal variable, Density refuses
    c.InRange = true;

    const real lambda = c.Lambda;
    const real root = std::sqrt(lambda);
    // Nearest integer, halves to even (the default rounding mode).
    c.K0 = static_cast<int64_t>(std::llrint(lambda));
    c.KMax = c.K0 + static_cast<int64_t>(std::ceil(ForwardDeviations * root + ForwardSlack));

    const real k0 = static_cast<real>(c.K0);
    const real m = c.M;
    // What depends on k0 alone (the gamma functions of the starting weights) and on (k0, m)
    // (the fronts below) is formed once for the thread's last pair: a search keeps k0 over
    // its last steps.
    const bool large = !(lambda < LargeLambda);
    thread_local struct {
        bool Valid = false;
        bool Large = false;
        int64_t K0 = 0;
        real M = 0, Odd = 0, Even = 0;
        // ln Gamma(k0 + 1) and Gamma(k0 + 1) / Gamma(k0 + 3/2) / sqrt 2; the latter only when large
        real GammaA = 0, GammaB = 0;
    } lastFronts;
    if (!(lastFronts.Valid && lastFronts.K0 == c.K0 && lastFronts.M == m && lastFronts.Large == large)) {
        // -ln B(k0 + a, m) without cancellation when m or k0 is large (ln Gamma(k0) alone
        // would carry a rounding of k0 ln(k0) 1e-19: 1e-9 at k0 = 4.5e8, n = 999999, z = -30).
        // With m below StirlingFrom LnBeta takes ln Gamma(m) for both, the same for every k0:
        // it is taken once, from the thread's last m, and LnBeta's forms are written out with
        // it. Where k0 + 1 is below StirlingFrom too, LnBeta would take ln Gamma of each
        // argument: ln Gamma(k0 + 1) serves the even front and the starting weight, and
        // ln Gamma(k0 + 3/2) is ln Gamma(k0 + 1/2) + ln(k0 + 1/2).
        real odd = 0, even = 0;
        real gammaA = 0, gammaB = 0;
        const bool smallM = m < StirlingFrom;
        real lnGammaM = 0;
        if (smallM) {
            thread_local real lastM = 0, lastLnGammaM = 0;
            if (m != lastM) {
                lastLnGammaM = LnGamma(m);
                lastM = m;
            }
            lnGammaM = lastLnGammaM;
        }
        if (smallM && k0 + 1 < StirlingFrom) {
            const real lnGammaOdd = LnGamma(k0 + 0.5L);
            const real lnGammaEven = LnGamma(k0 + 1);
            odd = LnGamma(k0 + 0.5L + m) - lnGammaOdd - lnGammaM;
            even = LnGamma(k0 + 1 + m) - lnGammaEven - lnGammaM;
            gammaA = lnGammaEven;
            gammaB = std::exp(gammaA - (lnGammaOdd + std::log(k0 + 0.5L)) - LnTwo / 2);
        } else {
            if (smallM && k0 + 0.5L >= StirlingFrom) {
                odd = LnGammaRatio(k0 + 0.5L, m) - lnGammaM;
                even = LnGammaRatio(k0 + 1, m) - lnGammaM;
            } else {
                odd = -LnBeta(k0 + 0.5L, m);
                even = -LnBeta(k0 + 1, m);
            }
            if (large) {
                gammaA = std::exp(-LnGammaRatio(k0 + 1, 0.5L) - LnTwo / 2);
            } else {
                gammaA = LnGamma(k0 + 1);
                gammaB = std::exp(gammaA - LnGamma(k0 + 1.5L) - LnTwo / 2);
            }
        }
        CheckFinite(odd + even + gammaA + gammaB);
        lastFronts.Odd = odd;
        lastFronts.Even = even;
        lastFronts.GammaA = gammaA;
        lastFronts.GammaB = gammaB;
        lastFronts.K0 = c.K0;
        lastFronts.M = m;
        lastFronts.Large = large;
        lastFronts.Valid = true;
    }
    if (!large) {
        const real lnPower = k0 * std::log(lambda) - lambda;
        const real weight = std::exp(lnPower - lastFronts.GammaA);
        c.HalfWeight = weight / 2;
        c.HalfQ = weight * lastFronts.GammaB * (c.D / 2);
    } else {
        const real weight = SaddlePointPoisson(k0, lambda);
        c.HalfWeight = weight / 2;
        c.HalfQ = weight * lastFronts.GammaA * (c.D / 2);  // Gamma(k0 + 1) / Gamma(k0 + 3/2)
    }
    c.LnFrontOdd = lastFronts.Odd;
    c.LnFrontEven = lastFronts.Even;
    // The flags raised here are read by SetParameters' CheckFinite, which follows with
    // nothing computed between: only a value that is no longer finite is tested here.
    EndUnlessFinite(c.HalfWeight + c.HalfQ + c.LnFrontOdd + c.LnFrontEven);
    return c;
}

real tNon_central_t_distribution::DensityAtOrigin() const
{
    // k0 = 0: the odd term is e^-lambda times the central density at 0 (the
    // factor kept in LnCentralDensityAtZero), the even term and every further
    // term vanish with x = 0.
    return std::exp(LnCentralDensityAtZero - Series.Lambda);
}

real tNon_central_t_distribution::SumDensity(real u) const
{
    // d/dt I_x(a, m) = 2 a G / t with G = x^a y^m / (a B(a, m)), so the density
    // is (2 / u) (s sum P_j a_j G^o_j + sum Q_j a_j G^e_j), summed outward from
    // k0 until a term falls below SeriesTolerance of the sum beyond the mode.
    COUNT_EVALUATION(SeriesPasses);
    const tSeriesConstants& c = Series;
    const real uu = u * u;
    const real x = uu / (uu + Df);
    const real y = Df / (uu + Df);
    if (!(x > 0))
        return DensityAtOrigin();
    if (!(y > 0))
        return 0;
    const real m = c.M;
    const real lambda = c.Lambda;
    const real k0 = static_cast<real>(c.K0);
    const real lnx = LogOfOneMinus(x, y);
    const real lny = LogOfOneMinus(y, x);
    const int64_t jHigh = c.KMax;
    const int64_t jLow = std::max<int64_t>(0, 2 * c.K0 - c.KMax);
    // One family: weights w_j (w_(j+1) = w_j lambda / (j + 1 + weightShift)) times a_j G_j.
    const auto family = [&](real w0, real shift, real weightShift, real lnFront) {
        const real a0 = k0 + shift;
        const real aG0 = std::exp(LnBinomialFront(a0, m, x, y, lnFront, lnx, lny));  // a_k0 G_k0
        real sum = w0 * aG0;
        real w = w0, aG = aG0, j = k0;
        for (int64_t i = c.K0 + 1; i <= jHigh; ++i) {
            const real a = j + shift;
            aG = aG * x * (a + m) / a;  // (a + 1) G_(j+1) from a G_j
            w = w * lambda / (j + 1 + weightShift);
            j += 1;
            const real term = w * aG;
            sum += term;
            if (j > lambda && term <= SeriesTolerance * sum)
                break;
        }
        w = w0, aG = aG0, j = k0;
        for (int64_t i = c.K0 - 1; i >= jLow; --i) {
            w = w * (j + weightShift) / lambda;
            const real a = j + shift;
            aG = aG * (a - 1) / (x * (a - 1 + m));  // (a - 1) G_(j-1) from a G_j
            j -= 1;
            const real term = w * aG;
            sum += term;
            if (term <= SeriesTolerance * sum)
                break;
        }
        CheckFaults();
        return sum;
    };
    const real odd = family(c.HalfWeight, 0.5L, 0, c.LnFrontOdd);
    const real even = family(c.HalfQ, 1, 0.5L, c.LnFrontEven);
    const real s = u > 0 ? 1 : -1;
    return 2 * (s * odd + even) / u;
}

real tNon_central_t_distribution::Density(real x) const
{
    COUNT_EVALUATION(DensityCalls);
    tFloatGuard guard;
    RejectNaN(x);
    if (ApproxEqual(0, Delta))
        return guard.Return(CentralT->Density(x));
    if (!InSupport(x))
        return 0;
    RaiseArgumentErrorIf(!Series.InRange, IdArgumentTooLarge);
    // The density at (t, delta) equals the density at (-t, -delta).
    const real u = Delta < 0 ? -x : x;
    if (u == 0)
        return guard.Return(DensityAtOrigin());
    return guard.Return(SumDensity(u));
}

real tNon_central_t_distribution::SumTail(real u, bool upper, real* slope, tSumPrecision precision,
                                         real searchTolerance, real* curvature, real* sums) const
{
    COUNT_EVALUATION(SeriesPasses);
    const tSeriesConstants& c = Series;
    // Phi(-d) = erfc(d / sqrt 2) / 2 = Q(1/2, lambda) / 2, the far normal tail, directly (the
    // C library's extended erfc, cheaper than the continued fraction of Q here); only the
    // lower tail takes it.
    const real normalTail = upper ? real{0} : std::erfc(c.D / std::numbers::sqrt2_v<real>) / 2;
    // phi(d) = e^-lambda / sqrt(2 pi), the slope of Phi(-d).
    const auto normalDensity = [&c] { return std::exp(-c.Lambda - LnTwoPi / 2); };
    const auto atOrigin = [&] {
        if (slope != nullptr)
            *slope = upper ? normalDensity() : -normalDensity();
        return upper ? tNormal_distribution::Tail(c.D, false) : normalTail;
    };
    if (u == 0)  // Phi(-d) below, Phi(d) above
        return atOrigin();
    const real uu = u * u;
    const real x = uu / (uu + Df);
    const real y = Df / (uu + Df);
    if (!(x > 0))  // u^2 underflowed: the point is the origin
        return atOrigin();
    const real m = c.M;
    const real k0 = static_cast<real>(c.K0);
    // Which tail of each incomplete beta function enters (see the header):
    //   u > 0: lower  Phi(-d) + sum P_j I^o_j + sum Q_j I^e_j
    //          upper  sum P_j C^o_j + sum Q_j C^e_j
    //   u < 0: lower  Phi(-d) - sum P_j I^o_j + sum Q_j I^e_j   (the terms cancel)
    //          upper  1/2 + sum P_j I^o_j + sum Q_j C^e_j
    // with I = I_x(a, m), C = 1 - I = I_y(m, a), P_j and Q_j the halved weights.
    const bool positive = u > 0;
    const bool oddComplement = upper && positive;
    const bool evenComplement = upper;
    const int64_t jHigh = c.KMax;
    const int64_t jLow = std::max<int64_t>(0, 2 * c.K0 - c.KMax);
    // The incomplete beta values and G's at k0 depend on (u, nu, k0) and the tail only, not
    // on lambda: a search over delta at a fixed point, whose last steps keep k0, takes them
    // from the thread's last call instead of evaluating the continued fractions again.
    thread_local tStartValues last;
    if (!(last.Valid && last.U == u && last.Df == Df && last.K0 == c.K0 && last.Upper == upper)) {
        real gOdd = 0;   // G at k0: x^a y^m / (a B(a, m)), a = k0 + 1/2
        real gEven = 0;  // the same with a = k0 + 1
        real yPowerM = 0;
        if (y > 0) {
            const real lnx = LogOfOneMinus(x, y);
            const real lny = LogOfOneMinus(y, x);
            yPowerM = std::exp(m * lny);
            gOdd = std::exp(LnBinomialFront(k0 + 0.5L, m, x, y, c.LnFrontOdd, lnx, lny)) / (k0 + 0.5L);
            gEven = std::exp(LnBinomialFront(k0 + 1, m, x, y, c.LnFrontEven, lnx, lny)) / (k0 + 1);
        }
        // The fronts x^a y^m / B(a, m) are a G at k0.
        tStartValues next;
        next.FOdd = IncompleteBetaTailFromFront(x, y, k0 + 0.5L, m, (k0 + 0.5L) * gOdd, oddComplement);
        next.FEven = IncompleteBetaTailFromFront(x, y, k0 + 1, m, (k0 + 1) * gEven, evenComplement);
        next.GOdd = gOdd;
        next.GEven = gEven;
        next.YPowerM = yPowerM;
        next.U = u;
        next.Df = Df;
        next.K0 = c.K0;
        next.Upper = upper;
        next.Valid = true;
        last = next;
    }
    const real fOdd = last.FOdd;
    const real fEven = last.FEven;
    const real gOdd = last.GOdd;
    const real gEven = last.GEven;
    const tFamily odd{c.HalfWeight, fOdd, gOdd, 0.5L, 0, oddComplement};
    const tFamily even{c.HalfQ, fEven, gEven, 1, 0.5L, evenComplement};
    const real base = upper ? (positive ? real{0} : real{0.5L}) : normalTail;
    // Each family is summed to SeriesTolerance of the whole result, not of itself: the even
    // family with the odd one's k0 term standing in for it, then the odd family with the
    // even family's sum.
    real oddSlope = 0;   // sum P_j G^o_j
    real evenSlope = 0;  // sum Q_j G^e_j
    real oddNext = 0;    // sum P_j G^o_(j+1), for the curvature
    real evenNext = 0;   // sum Q_j G^e_(j+1)
    const bool withCurvature = slope != nullptr && curvature != nullptr;
    if (curvature != nullptr)
        *curvature = std::numeric_limits<real>::quiet_NaN();
    // The coarse sums in double (see CoarseTolerance): with the slope, never where the lower
    // tail's form cancels, and only where every quantity that matters is in double's range.
    const bool searching = precision != tSumPrecision::Extended;
    const bool inDouble = precision == tSumPrecision::Coarse && slope != nullptr && (upper || positive) &&
                          c.Lambda <= CoarseLambdaAtMost &&
                          odd.W0 * odd.F0 > CoarseFloor && even.W0 * even.F0 > CoarseFloor &&
                          odd.W0 * odd.G0 > CoarseFloor && even.W0 * even.G0 > CoarseFloor;
    const real valueOnlyTolerance = searching ? SearchTolerance : SeriesTolerance;
    // The search's value alone: extended near k0, double in the tails where the error bound
    // allows (see HybridSumsOfBothFamilies); x must be in double's range for its reciprocal.
    const bool hybrid = precision == tSumPrecision::Search && slope == nullptr && x > HybridSmallestX;
    const real hybridTolerance = std::fmax(SearchTolerance, std::fmin(searchTolerance, LoosestSearchTolerance));
    const int64_t extendedSteps = hybrid ? HybridExtendedSteps(c.Lambda, hybridTolerance) : 0;
    real evenSum = 0, oddSum = 0;
    if (inDouble) {
        const tCoarseSums coarseSums = CoarseSumsOfBothFamilies(odd, even, x, m, c.Lambda, c.K0, jLow, jHigh, base);
        oddSum = coarseSums.Value[0], evenSum = coarseSums.Value[1];
        oddSlope = coarseSums.Slope[0], evenSlope = coarseSums.Slope[1];
        oddNext = coarseSums.Next[0], evenNext = coarseSums.Next[1];
    } else {
        if (hybrid) {
            HybridSumsOfBothFamilies(odd, even, x, m, c.Lambda, c.K0, jLow, jHigh, base, hybridTolerance,
                                     extendedSteps, oddSum, evenSum);
        }
        evenSum = hybrid ? evenSum
                         : SumFamily(even, x, m, c.Lambda, c.K0, jLow, jHigh, base + odd.W0 * odd.F0,
                                     slope != nullptr ? &evenSlope : nullptr, valueOnlyTolerance,
                                     withCurvature ? &evenNext : nullptr);
        oddSum = hybrid ? oddSum
                        : SumFamily(odd, x, m, c.Lambda, c.K0, jLow, jHigh, base + evenSum,
                                    slope != nullptr ? &oddSlope : nullptr, valueOnlyTolerance,
                                    withCurvature ? &oddNext : nullptr);
    }
    if (slope != nullptr) {
        // d/dd of the lower tail: the weights give dP_j / dd = d (P_(j-1) - P_j) and
        // dQ_j / dd = d (Q_(j-1) - Q_j) plus phi(d) at j = 0, so that with
        // G_j = I_j - I_(j+1) and I^e_0 = I_x(1, m) = 1 - y^m
        //   u > 0:  -d (sum P_j G^o_j + sum Q_j G^e_j) - phi(d) y^m
        //   u < 0:   d (sum P_j G^o_j - sum Q_j G^e_j) - phi(d) y^m
        // and the upper tail's slope is its negative.
        // For u < 0 the slope cancels where the lower tail does: there it is not formed.
        const real front = normalDensity() * last.YPowerM;
        const real lowerSlope =
            (positive ? -c.D * (oddSlope + evenSlope) : c.D * (oddSlope - evenSlope)) - front;
        const bool cancelled =
            !positive && std::fabs(lowerSlope) < SearchCancellationLimit * (c.D * (oddSlope + evenSlope) + front);
        *slope = cancelled ? std::numeric_limits<real>::quiet_NaN() : upper ? -lowerSlope : lowerSlope;
        // The second derivative in d, for the search's Halley steps. With sigma = +1 for a
        // family of complements and -1 for one of I, S1 = sum w_j G_j and S2 = sum w_j G_(j+1):
        // d S1 / d lambda = S2 - S1 (plus Q_(-1) G^e_0 for the even family, whose weights start
        // at Q_(-1) = e^-lambda / (2 sqrt(pi lambda)), with G^e_0 = m x y^m), and d / dd =
        // d d / dlambda, so that the tail, d (sigma_o S1_o + sigma_e S1_e) in its slope, has
        //   sigma_o S1_o + sigma_e S1_e + d^2 (sigma_o (S2_o - S1_o) + sigma_e (S2_e - S1_e))
        //     + d phi(d) y^m (sigma_e m x + (lower tail ? 1 : -1))
        // for its second derivative, the last term from the front phi(d) y^m and Phi(-d)'s
        // d phi(d); where the far lower tail's form subtracts the odd family (u < 0), sigma_o
        // is +1. The sums come from the same passes; where the slope cancels, so would this.
        if (withCurvature && !cancelled) {
            // The far lower tail's form subtracts the odd family of I's: its sign flips.
            const real so = !positive && !upper ? 1 : oddComplement ? 1 : -1;
            const real se = evenComplement ? 1 : -1;
            const real first = so * oddSlope + se * evenSlope;
            const real second = so * (oddNext - oddSlope) + se * (evenNext - evenSlope);
            *curvature = first + c.D * c.D * second + c.D * front * (se * m * x + (upper ? -1 : 1));
        }
    }
    if (upper)
        return ClampProbability(positive ? oddSum + evenSum : 0.5L + oddSum + evenSum);
    if (positive)
        return ClampProbability(normalTail + oddSum + evenSum);
    const real lower = normalTail - oddSum + evenSum;
    const real limit = searching ? SearchCancellationLimit : CancellationLimit;
    if (sums != nullptr)
        *sums = normalTail + oddSum + evenSum;
    if (lower < limit * (normalTail + oddSum + evenSum)) {
        if (sums != nullptr)
            *sums = std::numeric_limits<real>::quiet_NaN();  // the quadrature's value has no cancellation
        // The slope above cancels as the tail does: not formed here, nor the curvature.
        if (slope != nullptr)
            *slope = std::numeric_limits<real>::quiet_NaN();
        if (curvature != nullptr)
            *curvature = std::numeric_limits<real>::quiet_NaN();
        // From ChiMixtureFromDf on the chi mixture integrates the same E[Phi(u V - d)] with
        // its nodes placed about v = 1 (FarLowerTailByQuadrature's, placed in v, carried 1e-15
        // at nu = 2e9).
        if (Df >= ChiMixtureFromDf)
            return ChiMixtureTail(u, c.D, Df, false, nullptr);
        return ClampProbability(FarLowerTailByQuadrature(u, c.D, Df));
    }
    return ClampProbability(lower);
}

real tNon_central_t_distribution::Tail(real x, bool upper) const
{
    tFloatGuard guard;
    RejectNaN(x);
    if (ApproxEqual(0, Delta))
        return guard.Return(upper ? CentralT->UpperTail(x) : CentralT->Cdf(x));
    if (std::isinf(x))
        return upper ? tContinuous_distribution::UpperTail(x) : tContinuous_distribution::Cdf(x);
    // P(T <= t; delta) = P(T >= -t; -delta): a negative noncentrality sums the
    // other tail at -t.
    if (!Series.InRange)
        return guard.Return(Delta < 0 ? LargeNoncentralityTail(-x, Series.D, Df, !upper)
                                     : LargeNoncentralityTail(x, Series.D, Df, upper));
    if (Delta < 0)
        return guard.Return(SumTail(-x, !upper));
    return guard.Return(SumTail(x, upper));
}

real tNon_central_t_distribution::TailAndSlope(real x, bool upper, real& slope, bool coarse, real* curvature,
                                              real* sums) const
{
    if (sums != nullptr)
        *sums = std::numeric_limits<real>::quiet_NaN();
    COUNT_EVALUATION(CdfCalls);
    tFloatGuard guard;
    RejectNaN(x);
    slope = std::numeric_limits<real>::quiet_NaN();
    if (curvature != nullptr)
        *curvature = std::numeric_limits<real>::quiet_NaN();
    if (ApproxEqual(0, Delta) || std::isinf(x))
        return Tail(x, upper);
    // Where the series would sum some 40 sqrt(lambda) terms or more and nu is large, the
    // mixture over the chi variable costs less (a few hundred points) and meets the search's
    // tolerance (1e-16 relative against mpmath where checked).
    if (Df >= ChiMixtureFromDf && (Series.Lambda >= ChiMixtureFromLambda || !Series.InRange))
        return guard.Return(ChiMixtureTail(x, Delta, Df, upper, &slope));
    if (!Series.InRange)
        return Tail(x, upper);
    const tSumPrecision precision = coarse ? tSumPrecision::Coarse : tSumPrecision::Search;
    real dd = 0;  // the slope in |delta|; the second derivative is the same in delta
    if (Delta < 0) {
        const real value = SumTail(-x, !upper, &dd, precision, 0, curvature, sums);
        slope = -dd;
        return guard.Return(value);
    }
    const real value = SumTail(x, upper, &dd, precision, 0, curvature, sums);
    slope = dd;
    return guard.Return(value);
}

real tNon_central_t_distribution::SearchTail(real x, bool upper, real tolerance, real* sums) const
{
    COUNT_EVALUATION(CdfCalls);
    if (sums != nullptr)
        *sums = std::numeric_limits<real>::quiet_NaN();
    tFloatGuard guard;
    RejectNaN(x);
    if (ApproxEqual(0, Delta) || std::isinf(x))
        return Tail(x, upper);
    if (Df >= ChiMixtureFromDf && (Series.Lambda >= ChiMixtureFromLambda || !Series.InRange))
        return guard.Return(ChiMixtureTail(x, Delta, Df, upper, nullptr));
    if (!Series.InRange)
        return Tail(x, upper);
    if (Delta < 0)
        return guard.Return(SumTail(-x, !upper, nullptr, tSumPrecision::Search, tolerance, nullptr, sums));
    return guard.Return(SumTail(x, upper, nullptr, tSumPrecision::Search, tolerance, nullptr, sums));
}

real tNon_central_t_distribution::Cdf(real x) const
{
    COUNT_EVALUATION(CdfCalls);
    return Tail(x, false);
}

real tNon_central_t_distribution::UpperTail(real x) const
{
    COUNT_EVALUATION(CdfCalls);
    return Tail(x, true);
}

bool tNon_central_t_distribution::MeanExists() const
{
    return Df > 1;
}

bool tNon_central_t_distribution::VarianceExists() const
{
    return Df > 2;
}

real tNon_central_t_distribution::Mean() const
{
    // delta sqrt(nu/2) Gamma((nu-1)/2) / Gamma(nu/2), the factor prepared by
    // SetParameters.
    RaiseArgumentErrorIf(!MeanExists(), IdNoMean);
    return Delta * MeanFactor;
}

real tNon_central_t_distribution::Variance() const
{
    tFloatGuard guard;
    RaiseArgumentErrorIf(!VarianceExists(), IdNoVariance);
    const real mean = Mean();
    return guard.Return((1 + Delta * Delta) * (Df / (Df - 2)) - mean * mean);
}

}  // namespace stats
