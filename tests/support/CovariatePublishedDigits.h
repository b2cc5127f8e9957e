#pragma once
// The digits published with the two worked examples of the score allowing for covariates
// (test mean 50, SD 10, n 30, score 30; age: mean 60, SD 10, r -0.5, the individual 75;
// then years of education added: mean 12, SD 3, r 0.4, r with age -0.3, the individual 10),
// by the output's key, the published powers, and the check that a value rounds to them.
#include <cmath>
#include <vector>

struct PublishedDigits {
    const char* key;
    double value;
    int decimals;
};

inline const std::vector<PublishedDigits> AgeExampleDigits = {
    {"predicted", 42.5, 3},       {"s_yx", 8.8135, 4},          {"t", -1.3456, 4},
    {"one_tailed", 0.0946, 4},    {"percent_below", 9.46, 2},   {"effect_size", -1.4183, 4},
    {"effect_lower", -2.1588, 4}, {"effect_upper", -0.6584, 4}, {"lower_pct", 1.54, 2},
    {"upper_pct", 25.51, 2},
};

inline const std::vector<PublishedDigits> AgeAndEducationExampleDigits = {
    {"predicted", 41.905, 3},     {"t", -1.3193, 4},            {"one_tailed", 0.0991, 4},
    {"effect_size", -1.3916, 4},  {"effect_lower", -2.1364, 4}, {"effect_upper", -0.6272, 4},
    {"percent_below", 9.91, 2},   {"lower_pct", 1.63, 2},       {"upper_pct", 26.53, 2},
};

// The powers published for alpha 0.05 and a deficit of 2 SDs, to three decimals: the
// individual drawn from the population at n controls, its ceiling as n grows, and the
// individual's true score fixed at that distance at n = 20.
struct PublishedPower {
    int n;
    double randomCase;
};
inline const std::vector<PublishedPower> PublishedPowers = {{5, 0.448}, {10, 0.546}, {20, 0.594}, {50, 0.621}};
inline constexpr double PublishedCeiling = 0.639;
inline constexpr int PublishedFixedScoreN = 20;
inline constexpr double PublishedFixedScorePower = 0.758;

// `x` rounds to `published` at `decimals` decimals: within half a unit of the last.
inline bool Rounds(double x, double published, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::fabs(x * scale - published * scale) <= 0.5 + 1e-9;
}
