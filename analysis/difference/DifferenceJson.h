#pragma once
// The difference between two tasks as a JSON object with the keys, in this order: z_x, z_y,
// t_x, t_y, one_tailed_x, one_tailed_y, df, statistic, one_tailed, two_tailed,
// percent_below, lower_pct, upper_pct, effect_size, effect_lower, effect_upper,
// dissociation, scale, method, prior, level, draws, seed, summary. null where there is no
// value: the statistic of the Bayesian method, the limits of the classical standardized
// test, the prior, draws and seed of the classical method. No Qt.
#include "Difference.h"
#include "JsonText.h"

JsonValue::Object DifferenceJson(const DifferenceResult& result);

// The same keys for a refused case: every result null, the options filled in.
JsonValue::Object RefusedDifferenceJson(const DifferenceOptions& options);
