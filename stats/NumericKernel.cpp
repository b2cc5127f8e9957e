#include "NumericKernel.h"
