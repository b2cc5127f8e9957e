// The uniform generator (UniformGenerator.h gives the method and its constants).
#include "UniformGenerator.h"

namespace stats {

int32_t Seed1 = Seed1StartValue;
int32_t Seed2 = Seed2StartValue;

void InitialiseRandomSeeds()
{
    Seed1 = Seed1StartValue;
    Seed2 = Seed2StartValue;
}

real UniformStep(int32_t& seed1, int32_t& seed2)
{
    // Schrage: s = a (s mod q) - (s div q) r stays within int32.
    int32_t k = seed1 / 53668;
    seed1 = 40014 * (seed1 - k * 53668) - k * 12211;
    if (seed1 < 0)
        seed1 += 2147483563;
    k = seed2 / 52774;
    seed2 = 40692 * (seed2 - k * 52774) - k * 3791;
    if (seed2 < 0)
        seed2 += 2147483399;
    int32_t z = seed1 - seed2;
    if (z < 1)
        z += 2147483562;
    return static_cast<real>(z) * 4.656613e-10L;
}

real UniformRandom()
{
    return UniformStep(Seed1, Seed2);
}

}  // namespace stats
