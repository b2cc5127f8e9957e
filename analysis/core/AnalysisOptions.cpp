/*
 * Gives each common option its fixed command-line spelling through a plain switch; a value outside
 * the enumeration falls through to "level".
 */
#include "AnalysisOptions.h"

std::string_view OptionNameText(OptionName option)
{
    switch (option) {
    case OptionName::Level: return "level";
    case OptionName::Interval: return "interval";
    case OptionName::Method: return "method";
    case OptionName::Draws: return "draws";
    case OptionName::Seed: return "seed";
    case OptionName::EffectSizeLines: return "effect-size";
    case OptionName::Sentence: return "sentence";
    }
    return "level";
}
