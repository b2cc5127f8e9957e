// Quadrature: the 20-point Gauss-Legendre rule, exact for polynomials of degree 39 on each
// panel, applied over equal panels.
//
//   Nodes are the roots of the Legendre polynomial P_20, found once by Newton's method from
//   the cosine guesses cos(pi (i + 3/4) / (20 + 1/2)) to a step below 1e-19; the weights
//   are 2 / ((1 - x^2) P_20'(x)^2). Callers choose the panels so that the integrand is
//   smooth on each (the non-central t's far lower tail and its mixture over the normal).
#pragma once

#include "KernelConstants.h"

namespace stats {

struct tGaussLegendre20 {
    static constexpr int Order = 20;
    real Node[Order];
    real Weight[Order];

    tGaussLegendre20();

    // The integral of f over `panels` panels of width `panel` from `lowest`, the rule on each.
    template <class Integrand>
    real OverPanels(real lowest, real panel, int panels, const Integrand& f) const
    {
        real sum = 0;
        for (int k = 0; k < panels; ++k) {
            const real centre = lowest + (k + 0.5L) * panel;
            real part = 0;
            for (int i = 0; i < Order; ++i)
                part += Weight[i] * f(centre + Node[i] * panel / 2);
            sum += part * panel / 2;
        }
        return sum;
    }
};

// The rule's nodes and weights, computed on the first call.
const tGaussLegendre20& GaussLegendre20();

}  // namespace stats
