#pragma once
// The options an analysis is computed and reported under, typed: the common ones
// (CaseOptions.h: level, interval, method, draws, seed; the report's effect-size lines
// and sentence) and an analysis's own choices, each one of a fixed list of named values
// (power: alternative one-sided|two-sided). A description lists the common options it
// reads (OptionName) and declares its choices (AnalysisChoice); the command line, the
// help and the windows offer those alone. No Qt.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CaseOptions.h"

// The common options, by the name the command line gives them.
enum class OptionName {
    Level,            // --level VALUE
    Interval,         // --interval two-sided|lower|upper
    Method,           // --method classical|bayes
    Draws,            // --draws VALUE (the Bayesian method)
    Seed,             // --seed VALUE (the Bayesian method)
    EffectSizeLines,  // --effect-size (the text report)
    Sentence,         // --sentence (the text report)
};

// "level", "interval", "method", "draws", "seed", "effect-size", "sentence".
std::string_view OptionNameText(OptionName option);

// An analysis's own option: `name` takes one of `values`, the first being the default.
struct AnalysisChoice {
    std::string_view name;                     // "alternative"
    std::span<const std::string_view> values;  // "one-sided", "two-sided"
    std::string_view help;                     // what it chooses, for the help
    std::string_view label{};                  // the window's caption: "&Test:"
};

struct AnalysisOptions {
    ReportOptions report{};  // level, interval, method, draws, seed, effect size, sentence
    // The analysis's own choices as given (name, value); a choice not given takes its
    // first value.
    std::vector<std::pair<std::string, std::string>> choices{};
    // The threads one computation may use (0: one per core). A result never depends on
    // it; a table's rows already run on every core, and each row's computation gets 1.
    unsigned threads = 0;

    // The value given for `choice`, or its first value.
    std::string_view Choice(const AnalysisChoice& choice) const
    {
        for (const auto& [name, value] : choices)
            if (name == choice.name)
                return value;
        return choice.values.empty() ? std::string_view() : choice.values.front();
    }
};
