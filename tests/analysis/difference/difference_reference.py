#!/usr/bin/python3
"""30-digit references for the classical tests of the difference between two tasks.

Each case is (n, mean_x, sd_x, score_x, mean_y, sd_y, score_y, r), the inputs written as
decimals and taken as the doubles they read as (mpf(float(text))), so that the reference
is that of the numbers the program receives. At mp.dps = 40:

  z_x = (score_x - mean_x) / sd_x, z_y likewise, D = z_x - z_y;
  each task alone: t = z sqrt(n / (n + 1)), one-tailed p = P(T_{n-1} > |t|);
  standardized: psi = sqrt((-b + sqrt(b^2 - 4ac)) / (2a)), the textbook root (at 40 digits
    its cancellation costs nothing that matters), one-tailed p = P(T_{n-1} > psi),
    two-tailed 2p, percent below 100 p for D < 0 and 100 (1 - p) otherwise;
  Z-DCC = D / sqrt(2 - 2r);
  raw: s_D = sqrt(sd_x^2 + sd_y^2 - 2 r sd_x sd_y), t = ((score_x - score_y) - (mean_x -
    mean_y)) / (s_D sqrt((n + 1) / n)), one-tailed p = P(T_{n-1} > |t|), percent below
    100 P(T_{n-1} <= t); the limits at the level L: c = sqrt(n) z_D, delta solving
    G(c; n - 1, delta) = (1 + L) / 2 (lower) and (1 - L) / 2 (upper), where G is the
    non-central t distribution function from its definition,
        G(c; nu, delta) = integral over v > 0 of Phi(c v / sqrt(nu) - delta) f_chi,nu(v) dv,
    by tanh-sinh quadrature split at the chi density's mode and where the Phi factor
    switches; the root by the secant method from the normal approximation to 1e-25; the
    limits are 100 Phi(delta / sqrt(n)) and delta / sqrt(n).

The t tails come from the regularised incomplete beta function:
P(T_nu > t) = I_{nu / (nu + t^2)}(nu / 2, 1 / 2) / 2 for t >= 0.

Run:  /usr/bin/python3 tests/analysis/difference/difference_reference.py > tests/analysis/difference/DifferenceReference.h
(python3-mpmath 1.2.1 of Debian 12; under a minute). The output is the table that
DifferenceAccuracyTest.cpp holds.
"""
from mpmath import mp, mpf, sqrt, erfc, betainc, quad, inf, exp, log, findroot, nstr

mp.dps = 40

# name, n, mean_x, sd_x, score_x, mean_y, sd_y, score_y, r, level
CASES = [
    ("worked case", "20", "100", "15", "70", "50", "10", "48", "0.6", "95"),
    ("deficit on X only", "10", "50", "10", "20", "50", "10", "48", "0.5", "95"),
    ("negative r", "30", "0", "1", "-2.5", "0", "1", "1.2", "-0.4", "95"),
    ("r near 1", "15", "100", "15", "85", "100", "15", "100", "0.95", "90"),
    ("four controls", "4", "10", "2", "5", "12", "3", "13", "0.3", "95"),
    ("a thousand controls", "1000", "100", "15", "130", "100", "15", "90", "0.7", "99"),
    ("D near 0", "25", "100", "15", "100.003", "50", "10", "50.001", "0.6", "95"),
    ("scores above the means", "12", "20", "4", "30", "25", "5", "24", "0.2", "80"),
    ("r = -0.9", "50", "0", "1", "1.5", "0", "1", "-1.5", "-0.9", "95"),
    ("far tail", "8", "50", "5", "10", "50", "5", "55", "0.1", "95"),
    ("large raw values", "40", "1000000", "1000", "1002000", "1000010", "1000", "1000005", "0.8", "95"),
    ("equal z scores", "18", "10", "3", "7", "40", "6", "34", "0.45", "95"),
]


def num(text):
    return mpf(float(text))


def Phi(x):
    return erfc(-x / sqrt(2)) / 2


def t_upper(t, nu):
    """P(T_nu > t)."""
    if t >= 0:
        return betainc(nu / 2, mpf(1) / 2, 0, nu / (nu + t * t), regularized=True) / 2
    return 1 - t_upper(-t, nu)


def chi_density(v, nu):
    return exp(log(2) + (nu - 1) * log(v) - v * v / 2 - (nu / 2) * log(2) - mp.loggamma(nu / 2))


def G(c, nu, delta):
    mode = sqrt(nu - 1)
    pts = [mode, mode + 1, mode + 4, mode + 10, mode + 30]
    if c != 0 and delta / c > 0:
        pts.append(sqrt(nu) * delta / c)
    pts = [mpf(0)] + sorted(set(p for p in pts if p > 0)) + [inf]
    return quad(lambda v: Phi(c * v / sqrt(nu) - delta) * chi_density(v, nu), pts)


def inverse_normal(p):
    return findroot(lambda x: Phi(x) - p, 0)


def noncentrality(c, nu, p):
    # normal approximation: c ~ delta + z sqrt(1 + delta^2 / (2 nu)), solved roughly for delta
    z = inverse_normal(p)
    start = c - z * sqrt(1 + c * c / (2 * nu))
    return findroot(lambda d: G(c, nu, d) - p, (start, start + mpf("0.01")), solver="secant", tol=mpf("1e-50"))


def main():
    print("// 30-digit references for the classical tests of the difference between two tasks,")
    print("// made by difference_reference.py in this folder (mpmath at 40 digits; see its text")
    print("// for the formulas and the route). Do not edit: run the script.")
    print("#pragma once")
    print()
    print("struct DifferenceReferenceRow {")
    print("    const char* name;")
    print("    double n, meanX, sdX, scoreX, meanY, sdY, scoreY, r, level;")
    print("    long double zX, zY, tX, tY, oneTailedX, oneTailedY;")
    print("    long double psi, oneTailed, twoTailed, percentBelow, zdcc;")
    print("    long double tRaw, oneTailedRaw, twoTailedRaw, percentBelowRaw, zD;")
    print("    long double lowerPct, upperPct, effectLower, effectUpper;")
    print("};")
    print()
    print("inline constexpr DifferenceReferenceRow DifferenceReference[] = {")
    for case in CASES:
        name, texts = case[0], case[1:]
        n, mx, sx, scx, my, sy, scy, r, level = [num(t) for t in texts]
        nu = n - 1
        zx = (scx - mx) / sx
        zy = (scy - my) / sy
        tx = zx * sqrt(n / (n + 1))
        ty = zy * sqrt(n / (n + 1))
        px = t_upper(abs(tx), nu)
        py = t_upper(abs(ty), nu)
        d = zx - zy
        a = (1 + r) * (1 - r * r)
        b = (1 - r) * (4 * (n - 1) ** 2 + 4 * (1 + r) * (n - 1) + (1 + r) * (5 + r))
        c = -2 * d * d * n * (n - 1) ** 2 / (n + 1)
        psi = sqrt((-b + sqrt(b * b - 4 * a * c)) / (2 * a))
        p = t_upper(psi, nu)
        pct = 100 * p if d < 0 else 100 * (1 - p)
        zdcc = d / sqrt(2 - 2 * r)
        sd_d = sqrt(sx * sx + sy * sy - 2 * r * sx * sy)
        diff = (scx - scy) - (mx - my)
        t = diff / (sd_d * sqrt((n + 1) / n))
        praw = t_upper(abs(t), nu)
        pct_raw = 100 * (1 - t_upper(t, nu))
        z_d = diff / sd_d
        cc = sqrt(n) * z_d
        level_p = level / 100
        d_lo = noncentrality(cc, nu, (1 + level_p) / 2)
        d_hi = noncentrality(cc, nu, (1 - level_p) / 2)
        values = [zx, zy, tx, ty, px, py, psi, p, 2 * p, pct, zdcc, t, praw, 2 * praw, pct_raw, z_d,
                  100 * Phi(d_lo / sqrt(n)), 100 * Phi(d_hi / sqrt(n)), d_lo / sqrt(n), d_hi / sqrt(n)]
        inputs = ", ".join(texts)
        print('    {"%s", %s,' % (name, inputs))
        print("     " + ", ".join(nstr(v, 30, min_fixed=1, max_fixed=0) + "L" for v in values) + "},")
    print("};")


main()
