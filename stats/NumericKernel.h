// Numeric kernel of the distribution library, one function family per header (as the
// layout of a classic numerical library): named constants, errors and the fault guard,
// arithmetic, log-gamma, the incomplete gamma and beta functions, Poisson and saddle-point
// terms, quadrature, the root finder and the uniform generator. All arithmetic is carried
// in `real` = long double (80-bit x87 on x86-64).
#pragma once

#include "Arithmetic.h"
#include "IncompleteBeta.h"
#include "IncompleteGamma.h"
#include "KernelConstants.h"
#include "KernelErrors.h"
#include "LogGamma.h"
#include "PoissonTerms.h"
#include "Quadrature.h"
#include "RootFinder.h"
#include "UniformGenerator.h"
