// Streams of uniform numbers and the normal and gamma samplers on them. A stream takes the
// generator's step (UniformStep) and the samplers' templates (StandardNormalByRatio,
// StandardGammaDraw) that the library's global generator and distributions use, so that it
// reproduces the global samplers bit for bit from the same seeds (the tests compare them).
#include "RandomStream.h"

#include "GammaDistribution.h"
#include "NormalDistribution.h"

namespace stats {

namespace {

constexpr int32_t Modulus1 = 2147483563;
constexpr int32_t Modulus2 = 2147483399;

// sqrt(2 / e), the half-width of the v range of the normal ratio of uniforms, as the
// standard normal computes it (on first use, not at static initialisation).
real NormalRatioBound()
{
    static const real bound = tNormal_distribution(0, 1).GetRatioBound();
    return bound;
}

// A 64-bit finaliser with full avalanche (the mixing step of splitmix64): every input bit
// changes about half of the output bits.
uint64_t Mix64(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

}  // namespace

tRandomStream::tRandomStream(int32_t seed1, int32_t seed2) : Seed1(seed1), Seed2(seed2)
{
    if (seed1 < 1 || seed1 > Modulus1 - 1)
        throw EArgumentError(0, "The first seed of a random stream must lie in [1, 2147483562].");
    if (seed2 < 1 || seed2 > Modulus2 - 1)
        throw EArgumentError(0, "The second seed of a random stream must lie in [1, 2147483398].");
}

tRandomStream tRandomStream::ForBlock(uint64_t seed, uint64_t block)
{
    const uint64_t first = Mix64(seed ^ Mix64(block));
    const uint64_t second = Mix64(first);
    return tRandomStream(static_cast<int32_t>(first % (Modulus1 - 1)) + 1,
                         static_cast<int32_t>(second % (Modulus2 - 1)) + 1);
}

real tRandomStream::Uniform()
{
    return UniformStep(Seed1, Seed2);
}

real tRandomStream::StandardNormal()
{
    return StandardNormalByRatio(NormalRatioBound(), [this] { return Uniform(); });
}

tGammaSampler::tGammaSampler(real shape) : Shape(shape)
{
    const tGamma_distribution gamma(shape, 1);  // checks the shape
    Const1 = gamma.GetRandomConst1();
    Const2 = gamma.GetRandomConst2();
}

real tGammaSampler::operator()(tRandomStream& stream) const
{
    return StandardGammaDraw(Shape, Const1, Const2, [&stream] { return stream.Uniform(); });
}

}  // namespace stats
