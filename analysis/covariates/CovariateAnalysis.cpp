/*
 * Connects the covariate regression to the general analysis interface: CovariatesDescription
 * gathers the input tables, options, controls sources and callbacks below into one static
 * description. Values travel as a flat list whose positions carry the meaning, so the tables,
 * CovariateInputCount and CovariateEntriesFromValues must agree on one order. CrossCheck vets the
 * sample size and correlations across inputs before Compute runs. Compute then stores the numbers
 * in fields and the full result in detail, which Report, Json and Figure read back without
 * recomputing.
 */
#include "CovariateAnalysis.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "CovariateFigure.h"
#include "CovariatesReport.h"

namespace {

// What the report and the JSON object need besides the fields.
struct CovariateDetail {
    CovariateResult result;
    // Kept because Json is handed the result alone, yet its summary names the score.
    double score = 0;
    bool sentence = false;
};

// The number of covariates whose inputs `count` values are.
int CovariatesOf(std::size_t count)
{
    // Works because each k has its own length: 4, 8, 13, 19, 26 and 34 values for k = 0 to 5. A
    // list of 9 fits none and is a caller's fault.
    for (int k = 0; k <= MaxCovariates; ++k)
        if (static_cast<std::size_t>(CovariateInputCount(k)) == count)
            return k;
    throw std::logic_error("The score allowing for covariates was given the wrong number of values.");
}

// The classical method is the only one offered here: the options' level and interval.
CaseOptions LimitsOf(const AnalysisOptions& settings)
{
    // Changes a copy, so the caller's settings keep their method. The override is needed because
    // AnalyseWithCovariates throws on a method other than the classical one.
    CaseOptions o = settings.report.analysis;
    o.method = EstimateMethod::Classical;
    return o;
}

AnalysisResult Compute(const AnalysisValues& v, const AnalysisOptions& settings)
{
    const int k = CovariatesOf(v.size());
    const CovariateEntries e = CovariateEntriesFromValues(v, k, LimitsOf(settings));

    auto outcome = AnalyseWithCovariates(e);
    // The inputs' rules and the check across them ran before; only options set outside the
    // options' own checks could still be refused here.
    if (const auto* refusal = std::get_if<Refusal>(&outcome))
        throw std::domain_error(refusal->Text());
    // Refers into outcome, so outcome must outlive each use of r; the detail below takes its own
    // copy.
    const CovariateResult& r = std::get<CovariateResult>(outcome);

    AnalysisResult out;
    // The order must be that of CovariateFields, since Json pairs names and numbers by position.
    // With n = k + 2, df is 1 and the four limits stay as CovariateResult initialises them,
    // because they are computed only from df 2.
    out.fields = {r.predicted,  r.s_yx,       static_cast<double>(r.df), r.t,         r.one_tailed,
                  r.two_tailed, r.percent_below, r.lower_pct,          r.upper_pct, r.effect_size,
                  r.effect_lower, r.effect_upper};
    out.detail = CovariateDetail{r, e.score, settings.report.showSentence};
    return out;
}

std::vector<std::string> Report(const ReportContext& context, const AnalysisResult& result)
{
    // The cast must name exactly the type Compute stored; another type makes any_cast throw.
    const CovariateDetail& d = std::any_cast<const CovariateDetail&>(result.detail);
    std::vector<std::string> lines = CovariateReportLines(context.memoNotEmpty, context.inputs, d.result);
    if (d.sentence) {
        std::string sentence = " ";
        // Only the report's sentence goes through InReportLocale; Json writes the same summary
        // without it.
        sentence += InReportLocale(CovariateSummary(d.score, d.result));
        lines.push_back(std::move(sentence));
        lines.emplace_back("");
    }
    return lines;
}

JsonValue::Object Json(const AnalysisResult& result)
{
    const CovariateDetail& d = std::any_cast<const CovariateDetail&>(result.detail);
    JsonValue::Object object;
    // Fills the object in field order, which puts df at index 2; the replacement below relies on
    // that position.
    for (std::size_t i = 0; i < CovariateFields.size(); ++i)
        object.emplace_back(std::string(CovariateFields[i]), JsonValue(result.fields.at(i)));
    // df is a whole number: written as one.
    object[2].second = JsonValue(d.result.df);
    // Added after the fields and before the summary, to keep the key order of CovariateJsonKeys.
    AddOptionKeys(object, d.result.options, false);
    object.emplace_back("summary", CovariateSummary(d.score, d.result));
    return object;
}

std::optional<FigureData> Figure(const AnalysisValues&, const AnalysisResult& result)
{
    const CovariateDetail& d = std::any_cast<const CovariateDetail&>(result.detail);
    return CovariateFigure(d.result, d.score);
}

// Gives a refused case the same keys in the same order as Json, with null for each result. The
// options are known even then, so they are written as Compute would have used them.
JsonValue::Object RefusedJson(const AnalysisOptions& settings)
{
    JsonValue::Object object;
    for (const std::string_view field : CovariateFields)
        object.emplace_back(std::string(field), nullptr);
    AddOptionKeys(object, LimitsOf(settings), false);
    object.emplace_back("summary", nullptr);
    return object;
}

// n above k + 1, and correlations that some set of scores can have.
std::optional<Refusal> CrossCheck(const Analysis& instance, const AnalysisValues& v)
{
    const int k = instance.groupCount;
    // Index 2 is n. With k = 2, n = 3 is refused and n = 4 passes, leaving one degree of freedom.
    if (auto refusal = CheckSampleAboveCovariates(v.at(2).value(), k))
        return refusal;
    // Default options are enough, as the matrix test reads just the correlations.
    const CovariateEntries e = CovariateEntriesFromValues(v, k, CaseOptions{});
    // Correlations can each be in range and still be impossible together: 0.9 and 0.9 with the
    // test but -0.9 between the two covariates gives R^2 of about 16.2, so 1 - R^2 is negative.
    if (!CorrelationsPositiveDefinite(e))
        return CorrelationsRefusal(e);
    return std::nullopt;
}

// CovariateEntriesFromValues reads these by position and CrossCheck takes n from the third, so
// reordering the rows means changing both.
constexpr std::array<AnalysisInput, 4> TestInputs = {{
    // The window's captions, so that a report reads the same from either.
    {"mean", "Mean of the control sample on the test:", EntryRule::AnyNumber, {}, false, "txtTestMean"},
    {"sd", "Standard deviation of the control sample on the test:", EntryRule::Positive, {}, false, "txtTestSd"},
    {"n", "Sample size of the control sample:", EntryRule::SampleSize, {}, false, "txtSampleSize"},
    {"score", "Individual's test score:", EntryRule::AnyNumber, {}, false, "txtScore"},
}};

// The row order is also that of the reads for each covariate in CovariateEntriesFromValues and of
// the group's "MEAN,SD,VALUE,R" text.
constexpr std::array<AnalysisInput, InputsPerCovariate> MemberInputs = {{
    {"mean", "Covariate %1, control mean:", EntryRule::AnyNumber, {}, false, "txtMean", "Control mean"},
    {"sd", "Covariate %1, control SD:", EntryRule::Positive, {}, false, "txtSd", "Control SD"},
    {"value", "Covariate %1, individual's value:", EntryRule::AnyNumber, {}, false, "txtValue", "Individual's value"},
    {"r", "Covariate %1, correlation with the test:", EntryRule::Correlation, {}, false, "txtR",
     "Correlation with the test"},
}};

const InputGroup Group{
    "covariate",
    "covariates",
    MaxCovariates,
    1,
    MemberInputs,
    AnalysisInput{"correlation", "Correlation of covariates %1 and %2:", EntryRule::Correlation, {}, false, "txtR"},
    "MEAN,SD,VALUE,R",
    "&Number of covariates:",
    "Covariate %1",
};

// The published worked example with one covariate, age.
constexpr std::array<std::string_view, 8> Example = {"50", "10", "30", "30", "60", "10", "75", "-0.5"};

// The method is left out because LimitsOf overrides it.
constexpr std::array<OptionName, 3> Options = {OptionName::Level, OptionName::Interval, OptionName::Sentence};

// From a controls file: the test's mean, SD and n from its column, each covariate's mean, SD
// and correlation with the test from its own, and each pair's correlation; the individual's
// values are still given.
constexpr std::array<ControlsColumnChoice, 1> ControlsColumnChoices = {{{"task", "Column of the test's scores:"}}};
constexpr std::array<ControlsFill, 3> ControlsFills = {{
    {"mean", ControlsStatistic::Mean, "task"},
    {"sd", ControlsStatistic::Sd, "task"},
    {"n", ControlsStatistic::Count},
}};
// The correlation needs two columns, the covariate's own and the one chosen as "task"; the mean
// and SD need just the first.
constexpr std::array<ControlsFill, 3> ControlsMemberFills = {{
    {"mean", ControlsStatistic::Mean},
    {"sd", ControlsStatistic::Sd},
    {"r", ControlsStatistic::Correlation, {}, "task"},
}};
const ControlsSources Controls{
    .columns = ControlsColumnChoices,
    .fills = ControlsFills,
    .memberFills = ControlsMemberFills,
    .pairFill = ControlsFill{"correlation", ControlsStatistic::Correlation},
    .memberColumnsLabel = "Columns of the covariates' scores, comma between:",
};

}  // namespace

int CovariateInputCount(int k)
{
    // Each unordered pair counts once, hence k(k - 1) / 2. One of k and k - 1 is even, so the
    // integer division is exact.
    return CovariateTestInputs + InputsPerCovariate * k + k * (k - 1) / 2;
}

CovariateEntries CovariateEntriesFromValues(const AnalysisValues& values, int k, const CaseOptions& options)
{
    // Checked before any read, so the indexes used below stay within the list.
    if (static_cast<int>(values.size()) != CovariateInputCount(k))
        throw std::logic_error("The score allowing for covariates was given the wrong number of values.");
    const auto at = [&values](std::size_t i) { return values[i].value(); };
    CovariateEntries e;
    e.testMean = at(0);
    e.testSd = at(1);
    e.sampleSizeValue = at(2);
    e.score = at(3);
    // A running position shared by both loops. With k = 3 the covariates take indexes 4 to 15 and
    // the pairs 16 to 18.
    std::size_t next = CovariateTestInputs;
    for (int j = 0; j < k; ++j) {
        Covariate c;
        c.mean = at(next++);
        c.sd = at(next++);
        c.value = at(next++);
        c.rWithTest = at(next++);
        e.covariates.push_back(c);
    }
    // Pairs are numbered from 1, as CheckEntries expects, and the first number varies slowest: (1,
    // 2), (1, 3), (2, 3). With fewer than two covariates nothing is added.
    for (int i = 1; i <= k; ++i)
        for (int j = i + 1; j <= k; ++j)
            e.correlations.push_back({i, j, at(next++)});
    e.options = options;
    return e;
}

const Analysis& CovariatesDescription()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const Analysis analysis{
        .name = "covariates",
        .caption = "Score allowing for &covariates...",
        .title = "Score allowing for covariates",
        .summary = "the score against the score predicted from 0 to 5 covariates",
        .inputs = TestInputs,
        .group = &Group,
        .layout = LayoutHint::GroupGrid,
        .inputsTitle = "The test",
        .options = Options,
        .fields = CovariateFields,
        .jsonKeys = CovariateJsonKeys,
        .example = Example,
        .crossCheck = CrossCheck,
        .crossCheckHelp = "n above k + 1 with k covariates, and the correlations (with the test and of each pair) "
                          "a positive definite correlation matrix",
        .controls = &Controls,
        .compute = Compute,
        .report = Report,
        .json = Json,
        .refusedJson = RefusedJson,
        .figure = Figure,
    };
    return analysis;
}

const Analysis& CovariateAnalysis(int k)
{
    // Zero is refused here although CovariateInputCount and CovariateEntriesFromValues accept it.
    if (k < 1 || k > MaxCovariates)
        throw std::out_of_range("The score allowing for covariates takes 1 to 5 covariates.");
    return WithMembers(CovariatesDescription(), k);
}
