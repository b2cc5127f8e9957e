// The library's one bracketing root finder: Brent's method (inverse quadratic
// interpolation and secant steps, falling back to bisection), superlinear near a simple
// root and never slower than bisection.
//
//   1. The caller gives a bracket [a, b] with f(a) and f(b) of opposite signs (or one zero).
//   2. Each step interpolates from the last three points when the interpolation falls well
//      inside the bracket and shrinks it fast enough, and bisects otherwise.
//   3. It stops when half the bracket is within tolerance(b) of the best point b, the
//      caller's absolute tolerance at b (which may depend on b, as a relative one does),
//      or f(b) = 0. With trustWidth > 0 an interpolated correction below a quarter of the
//      tolerance, once the bracket is within trustWidth, is taken without evaluating f
//      again: the caller states the width within which its f is close enough to linear
//      for the interpolation's error (the correction times the bracket over trustWidth) to
//      be negligible, and the last three points must show it (NearlyLinear).
#pragma once

#include <cmath>

#include "KernelConstants.h"

namespace stats {

// The trust in an interpolated correction also asks the points to show f nearly linear:
// the secant slopes from b to a and from b to c within a quarter of each other (with a tiny
// target far in a tail, f can change by orders of magnitude across a bracket within the
// stated width, and a correction from such points is no estimate of the root).
inline bool NearlyLinear(real a, real fa, real b, real fb, real c, real fc)
{
    if (a == b || c == b || a == c)
        return false;
    const real toA = (fa - fb) / (a - b);
    const real toC = (fc - fb) / (c - b);
    return std::fabs(toA - toC) <= std::fabs(toC) / 4;
}

template <class Function, class ToleranceAt>
real BrentRoot(Function&& f, real a, real fa, real b, real fb, ToleranceAt&& tolerance, real trustWidth = 0)
{
    if (fa == 0)
        return a;
    if (fb == 0)
        return b;
    // b is the best estimate, c the previous end of opposite sign, d and e the last two steps.
    real c = a, fc = fa;
    real d = b - a, e = d;
    for (;;) {
        if ((fb > 0) == (fc > 0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        // 3. The stopping rule.
        const real tol = tolerance(b);
        const real half = (c - b) / 2;
        if (std::fabs(half) <= tol || fb == 0)
            return b;
        if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
            // 2. Secant (two points) or inverse quadratic interpolation (three).
            const real s = fb / fa;
            real p, q;
            if (a == c) {
                p = 2 * half * s;
                q = 1 - s;
            } else {
                const real qa = fa / fc;
                const real r = fb / fc;
                p = s * (2 * half * qa * (qa - r) - (b - a) * (r - 1));
                q = (qa - 1) * (r - 1) * (s - 1);
            }
            if (p > 0)
                q = -q;
            else
                p = -p;
            if (2 * p < std::fmin(3 * half * q - std::fabs(tol * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
                if (trustWidth > 0 && std::fabs(d) <= tol / 4 && std::fabs(c - b) <= trustWidth &&
                    NearlyLinear(a, fa, b, fb, c, fc))
                    return b + d;
            } else {
                d = half;
                e = d;
            }
        } else {
            d = half;
            e = d;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol ? d : (half > 0 ? tol : -tol);
        fb = f(b);
    }
}

}  // namespace stats
