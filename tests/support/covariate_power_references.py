#!/usr/bin/env python3
"""30-digit references for the score allowing for covariates and for the power of the
one-tailed single-case test, written as a C++ header of tables.

Run:  python3 tests/support/covariate_power_references.py > tests/support/CovariatePowerReferences.h
(python3-mpmath; about half an hour on one shared core.)

Every input is taken as the exact value of the double the program receives
(mpf(float(x))), so the references and the program start from the same numbers.

Routes, all independent of the program's code:
- Regression: R_xx solved by mpmath's LU decomposition (the program uses a Cholesky
  factor), the intercept form predicted = a + sum b_j x_j with a = m_y - sum b_j m_j (the
  program forms y - predicted through standardised values).
- Central t tails: the regularised incomplete beta function of mpmath,
  P(T < -|x|) = I_{nu / (nu + x^2)}(nu / 2, 1 / 2) / 2.
- Non-central t distribution function, by quadrature over the chi-square variable:
  G(t; nu, delta) = integral_0^inf Phi(t sqrt(u / nu) - delta) chi2_nu(u) du,
  the range split at the density's mode, a few SDs around it and where the Phi factor
  switches; each value is checked by a second route over the chi variable v = sqrt(u),
  integral_0^inf Phi(t v / sqrt(nu) - delta) chi_nu(v) dv, and the script stops when the
  two differ by more than 1e-20 relative (they agree far better except at nu = 1, where
  the chi-square density is unbounded at 0 and they agree to about 1e-25). The values are
  printed to 30 digits; the tests ask for 1e-9 to 1e-12.
- Limits: the root in delta of G(c; df, delta) = p by Newton's method (dG/d delta by the
  same quadrature, started from the normal approximation of c X / sqrt(nu) - Z) until the
  step is below 1e-34, confirmed by the second route, then 100 Phi(delta sqrt(theta)).
- Power: t_alpha is the root of the central t distribution function = alpha (Newton's
  method on the incomplete beta); the two powers are G(t_alpha; n - 1, Delta / sqrt(1 + 1/n))
  and G(t_alpha sqrt(n + 1); n - 1, Delta sqrt(n)); the ceiling is Phi(Phi^-1(alpha) - Delta) with
  Phi^-1(p) = -sqrt(2) erfinv(1 - 2 p).
- Smallest n for a target power: the powers at n - 1 and n are given, so a test checks that
  n - 1 falls short and n reaches the target.
"""
import random
import sys

import mpmath as mp

mp.mp.dps = 40
DIGITS = 30


def Phi(x):
    return mp.erfc(-x / mp.sqrt(2)) / 2


def t_lower(x, nu):
    """P(T_nu < x), each tail directly."""
    tail = mp.betainc(nu / 2, mp.mpf(1) / 2, 0, nu / (nu + x * x), regularized=True) / 2
    return tail if x < 0 else 1 - tail


def t_tail_beyond(x, nu):
    x = abs(x)
    return mp.betainc(nu / 2, mp.mpf(1) / 2, 0, nu / (nu + x * x), regularized=True) / 2


def chi2_density(u, nu):
    return mp.exp((nu / 2 - 1) * mp.log(u) - u / 2 - (nu / 2) * mp.log(2) - mp.loggamma(nu / 2))


def chi_density(v, nu):
    return mp.exp((nu - 1) * mp.log(v) - v * v / 2 - (nu / 2 - 1) * mp.log(2) - mp.loggamma(nu / 2))


def split_points(centre, spread, switch):
    pts = {mp.mpf(0)}
    for k in (-6, -3, -1, 0, 1, 3, 6, 12):
        p = centre + k * spread
        if p > 0:
            pts.add(p)
    if switch is not None and switch > 0:
        for f in (mp.mpf('0.5'), 1, 2):
            pts.add(switch * f)
    return sorted(pts) + [mp.inf]


def G_chi2(t, nu, delta):
    nu = mp.mpf(nu)
    mode = max(nu - 2, mp.mpf(0))
    switch = nu * (delta / t) ** 2 if t != 0 and delta / t > 0 else None
    f = lambda u: Phi(t * mp.sqrt(u / nu) - delta) * chi2_density(u, nu)
    return mp.quad(f, split_points(mode, mp.sqrt(2 * nu), switch))


def G_chi(t, nu, delta):
    nu = mp.mpf(nu)
    mode = mp.sqrt(max(nu - 1, mp.mpf(0)))
    switch = mp.sqrt(nu) * delta / t if t != 0 and delta / t > 0 else None
    f = lambda v: Phi(t * v / mp.sqrt(nu) - delta) * chi_density(v, nu)
    return mp.quad(f, split_points(mode, mp.mpf(1) / mp.sqrt(2), switch))


def G(t, nu, delta):
    a = G_chi2(t, nu, delta)
    b = G_chi(t, nu, delta)
    if abs(a - b) > mp.mpf('1e-20') * abs(a):
        sys.exit("quadrature routes disagree at t=%s nu=%s delta=%s: %s %s" % (t, nu, delta, a, b))
    return a


def dG_ddelta(t, nu, delta):
    """dG/d delta = -integral_0^inf phi(t sqrt(u / nu) - delta) chi2_nu(u) du."""
    nu = mp.mpf(nu)
    mode = max(nu - 2, mp.mpf(0))
    switch = nu * (delta / t) ** 2 if t != 0 and delta / t > 0 else None
    f = lambda u: mp.npdf(t * mp.sqrt(u / nu) - delta) * chi2_density(u, nu)
    return -mp.quad(f, split_points(mode, mp.sqrt(2 * nu), switch))


def solve_delta(c, nu, p):
    """delta with G(c; nu, delta) = p, by Newton's method from the normal approximation
    of c X / sqrt(nu) - Z (G falls as delta grows); the root is then checked by the second
    quadrature route."""
    p = mp.mpf(p)
    z = -mp.sqrt(2) * mp.erfinv(2 * p - 1)  # Phi(z) = 1 - p
    d = c + z * mp.sqrt(1 + c * c / (2 * nu))
    for _ in range(60):
        step = (G_chi2(c, nu, d) - p) / dG_ddelta(c, nu, d)
        d -= step
        if abs(step) < mp.mpf(10) ** (-34) * max(1, abs(d)):
            break
    else:
        sys.exit("Newton did not converge at c=%s nu=%s p=%s" % (c, nu, p))
    if abs(G(c, nu, d) - p) > mp.mpf(10) ** (-30) * p:
        sys.exit("root not confirmed at c=%s nu=%s p=%s" % (c, nu, p))
    return d


def s(x):
    return mp.nstr(x, DIGITS) + "L" if x is not None else "NAN"


def covariate_case(name, my, sy, n, y, covs, pairs, level=95, kind="TwoSided"):
    """covs: [(mean, sd, value, r_with_test)], pairs: {(i, j): r} (1-based, i < j)."""
    F = lambda x: mp.mpf(float(x))
    k = len(covs)
    my, sy, y = F(my), F(sy), F(y)
    R = mp.matrix(k, k)
    for i in range(k):
        R[i, i] = 1
    for (i, j), r in pairs.items():
        R[i - 1, j - 1] = R[j - 1, i - 1] = F(r)
    rxy = mp.matrix([F(c[3]) for c in covs])
    beta = mp.lu_solve(R, rxy)
    r2 = sum(rxy[i] * beta[i] for i in range(k))
    b = [beta[i] * sy / F(covs[i][1]) for i in range(k)]
    a = my - sum(b[i] * F(covs[i][0]) for i in range(k))
    pred = a + sum(b[i] * F(covs[i][2]) for i in range(k))
    df = n - k - 1
    syx = sy * mp.sqrt((1 - r2) * (n - 1) / df)
    z0 = mp.matrix([(F(c[2]) - F(c[0])) / F(c[1]) for c in covs])
    q = sum(z0[i] * x for i, x in enumerate(mp.lu_solve(R, z0)))
    theta = mp.mpf(1) / n + q / (n - 1)
    t = (y - pred) / (syx * mp.sqrt(1 + theta))
    one = t_tail_beyond(t, df)
    below = 100 * t_lower(t, df)
    z = (y - pred) / syx
    c = z / mp.sqrt(theta)
    L = mp.mpf(level)
    p_lower = p_upper = None
    if kind == "TwoSided":
        p_lower, p_upper = 1 - (100 - L) / 200, (100 - L) / 200
    elif kind == "Lower":
        p_lower = L / 100
    else:
        p_upper = (100 - L) / 100
    el = solve_delta(c, df, p_lower) * mp.sqrt(theta) if p_lower is not None else None
    eu = solve_delta(c, df, p_upper) * mp.sqrt(theta) if p_upper is not None else None
    pl = 100 * Phi(el) if el is not None else None
    pu = 100 * Phi(eu) if eu is not None else None
    cov_text = ", ".join("{%r, %r, %r, %r}" % tuple(float(v) for v in cv) for cv in covs)
    pair_text = ", ".join("{%d, %d, %r}" % (i, j, float(r)) for (i, j), r in sorted(pairs.items()))
    print('    {"%s", %r, %r, %d, %r, {%s}, {%s}, %r, IntervalKind::%s,' %
          (name, float(my), float(sy), n, float(y), cov_text, pair_text, float(level), kind))
    print('     %s, %s, %d, %s, %s, %s, %s, %s, %s, %s, %s},' %
          (s(pred), s(syx), df, s(t), s(one), s(below), s(z), s(el), s(eu), s(pl), s(pu)))
    sys.stdout.flush()


def t_density(x, nu):
    nu = mp.mpf(nu)
    return mp.exp(mp.loggamma((nu + 1) / 2) - mp.loggamma(nu / 2) - mp.log(nu * mp.pi) / 2
                  - (nu + 1) / 2 * mp.log(1 + x * x / nu))


def t_quantile(alpha, nu):
    """Root of P(T_nu < x) = alpha by Newton's method from the normal quantile."""
    alpha = mp.mpf(alpha)
    x = -mp.sqrt(2) * mp.erfinv(1 - 2 * alpha)
    for _ in range(200):
        step = (t_lower(x, nu) - alpha) / t_density(x, nu)
        # Keep the iterate below 0 (the distribution function is convex there).
        x = x - step if x - step < 0 else x / 2
        if abs(step) < mp.mpf(10) ** (-36) * abs(x):
            return x
    sys.exit("t quantile did not converge: alpha=%s nu=%s" % (alpha, nu))


def powers(alpha, n, delta):
    a, d = mp.mpf(float(alpha)), mp.mpf(float(delta))
    ta = t_quantile(a, n - 1)
    random_case = G(ta, n - 1, d / mp.sqrt(1 + mp.mpf(1) / n))
    fixed = G(ta * mp.sqrt(n + 1), n - 1, d * mp.sqrt(n))
    return random_case, fixed


def ceiling(alpha, delta):
    a, d = mp.mpf(float(alpha)), mp.mpf(float(delta))
    return Phi(-mp.sqrt(2) * mp.erfinv(1 - 2 * a) - d)


def power_case(name, alpha, n, delta):
    rc, fx = powers(alpha, n, delta)
    print('    {"%s", %r, %d, %r, %s, %s, %s},' % (name, alpha, n, delta, s(rc), s(fx), s(ceiling(alpha, delta))))
    sys.stdout.flush()


def smallest_n(alpha, delta, target, which):
    f = lambda n: powers(alpha, n, delta)[which]
    lo, hi = 2, 4
    if f(2) >= target:
        return 2, None, f(2)
    while f(hi) < target:
        lo, hi = hi, hi * 2
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if f(mid) >= target:
            hi = mid
        else:
            lo = mid
    return hi, f(hi - 1), f(hi)


def controls_case(name, alpha, delta, target):
    nr, below_r, at_r = smallest_n(alpha, delta, target, 0)
    nf, below_f, at_f = smallest_n(alpha, delta, target, 1)
    print('    {"%s", %r, %r, %r, %d, %s, %s, %d, %s, %s},' %
          (name, alpha, delta, target, nr, s(below_r), s(at_r), nf, s(below_f), s(at_f)))
    sys.stdout.flush()


def main():
    rng = random.Random(19)
    print("// Generated by tests/support/covariate_power_references.py (python3-mpmath, 40 working")
    print("// digits, printed to 30): see the script for the routes. Do not edit by hand.")
    print("#pragma once")
    print("#include <vector>\n#include \"Covariates.h\"\n")
    print("struct CovariateReference {")
    print("    const char* name; double testMean, testSd; int n; double score;")
    print("    std::vector<Covariate> covariates; std::vector<CovariatePairCorrelation> pairs;")
    print("    double levelPercent; IntervalKind kind;")
    print("    long double predicted, s_yx; int df; long double t, one_tailed, percent_below, effect_size,")
    print("        effect_lower, effect_upper, lower_pct, upper_pct;  // NAN: the side not asked for")
    print("};\n")
    print("inline const std::vector<CovariateReference> CovariateReferences = {")
    # The two published worked examples first.
    covariate_case("one covariate, worked example", 50, 10, 30, 30, [(60, 10, 75, -0.5)], {})
    covariate_case("two covariates, worked example", 50, 10, 30, 30, [(60, 10, 75, -0.5), (12, 3, 10, 0.4)],
                   {(1, 2): -0.3})
    kinds = [(95, "TwoSided")] * 5 + [(90, "TwoSided"), (99, "TwoSided"), (95, "Lower"), (95, "Upper")]
    for i in range(27):
        k = 1 + i % 3
        n = rng.choice([10, 12, 15, 20, 25, 30, 40, 60, 80, 100, 150, 200, 250])
        if i < 3:
            n = [10, 250, 11][i]
        while True:
            covs = []
            for j in range(k):
                covs.append((round(rng.uniform(-50, 120), 1), round(rng.uniform(0.5, 20), 2),
                             0.0, round(rng.uniform(-0.7, 0.7), 2)))
            pairs = {(a, b): round(rng.uniform(-0.6, 0.6), 2) for a in range(1, k + 1) for b in range(a + 1, k + 1)}
            # Positive definite whole matrix (the program refuses the others).
            M = mp.matrix(k + 1, k + 1)
            for a in range(k + 1):
                M[a, a] = 1
            for (a, b), r in pairs.items():
                M[a - 1, b - 1] = M[b - 1, a - 1] = r
            for a in range(k):
                M[a, k] = M[k, a] = covs[a][3]
            if min(mp.eigsy(M)[0]) > 0.05:
                break
        covs = [(m, sd, round(m + sd * rng.uniform(-3, 3), 1), r) for (m, sd, _, r) in covs]
        my, sy = round(rng.uniform(10, 120), 1), round(rng.uniform(1, 25), 2)
        y = round(my + sy * rng.uniform(-4.5, 2.5), 1)
        level, kind = kinds[i % len(kinds)]
        covariate_case("random %d, k = %d, n = %d" % (i + 1, k, n), my, sy, n, y, covs, pairs, level, kind)
    print("};\n")

    print("struct PowerReference {")
    print("    const char* name; double alpha; int n; double effect;")
    print("    long double power_random_case, power_fixed_score, ceiling;")
    print("};\n")
    print("inline const std::vector<PowerReference> PowerReferences = {")
    for n in (5, 10, 20, 50):
        power_case("worked example, n = %d" % n, 0.05, n, -2.0)
    for i in range(26):
        n = rng.randint(5, 100)
        delta = round(rng.uniform(-3, -1), 2)
        alpha = 0.05 if i % 2 == 0 else 0.01
        power_case("random %d" % (i + 1), alpha, n, delta)
    print("};\n")

    print("struct ControlsReference {")
    print("    const char* name; double alpha, effect, target;")
    print("    int n_random_case; long double below_random_case, at_random_case;")
    print("    int n_fixed_score; long double below_fixed_score, at_fixed_score;  // NAN below n = 2")
    print("};\n")
    print("inline const std::vector<ControlsReference> ControlsReferences = {")
    controls_case("alpha .05, deficit 2, power .6", 0.05, -2.0, 0.6)
    controls_case("alpha .01, deficit 2.5, power .5", 0.01, -2.5, 0.5)
    controls_case("alpha .05, deficit 3, power .9", 0.05, -3.0, 0.9)
    # Inside the critical value -1.645: the fixed true score's power peaks (0.255 near n = 12);
    # 0.2 is met on its rising side, where the doubling and bisection above are right.
    controls_case("alpha .05, deficit 1.5, power .2", 0.05, -1.5, 0.2)
    print("};")


if __name__ == "__main__":
    main()
