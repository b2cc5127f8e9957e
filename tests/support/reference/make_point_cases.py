#!/usr/bin/env python3
"""Reference values of NonCentralTDistributionTest's point cases, with mpmath.

For each (nu, delta, t): P(T <= t) by quadrature over the chi variable
(make_case_reference.nct_by_chi, E[Phi(t V - delta)]), checked against the same integral
over 96 equal panels on [0, 12] and one to infinity (the chi-square route,
nct_by_chisquare, loses up to 3e-8 at nu = 2 and serves no check here), and the density E[V phi(t V - delta)] over the same law of V,
V = sqrt(chi-square(nu) / nu). Precision: mp.dps = 40, printed with 30 significant digits.
Run: python3 make_point_cases.py   (mpmath 1.3.0; seconds)
"""
from mpmath import mp, mpf, ncdf, npdf, exp, quad, inf, linspace

import make_case_reference as cases

mp.dps = 40

ROWS = [
    ("4", "1.2", "0"),
    ("5", "1", "1.5"),
    ("5", "1", "-1.5"),
    ("2", "-1.3", "2"),
    ("2", "1.3", "-2"),
    ("9", "7", "10"),
]


def density(t, nu, d):
    pts, mode, sd = cases.chi_points(nu)
    pts = sorted(pts | cases.switch_points(t, d)) if t != 0 else sorted(pts)

    def f(v):
        if v <= 0:
            return mpf(0)
        return v * npdf(t * v - d) * exp(cases.chi_logdensity(v, nu))

    return quad(f, [mpf(0)] + pts + [inf], method='gauss-legendre')


def main():
    for nu, d, t in ROWS:
        nu, d, t = mpf(nu), mpf(d), mpf(t)
        lower = cases.nct_by_chi(t, nu, d, False)
        check = quad(lambda v: ncdf(t * v - d) * exp(cases.chi_logdensity(v, nu)) if v > 0 else mpf(0),
                     linspace(0, 12, 97) + [inf], method='gauss-legendre')
        print(nu, d, t, mp.nstr(lower, 30), mp.nstr(density(t, nu, d), 30),
              "routes agree to", mp.nstr(abs(lower - check) / lower, 3))


if __name__ == "__main__":
    main()
