#include "TDistribution.h"
