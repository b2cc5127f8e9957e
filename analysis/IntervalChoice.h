#pragma once
// The confidence level and the kind of interval asked of an analysis with limits: both
// limits (two-sided), or one limit alone. No Qt.

enum class IntervalKind {
    TwoSided,   // lower limit at G = 1 - (1 - L) / 2, upper at G = (1 - L) / 2
    LowerOnly,  // the lower limit alone, at G = L
    UpperOnly,  // the upper limit alone, at G = 1 - L
};

struct IntervalChoice {
    double levelPercent = 95;  // L in percent, from MinLevelPercent to MaxLevelPercent
    IntervalKind kind = IntervalKind::TwoSided;

    static constexpr double MinLevelPercent = 50;
    static constexpr double MaxLevelPercent = 99.9;
};
