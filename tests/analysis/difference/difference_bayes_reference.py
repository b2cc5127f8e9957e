#!/usr/bin/python3
"""Monte Carlo references for the Bayesian estimate of the abnormality of a difference.

An independent sampler, written from the definitions with numpy (not from the program's
sampler, which draws the triangular factor of a Wishart matrix and folds the draw of mu into one normal):

  Sigma^-1 ~ Wishart(Psi^-1, nu) drawn as the sum of nu outer products x x^T of normal
  vectors x ~ N(0, Psi^-1); Sigma its inverse. Psi = S = (n - 1) A and nu = n for the
  standard prior; Psi = (n - 2) S / (n - 1) and nu = n - 2 for the calibrated prior, whose
  draws are kept when u^2 <= 1 - rho^2 (u uniform on (0, 1)) and drawn again otherwise.
  mu = (mean_x, mean_y) + chol(Sigma) z / sqrt(n) with two standard normals z;
  standardized zhat = ((score_x - mu_1) / sigma_1 - (score_y - mu_2) / sigma_2) / sqrt(2 - 2 rho),
  raw zhat = ((score_x - mu_1) - (score_y - mu_2)) / sqrt(sigma_11 + sigma_22 - 2 sigma_12),
  p = Phi(zhat) (math.erfc).

For each case: the percentage below (100 x the mean of p) with its standard error
(100 sd(p) / sqrt(N)), and at 95% the limits on the percentage (100 Phi of the 2.5% and
97.5% quantiles of zhat) and on the effect size (those quantiles) with their standard
errors, estimated from 20 batches of N / 20 draws (the sd of the batch quantiles over
sqrt(20)). N = 10^8 draws a case, numpy's PCG64 seeded with the case's index.

Run:  /usr/bin/python3 tests/analysis/difference/difference_bayes_reference.py > tests/analysis/difference/DifferenceBayesReference.h
(numpy 1.24 of Debian 12; about two minutes on four cores, 4 GB).
"""
import math
import sys
from multiprocessing import Pool

import numpy as np

DRAWS = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000_000  # a smaller N for a trial run
CHUNK = 500_000
BATCHES = 20
LEVEL = 0.95

# name, n, mean_x, sd_x, score_x, mean_y, sd_y, score_y, r
INPUTS = [
    ("worked case", 20, 100.0, 15.0, 70.0, 50.0, 10.0, 48.0, 0.6),
    ("small sample, negative r", 6, 10.0, 2.0, 13.5, 30.0, 5.0, 22.0, -0.3),
]
SCALES = ["standardized", "raw"]
PRIORS = ["calibrated", "standard"]

erfc = np.frompyfunc(math.erfc, 1, 1)


def Phi(z):
    return erfc(-z / math.sqrt(2)).astype(np.float64) / 2


def draw_sigma(rng, psi_inverse, nu, count):
    """count draws of Sigma ~ inverse-Wishart(Psi, nu), as arrays s11, s12, s22."""
    root = np.linalg.cholesky(psi_inverse)  # lower triangular, root root^T = Psi^-1
    x = rng.standard_normal((count, nu, 2)) @ root.T
    w11 = np.einsum("ij,ij->i", x[:, :, 0], x[:, :, 0])
    w12 = np.einsum("ij,ij->i", x[:, :, 0], x[:, :, 1])
    w22 = np.einsum("ij,ij->i", x[:, :, 1], x[:, :, 1])
    det = w11 * w22 - w12 * w12
    return w22 / det, -w12 / det, w11 / det


def zhat_draws(rng, case, scale, prior, count):
    _, n, mx, sx, scx, my, sy, scy, r = case
    a = np.array([[sx * sx, r * sx * sy], [r * sx * sy, sy * sy]])
    s = (n - 1) * a
    if prior == "standard":
        psi, nu = s, n
    else:
        psi, nu = (n - 2) * s / (n - 1), n - 2
    psi_inverse = np.linalg.inv(psi)
    s11 = np.empty(0)
    s12 = np.empty(0)
    s22 = np.empty(0)
    while s11.size < count:
        need = count - s11.size
        d11, d12, d22 = draw_sigma(rng, psi_inverse, nu, need if prior == "standard" else int(need * 1.4) + 100)
        if prior == "calibrated":
            rho2 = d12 * d12 / (d11 * d22)
            u = rng.random(d11.size)
            keep = u * u <= 1 - rho2
            d11, d12, d22 = d11[keep], d12[keep], d22[keep]
        s11 = np.concatenate([s11, d11])[:count]
        s12 = np.concatenate([s12, d12])[:count]
        s22 = np.concatenate([s22, d22])[:count]
    l11 = np.sqrt(s11)
    l21 = s12 / l11
    l22 = np.sqrt(s22 - l21 * l21)
    z = rng.standard_normal((count, 2))
    mu1 = mx + l11 * z[:, 0] / math.sqrt(n)
    mu2 = my + (l21 * z[:, 0] + l22 * z[:, 1]) / math.sqrt(n)
    if scale == "standardized":
        sigma1 = np.sqrt(s11)
        sigma2 = np.sqrt(s22)
        rho = s12 / (sigma1 * sigma2)
        return ((scx - mu1) / sigma1 - (scy - mu2) / sigma2) / np.sqrt(2 - 2 * rho)
    return ((scx - mu1) - (scy - mu2)) / np.sqrt(s11 + s22 - 2 * s12)


def reference(job):
    index, case, scale, prior = job
    rng = np.random.default_rng(index + 1)
    per_batch = DRAWS // BATCHES
    q_lo, q_hi = (1 - LEVEL) / 2, (1 + LEVEL) / 2
    sums = 0.0
    squares = 0.0
    batch_lo = []
    batch_hi = []
    z = np.empty(per_batch * BATCHES)
    for batch in range(BATCHES):
        zs = []
        for start in range(0, per_batch, CHUNK):
            zs.append(zhat_draws(rng, case, scale, prior, min(CHUNK, per_batch - start)))
        zb = np.concatenate(zs)
        p = Phi(zb)
        sums += math.fsum(p)
        squares += math.fsum(p * p)
        batch_lo.append(np.quantile(zb, q_lo))
        batch_hi.append(np.quantile(zb, q_hi))
        z[batch * per_batch:(batch + 1) * per_batch] = zb
    mean_p = sums / DRAWS
    sd_p = math.sqrt(max(0.0, (squares - DRAWS * mean_p * mean_p) / (DRAWS - 1)))
    lo = np.quantile(z, q_lo)
    hi = np.quantile(z, q_hi)
    se_lo = np.std(batch_lo, ddof=1) / math.sqrt(BATCHES)
    se_hi = np.std(batch_hi, ddof=1) / math.sqrt(BATCHES)
    # The percentage's limits move with the quantile by the normal density there.
    dens = lambda x: math.exp(-x * x / 2) / math.sqrt(2 * math.pi)
    return (case, scale, prior, 100 * mean_p, 100 * sd_p / math.sqrt(DRAWS),
            100 * float(Phi(np.array([lo]))[0]), 100 * dens(lo) * se_lo,
            100 * float(Phi(np.array([hi]))[0]), 100 * dens(hi) * se_hi,
            lo, se_lo, hi, se_hi)


def main():
    jobs = []
    for case in INPUTS:
        for scale in SCALES:
            for prior in PRIORS:
                jobs.append((len(jobs), case, scale, prior))
    with Pool(4) as pool:
        rows = pool.map(reference, jobs)
    print("// Monte Carlo references for the Bayesian estimate of a difference, made by")
    print("// difference_bayes_reference.py in this folder (an independent numpy sampler, %d draws" % DRAWS)
    print("// a case; see its text). Each value comes with its Monte Carlo standard error. Do not")
    print("// edit: run the script.")
    print("#pragma once")
    print()
    print("#include \"Difference.h\"")
    print()
    print("struct DifferenceBayesReferenceRow {")
    print("    const char* name;")
    print("    DifferenceInputs inputs;")
    print("    DifferenceScale scale;")
    print("    DifferencePrior prior;")
    print("    double percentBelow, percentBelowError;")
    print("    double lowerPct, lowerPctError, upperPct, upperPctError;")
    print("    double effectLower, effectLowerError, effectUpper, effectUpperError;")
    print("};")
    print()
    print("inline const DifferenceBayesReferenceRow DifferenceBayesReference[] = {")
    for row in rows:
        case, scale, prior = row[:3]
        name = "%s, %s, %s prior" % (case[0], scale, prior)
        inputs = "{%s}" % ", ".join(repr(float(v)) for v in case[1:])
        values = ", ".join("%.17g" % v for v in row[3:])
        print('    {"%s", %s, DifferenceScale::%s, DifferencePrior::%s,' %
              (name, inputs, scale.capitalize(), prior.capitalize()))
        print("     %s}," % values)
    print("};")


if __name__ == "__main__":
    main()
