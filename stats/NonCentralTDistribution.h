// tNon_central_t_distribution: the non-central t distribution with nu > 0
// degrees of freedom and noncentrality delta, the law of (Z + delta) /
// sqrt(V / nu) with Z standard normal and V chi-square(nu) independent.
// Cdf and UpperTail each summed directly by the series of AS 243
// (Poisson-weighted incomplete beta functions) outward from the largest
// Poisson weight, the far lower tail by quadrature where the series cancels;
// Density by the same series differentiated in t. |delta| < Tolerance hands
// over to the owned CentralT. Kernels: LnGamma, LnGammaRatio, LnBeta, the Poisson and
// binomial saddle-point terms (PoissonTerms), the Gauss-Legendre rule (Quadrature),
// IncompleteBetaTailFromFront, erfc.
#pragma once

#include <cstdint>
#include <memory>

#include "ContinuousDistribution.h"
#include "TDistribution.h"

namespace stats {

// P(T <= u) (upper false) or P(T > u) for the non-central t with nu >= 1 degrees of
// freedom and a noncentrality d >= LargeNoncentrality, as a mixture over the normal
// variable (see the .cpp); relatively accurate in both tails. No parameter checks:
// the limit search calls it beyond the distribution's parameter range as well.
inline constexpr real LargeNoncentrality = 65536;
// The finest level SearchTail sums to (its tolerance is raised to this).
inline constexpr real FinestSearchLevel = 1e-15L;
real LargeNoncentralityTail(real u, real d, real nu, bool upper);

// P(T <= t) (upper false) or P(T > t) for the non-central t with nu >= ChiMixtureFromDf
// degrees of freedom and any noncentrality delta, as the mixture over the chi variable
// E[Phi(+-(t V - delta))] integrated by Gauss-Legendre panels laid out from the integrand's
// peak (see the .cpp), to about 1e-16 relative; with slope, also d tail / d delta from the
// same points. No parameter checks: the limit search calls it where the series would need
// many terms, beyond the distribution's range of delta as well.
inline constexpr real ChiMixtureFromDf = 60;
// TailAndSlope takes the chi mixture from this lambda = delta^2 / 2 on (|delta| >= 447),
// where the series needs more terms than the mixture has points.
inline constexpr real ChiMixtureFromLambda = 1e5L;
real ChiMixtureTail(real t, real delta, real nu, bool upper, real* slope);

class tNon_central_t_distribution : public tContinuous_distribution {
public:
    // df in (0, HugeValue): ids 1301 / 1303; delta in (-HugeValue, HugeValue):
    // ids 1305 / 1307.
    tNon_central_t_distribution(real df, real delta);

    void SetParameters(real p1, real p2, real p3) override;
    real Density(real x) const override;
    real Cdf(real x) const override;
    real UpperTail(real x) const override;
    // The tail at x (Cdf with upper false, UpperTail with upper true) and, in slope, its
    // derivative in the noncentrality, d tail / d delta, formed in the same pass over the
    // series for Newton steps in delta. slope is a not-a-number where it is not formed
    // (|delta| < Tolerance, x outside the support, the far lower tail by quadrature).
    // The value is summed to about 1e-15 relative (what the search needs; of the cancelling
    // sums, below 1, in the far lower tail's form) instead of to the extended rounding of
    // Cdf and UpperTail; from nu = ChiMixtureFromDf and lambda = ChiMixtureFromLambda on it is
    // the chi mixture (ChiMixtureTail) with its slope. Counted as one Cdf call.
    // With coarse, the series (where it serves, with no cancellation and in double's range)
    // is summed in double to about 1e-12 relative instead: a value that places a search's next
    // point, never one to return (see CoarseTolerance in the .cpp).
    // With curvature, also the second derivative d^2 tail / d delta^2 from the same pass (for
    // Halley steps; a not-a-number where the slope is not formed, and where it comes from the
    // chi mixture).
    // With sums, also the sum of the magnitudes of the series' parts where its form cancels
    // (the far lower tail's, Phi(-d) - sum P_j I^o_j + sum Q_j I^e_j): the value is accurate
    // to the search's level of that sum, not of itself. A not-a-number where nothing cancels.
    real TailAndSlope(real x, bool upper, real& slope, bool coarse = false, real* curvature = nullptr,
                      real* sums = nullptr) const;
    // The value of TailAndSlope alone (no coarse form): the same sums to the same level of
    // about 1e-15, without the slope's terms; with tolerance (from 1e-15 to 1e-12; 0 for
    // 1e-15) each of the series' four passes stops at that level of the result instead, its
    // part summed in double included. Counted as one Cdf call.
    // sums as for TailAndSlope.
    real SearchTail(real x, bool upper, real tolerance = 0, real* sums = nullptr) const;
    bool MeanExists() const override;
    bool VarianceExists() const override;
    // Id 1362 when the mean does not exist (nu <= 1).
    real Mean() const override;
    // Id 1363 when the variance does not exist (nu <= 2).
    real Variance() const override;

#ifdef STATS_EVALUATION_COUNTS
    // Calls of Cdf and Density, and passes over the series, counted over all
    // objects of the calling thread for the benchmarks and the search's tests; compiled in
    // only with the build option STATS_EVALUATION_COUNTS (on when the tests or benchmarks
    // are built). One count per thread: objects used on different threads never share a
    // counter.
    struct tEvaluationCounts {
        uint64_t CdfCalls = 0;
        uint64_t DensityCalls = 0;
        uint64_t SeriesPasses = 0;
    };
    static thread_local tEvaluationCounts EvaluationCounts;
#endif

    real GetDf() const { return Df; }
    real GetDelta() const { return Delta; }
    const tT_distribution& GetCentralT() const { return *CentralT; }

protected:
    real Df = 1;
    real Delta = 0;
    std::unique_ptr<tT_distribution> CentralT;

private:
    // Everything of the series that depends on (nu, delta) only, prepared by
    // SetParameters so that a Cdf or Density call forms only what depends on
    // the point. Valid when |delta| >= Tolerance and Lambda <= HugeValue.
    struct tSeriesConstants {
        bool InRange = false;  // Lambda <= HugeValue: the series can be summed
        real D = 0;            // |delta|
        real Lambda = 0;       // delta^2 / 2, mean of the Poisson weights
        real M = 0;            // nu / 2
        int64_t K0 = 0;        // index of the largest Poisson weight
        int64_t KMax = 0;      // safety end of the forward passes (see the .cpp)
        real HalfWeight = 0;   // P at k0: half the Poisson weight
        real HalfQ = 0;        // Q at k0, Cdf scaling (d / 2)
        real LnFrontOdd = 0;   // ln Gamma(k0+1/2+m) - ln Gamma(k0+1/2) - ln Gamma(m)
        real LnFrontEven = 0;  // ln Gamma(k0+1+m) - ln Gamma(k0+1) - ln Gamma(m)
    };

    static tSeriesConstants PrepareSeries(real nu, real delta);
    // P(T <= u) (upper false) or P(T > u) for the noncentrality |delta|.
    // With slope, also its derivative in d = |delta| (a not-a-number where not formed).
    // How far SumTail sums: to the extended rounding (Cdf, UpperTail), to the search's level
    // (TailAndSlope, SearchTail), or coarsely in double (see TailAndSlope; with the slope only).
    enum class tSumPrecision { Extended, Search, Coarse };
    // With the slope (or precision Search) to the search's level of about 1e-15.
    // searchTolerance: SearchTail's tolerance (precision Search without the slope).
    // curvature: with slope, the second derivative in d (a not-a-number where not formed).
    // sums: the cancelling form's sum of magnitudes (see TailAndSlope), left as it is elsewhere.
    real SumTail(real u, bool upper, real* slope = nullptr, tSumPrecision precision = tSumPrecision::Extended,
                 real searchTolerance = 0, real* curvature = nullptr, real* sums = nullptr) const;
    // Cdf or UpperTail at x, reflecting a negative delta.
    real Tail(real x, bool upper) const;
    // The density at u = t after the reflection for delta < 0; u != 0.
    real SumDensity(real u) const;
    real DensityAtOrigin() const;

    tSeriesConstants Series;
    real MeanFactor = 0;  // sqrt(nu/2) Gamma((nu-1)/2) / Gamma(nu/2), for nu > 1
    real LnCentralDensityAtZero = 0;  // ln of the central t density at 0
    bool Prepared = false;            // the two above belong to Df
};

}  // namespace stats
