#include "CaseJson.h"

#include "SummaryText.h"

namespace {

void AddOptions(JsonValue::Object& object, const CaseOptions& o)
{
    const bool bayes = o.method == EstimateMethod::Bayes;
    object.emplace_back("level", o.levelPercent);
    object.emplace_back("interval", IntervalName(o.interval));
    object.emplace_back("method", MethodName(o.method));
    object.emplace_back("draws", bayes ? JsonValue(o.draws) : JsonValue());
    object.emplace_back("seed", bayes ? JsonValue(o.seed) : JsonValue());
}

}  // namespace

JsonValue::Object CaseJson(const CaseAnalysis& a)
{
    const SingleCaseResult& t = a.test;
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
    AddOptions(object, a.options);
    object.emplace_back("summary", SummarySentence(a));
    return object;
}

JsonValue::Object RefusedCaseJson(const CaseOptions& options)
{
    JsonValue::Object object;
    for (const char* key : {"t", "df", "one_tailed", "two_tailed", "percent_below", "lower_pct", "upper_pct",
                            "effect_size", "effect_lower", "effect_upper"})
        object.emplace_back(key, nullptr);
    AddOptions(object, options);
    object.emplace_back("summary", nullptr);
    return object;
}
