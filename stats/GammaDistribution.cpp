#include "GammaDistribution.h"
