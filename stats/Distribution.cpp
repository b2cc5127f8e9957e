// General versions of the distribution operations: parameter checks, the
// support, the cumulative probability from interval probabilities and back,
// the standard deviation and random values by inversion.
#include "Distribution.h"

#include <cmath>

namespace stats {

void tDistribution::SetParameters(real p1, real p2, real p3)
{
    // The values are stored before they are checked: after a refusal the
    // records hold the refused values, the support and the subclass's
    // derived fields their previous state.
    Parameters[0].Value = p1;
    Parameters[1].Value = p2;
    Parameters[2].Value = p3;
    for (int i = 1; i <= ParameterCount; ++i)
        CheckParameter(i);
    SupportLower = -HugeValue;
    SupportUpper = HugeValue;
}

bool tDistribution::InSupport(real x) const
{
    return SupportLower <= x && x <= SupportUpper;
}

real tDistribution::Density(real) const
{
    return 0;
}

real tDistribution::PointMass(real) const
{
    return 0;
}

real tDistribution::Cdf(real x) const
{
    // Every class overrides Cdf and comes here only for points outside its
    // support; inside it the interval probability calls Cdf back.
    if (x < SupportLower)
        return 0;
    if (x >= SupportUpper)
        return 1;
    return IntervalProbability(SupportLower, x);
}

real tDistribution::UpperTail(real x) const
{
    if (x < SupportLower)
        return 1;
    if (x >= SupportUpper)
        return 0;
    tFloatGuard guard;
    return guard.Return(1 - Cdf(x));
}

real tDistribution::IntervalProbability(real a, real b) const
{
    tFloatGuard guard;
    if (a < SupportLower)
        a = SupportLower;
    if (b > SupportUpper)
        b = SupportUpper;
    real r;
    if (!(b < HugeValue))
        r = 1 - Cdf(a) + PointMass(a);
    else if (!(a > -HugeValue))
        r = Cdf(b);
    else
        r = Cdf(b) - Cdf(a) + PointMass(a);
    if (r < 0)
        r = 0;
    else if (r > 1)
        r = 1;
    return guard.Return(r);
}

bool tDistribution::MeanExists() const
{
    return true;
}

bool tDistribution::VarianceExists() const
{
    return true;
}

real tDistribution::StdDev() const
{
    tFloatGuard guard;
    RaiseArgumentErrorIf(!VarianceExists(), IdNoVariance);
    return guard.Return(std::sqrt(Variance()));
}

real tDistribution::RandomValue() const
{
    return Quantile(UniformRandom());
}

void tDistribution::DeclareParameter(int i, real lowerBound, real upperBound, bool wholeNumber)
{
    tParameter& parameter = Parameters[i - 1];
    parameter.LowerBound = lowerBound;
    parameter.UpperBound = upperBound;
    parameter.WholeNumber = wholeNumber;
}

void tDistribution::CheckParameter(int i) const
{
    const tParameter& parameter = Parameters[i - 1];
    const real v = parameter.Value;
    if (!parameter.WholeNumber) {
        CheckBound(IdGreaterThan(i), v, parameter.LowerBound);
        CheckBound(IdLessThan(i), v, parameter.UpperBound);
        return;
    }
    // A whole-number parameter may equal its lower bound (a count of 0).
    CheckBound(IdAtLeast(i), v, parameter.LowerBound);
    CheckBound(IdLessThan(i), v, parameter.UpperBound);
    RaiseArgumentErrorIf(!IsWholeNumber(v), IdWholeNumber(i));
}

}  // namespace stats
