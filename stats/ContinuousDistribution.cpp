#include "ContinuousDistribution.h"
