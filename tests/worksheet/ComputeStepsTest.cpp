// The Compute command's window-free steps: which entry the checks stop at, and the
// analysis with its limits for accepted values, extreme ones included. Built without Qt,
// so these also run in the sanitizer build.
#include <cctype>
#include <iomanip>
#include <ostream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "ComputeSteps.h"
#include "SingleCaseAnalysis.h"
#include "Metrics_Papers.h"
#include "OutcomeLines.h"
#include "SingleCaseAnalysis.h"
#include "ui/RecordingDialogs.h"
#include "distrib.h"

using Kind = RecordingDialogs::Kind;

namespace {

// A row's name as a test name: letters and digits kept, anything else an underscore.
template <class Row>
std::string RowName(const testing::TestParamInfo<Row>& row)
{
    std::string name = row.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

std::vector<SlotEntry> Slots(const char* mean, const char* sd, const char* n, const char* score)
{
    return {{"Mean of the control or normative sample:", mean},
            {"Standard deviation for the normative sample:", sd},
            {"Sample size of the normative sample:", n},
            {"Individual's test score:", score}};
}

struct CheckRow {
    const char* name;
    const char* mean;
    const char* sd;
    const char* n;
    const char* score;
    int refusedSlot;  // 0: all accepted
};

// The checks' rules: empty and non-numeric entries refused by the parser, SD > 0, sample
// size a whole number > 1; the first refusal in slot order ends the checks.
const CheckRow CheckRows[] = {
    {"all accepted", "100", "15", "20", "70", 0},
    {"empty mean", "", "15", "20", "70", 1},
    {"bad mean hides bad SD", "1-2", "0", "20", "70", 1},
    {"SD 0", "100", "0", "20", "70", 2},
    {"negative SD hides bad n", "100", "-1", "1", "", 2},
    {"n 1", "100", "15", "1", "70", 3},
    {"n 2.5", "100", "15", "2.5", "70", 3},
    {"n not a number", "100", "15", "2a", "70", 3},
    {"empty score", "100", "15", "20", "", 4},
};

// What gtest prints for a row (a failing row's "GetParam() = ..."): the four entry texts
// and the slot whose refusal ends the checks.
void PrintTo(const CheckRow& row, std::ostream* os)
{
    *os << "mean \"" << row.mean << "\", SD \"" << row.sd << "\", n \"" << row.n << "\", score \"" << row.score
        << "\": ";
    if (row.refusedSlot == 0)
        *os << "all accepted";
    else
        *os << "refused at slot " << row.refusedSlot;
}

class CheckEntries : public testing::TestWithParam<CheckRow> {};

TEST_P(CheckEntries, StopsAtTheFirstRefusalWithOneMessage)
{
    const CheckRow& row = GetParam();
    RecordingDialogs dialogs;
    const EntryCheck check = CheckComputeEntries(Slots(row.mean, row.sd, row.n, row.score), dialogs);
    EXPECT_EQ(check.refusedSlot, row.refusedSlot);
    EXPECT_EQ(check.Accepted(), row.refusedSlot == 0);
    // One warning for a refusal, none otherwise; never a beep (no key was typed).
    EXPECT_EQ(dialogs.Kinds(), row.refusedSlot == 0 ? std::vector<Kind>{} : std::vector<Kind>{Kind::Warning});
}

// The window's checks and the pure checks the command line and tables use stop at the
// same entry: the boxes are an adapter over the same rules.
TEST_P(CheckEntries, StopsWhereThePureChecksStop)
{
    const CheckRow& row = GetParam();
    RecordingDialogs dialogs;
    const EntryCheck check = CheckComputeEntries(Slots(row.mean, row.sd, row.n, row.score), dialogs);
    const std::vector<std::string> entries{row.mean, row.sd, row.n, row.score};
    const std::variant<AnalysisValues, Refusal> pure = ::CheckEntries(SingleCaseAnalysis(), entries);
    int pureSlot = 0;
    if (const auto* refusal = std::get_if<Refusal>(&pure))
        for (std::size_t i = 0; i < SingleCaseInputs.size(); ++i)
            if (SingleCaseInputs[i].name == refusal->input)
                pureSlot = static_cast<int>(i) + 1;
    EXPECT_EQ(check.refusedSlot, pureSlot);
    if (check.Accepted()) {
        const AnalysisValues& values = std::get<AnalysisValues>(pure);
        EXPECT_EQ((AnalysisValues{check.values.mean, check.values.sd, check.values.sampleSizeValue, check.values.score}),
                  values);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CheckEntries, testing::ValuesIn(CheckRows),
                         RowName<CheckRow>);

TEST(CheckEntries, AcceptedValuesGoToTheirRoles)
{
    RecordingDialogs dialogs;
    const EntryCheck check = CheckComputeEntries(Slots("-.25", "1 5", "20", "70.5"), dialogs);
    ASSERT_TRUE(check.Accepted());
    // The parser's reading: ".25" with a leading minus is -0.25, "1 5" is 15.
    EXPECT_EQ(check.values.mean, -0.25);
    EXPECT_EQ(check.values.sd, 15.0);
    EXPECT_EQ(check.values.sampleSizeValue, 20.0);
    EXPECT_EQ(check.values.score, 70.5);
    EXPECT_FALSE(InputErrorFlag);
}

struct AnalysisRow {
    const char* name;
    ComputeValues values;
    bool limits;
    double lower, upper;  // percent
    double tolerance;     // on the percentages
};

// Published limits: 100, 15, 20, 70 gives 0.29% and 11.07%; n = 3 gives 0.0020% and 55.63%;
// a score equal to the mean with n = 10 gives 26.77% and 73.23% (Phi(+-1.959964 / sqrt 10)).
// The extreme rows lie so far out that both limits are 100% (or 0%) to any printed digit.
const AnalysisRow AnalysisRows[] = {
    {"n 20", {100, 15, 20, 70}, true, 0.29, 11.07, 0.005},
    {"n 3", {100, 15, 3, 70}, true, 0.0020, 55.63, 0.005},
    {"score at the mean", {100, 15, 10, 100}, true, 26.77, 73.23, 0.005},
    {"n 2 has no limits", {100, 15, 2, 70}, false, 0, 0, 0},
    {"extreme above", {-99999, 0.0001, 999999, 999999}, true, 100, 100, 0.005},
    {"extreme below", {999999, 0.0001, 999999, -99999}, true, 0, 0, 0.005},
};

// What gtest prints for a row: the four values and the expected limits.
void PrintTo(const AnalysisRow& row, std::ostream* os)
{
    *os << "mean " << row.values.mean << ", SD " << row.values.sd << ", n " << row.values.sampleSizeValue
        << ", score " << row.values.score << ": ";
    if (row.limits)
        *os << "limits " << row.lower << "% to " << row.upper << "% within " << row.tolerance;
    else
        *os << "no limits";
}

class Analysis : public testing::TestWithParam<AnalysisRow> {};

// The worksheet's Compute runs the single case's description on the accepted values.
AnalysisResult Computed(const ComputeValues& v)
{
    return SingleCaseAnalysis().compute({v.mean, v.sd, v.sampleSizeValue, v.score}, {});
}

TEST_P(Analysis, LimitsFromThreeControls)
{
    const AnalysisRow& row = GetParam();
    const AnalysisResult r = Computed(row.values);
    const std::optional<double>& lower = r.fields.at(4);  // lower_pct
    const std::optional<double>& upper = r.fields.at(5);  // upper_pct
    ASSERT_EQ(lower.has_value(), row.limits);
    ASSERT_EQ(upper.has_value(), row.limits);
    if (!row.limits)
        return;
    EXPECT_NEAR(*lower, row.lower, row.tolerance) << std::setprecision(17) << *lower;
    EXPECT_NEAR(*upper, row.upper, row.tolerance) << std::setprecision(17) << *upper;
}

INSTANTIATE_TEST_SUITE_P(Rows, Analysis, testing::ValuesIn(AnalysisRows),
                         RowName<AnalysisRow>);

TEST(Analysis, SampleSizeBeyondTheIntegerRangeIsRefused)
{
    // Only a pasted entry can hold it; the analysis refuses it before n is formed.
    EXPECT_THROW(Computed({100, 15, 3e9, 70}), std::domain_error);
}

// ---- the report under the options ----

// The report's input for 100, 15, n, 70 after an earlier report, with two lines of notes.
ReportInput OptionsInput(const char* n, const SingleCaseResult& result)
{
    ReportInput in;
    in.memoNotEmpty = true;
    in.notesLabel = "User's Notes:";
    in.notesLines = {"first line", "second line"};
    for (const SlotEntry& s : Slots("100", "15", n, "70"))
        in.inputs.push_back({s.label, s.entry});
    in.result = result;
    return in;
}

TEST(OptionsReport, DefaultOptionsGiveTheReportsOwnLines)
{
    // Under the defaults the options' report and the report itself are one and the same.
    for (const char* n : {"2", "3", "10"}) {
        SCOPED_TRACE(n);
        const Checked<CaseAnalysis> a = AnalyseCase(100, 15, std::stod(n), 70, CaseOptions{}, 1);
        ASSERT_TRUE(a.ok()) << a.refusal;
        const ReportInput in = OptionsInput(n, a.value->test);
        EXPECT_EQ(BuildOptionsReportLines(in, *a.value, ReportOptions{}), BuildReportLines(in));
    }
}

TEST(OptionsReport, TheOutcomeReplacesTheReportsEndOnly)
{
    ReportOptions options;
    options.analysis.levelPercent = 90;
    options.showEffectSize = true;
    const Checked<CaseAnalysis> a = AnalyseCase(100, 15, 10, 70, options.analysis, 1);
    ASSERT_TRUE(a.ok()) << a.refusal;
    ReportInput in = OptionsInput("10", a.value->test);
    // A note that reads like the percentage's line does not cut the report short.
    in.notesLines.push_back("Estimated percentage of normal population falling below individual's score");
    const std::vector<std::string> today = BuildReportLines(in);
    const std::vector<std::string> got = BuildOptionsReportLines(in, *a.value, options);
    const std::vector<std::string> outcome = OutcomeReportLines(*a.value, options);
    // Today's report ends with four lines from the percentage on (percentage, two limits,
    // a blank); everything before them is kept, the outcome follows.
    ASSERT_GT(today.size(), 4u);
    std::vector<std::string> expected(today.begin(), today.end() - 4);
    expected.insert(expected.end(), outcome.begin(), outcome.end());
    EXPECT_EQ(got, expected);
    // Published for 100, 15, 10, 70: 90% limits 0.1912% and 14.8126%.
    EXPECT_EQ(got.at(got.size() - 6), " 90% lower confidence limit on the percentage = 0.19%");
    EXPECT_EQ(got.at(got.size() - 5), " 90% upper confidence limit on the percentage = 14.81%");
}

}  // namespace
