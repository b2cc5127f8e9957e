// tDistribution: abstract base of every distribution of the library.
//
// Holds up to three checked parameters and the support, and defines the
// virtual operations (SetParameters, InSupport, Density, PointMass, Cdf,
// UpperTail, IntervalProbability, Quantile, MeanExists, VarianceExists, Mean,
// Variance, StdDev, RandomValue) with the general versions of those that have
// one. Cdf and UpperTail are the two tails P(X <= x) and P(X > x); every
// class of the library computes each of them directly, so that both are
// relatively accurate far out in either tail.
#pragma once

#include <array>
#include <cstdint>

#include "NumericKernel.h"

namespace stats {

// One parameter of a distribution; both bounds are exclusive.
struct tParameter {
    real Value = 0;
    bool WholeNumber = false;
    real LowerBound = 0;
    real UpperBound = 0;
};

class tDistribution {
public:
    virtual ~tDistribution() = default;
    tDistribution(const tDistribution&) = delete;
    tDistribution& operator=(const tDistribution&) = delete;

    // Stores p1..p3, checks parameters 1..ParameterCount, resets the
    // support to [-HugeValue, HugeValue].
    virtual void SetParameters(real p1, real p2, real p3);
    // SupportLower <= x <= SupportUpper.
    virtual bool InSupport(real x) const;
    // 0.
    virtual real Density(real x) const;
    // 0.
    virtual real PointMass(real x) const;
    // P(X <= x) from the support and IntervalProbability.
    virtual real Cdf(real x) const;
    // P(X > x). The general version serves points outside the support and
    // classes without a direct form (1 - Cdf(x)); every distribution of the
    // library overrides it with a direct computation.
    virtual real UpperTail(real x) const;
    // P(a <= X <= b), clamped to [0, 1].
    virtual real IntervalProbability(real a, real b) const;
    // abstract; tContinuous_distribution defines it.
    virtual real Quantile(real p) const = 0;
    // true.
    virtual bool MeanExists() const;
    // true.
    virtual bool VarianceExists() const;
    // abstract.
    virtual real Mean() const = 0;
    // abstract.
    virtual real Variance() const = 0;
    // square root of Variance; id 1363 when it does not exist.
    virtual real StdDev() const;
    // Quantile of a uniform number.
    virtual real RandomValue() const;

    uint8_t GetParameterCount() const { return ParameterCount; }
    // Parameter record i, numbered 1 to 3.
    const tParameter& GetParameter(int i) const { return Parameters[i - 1]; }
    real GetSupportLower() const { return SupportLower; }
    real GetSupportUpper() const { return SupportUpper; }

protected:
    tDistribution() = default;

    // Declares parameter i (1..3): its bounds and whether it must be whole.
    void DeclareParameter(int i, real lowerBound, real upperBound, bool wholeNumber = false);
    // Checks parameter i against its bounds (ids 4i+1297, 4i+1299, 4i+1300).
    void CheckParameter(int i) const;

    uint8_t ParameterCount = 0;
    std::array<tParameter, 3> Parameters{};  // Parameters[i - 1] is parameter i
    real SupportLower = -HugeValue;
    real SupportUpper = HugeValue;
};

}  // namespace stats
