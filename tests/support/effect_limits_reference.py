#!/usr/bin/python3
"""30-digit references for the effect-size limits and the percentage limits.

For a case (mean, SD, n, score): z = (score - mean) / SD, c = z sqrt(n), nu = n - 1.
The non-central t distribution function is taken from its definition
T = (Z + delta) / sqrt(U / nu), U chi-square(nu):

    G(c; nu, delta) = integral over u > 0 of Phi(c sqrt(u / nu) - delta) f_nu(u) du

by mpmath's tanh-sinh quadrature at 40 digits, the range split at the density's mode and
at the point where the Phi factor switches (c sqrt(u / nu) = delta). The noncentrality
solving G = p is bracketed and bisected to 1e-5 at 20 digits, then refined by Newton's
method at 40 digits with dG/ddelta = -integral of phi(c sqrt(u / nu) - delta) f_nu(u) du,
until a step is below 1e-34 (1 + |delta|); the root is then checked by
a second route, G over the chi variable v = sqrt(u) (density 2 v f_nu(v^2)), and the
script stops unless that G differs from p by less than 1e-31 (the root is then right to
about 1e-30 relative, the slope dG/ddelta being of the order of the density, above 1e-4
in these cases). The effect-size limit is delta / sqrt(n), the percentage limit
100 Phi(delta / sqrt(n)).

Levels L: two-sided limits solve G = (1 + L) / 2 (lower) and G = (1 - L) / 2 (upper);
a one-sided lower limit solves G = L, a one-sided upper limit G = 1 - L.

Run:  /usr/bin/python3 tests/support/effect_limits_reference.py > tests/support/effect_limits_reference.txt
(python3-mpmath 1.2.1 of Debian 12; about ten minutes on a shared two-core machine). The output is the table that
EffectLimitsTest.cpp holds.
"""
import sys
from mpmath import mp, mpf, sqrt, exp, log, gamma, erfc, quad, inf, nstr

mp.dps = 40


def Phi(x):
    return erfc(-x / sqrt(2)) / 2


def chi2_density(u, nu):
    return exp((nu / 2 - 1) * log(u) - u / 2 - (nu / 2) * log(2) - mp.loggamma(nu / 2))


def split_points(points, upper):
    out = sorted(set(p for p in points if 0 < p < upper))
    return [mpf(0)] + out + [upper]


def G_by_u(c, nu, delta):
    mode = max(nu - 2, mpf(0))
    sd = sqrt(2 * nu)
    pts = [mode, mode + sd, mode + 4 * sd, mode + 12 * sd, mode + 40 * sd]
    if c != 0 and delta / c > 0:
        pts.append(nu * (delta / c) ** 2)
    f = lambda u: Phi(c * sqrt(u / nu) - delta) * chi2_density(u, nu)
    return quad(f, split_points(pts, inf))


def G_by_v(c, nu, delta):
    mode = sqrt(max(nu - 1, mpf(0)))
    pts = [mode, mode + 1, mode + 4, mode + 10, mode + 30]
    if c != 0 and delta / c > 0:
        pts.append(sqrt(nu) * delta / c)
    f = lambda v: Phi(c * v / sqrt(nu) - delta) * 2 * v * chi2_density(v * v, nu)
    return quad(f, split_points(pts, inf))


def G(c, nu, delta):
    return G_by_u(c, nu, delta)


def dG(c, nu, delta):
    mode = max(nu - 2, mpf(0))
    sd = sqrt(2 * nu)
    pts = [mode, mode + sd, mode + 4 * sd, mode + 12 * sd, mode + 40 * sd]
    if c != 0 and delta / c > 0:
        pts.append(nu * (delta / c) ** 2)
    phi = lambda x: exp(-x * x / 2) / sqrt(2 * mp.pi)
    f = lambda u: -phi(c * sqrt(u / nu) - delta) * chi2_density(u, nu)
    return quad(f, split_points(pts, inf))


def root(c, nu, p):
    # 1. G falls as delta grows: bracket by steps from c and bisect, at 20 digits.
    with mp.workdps(20):
        step = mpf(1)
        lo = c - step
        while G(c, nu, lo) < p:
            step *= 2
            lo -= step
        step = mpf(1)
        hi = c + step
        while G(c, nu, hi) > p:
            step *= 2
            hi += step
        while hi - lo > mpf(10) ** -5:
            mid = (lo + hi) / 2
            if G(c, nu, mid) > p:
                lo = mid
            else:
                hi = mid
        delta = (lo + hi) / 2
    # 2. Newton at full precision.
    for _ in range(20):
        step = (G(c, nu, delta) - p) / dG(c, nu, delta)
        delta -= step
        if abs(step) < mpf(10) ** -34 * (1 + abs(delta)):
            break
    else:
        sys.exit("Newton did not settle at c=%s nu=%s p=%s" % (c, nu, p))
    # 3. The second route.
    check = G_by_v(c, nu, delta)
    if abs(check - p) > mpf(10) ** -31:
        sys.exit("second route misses p at c=%s nu=%s p=%s: %s" % (c, nu, p, check - p))
    return delta


CASES = [
    ("worked example", 100, 15, 10, 70),
    ("n 20", 100, 15, 20, 70),
    ("n 3", 100, 15, 3, 70),
    ("above the mean", 100, 15, 20, 130),
    ("near the mean", 10, 2, 5, mpf("10.5")),
]
LEVELS = [("two-sided", 80), ("two-sided", 90), ("two-sided", 95), ("two-sided", 99),
          ("two-sided", mpf("99.9")), ("lower", 95), ("upper", 95)]

print("# name | mean | sd | n | score | interval | level% | effect lower | effect upper | pct lower | pct upper")
for name, mean, sd, n, score in CASES:
    mean, sd, score = mpf(mean), mpf(sd), mpf(score)
    z = (score - mean) / sd
    c = z * sqrt(n)
    nu = mpf(n - 1)
    for kind, level in LEVELS:
        L = mpf(level) / 100
        if kind == "two-sided":
            probabilities = ((1 + L) / 2, (1 - L) / 2)
        elif kind == "lower":
            probabilities = (L, None)
        else:
            probabilities = (None, 1 - L)
        cells = []
        for p in probabilities:
            if p is None:
                cells.append(("-", "-"))
                continue
            delta = root(c, nu, p)
            effect = delta / sqrt(n)
            cells.append((nstr(effect, 30), nstr(100 * Phi(effect), 30)))
        print(" | ".join([name, nstr(mean, 10), nstr(sd, 10), str(n), nstr(score, 10), kind, nstr(mpf(level), 4),
                          cells[0][0], cells[1][0], cells[0][1], cells[1][1]]))
        sys.stdout.flush()
