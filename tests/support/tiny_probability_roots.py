#!/usr/bin/env python3
# 30-digit noncentralities delta* with P(T <= c; nu, delta*) = p for c < 0 far in the lower
# tail (tiny p, or a series that cancels by thousands), for LimitSearchTest. The
# probability is the mixture over the chi variable, P(T <= c) = E[Phi(c V - delta)] with
# V = sqrt(chi-square(nu) / nu), integrated by mpmath's Gauss-Legendre quadrature in v = s^2
# (which removes the density's v^(nu - 1) at 0) over 1,200 panels of s in [0, 2.4], each far
# narrower than the integrand's peak (about 1 / |c| wide in v; with 300 panels the result was
# off by 8e-5 at nu = 19, c = -40); the root by the secant method on ln P - ln p.
#   python3 tests/support/tiny_probability_roots.py        (about two minutes)
import mpmath as mp

mp.mp.dps = 40

CASES = [(2, -20, '1e-20'), (0.5, -13, '1e-20'), (0.5, -5, '1e-300'), (19, -40, '1e-300'), (2, -160, '1e-20'),
         (1, -3000, '1e-5'), (1, -3, '1e-5'), (1, -40, '0.005'), (1.5, -160, '1e-5')]
PANELS = 1200
END = mp.mpf('2.4')


def lower_tail(nu, c, delta):
    a = nu / 2
    log_constant = mp.log(2) + a * mp.log(a) - mp.loggamma(a)

    def integrand(s):
        v = s * s
        if v == 0:
            return mp.mpf(0)
        return 2 * s * mp.ncdf(c * v - delta) * mp.exp(log_constant + (nu - 1) * mp.log(v) - a * v * v)

    return mp.quad(integrand, [END * k / PANELS for k in range(PANELS + 1)], method='gauss-legendre')


for nu, c, p in CASES:
    nu, c, p = mp.mpf(nu), mp.mpf(c), mp.mpf(p)
    start = mp.sqrt(-2 * mp.log(p))
    root = mp.findroot(lambda d: mp.log(lower_tail(nu, c, d)) - mp.log(p), (start * 0.5, start * 0.9), solver='secant')
    print('{%s, %s, %sL, %sL},' % (mp.nstr(nu, 5), mp.nstr(c, 5), mp.nstr(p, 3), mp.nstr(root, 30)))
