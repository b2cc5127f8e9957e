#include "NormalDistribution.h"
