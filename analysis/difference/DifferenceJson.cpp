/*
 * Builds the JSON object of a finished or a refused case. Both builders add the results first,
 * then the settings through AddOptions, then the summary, so the two objects have the same keys in
 * the same order.
 */
#include "DifferenceJson.h"

#include "DifferenceReport.h"

namespace {

void AddOptions(JsonValue::Object& object, const DifferenceOptions& o)
{
    const bool bayes = o.method == DifferenceMethod::Bayes;
    object.emplace_back("scale", ScaleName(o.scale));
    object.emplace_back("method", DifferenceMethodName(o.method));
    // A default JsonValue is null: the prior, and the draws and seed below, play no part in a
    // classical run and are not reported as if they did.
    object.emplace_back("prior", bayes ? JsonValue(PriorName(o.prior)) : JsonValue());
    object.emplace_back("level", o.levelPercent);
    object.emplace_back("draws", bayes ? JsonValue(o.draws) : JsonValue());
    object.emplace_back("seed", bayes ? JsonValue(o.seed) : JsonValue());
}

}  // namespace

JsonValue::Object DifferenceJson(const DifferenceResult& r)
{
    // These 17 results, the 6 settings and the summary make up the 24 keys of DifferenceJsonKeys,
    // in that order.
    JsonValue::Object object = {
        {"z_x", r.x.z},
        {"z_y", r.y.z},
        {"t_x", r.x.t},
        {"t_y", r.y.t},
        {"one_tailed_x", r.x.oneTailed},
        {"one_tailed_y", r.y.oneTailed},
        {"df", r.df},
        {"statistic", r.statistic},
        {"one_tailed", r.oneTailed},
        {"two_tailed", r.twoTailed},
        {"percent_below", r.percentBelow},
        {"lower_pct", r.lowerPct},
        {"upper_pct", r.upperPct},
        {"effect_size", r.effectSize},
        {"effect_lower", r.effectLower},
        {"effect_upper", r.effectUpper},
        {"dissociation", DissociationName(r.dissociation)},
    };
    AddOptions(object, r.options);
    object.emplace_back("summary", DifferenceSentence(r));
    return object;
}

JsonValue::Object RefusedDifferenceJson(const DifferenceOptions& options)
{
    JsonValue::Object object;
    // Repeats the result keys of DifferenceJson; a key added or moved there must be changed here
    // as well.
    for (const char* key : {"z_x", "z_y", "t_x", "t_y", "one_tailed_x", "one_tailed_y", "df", "statistic",
                            "one_tailed", "two_tailed", "percent_below", "lower_pct", "upper_pct", "effect_size",
                            "effect_lower", "effect_upper", "dissociation"})
        object.emplace_back(key, nullptr);
    AddOptions(object, options);
    object.emplace_back("summary", nullptr);
    return object;
}
