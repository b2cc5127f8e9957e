// tContinuous_distribution: a distribution with a density and no point
// masses. Adds the generic Quantile: a bracketing search on Cdf (outward by
// factors of 8 from Mean +- 2 StdDev) refined by Newton steps on Density,
// falling back to bisection whenever a Newton step would leave the half
// bracket. Stops when a step moves x by less than Tolerance.
#pragma once

#include "Distribution.h"

namespace stats {

class tContinuous_distribution : public tDistribution {
public:
    // the x with Cdf(x) = p; SupportLower for p within Tolerance of 0
    // and SupportUpper within Tolerance of 1. Ids 1302 (p < 0), 1315 (p > 1).
    real Quantile(real p) const override;

protected:
    tContinuous_distribution() = default;
};

}  // namespace stats
