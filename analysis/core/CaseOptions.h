#pragma once
// The choices that shape one analysis beyond today's 95% two-sided limits: the confidence
// level, which limits are wanted, the method (classical or Bayesian) with its draws and
// seed, and what the report adds. Plain values; CheckCaseOptions says whether they can be
// used. No Qt.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class IntervalKind { TwoSided, Lower, Upper };
enum class EstimateMethod { Classical, Bayes };

struct CaseOptions {
    static constexpr double DefaultLevelPercent = 95;
    static constexpr double MinLevelPercent = 50;
    static constexpr double MaxLevelPercent = 99.9;
    static constexpr int64_t DefaultDraws = 1000000;
    static constexpr int64_t MaxDraws = 100000000;  // the quantiles keep at most 2^20 of them
    static constexpr uint32_t DefaultSeed = 314159;

    double levelPercent = DefaultLevelPercent;  // L in percent, [50, 99.9]
    IntervalKind interval = IntervalKind::TwoSided;
    EstimateMethod method = EstimateMethod::Classical;
    int64_t draws = DefaultDraws;  // Bayesian estimate only
    uint32_t seed = DefaultSeed;   // Bayesian estimate only

    bool operator==(const CaseOptions&) const = default;
};

// What the report shows besides the analysis: the effect-size lines and the sentence.
struct ReportOptions {
    CaseOptions analysis;
    bool showEffectSize = false;
    bool showSentence = false;

    bool operator==(const ReportOptions&) const = default;
};

// True for the options under which the report is exactly today's: 95%, two-sided,
// classical, nothing added.
inline bool IsDefaultReport(const ReportOptions& options)
{
    const CaseOptions& a = options.analysis;
    return a.levelPercent == CaseOptions::DefaultLevelPercent && a.interval == IntervalKind::TwoSided &&
           a.method == EstimateMethod::Classical && !options.showEffectSize && !options.showSentence;
}

// A refusal message when the options cannot be used, nothing when they can.
inline std::optional<std::string> CheckCaseOptions(const CaseOptions& options)
{
    if (!(options.levelPercent >= CaseOptions::MinLevelPercent && options.levelPercent <= CaseOptions::MaxLevelPercent))
        return std::string("The confidence level must lie between 50% and 99.9%.");
    if (options.method == EstimateMethod::Bayes &&
        (options.draws < 1 || options.draws > CaseOptions::MaxDraws))
        return std::string("The number of draws must lie between 1 and 100000000.");
    return std::nullopt;
}

// Names used on the command line and in JSON: "two-sided", "lower", "upper";
// "classical", "bayes".
inline std::string_view IntervalName(IntervalKind kind)
{
    switch (kind) {
    case IntervalKind::Lower: return "lower";
    case IntervalKind::Upper: return "upper";
    default: return "two-sided";
    }
}

inline std::string_view MethodName(EstimateMethod method)
{
    return method == EstimateMethod::Bayes ? "bayes" : "classical";
}

inline std::optional<IntervalKind> IntervalFromName(std::string_view name)
{
    if (name == "two-sided")
        return IntervalKind::TwoSided;
    if (name == "lower")
        return IntervalKind::Lower;
    if (name == "upper")
        return IntervalKind::Upper;
    return std::nullopt;
}

inline std::optional<EstimateMethod> MethodFromName(std::string_view name)
{
    if (name == "classical")
        return EstimateMethod::Classical;
    if (name == "bayes")
        return EstimateMethod::Bayes;
    return std::nullopt;
}
