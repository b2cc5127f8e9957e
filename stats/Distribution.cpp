#include "Distribution.h"
