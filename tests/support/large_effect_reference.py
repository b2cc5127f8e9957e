#!/usr/bin/env python3
"""Effect-size limits far beyond the Poisson series' range (|delta| above 65536), with mpmath.

For mean 0, SD 1, n and a score z: c = z sqrt(n), nu = n - 1; each limit solves
G(c; nu, delta) = 0.975 (lower) or 0.025 (upper) by make_case_reference.solve_delta
(quadrature over the chi variable at 40 digits, bracketed, then a Newton step at full
precision), and the effect-size limit is delta / sqrt(n).
Run: cd tests/support/reference && python3 ../large_effect_reference.py   (mpmath 1.3.0; about a minute)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference"))
from mpmath import mp, mpf, sqrt  # noqa: E402

import make_case_reference as cases  # noqa: E402

mp.dps = 40
for n, z in [(3, "1e5"), (30, "1e5"), (10, "-3e4"), (3, "1e10"), (2000, "-5000")]:
    c = sqrt(n) * mpf(z)
    limits = [cases.solve_delta(c, mpf(n - 1), mpf(p))[0] / sqrt(n) for p in ("0.975", "0.025")]
    print("{%d, %s, %s, %s}," % (n, z, mp.nstr(limits[0], 25), mp.nstr(limits[1], 25)))
