#pragma once
// One analysis as a JSON object with the keys, in this order: t, df, one_tailed,
// two_tailed, percent_below, lower_pct, upper_pct, effect_size, effect_lower, effect_upper,
// level, interval, method, draws, seed, summary. A value that does not exist is null: the
// limits for a sample of two, the side a one-sided interval omits, draws and seed of a
// classical analysis. With the Bayesian method percent_below and the limits are the
// posterior ones; t, the probabilities and effect_size stay classical. No Qt.
#include "CaseOptions.h"
#include "EffectSize.h"
#include "JsonText.h"

JsonValue::Object CaseJson(const CaseAnalysis& analysis);

// The same keys for a case that was refused: every result null, the options filled in.
JsonValue::Object RefusedCaseJson(const CaseOptions& options);
