#!/usr/bin/env python3
"""Both tails of the non-central t over a grid of whole and fractional degrees of freedom.

The published test tables of a peer library (boost/math test/nct.ipp) draw nu from 0.56 to
several hundred, fractional, with the noncentrality from -250 to 290 and points around the
centre; they are not on this machine, so this grid covers the same ground with mpmath:
nu in NUS (fractional ones included: 0.5635, 0.9568, 1.5, 2.3805, 5.6379, 19.5082, 63.31,
150.5, 1000.5) and one whole nu for comparison; delta in DELTAS; the points t at the centre
delta m1 (m1 = E[sqrt(nu / chi-square(nu))] for nu > 1, else 1) and 1.5 spreads either side,
plus t = -1 and t = 1 (the far tails for |delta| large).

Each tail is integrated in its own right over the chi variable V = sqrt(chi-square(nu) / nu):
  lower = E[Phi(t V - delta)], upper = E[Phi(delta - t V)],
split at the chi density's mode, at multiples of its width, where the Phi factor switches,
and around the integrand's own peak (golden section on its logarithm, which is concave;
panels of a quarter of its curvature width over 50 widths either side): far in a tail the
peak lies away from all the others (nu = 1.5, delta = 40, t = 1: at v = 25.5, width 0.63),
where a split that misses it cost 3e-2. The first interval, from v = 0 (where v^(nu - 1) is
not smooth for a fractional nu; Gauss-Legendre there loses up to 1e-8 at nu = 1.5), is
integrated by tanh-sinh, and for a fractional nu it reaches at least to v = 0.05 (no split
nearer the singularity); every other interval by Gauss-Legendre (tanh-sinh on the peak's panels
was off by 4e-14 at 1e-210).
Checks: the two independent integrals sum to 1 (6.5e-26 at most on the last run), and the
smaller tail is integrated again over panels of half the width (printed for information:
that second layout splits nearer the singularity at 0 and loses up to 4e-3 at nu = 0.9568,
delta = -40, t = 21.5; the series of the library under test, an independent method, agrees
with the values written to 1.03e-16 in every row). mpmath's quad stops on an absolute error,
so a tiny tail is only as good as its panels make it; here the panels are a quarter width
wide around the peak, and the agreement with the series holds down to the smallest tails
(3e-245); a hand check with coarser panels at 1e-68 was off by 3.7e-14 until the integrand
was scaled to 1 at its peak.
Rows whose smaller tail is below 1e-280 are left out (the tail tables hold such tails).
Precision: mp.dps = 40, values written with 30 significant digits.
Run: python3 make_nct_grid_reference.py   (mpmath 1.3.0; about a minute on 4 processes)
"""
import csv
import multiprocessing
import os

from mpmath import mp, mpf, ncdf, exp, quad, inf, sqrt, loggamma, log

import make_case_reference as cases

mp.dps = 40
HERE = os.path.dirname(os.path.abspath(__file__))

NUS = ["0.5635", "0.9568", "1.5", "2.3805", "5.6379", "19.5082", "30", "63.31", "150.5", "1000.5"]
DELTAS = ["-40", "-7.5", "-1.3", "-0.25", "0.25", "1.3", "7.5", "40"]


def fmt(x):
    return mp.nstr(x, 30, min_fixed=1, max_fixed=0)


def centre(nu, d):
    if nu <= 1:
        return d
    return d * sqrt(nu / 2) * exp(loggamma((nu - 1) / 2) - loggamma(nu / 2))


def peak_points(t, nu, d, sign):
    # golden section on the log integrand over (0, hi), then 81 points a curvature width apart
    def g(v):
        return log(ncdf(sign * (t * v - d))) + (nu - 1) * log(v) - nu * v * v / 2
    a, b = mpf("1e-30"), 3 * (abs(d) + 10) / max(abs(t), mpf("0.1")) + 10
    ratio = (sqrt(5) - 1) / 2
    x1, x2 = b - ratio * (b - a), a + ratio * (b - a)
    f1, f2 = g(x1), g(x2)
    for _ in range(400):
        if f1 < f2:
            a, x1, f1 = x1, x2, f2
            x2 = a + ratio * (b - a)
            f2 = g(x2)
        else:
            b, x2, f2 = x2, x1, f1
            x1 = b - ratio * (b - a)
            f1 = g(x1)
        if b - a < mpf("1e-25") * (1 + a):
            break
    p = (a + b) / 2
    h = mpf("1e-8") * (1 + p)
    curvature = -(g(p + h) - 2 * g(p) + g(max(p - h, p / 2))) / (h * h) if p > 2 * h else mpf(1)
    width = 1 / sqrt(curvature) if curvature > 0 else mpf(1)
    return p, width


def tails(args):
    nu_text, d_text, t = args
    with mp.workdps(40):
        nu, d = mpf(nu_text), mpf(d_text)
        pts, mode, sd = cases.chi_points(nu)
        pts = pts | cases.switch_points(t, d)
        out = []
        check = []
        for sign in (1, -1):
            def f(v):
                if v <= 0:
                    return mpf(0)
                return ncdf(sign * (t * v - d)) * exp(cases.chi_logdensity(v, nu))
            p, width = peak_points(t, nu, d, sign)

            def integral(step):
                panels = {p + k * width * step for k in range(-int(50 / step), int(50 / step) + 1)}
                # for a fractional nu, no split near the singularity at 0: tanh-sinh takes
                # [0, first split] whole
                cut = mpf(0) if nu == int(nu) else mpf("0.05")
                splits = sorted(v for v in pts | panels if v > cut)
                first = quad(f, [mpf(0), splits[0]], method='tanh-sinh')
                return first + quad(f, splits + [inf], method='gauss-legendre')
            out.append(integral(mpf(1) / 4))
            check.append(integral(mpf(1) / 8))
        small = 0 if out[0] < out[1] else 1
        return nu_text, d_text, t, out[0], out[1], abs(check[small] - out[small]) / out[small]


def points():
    rows = []
    for nu_text in NUS:
        for d_text in DELTAS:
            nu, d = mpf(nu_text), mpf(d_text)
            c = centre(nu, d)
            spread = sqrt(1 + c * c / (2 * nu)) if nu > 1 else 1 + abs(d)
            # points as the extended numbers nearest their 20-digit decimals
            for t in (c - 1.5 * spread, c, c + 1.5 * spread, mpf(-1), mpf(1)):
                rows.append((nu_text, d_text, mpf(mp.nstr(t, 20))))
    return rows


def main():
    with multiprocessing.Pool(4) as pool:
        results = pool.map(tails, points())
    worst = mpf(0)
    worst_route = mpf(0)
    worst_row = None
    path = os.path.join(HERE, "nct_grid_reference.csv")
    with open(path, "w", newline="") as out:
        out.write("# Made by make_nct_grid_reference.py (mpmath 1.3.0, mp.dps = 40); see its header.\n")
        w = csv.writer(out, lineterminator="\n")
        w.writerow(["nu", "delta", "t", "lower", "upper"])
        kept = 0
        for nu_text, d_text, t, lower, upper, route in results:
            worst = max(worst, abs(lower + upper - 1))
            if route > worst_route:
                worst_route, worst_row = route, (nu_text, d_text, mp.nstr(t, 20))
            if min(lower, upper) < mpf("1e-280"):
                continue
            w.writerow([nu_text, d_text, mp.nstr(t, 20), fmt(lower), fmt(upper)])
            kept += 1
    print("rows", kept, "largest |lower + upper - 1|:", mp.nstr(worst, 3),
          "largest relative difference of the routes in the smaller tail:", mp.nstr(worst_route, 3),
          "at", worst_row)


if __name__ == "__main__":
    main()
