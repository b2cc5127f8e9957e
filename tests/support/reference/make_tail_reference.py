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
Precision: mp.dps = 40, values written with 30 significant digits.
Run: python3 make_tail_reference.py   (mpmath 1.3.0; under a minute)
"""
import csv
import os

from mpmath import mp, mpf, ncdf, gammainc, betainc, sqrt

import make_case_reference as cases

mp.dps = 40
HERE = os.path.dirname(os.path.abspath(__file__))


def fmt(x):
    return mp.nstr(x, 30, min_fixed=1, max_fixed=0)


def main():
    rows = []
    for x in ["0", "0.001", "-0.001", "1", "-1", "5", "-5", "10", "-10", "20", "-20", "37", "-37", "38.5",
              "-38.5", "100", "-100"]:
        z = mpf(x)
        rows.append(("normal", "0", "1", x, ncdf(z), ncdf(-z)))
    rows.append(("normal", "100", "225", "40", ncdf(mpf(-4)), ncdf(mpf(4))))
    for a, b, xs in [("0.5", "1", ["1e-6", "0.5", "50", "700"]), ("3", "2", ["0.01", "1.5", "30"]),
                     ("600", "1", ["450", "560", "600", "640", "800"]),
                     ("100000", "1", ["98000", "100000", "105000"])]:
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
    worst = mpf(0)
    for nu, d, x in [("5", "1", "1.5"), ("5", "1", "-1.5"), ("10", "3", "-2"), ("10", "3", "8"), ("10", "3", "30"),
                     ("10", "-3", "2"), ("10", "-3", "-8"), ("20", "5", "0.5"), ("20", "5", "-1"),
                     ("19", "-12.34076139715942", "-8.94427190999916"), ("2", "50", "200"), ("2", "50", "10"),
                     ("100", "40", "60"), ("100", "40", "30"), ("30", "2", "15"), ("30", "-2", "-15"),
                     ("999", "-330", "-316"), ("4", "1.2", "0"), ("9", "7", "10"), ("200", "0.5", "-6")]:
        N, D, X = mpf(nu), mpf(d), mpf(x)
        lower = cases.nct_by_chi(X, N, D, False)
        upper = cases.nct_by_chi(X, N, D, True)
        for value, up in ((lower, False), (upper, True)):
            check = cases.nct_by_chisquare(X, N, D, up)
            worst = max(worst, abs(check - value) / value)
        rows.append(("nct", nu, d, x, lower, upper))
    with open(os.path.join(HERE, "tail_reference.csv"), "w", newline="") as fh:
        fh.write("# Made by make_tail_reference.py (mpmath %s, mp.dps = %d); see its header for the method.\n"
                 % (__import__("mpmath").__version__, mp.dps))
        w = csv.writer(fh, lineterminator="\n")
        w.writerow(["distribution", "p1", "p2", "x", "lower", "upper"])
        for r in rows:
            w.writerow(list(r[:4]) + [fmt(r[4]), fmt(r[5])])
    print("rows", len(rows))
    print("nct: largest relative disagreement of the two quadrature routes:", mp.nstr(worst, 5))


if __name__ == "__main__":
    main()
