// The 20-point Gauss-Legendre rule (Quadrature.h gives the method).
#include "Quadrature.h"

#include <cmath>

namespace stats {

namespace {

// Newton's method on P_20 stops at a step below this (the extended epsilon is 1.08e-19),
// or after NodeIterations steps (six suffice from the cosine guesses).
constexpr real NodeStep = 1e-19L;
constexpr int NodeIterations = 100;

}  // namespace

tGaussLegendre20::tGaussLegendre20()
{
    for (int i = 0; i < Order; ++i) {
        real x = std::cos(Pi * (i + 0.75L) / (Order + 0.5L));
        real derivative = 1;
        for (int iteration = 0; iteration < NodeIterations; ++iteration) {
            real p0 = 1, p1 = x;
            for (int k = 2; k <= Order; ++k) {
                const real p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            derivative = Order * (x * p1 - p0) / (x * x - 1);
            const real step = p1 / derivative;
            x -= step;
            if (std::fabs(step) < NodeStep)
                break;
        }
        Node[i] = x;
        Weight[i] = 2 / ((1 - x * x) * derivative * derivative);
    }
}

const tGaussLegendre20& GaussLegendre20()
{
    static const tGaussLegendre20 rule;
    return rule;
}

}  // namespace stats
