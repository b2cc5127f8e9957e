#pragma once
// The keys of a table row's JSON object, in the order they are written: the label and the
// inputs, the single-case analysis's keys, the error.
#include <string>
#include <vector>

inline const std::vector<std::string> TableRowKeys = {
    "label",       "mean",         "sd",           "n",             "score",     "t",
    "df",          "one_tailed",   "two_tailed",   "percent_below", "lower_pct", "upper_pct",
    "effect_size", "effect_lower", "effect_upper", "level",         "interval",  "method",
    "draws",       "seed",         "summary",      "error"};
