// Chief header of the distribution library: numeric kernel, framework and
// the normal, gamma, Student t and non-central t distributions.
#pragma once

#include "NumericKernel.h"
#include "Distribution.h"
#include "ContinuousDistribution.h"
#include "NormalDistribution.h"
#include "GammaDistribution.h"
#include "TDistribution.h"
#if __has_include("NonCentralTDistribution.h")
#include "NonCentralTDistribution.h"
#endif
