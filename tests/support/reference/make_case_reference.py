#!/usr/bin/env python3
"""Reference values for the single-case analysis, computed with mpmath.

Writes case_reference.csv (next to this script) with one row per case:
  label,mean,sd,n,score,t,one_tailed,two_tailed,percent_below,lower_pct,upper_pct
Every input is taken as the exact value of the double the program reads.

  t            = (score - mean) / (sd * sqrt((n + 1) / n)), nu = n - 1
  one_tailed   = P(T > |t|) = I_{nu/(nu+t^2)}(nu/2, 1/2) / 2   (mpmath betainc)
  two_tailed   = 2 one_tailed
  percent_below= 100 P(T <= t)
  lower_pct    = 100 Phi(dL / sqrt n), upper_pct = 100 Phi(dU / sqrt n), where
                 c = sqrt(n) (score - mean) / sd and dL, dU solve
                 G(c; nu, dL) = 0.975 and G(c; nu, dU) = 0.025
                 (G: non-central t distribution function; only for n >= 3).

G is computed by quadrature over the chi variable v = sqrt(V / nu), V chi-square
with nu degrees of freedom:
  G(c; nu, d) = integral_0^inf Phi(c v - d) f_v(v) dv,
split at the density's mode (steps of its standard deviation) and where the Phi
factor switches (v = d / c, steps of 1 / |c|). The upper side 1 - G is integrated
in its own right with Phi(d - c v). Each root is found by the secant method from
the normal approximation of c v - Z; at each root G is then recomputed by a second
route (quadrature over the chi-square variable u = nu v^2 with its own split points)
and the largest relative disagreement is printed at the end.
The one-tailed p is checked against the same chi-mixture quadrature with d = 0.

Precision: mp.dps = 40; values are written with 30 significant digits.
Run: nice -n 10 python3 make_case_reference.py   (mpmath 1.3.0; two processes). A stopped run
is resumed by running it again: rows already in the CSV are kept. The committed CSV was made
in three such runs on a loaded two-core machine (about 80 minutes); the first runs used two
Newton steps at full precision instead of one (one step from 18 correct digits already gives
more than 30). The summary of the two-route checks printed at the end covers the rows of the
last run only.
"""
import csv
import functools
import multiprocessing
import os
import sys

from mpmath import mp, mpf, sqrt, ncdf, npdf, exp, log, loggamma, betainc, quad, findroot, erfinv, inf, gamma

mp.dps = 40
HERE = os.path.dirname(os.path.abspath(__file__))


@functools.lru_cache(maxsize=64)
def chi_lognormaliser(nu, dps):
    return log(2) + (nu / 2) * log(nu / 2) - loggamma(nu / 2)


def chi_logdensity(v, nu):
    # density of V = sqrt(chi2_nu / nu)
    return chi_lognormaliser(nu, mp.dps) + (nu - 1) * log(v) - nu * v * v / 2


def chi_points(nu):
    mode = sqrt((nu - 1) / nu) if nu > 1 else mpf(0)
    sd = 1 / sqrt(2 * nu) if nu > 1 else mpf(1)
    pts = set()
    for k in (-30, -12, -5, -2, 0, 2, 5, 12, 30, 60):
        p = mode + k * sd
        if p > 0:
            pts.add(p)
    return pts, mode, sd


def switch_points(c, d):
    pts = set()
    if c != 0:
        vs = d / c
        for k in (-15, -4, 0, 4, 15):
            p = vs + k / abs(c)
            if p > 0:
                pts.add(p)
    return pts


def nct_by_chi(c, nu, d, upper):
    pts, mode, sd = chi_points(nu)
    pts |= switch_points(c, d)
    pts = sorted(pts)
    sign = -1 if upper else 1

    def f(v):
        if v <= 0:
            return mpf(0)
        return ncdf(sign * (c * v - d)) * exp(chi_logdensity(v, nu))

    return quad(f, [mpf(0)] + pts + [inf], method='gauss-legendre')


def nct_by_chisquare(c, nu, d, upper):
    # the same probability integrated over u = nu v^2 (chi-square density)
    vp, mode, sd = chi_points(nu)
    vp |= switch_points(c, d)
    pts = sorted({nu * v * v for v in vp})
    sign = -1 if upper else 1
    lognorm = -(nu / 2) * log(2) - loggamma(nu / 2)  # once per call

    def f(u):
        if u <= 0:
            return mpf(0)
        return ncdf(sign * (c * sqrt(u / nu) - d)) * exp(lognorm + (nu / 2 - 1) * log(u) - u / 2)

    return quad(f, [mpf(0)] + pts + [inf], method='gauss-legendre')


def chi_mean(nu):
    return sqrt(2 / nu) * exp(loggamma((nu + 1) / 2) - loggamma(nu / 2))


def nct_slope(c, nu, d):
    # d/dd of the upper side 1 - G(c; nu, d) = integral of phi(d - c v) f_v(v)
    pts, mode, sd = chi_points(nu)
    pts = sorted(pts | switch_points(c, d))
    f = lambda v: npdf(d - c * v) * exp(chi_logdensity(v, nu)) if v > 0 else mpf(0)
    return quad(f, [mpf(0)] + pts + [inf], method='gauss-legendre')


def solve_delta(c, nu, p):
    # G(c; nu, d) = p; for p > 1/2 the upper side 1 - G = 1 - p is solved instead.
    # 1. start: the normal approximation of c v - Z (mean c E v, variance 1 + c^2 var v);
    # 2. a bracket widened from it, Anderson-Bjorck steps at 18 digits; 3. a Newton step at full precision.
    upper = p > mpf(1) / 2
    target = 1 - p if upper else p
    with mp.workdps(18):
        m1 = chi_mean(nu)
        sigma = sqrt(1 + c * c * (1 - m1 * m1))
        zp = sqrt(2) * erfinv(2 * p - 1)
        d0 = c * m1 - sigma * zp
        g = lambda d: nct_by_chi(c, nu, d, upper) - target
        lo, hi = d0 - sigma, d0 + sigma
        while g(lo) * (1 if upper else -1) > 0:
            lo -= 2 * (hi - lo)
        while g(hi) * (1 if upper else -1) < 0:
            hi += 2 * (hi - lo)
        d = findroot(g, (lo, hi), solver='anderson', verify=False)
    d = mpf(d)
    # one Newton step from 18 correct digits gives about 36; the second route checks it
    slope = nct_slope(c, nu, d)
    value = nct_by_chi(c, nu, d, upper) - target
    d = d - value / (slope if upper else -slope)
    return d, upper, target


def one_tailed(t, nu):
    x = nu / (nu + t * t)
    return betainc(nu / 2, mpf(1) / 2, 0, x, regularized=True) / 2


def cases():
    rows = []
    ns = [2, 3, 4, 5, 6, 7, 10, 12, 15, 20, 25, 30, 50, 100, 200, 500, 1000, 2000, 10000, 100000, 999999]
    zs = [0, 0.01, 0.1, 0.5, 1, 1.5, 2, 3, 4, 5, 7, 10, 15, 20, 30, 40, 50]
    for n in ns:
        for z in zs:
            for sign in ((1,) if z == 0 else (1, -1)):
                rows.append(("grid n=%d z=%s" % (n, sign * z), 0.0, 1.0, n, float(sign * z)))
    for n in (5, 10, 20, 30, 50, 100, 200, 500):
        for score in (40, 55, 70, 85, 95, 100, 105, 115, 130, 145, 160):
            rows.append(("clinical n=%d score=%d" % (n, score), 100.0, 15.0, n, float(score)))
    rows.append(("worked mean 50 sd 10 n 5 score 65", 50.0, 10.0, 5, 65.0))
    rows.append(("worked mean 10 sd 2 n 5 score 10.5", 10.0, 2.0, 5, 10.5))
    rows.append(("worked mean 0 sd 1 n 3 score 30", 0.0, 1.0, 3, 30.0))
    return rows


def fmt(x):
    return mp.nstr(x, 30, min_fixed=1, max_fixed=0)


def compute_row(case):
    label, mean, sd, n, score = case
    M, S, X = mpf(mean), mpf(sd), mpf(score)
    nu = mpf(n - 1)
    t = (X - M) / (S * sqrt(mpf(n + 1) / n))
    p1 = one_tailed(t, nu)
    route_p = mpf(0)
    if n <= 1000 and abs(t) < 40:
        check = nct_by_chi(abs(t), nu, mpf(0), True)
        route_p = abs(check - p1) / p1
    below = 100 * p1 if t < 0 else 100 - 100 * p1
    lower = upper = ""
    route_g = mpf(0)
    if n >= 3:
        c = sqrt(mpf(n)) * ((X - M) / S)
        lims = []
        for p in (mpf("0.975"), mpf("0.025")):
            d, up, target = solve_delta(c, nu, p)
            g2 = nct_by_chisquare(c, nu, d, up)
            route_g = max(route_g, abs(g2 - target) / target)
            lims.append(100 * ncdf(d / sqrt(mpf(n))))
        lower, upper = fmt(lims[0]), fmt(lims[1])
    row = [label, repr(mean), repr(sd), n, repr(score), fmt(t), fmt(p1), fmt(2 * p1), fmt(below), lower, upper]
    return row, route_g, route_p


def main():
    out = os.path.join(HERE, "case_reference.csv")
    # A run that was stopped is resumed: rows already in the file are kept.
    done = set()
    if os.path.exists(out):
        with open(out) as fh:
            done = {r[0] for r in csv.reader(line for line in fh if not line.startswith("#"))}
    rows = [r for r in cases() if r[0] not in done]
    # Cheap clinical and worked rows first, then the grid round-robin over n, so that a run
    # stopped early still covers every sample size.
    first = [r for r in rows if not r[0].startswith("grid")]
    grid = [r for r in rows if r[0].startswith("grid")]
    by_n = {}
    for r in grid:
        by_n.setdefault(r[3], []).append(r)
    rounds = []
    while any(by_n.values()):
        for n in sorted(by_n):
            if by_n[n]:
                rounds.append(by_n[n].pop(0))
    rows = first + rounds
    worst_g = worst_p = mpf(0)
    with open(out, "a", newline="") as fh, multiprocessing.Pool(2) as pool:
        w = csv.writer(fh, lineterminator="\n")
        if not done:
            fh.write("# Made by make_case_reference.py (mpmath %s, mp.dps = %d); see its header for the method.\n"
                     % (__import__("mpmath").__version__, mp.dps))
            w.writerow(["label", "mean", "sd", "n", "score", "t", "one_tailed", "two_tailed", "percent_below",
                        "lower_pct", "upper_pct"])
        for i, (row, rg, rp) in enumerate(pool.imap(compute_row, rows)):
            w.writerow(row)
            fh.flush()
            worst_g, worst_p = max(worst_g, rg), max(worst_p, rp)
            print(i, row[0], file=sys.stderr, flush=True)
    print("rows", len(rows))
    print("largest relative disagreement of G at the roots, second route:", mp.nstr(worst_g, 5))
    print("largest relative disagreement of one_tailed, chi-mixture route:", mp.nstr(worst_p, 5))


if __name__ == "__main__":
    main()
