#!/usr/bin/env python3
"""W and its p-value at 40 digits (mpmath) for the "n = 30, offset 1e9" set of
NormalityTestTest, x_i = 1e9 + i^2 / 64 (i = 1..30, exact doubles).

R's shapiro.test divides the values by their range before it centres them, which in
double costs about eight digits here (x / range is near 7e7 and the spread near 1); this
computes the same published coefficients and transformation in 40-digit arithmetic.
Run: python3 normality_offset_reference.py
"""
from mpmath import mp, mpf, sqrt, erfinv, log, exp, erfc, asin, pi, nstr

mp.dps = 40


def w_test(x):
    x = sorted(mpf(v) for v in x)
    n = len(x)
    half = n // 2
    m = [sqrt(2) * erfinv(2 * ((i + 1 - mpf(3) / 8) / (n + mpf(1) / 4)) - 1) for i in range(half)]
    mm = 2 * sum(v * v for v in m)
    u = 1 / sqrt(n)
    poly = lambda c, t: sum(ck * t ** (k + 1) for k, ck in enumerate(c))
    a = list(m)
    outer = m[0] / sqrt(mm) - poly([mpf('0.221157'), mpf('-0.147981'), mpf('-2.071190'), mpf('4.434685'),
                                     mpf('-2.706056')], u)
    nxt = m[1] / sqrt(mm) - poly([mpf('0.042981'), mpf('-0.293762'), mpf('-1.752461'), mpf('5.682633'),
                                   mpf('-3.582633')], u)
    eps = (mm - 2 * m[0] ** 2 - 2 * m[1] ** 2) / (1 - 2 * outer ** 2 - 2 * nxt ** 2)
    a = [outer, nxt] + [v / sqrt(eps) for v in m[2:]]
    full = a + ([mpf(0)] if n % 2 else []) + [-v for v in reversed(a)]
    mean = sum(x) / n
    w = sum(ai * xi for ai, xi in zip(full, x)) ** 2 / (sum(ai * ai for ai in full) * sum((xi - mean) ** 2 for xi in x))
    ln = log(n)
    mu = mpf('-1.5861') - mpf('0.31082') * ln - mpf('0.083751') * ln ** 2 + mpf('0.0038915') * ln ** 3
    sigma = exp(mpf('-0.4803') - mpf('0.082676') * ln + mpf('0.0030302') * ln ** 2)
    z = (log(1 - w) - mu) / sigma
    return w, erfc(z / sqrt(2)) / 2


w, p = w_test([1e9 + i * i / 64 for i in range(1, 31)])
print("W", nstr(w, 30), "p", nstr(p, 30))
