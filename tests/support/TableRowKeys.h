#pragma once
// The keys of the JSON objects, in the order they are written. A table row's: the label and
// the inputs, the single-case analysis's keys, the error.
#include <string>
#include <vector>

inline const std::vector<std::string> TableRowKeys = {
    "label",       "mean",         "sd",           "n",             "score",     "t",
    "df",          "one_tailed",   "two_tailed",   "percent_below", "lower_pct", "upper_pct",
    "effect_size", "effect_lower", "effect_upper", "level",         "interval",  "method",
    "draws",       "seed",         "summary",      "error"};

// One case's (the row's without the label, the inputs and the error).
inline const std::vector<std::string> CaseKeys(TableRowKeys.begin() + 5, TableRowKeys.end() - 1);

// The score allowing for covariates'.
inline const std::vector<std::string> CovariateKeys = {
    "predicted",    "s_yx",         "df",    "t",        "one_tailed", "two_tailed", "percent_below", "lower_pct",
    "upper_pct",    "effect_size",  "effect_lower", "effect_upper", "level", "interval", "summary"};
