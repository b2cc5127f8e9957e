#pragma once
// Confidence limits by inverting the non-central t distribution in its noncentrality: an
// observed c taken as an observation of a non-central t with df degrees of freedom, the
// noncentralities at which c is its upper and lower quantiles give the limits (the single
// case's 95% limits on the percentage below, SingleCase.h, the effect-size limits at any
// level, the covariates' limits).
#include "distrib.h"

// The noncentrality delta at which the p-quantile of the non-central t with df degrees of
// freedom equals c, that is G(c; df, delta) = p: a start from the normal approximation,
// then Newton's method with Brent's as the fallback (see the .cpp). Any p strictly between
// 0 and 1 is accepted (id 1302 below 0, 1315 above 1 or at an end). The answer is the root to about 1e-13 relative in
// 100 Phi(delta / sqrt(df + 1)), wherever that lies in its tail, and to about 1e-13
// relative in delta (absolute for |delta| < 1). The equation is set on the smaller side
// of the distribution (G for p <= 1/2, the directly summed upper tail for p > 1/2), so the
// accuracy holds for small p and for p near 1 alike; it is checked for p from 0.005 to
// 0.995 (LimitSearchTest) and at 0.025 and 0.975 on the case reference. From |delta| =
// 65536 on the equation is formed from the mixture over the normal variable
// (LargeNoncentralityTail); beyond |delta| = 1e300 that end with its sign is returned when
// the percentage is already 0 or 100 as a double there, otherwise the library's
// EArgumentError passes, as do its other errors.
stats::real NoncentralityForQuantile(stats::real df, stats::real c, stats::real p);
