/*
 * Describes the score allowing for covariates as an Analysis, one description for each permitted
 * number of covariates k. Describe lays out the entries as a flat list: four for the test, four
 * for each covariate, then one for each pair of covariates. CovariateEntriesFromValues reads the
 * checked numbers back in exactly that order, so the two must change together. Compute passes the
 * entries to AnalyseWithCovariates and keeps the full result in `detail`, from which Report and
 * Json later take what the plain fields do not hold.
 */
#include "CovariateAnalysis.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CovariatesReport.h"
#include "SummaryText.h"
#include "SingleCaseAnalysis.h"

namespace {

// What the report and the JSON object need besides the fields.
struct CovariateDetail {
    CovariateResult result;
    double score = 0;
    // Governs the report only; the JSON object carries the summary whatever this says.
    bool sentence = false;
};

AnalysisResult Compute(int k, const AnalysisValues& v, const AnalysisOptions& settings)
{
    // A wrong count is a caller's mistake and throws a logic_error, whereas entries that the
    // analysis refuses throw a domain_error with the refusal's message.
    if (static_cast<int>(v.size()) != CovariateInputCount(k))
        throw std::logic_error("The score allowing for covariates was given the wrong number of values.");
    const ReportOptions options = SingleCaseReportOptions(settings);
    const CovariateEntries e = CovariateEntriesFromValues(v, k, options.analysis);

    auto outcome = AnalyseWithCovariates(e);
    if (const auto* refusal = std::get_if<AnalysisRefusal>(&outcome))
        throw std::domain_error(refusal->message);
    const CovariateResult& r = std::get<CovariateResult>(outcome);

    AnalysisResult out;
    // The order must be that of CovariateFields: Json pairs names and values by index and relies
    // on df being at index 2. Limits that do not exist stay empty optionals.
    out.fields = {r.predicted,  r.s_yx,       static_cast<double>(r.df), r.t,         r.one_tailed,
                  r.two_tailed, r.percent_below, r.lower_pct,          r.upper_pct, r.effect_size,
                  r.effect_lower, r.effect_upper};
    out.detail = CovariateDetail{r, e.score, options.showSentence};
    return out;
}

std::vector<std::string> Report(const ReportContext& context, const AnalysisResult& result)
{
    // The cast throws std::bad_any_cast for a result that was not made by Compute above, since
    // only that stores a CovariateDetail.
    const CovariateDetail& d = std::any_cast<const CovariateDetail&>(result.detail);
    std::vector<std::string> lines = CovariateReportLines(context.memoNotEmpty, context.inputs, d.result);
    if (d.sentence) {
        std::string sentence = " ";
        sentence += InReportLocale(CovariateSummary(d.score, d.result));
        lines.push_back(std::move(sentence));
        lines.emplace_back("");
    }
    return lines;
}

// Shared by Json and RefusedJson so that both write these two keys alike and in the same place.
void AddOptions(JsonValue::Object& object, const CaseOptions& o)
{
    object.emplace_back("level", o.levelPercent);
    object.emplace_back("interval", IntervalName(o.interval));
}

JsonValue::Object Json(const AnalysisResult& result)
{
    const CovariateDetail& d = std::any_cast<const CovariateDetail&>(result.detail);
    JsonValue::Object object;
    // `at` throws when there are fewer values than names, so a field left out of Compute cannot go
    // unnoticed here.
    for (std::size_t i = 0; i < CovariateFields.size(); ++i)
        object.emplace_back(std::string(CovariateFields[i]), JsonValue(result.fields.at(i)));
    // df is a whole number: written as one.
    object[2].second = JsonValue(d.result.df);
    AddOptions(object, d.result.options);
    object.emplace_back("summary", CovariateSummary(d.score, d.result));
    return object;
}

// Gives the same keys in the same order as Json, with null for each field and for the summary. The
// level and interval are still known without a result, as they come from the settings.
JsonValue::Object RefusedJson(const AnalysisOptions& settings)
{
    JsonValue::Object object;
    for (const std::string_view field : CovariateFields)
        object.emplace_back(std::string(field), nullptr);
    AddOptions(object, SingleCaseReportOptions(settings).analysis);
    object.emplace_back("summary", nullptr);
    return object;
}

// One description with the storage its names and labels point into.
struct Description {
    std::vector<std::string> names;
    std::vector<std::string> labels;
    // Its entries refer to the strings above, so those two vectors must not grow or change once
    // this one is filled.
    std::vector<AnalysisInput> inputs;
    Analysis analysis;
};

std::unique_ptr<Description> Describe(int k)
{
    // Kept on the heap and handed on by pointer: a copy would have inputs that still refer to the
    // strings of the original.
    auto d = std::make_unique<Description>();
    // Adds a name and a label but no rule. Each call therefore needs a matching entry in `rules`,
    // at the same position, because the loop that builds the inputs reads all three by one index.
    auto add = [&d](std::string name, std::string label) {
        d->names.push_back(std::move(name));
        d->labels.push_back(std::move(label));
    };
    // The covariates window's captions, so that a report reads the same from either.
    add("mean", "Mean of the control sample on the test:");
    add("sd", "Standard deviation of the control sample on the test:");
    add("n", "Sample size of the control sample:");
    add("score", "Individual's test score:");
    std::vector<EntryRule> rules = {EntryRule::AnyNumber, EntryRule::Positive, EntryRule::WholeAboveOne,
                                    EntryRule::AnyNumber};
    for (int j = 1; j <= k; ++j) {
        const std::string number = std::to_string(j);
        add("covariate " + number + " mean", "Covariate " + number + ", control mean:");
        add("covariate " + number + " sd", "Covariate " + number + ", control SD:");
        add("covariate " + number + " value", "Covariate " + number + ", individual's value:");
        add("covariate " + number + " r", "Covariate " + number + ", correlation with the test:");
        rules.insert(rules.end(), {EntryRule::AnyNumber, EntryRule::Positive, EntryRule::AnyNumber,
                                   EntryRule::Correlation});
    }
    // Each pair appears once, with the smaller number first: for k = 3 the pairs are 1,2 then 1,3
    // then 2,3.
    for (int i = 1; i <= k; ++i)
        for (int j = i + 1; j <= k; ++j) {
            add("covariate-correlation " + std::to_string(i) + "," + std::to_string(j),
                "Correlation of covariates " + std::to_string(i) + " and " + std::to_string(j) + ":");
            rules.push_back(EntryRule::Correlation);
        }
    // The names and labels are complete: their storage no longer moves.
    for (std::size_t i = 0; i < d->names.size(); ++i)
        d->inputs.push_back({d->names[i], d->labels[i], rules[i]});
    // The compute function captures k because it receives only values and options, and the layout
    // of the values depends on k.
    d->analysis = Analysis{
        "score allowing for covariates",
        d->inputs,
        CovariateFields,
        [k](const AnalysisValues& v, const AnalysisOptions& o) { return Compute(k, v, o); },
        Report,
        Json,
        RefusedJson,
    };
    return d;
}

}  // namespace

int CovariateInputCount(int k)
{
    // The last term counts the pairs of covariates; k * (k - 1) is always even, so the division is
    // exact. For k = 3, Describe adds 4 + 12 + 3 = 19 inputs.
    return CovariateTestInputs + InputsPerCovariate * k + k * (k - 1) / 2;
}

CovariateEntries CovariateEntriesFromValues(const std::vector<double>& values, int k, const CaseOptions& options)
{
    if (static_cast<int>(values.size()) != CovariateInputCount(k))
        throw std::logic_error("The score allowing for covariates was given the wrong number of values.");
    CovariateEntries e;
    e.testMean = values[0];
    e.testSd = values[1];
    e.sampleSizeValue = values[2];
    e.score = values[3];
    // The covariates follow the four test entries, and `next` then runs through the rest of the
    // list without gaps.
    std::size_t next = CovariateTestInputs;
    for (int j = 0; j < k; ++j) {
        Covariate c;
        c.mean = values[next++];
        c.sd = values[next++];
        c.value = values[next++];
        c.rWithTest = values[next++];
        e.covariates.push_back(c);
    }
    // The same pair order as in Describe, with covariates numbered from 1. A different order would
    // attach correlations to the wrong pairs without any error.
    for (int i = 1; i <= k; ++i)
        for (int j = i + 1; j <= k; ++j)
            e.correlations.push_back({i, j, values[next++]});
    e.options = options;
    return e;
}

const Analysis& CovariateAnalysis(int k)
{
    if (k < 1 || k > MaxCovariates)
        throw std::out_of_range("The score allowing for covariates takes 1 to 5 covariates.");
    // Built once, for all k together, on the first valid call; C++ makes this initialization
    // thread-safe. The descriptions are never replaced, so the returned reference stays good until
    // the program's static objects are destroyed.
    static const std::array<std::unique_ptr<Description>, MaxCovariates> descriptions = [] {
        std::array<std::unique_ptr<Description>, MaxCovariates> all;
        for (int j = 1; j <= MaxCovariates; ++j)
            all[static_cast<std::size_t>(j - 1)] = Describe(j);
        return all;
    }();
    return descriptions[static_cast<std::size_t>(k - 1)]->analysis;
}
