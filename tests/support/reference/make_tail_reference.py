#!/usr/bin/env python3
"""Both tails of the library's distributions at ordinary and extreme points, with mpmath.

Writes tail_reference.csv: distribution,p1,p2,x,lower,upper
  normal  p1 mean, p2 variance:   lower = ncdf(z), upper = ncdf(-z)  (erfc-based, exact)
  gamma   p1 shape, p2 rate:      lower = gammainc(a, 0, b x) / Gamma(a), upper = gammainc(a, b x, inf) / Gamma(a)
  t       p1 df:                  tail beyond |x| = betainc(nu/2, 1/2, 0, nu/(nu+x^2), regularized) / 2,
                                  the other side = 1/2 + betainc(1/2, nu/2, 0, x^2/(nu+x^2), regularized) / 2
  nct     p1 df, p2 noncentrality: both tails by quadrature over the chi variable, each tail
                                  integrated in its own right (make_case_reference.nct_by_chi),
                                  checked against the chi-square route (nct_by_chisquare);
                                  the largest relative disagreement is printed.
  nct far tails (large |delta|, small |x|: the small tail from 1e-300 to 1e-20): the same two
                                  quadratures split at the integrand's peak (found by golden section
                                  on its logarithm, which is concave) and at multiples of its width,
                                  the integrand scaled to 1 at the peak (mpmath's quad stops on an
                                  absolute error); the other tail, near 1, by the unscaled routes.
Precision: mp.dps = 40, values written with 30 significant digits.
Run: python3 make_tail_reference.py   (mpmath 1.3.0; a few minutes)
"""
import csv
import os

from mpmath import mp, mpf, ncdf, gammainc, betainc, sqrt, log, exp, loggamma, quad, inf

import make_case_reference as cases

mp.dps = 40
HERE = os.path.dirname(os.path.abspath(__file__))


def fmt(x):
    return mp.nstr(x, 30, min_fixed=1, max_fixed=0)


def log_lower_integrand(v, c, nu, d):
    return log(ncdf(c * v - d)) + (nu - 1) * log(v) - nu * v * v / 2


def lower_peak(c, nu, d):
    # P(T <= c) = E[Phi(c V - d)]; the integrand over v is log-concave: golden section on its log,
    # then the width from the curvature there
    with mp.workdps(30):
        a, b = mpf("1e-12"), max(mpf(4), abs(d / c) * 3) + 10
        g = (sqrt(5) - 1) / 2
        x1, x2 = b - g * (b - a), a + g * (b - a)
        f1, f2 = log_lower_integrand(x1, c, nu, d), log_lower_integrand(x2, c, nu, d)
        for _ in range(300):
            if f1 < f2:
                a, x1, f1 = x1, x2, f2
                x2 = a + g * (b - a)
                f2 = log_lower_integrand(x2, c, nu, d)
            else:
                b, x2, f2 = x2, x1, f1
                x1 = b - g * (b - a)
                f1 = log_lower_integrand(x1, c, nu, d)
            if b - a < mpf("1e-20") * (1 + a):
                break
        p = (a + b) / 2
        h = mpf("1e-6") * p
        curv = -(log_lower_integrand(p + h, c, nu, d) - 2 * log_lower_integrand(p, c, nu, d)
                 + log_lower_integrand(p - h, c, nu, d)) / (h * h)
        w = 1 / sqrt(curv)
    p, w = mpf(p), mpf(w)
    pts = sorted({p + k * w for k in (-60, -30, -15, -8, -4, -2, -1, 0, 1, 2, 4, 8, 15, 30, 60, 120) if p + k * w > 0})
    return p, pts


def far_by_chi(c, nu, d):
    # P(T <= c) over the chi variable, scaled to 1 at the peak
    p, pts = lower_peak(c, nu, d)
    ln0 = log(2) + (nu / 2) * log(nu / 2) - loggamma(nu / 2)
    k = log_lower_integrand(p, c, nu, d)
    f = lambda v: ncdf(c * v - d) * exp((nu - 1) * log(v) - nu * v * v / 2 - k) if v > 0 else mpf(0)
    return exp(ln0 + k) * quad(f, [mpf(0)] + pts + [inf], method="gauss-legendre")


def far_by_chisquare(c, nu, d):
    # the same over u = nu v^2 with the chi-square density, split at the images of the same points;
    # tanh-sinh, as the integrand has a square-root point at u = 0
    p, pts = lower_peak(c, nu, d)
    ln0 = -(nu / 2) * log(2) - loggamma(nu / 2)
    k = log(ncdf(c * p - d)) + (nu / 2 - 1) * log(nu * p * p) - nu * p * p / 2
    f = lambda u: ncdf(c * sqrt(u / nu) - d) * exp((nu / 2 - 1) * log(u) - u / 2 - k) if u > 0 else mpf(0)
    return exp(ln0 + k) * quad(f, [mpf(0)] + [nu * v * v for v in pts] + [inf], method="tanh-sinh")


def main():
    rows = []
    for x in ["0", "0.001", "-0.001", "1", "-1", "5", "-5", "10", "-10", "20", "-20", "37", "-37", "38.5",
              "-38.5", "100", "-100"]:
        z = mpf(x)
        rows.append(("normal", "0", "1", x, ncdf(z), ncdf(-z)))
    rows.append(("normal", "100", "225", "40", ncdf(mpf(-4)), ncdf(mpf(4))))
    for a, b, xs in [("0.5", "1", ["1e-6", "0.5", "50", "700"]), ("3", "2", ["0.01", "1.5", "30"]),
                     ("600", "1", ["450", "560", "600", "640", "800"]),
                     ("100000", "1", ["98000", "100000", "105000"]),
                     # small shapes: below x = a + 1 the upper tail is about a E1(x), far below 1
                     ("1e-3", "1", ["1e-30", "0.3", "0.5614594835668851", "1", "1.0009", "5"]),
                     ("1e-9", "1", ["1e-5", "0.7", "1.5"]), ("0.3", "1", ["0.01", "1.2"])]:
        for x in xs:
            A, B, X = mpf(a), mpf(b), mpf(x)
            rows.append(("gamma", a, b, x, gammainc(A, 0, B * X, regularized=True),
                         gammainc(A, B * X, mp.inf, regularized=True)))
    for nu in ["1", "2.5", "10", "1000", "100000", "999998", "100000000"]:
        for x in ["0.5", "-0.5", "5", "-5", "50", "-50"]:
            N, X = mpf(nu), mpf(x)
            far = betainc(N / 2, mpf(1) / 2, 0, N / (N + X * X), regularized=True) / 2
            near = mpf(1) / 2 + betainc(mpf(1) / 2, N / 2, 0, X * X / (N + X * X), regularized=True) / 2
            rows.append(("t", nu, "0", x, far if X < 0 else near, near if X < 0 else far))
    # beyond the support's end at 2^31 - 1, where the tails are still far from 0
    for nu, x in [("1", "1e10"), ("1", "-1e10"), ("2.5", "3e9"), ("10", "-2147483648"), ("1", "1e300")]:
        N, X = mpf(nu), mpf(x)
        far = betainc(N / 2, mpf(1) / 2, 0, N / (N + X * X), regularized=True) / 2
        near = mpf(1) / 2 + betainc(mpf(1) / 2, N / 2, 0, X * X / (N + X * X), regularized=True) / 2
        rows.append(("t", nu, "0", x, far if X < 0 else near, near if X < 0 else far))
    worst = mpf(0)
    for nu, d, x in [("5", "1", "1.5"), ("5", "1", "-1.5"), ("10", "3", "-2"), ("10", "3", "8"), ("10", "3", "30"),
                     ("10", "-3", "2"), ("10", "-3", "-8"), ("20", "5", "0.5"), ("20", "5", "-1"),
                     ("19", "-12.34076139715942", "-8.94427190999916"), ("2", "50", "200"), ("2", "50", "10"),
                     ("100", "40", "60"), ("100", "40", "30"), ("30", "2", "15"), ("30", "-2", "-15"),
                     ("999", "-330", "-316"), ("4", "1.2", "0"), ("9", "7", "10"), ("200", "0.5", "-6"),
                     # noncentralities beyond the Poisson series' 2^31 terms, points beyond 2^31 - 1
                     ("2", "1e5", "1e5"), ("10", "1e5", "2e5"), ("10", "1e5", "8e4"), ("10", "1e5", "3e4"),
                     ("1000", "2e5", "2.1e5"), ("5", "-1e5", "-1.2e5"), ("2", "50", "1e10")]:
        N, D, X = mpf(nu), mpf(d), mpf(x)
        lower = cases.nct_by_chi(X, N, D, False)
        upper = cases.nct_by_chi(X, N, D, True)
        for value, up in ((lower, False), (upper, True)):
            check = cases.nct_by_chisquare(X, N, D, up)
            worst = max(worst, abs(check - value) / value)
        rows.append(("nct", nu, d, x, lower, upper))
    worst_far = mpf(0)
    # Far tails: delta > 0, t > 0 sums rising terms far below the Poisson mode; delta > 0, t < 0
    # cancels; negative delta mirrors both.
    for nu, d, x in [("2", "25", "3"), ("5", "40", "3"), ("29", "40", "3"), ("29", "-40", "-3"),
                     ("100", "40", "3"), ("1000", "40", "3"), ("100", "25", "10"), ("1000", "-25", "-10"),
                     ("29", "25", "-3"), ("1000", "-25", "3"), ("29", "10", "-3"), ("100", "10", "0.5"),
                     ("2", "25", "-3"), ("100", "10", "-0.5"), ("2", "10", "-0.5")]:
        N, D, X = mpf(nu), mpf(d), mpf(x)
        # the small tail: by delta's sign and x's, the lower tail for delta > 0
        small_upper = D < 0
        Xs, Ds = (-X, -D) if small_upper else (X, D)
        small = far_by_chi(Xs, N, Ds)
        check = far_by_chisquare(Xs, N, Ds)
        worst_far = max(worst_far, abs(check - small) / small)
        large = cases.nct_by_chi(X, N, D, not small_upper)
        worst = max(worst, abs(cases.nct_by_chisquare(X, N, D, not small_upper) - large) / large)
        rows.append(("nct", nu, d, x, large if small_upper else small, small if small_upper else large))
    with open(os.path.join(HERE, "tail_reference.csv"), "w", newline="") as fh:
        fh.write("# Made by make_tail_reference.py (mpmath %s, mp.dps = %d); see its header for the method.\n"
                 % (__import__("mpmath").__version__, mp.dps))
        w = csv.writer(fh, lineterminator="\n")
        w.writerow(["distribution", "p1", "p2", "x", "lower", "upper"])
        for r in rows:
            w.writerow(list(r[:4]) + [fmt(r[4]), fmt(r[5])])
    print("rows", len(rows))
    print("nct: largest relative disagreement of the two quadrature routes:", mp.nstr(worst, 5))
    print("nct far tails (small tail): largest relative disagreement of the two routes:", mp.nstr(worst_far, 5))


if __name__ == "__main__":
    main()
