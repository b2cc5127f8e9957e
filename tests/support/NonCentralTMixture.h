// Independent reference for the non-central t, shared by the tests.
//
// The definition T = (Z + delta) / U with U = sqrt(V / nu), V chi-square(nu),
// gives
//   P(T <= t) = E[Phi(t U - delta)],   density(t) = E[U phi(t U - delta)],
// integrated over the law of U by composite 12-point Gauss-Legendre with
// std::erfc and std::lgamma only (MixtureCdf / MixtureDensity below). It
// shares no code with the library under test.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "NumericKernel.h"

namespace test_support {

using stats::real;

struct tGaussLegendre {
    static constexpr int Order = 12;
    real Node[Order];
    real Weight[Order];
    tGaussLegendre()
    {
        // Roots of P_12 by Newton's method from Chebyshev guesses.
        for (int i = 0; i < Order; ++i) {
            real x = std::cos(std::numbers::pi_v<real> * (i + 0.75L) / (Order + 0.5L));
            real derivative = 0;
            for (int iteration = 0; iteration < 100; ++iteration) {
                real p0 = 1, p1 = x;
                for (int k = 2; k <= Order; ++k) {
                    const real p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                derivative = Order * (x * p1 - p0) / (x * x - 1);
                const real step = p1 / derivative;
                x -= step;
                if (std::fabs(step) < 1e-19L)
                    break;
            }
            Node[i] = x;
            Weight[i] = 2 / ((1 - x * x) * derivative * derivative);
        }
    }
};

// E[h(U)] over U = sqrt(V / nu), on panels refined around u = delta / t,
// where Phi(t u - delta) turns over.
template <typename H>
real MixtureExpectation(real nu, real t, real delta, H h)
{
    static const tGaussLegendre rule;
    const real spread = 14 * std::sqrt(2 * nu);
    const real uLow = std::sqrt(std::max<real>(0, nu - spread) / nu);
    const real uHigh = std::sqrt((nu + spread + 100) / nu);
    std::vector<real> cuts;
    const int uniformPanels = 300;
    for (int i = 0; i <= uniformPanels; ++i)
        cuts.push_back(uLow + (uHigh - uLow) * i / uniformPanels);
    if (t != 0) {
        const real centre = delta / t;
        const real half = 30 / std::fabs(t);
        const int windowPanels = 120;
        for (int i = 0; i <= windowPanels; ++i) {
            const real u = centre - half + 2 * half * i / windowPanels;
            if (u > uLow && u < uHigh)
                cuts.push_back(u);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    // ln of the density of U: 2 nu u f_chi2(nu u^2).
    const real lnConstant = std::log(2 * nu) + (nu / 2 - 1) * std::log(nu) - nu / 2 * std::log(2.0L) - std::lgamma(nu / 2);
    real mass = 0;
    real sum = 0;
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        const real a = cuts[i - 1], b = cuts[i];
        if (!(b > a))
            continue;
        for (int k = 0; k < tGaussLegendre::Order; ++k) {
            const real u = (a + b) / 2 + (b - a) / 2 * rule.Node[k];
            if (!(u > 0))
                continue;
            const real w = (b - a) / 2 * rule.Weight[k] *
                           std::exp(lnConstant + (nu - 1) * std::log(u) - nu * u * u / 2);
            mass += w;
            sum += w * h(u);
        }
    }
    return sum / mass;  // the law of U integrates to 1; dividing removes rounding of its constant
}

// P(T <= t; nu, delta) = E[Phi(t U - delta)].
inline real MixtureCdf(real nu, real delta, real t)
{
    return MixtureExpectation(nu, t, delta, [&](real u) {
        return std::erfc(-(t * u - delta) / std::numbers::sqrt2_v<real>) / 2;
    });
}

// density(t; nu, delta) = E[U phi(t U - delta)].
inline real MixtureDensity(real nu, real delta, real t)
{
    const real inverseRootTwoPi = 1 / std::sqrt(2 * std::numbers::pi_v<real>);
    return MixtureExpectation(nu, t, delta, [&](real u) {
        const real z = t * u - delta;
        return u * inverseRootTwoPi * std::exp(-z * z / 2);
    });
}

}  // namespace test_support
