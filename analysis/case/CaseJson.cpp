/*
 * Writes a case as a JSON object, either with its results or, for a refused case, with nulls in
 * their place. Both functions append the option keys after the results and the summary last, so a
 * reader meets the same keys in the same order.
 */
#include "CaseJson.h"

#include "Presentation.h"
#include "SummaryText.h"

JsonValue::Object CaseJson(const CaseAnalysis& a)
{
    const SingleCaseResult& t = a.test;
    // Both ends are empty and stand in for the limits when there are none, so those keys stay in
    // the object as null.
    const IntervalEnds none;
    const EffectLimits& l = a.limits;
    JsonValue::Object object = {
        {"t", t.TValue},
        {"df", t.DegreesOfFreedom},
        {"one_tailed", t.OneTailedP},
        {"two_tailed", t.TwoTailedP},
        {"percent_below", a.percentBelow},
        {"lower_pct", a.limitsAvailable ? l.percent.lower : none.lower},
        {"upper_pct", a.limitsAvailable ? l.percent.upper : none.upper},
        {"effect_size", a.effectSize},
        {"effect_lower", a.limitsAvailable ? l.effect.lower : none.lower},
        {"effect_upper", a.limitsAvailable ? l.effect.upper : none.upper},
    };
    AddOptionKeys(object, a.options, true);
    object.emplace_back("summary", SummarySentence(a));
    return object;
}

JsonValue::Object RefusedCaseJson(const CaseOptions& options)
{
    JsonValue::Object object;
    // These names repeat the result keys of CaseJson in order; a key added or renamed there must
    // change here too.
    for (const char* key : {"t", "df", "one_tailed", "two_tailed", "percent_below", "lower_pct", "upper_pct",
                            "effect_size", "effect_lower", "effect_upper"})
        object.emplace_back(key, nullptr);
    AddOptionKeys(object, options, true);
    object.emplace_back("summary", nullptr);
    return object;
}
