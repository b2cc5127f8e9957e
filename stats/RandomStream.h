// tRandomStream: a uniform generator whose state belongs to the object, with the
// library's normal and gamma samplers drawn from it.
//
// The uniform numbers come from the same combined multiplicative congruential generator
// (L'Ecuyer, Schrage's decomposition) as UniformRandom, and the samplers follow the same
// methods, draw for draw, as tNormal_distribution::RandomValue (ratio of uniforms of
// Kinderman and Monahan) and tGamma_distribution::RandomValue (ratio of uniforms about
// the mode, inversion, method GS of Ahrens and Dieter), taking their constants from those
// classes. A stream started from Seed1StartValue and Seed2StartValue therefore gives the
// numbers the global generator gives after InitialiseRandomSeeds. Streams share nothing:
// each thread may own one.
#pragma once

#include <cstdint>

#include "NumericKernel.h"

namespace stats {

class tRandomStream {
public:
    // Seed1 in [1, 2147483562], Seed2 in [1, 2147483398] (the two moduli minus one);
    // EArgumentError otherwise.
    tRandomStream(int32_t seed1, int32_t seed2);

    // A stream for block `block` of the run with seed `seed`: both seeds from a 64-bit
    // mix of the pair, so that neighbouring blocks and neighbouring seeds start far apart.
    static tRandomStream ForBlock(uint64_t seed, uint64_t block);

    // Next uniform number, strictly between 0 and 1 (as UniformRandom).
    real Uniform();

    // A standard normal variate (as tNormal_distribution(0, 1).RandomValue()).
    real StandardNormal();

    int32_t GetSeed1() const { return Seed1; }
    int32_t GetSeed2() const { return Seed2; }

private:
    int32_t Seed1;
    int32_t Seed2;
};

// Gamma variates with a fixed shape and rate 1, drawn from a stream. The constants come
// from tGamma_distribution(shape, 1), computed once.
class tGammaSampler {
public:
    // Shape in (0, HugeValue); EArgumentError otherwise.
    explicit tGammaSampler(real shape);

    real operator()(tRandomStream& stream) const;

    real GetShape() const { return Shape; }

private:
    real Shape;
    real Const1;
    real Const2;
};

}  // namespace stats
