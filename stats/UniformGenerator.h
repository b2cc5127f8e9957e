// The uniform generator: the combined multiplicative congruential generator of L'Ecuyer
// with Schrage's decomposition, so that no product leaves the int32 range.
//
//   Multipliers 40014 / 40692, moduli 2147483563 / 2147483399, Schrage's (q, r) =
//   (53668, 12211) and (52774, 3791); the output scale 4.656613e-10 is the decimal given by
//   the method, not the exact reciprocal of 2147483563. The process-wide pair of seeds
//   serves the distributions' RandomValue; tRandomStream keeps a pair of its own.
#pragma once

#include <cstdint>

#include "KernelConstants.h"

namespace stats {

inline constexpr int32_t Seed1StartValue = 897183450;
inline constexpr int32_t Seed2StartValue = 1841323562;

// Generator state, global to the process.
extern int32_t Seed1;
extern int32_t Seed2;

// Sets Seed1 and Seed2 to their start-up values. The program calls it at
// start-up; tests call it for a fresh generator.
void InitialiseRandomSeeds();

// One step of the combined generator on the pair of seeds given, the uniform it
// yields in (0, 1); UniformRandom and the per-stream generators both take it.
real UniformStep(int32_t& seed1, int32_t& seed2);

// Next uniform number of the global pair, strictly between 0 and 1.
real UniformRandom();

}  // namespace stats
