#!/usr/bin/env python3
"""30-digit references for numbers at the edges of what the entries accept: the power at
a tiny significance level, the effect size and its limits where score - mean overflows a
double, and the score allowing for covariates when 1 - r^2 or the covariates' matrix is
nearly singular. Written as a C++ header of tables.

Run:  python3 tests/support/edge_number_references.py > tests/support/EdgeNumberReferences.h
(python3-mpmath; a few minutes.)

Every input is the exact value of the double the program receives (mpf(float(x))). The
routes are those of covariate_power_references.py (imported from beside this file), all
independent of the program's code, carried at 80 digits so that 1 - 2 alpha at alpha =
1e-30 and 1 - r^2 at r = 0.99999999999 keep all their digits:
- power: the central t quantile by Newton's method on the incomplete beta, the non-central
  t distribution function by quadrature over the chi-square variable, checked by a second
  quadrature over the chi variable;
- effect size: z = (score - mean) / SD in exact arithmetic; the limits are the roots in
  delta of G(sqrt(n) z; n - 1, delta) = p, divided by sqrt(n);
- covariates: the regression by mpmath's LU decomposition in the intercept form.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import covariate_power_references as ref  # noqa: E402

mp = ref.mp


def power_rows():
    print("// Power at tiny alpha: {name, alpha, n, effect, random case, fixed score, ceiling}.")
    print("inline const std::vector<PowerReference> TinyAlphaPowerReferences = {")
    for name, alpha, n, delta in [
        ("alpha 1e-12, n 30, Delta -10", 1e-12, 30, -10.0),
        ("alpha 1e-12, n 60, Delta -10", 1e-12, 60, -10.0),
        ("alpha 1e-12, n 2, Delta -1", 1e-12, 2, -1.0),
        ("alpha 3e-15, n 10, Delta -8", 3e-15, 10, -8.0),
        ("alpha 1e-30, n 50, Delta -14", 1e-30, 50, -14.0),
    ]:
        ref.power_case(name, alpha, n, delta)
    print("};")


def effect_rows():
    print("// Effect size where score - mean overflows a double: {name, mean, sd, n, score,")
    print("// z, lower limit, upper limit} (95%, two-sided).")
    print("inline const std::vector<EffectReference> OverflowingDifferenceReferences = {")
    for name, mean, sd, n, score in [
        ("mean -1e308, SD 1e308, score 1e308", -1e308, 1e308, 20, 1e308),
        ("mean -1.5e308, SD 1.7e308, score 1.6e308", -1.5e308, 1.7e308, 5, 1.6e308),
        ("mean 1e308, SD 3e307, score -9e307", 1e308, 3e307, 100, -9e307),
    ]:
        m, sdv, y = (mp.mpf(float(x)) for x in (mean, sd, score))
        z = (y - m) / sdv
        c = mp.sqrt(n) * z
        lo = ref.solve_delta(c, n - 1, mp.mpf("0.975")) / mp.sqrt(n)
        hi = ref.solve_delta(c, n - 1, mp.mpf("0.025")) / mp.sqrt(n)
        print('    {"%s", %r, %r, %d, %r, %s, %s, %s},' % (name, mean, sd, n, score, ref.s(z), ref.s(lo), ref.s(hi)))
        sys.stdout.flush()
    print("};")


def regression(my, sy, n, y, covs, pairs):
    """predicted, s_yx, t and z by the intercept form over mpmath's LU solve."""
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
    z = (y - pred) / syx
    return pred, syx, t, z


def covariate_rows():
    print("// The score allowing for covariates when 1 - r^2 or the covariates' matrix is nearly")
    print("// singular: {name, test mean, test SD, n, score, covariates {mean, SD, value, r},")
    print("// pairs {i, j, r}, predicted, s_yx, t, z}.")
    print("inline const std::vector<IllConditionedReference> IllConditionedReferences = {")
    rho = 0.99999999975  # the five covariates' matrix: eigenvalues 1 + 4 rho and 1 - rho = 2.5e-10 (four times)
    five = {(i, j): rho for i in range(1, 6) for j in range(i + 1, 6)}
    for name, my, sy, n, y, covs, pairs in [
        ("one covariate, r = 0.99999999999", 50.0, 10.0, 30, 30.0, [(60.0, 10.0, 75.0, 0.99999999999)], {}),
        ("one covariate, r = -0.999999999999", 0.0, 1.0, 12, 0.5, [(0.0, 1.0, -0.5, -0.999999999999)], {}),
        ("five covariates, smallest eigenvalue 2.5e-10", 50.0, 10.0, 40, 45.0,
         [(0.0, 1.0, 1.0, 0.5), (0.0, 1.0, 1.0, 0.5), (0.0, 1.0, 1.0, 0.5), (0.0, 1.0, 1.0, 0.5),
          (0.0, 1.0, 1.00001, 0.50001)], five),
    ]:
        pred, syx, t, z = regression(my, sy, n, y, covs, pairs)
        cov_text = ", ".join("{%r, %r, %r, %r}" % cv for cv in covs)
        pair_text = ", ".join("{%d, %d, %r}" % (i, j, r) for (i, j), r in sorted(pairs.items()))
        print('    {"%s", %r, %r, %d, %r, {%s}, {%s},' % (name, my, sy, n, y, cov_text, pair_text))
        print('     %s, %s, %s, %s},' % (ref.s(pred), ref.s(syx), ref.s(t), ref.s(z)))
        sys.stdout.flush()
    print("};")


def main():
    mp.mp.dps = 80
    print("// Generated by tests/support/edge_number_references.py; do not edit.")
    print("#pragma once")
    print("#include <vector>")
    print('#include "CovariatePowerReferences.h"')
    print()
    print("struct IllConditionedReference {")
    print("    const char* name; double testMean, testSd; int n; double score;")
    print("    std::vector<Covariate> covariates; std::vector<CovariatePairCorrelation> pairs;")
    print("    long double predicted, s_yx, t, z;")
    print("};")
    print()
    print("struct EffectReference {")
    print("    const char* name; double mean, sd; int n; double score;")
    print("    long double z, lower, upper;")
    print("};")
    print()
    power_rows()
    print()
    effect_rows()
    print()
    covariate_rows()


if __name__ == "__main__":
    main()
