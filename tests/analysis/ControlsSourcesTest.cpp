// The summary inputs of an analysis from a controls file, by its description's sources:
// a two-task description declared as a two-task analysis declares them (two column
// choices, the means and SDs of each, their correlation and n), the registry's single case
// and covariates; the entries are the statistics to full precision, exactly those of the
// reference (controls_moments_reference.py) within its ulps; inputs the sources do not
// name keep the user's text; too few controls are refused by n's rule.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "Analysis.h"
#include "ControlsMomentsReference.h"
#include "ControlsSources.h"
#include "Csv.h"
#include "NumberText.h"
#include "UlpCheck.h"

namespace {

using controls_reference::MomentsCase;

constexpr int AllowedUlps = 2;

// Two tasks, X and Y: what an analysis of the difference between two tasks declares.
constexpr std::array<AnalysisInput, 8> TwoTaskInputs = {{
    {"mean_x", "Mean of the controls on task X:", EntryRule::AnyNumber},
    {"sd_x", "SD of the controls on task X:", EntryRule::Positive},
    {"mean_y", "Mean of the controls on task Y:", EntryRule::AnyNumber},
    {"sd_y", "SD of the controls on task Y:", EntryRule::Positive},
    {"r", "Correlation of the tasks in the controls:", EntryRule::Correlation},
    {"n", "Number of controls:", EntryRule::SampleSize},
    {"score_x", "Individual's score on task X:", EntryRule::AnyNumber},
    {"score_y", "Individual's score on task Y:", EntryRule::AnyNumber},
}};
constexpr std::array<ControlsColumnChoice, 2> TwoTaskColumns = {{
    {"task_x", "Column of task X:"},
    {"task_y", "Column of task Y:"},
}};
constexpr std::array<ControlsFill, 6> TwoTaskFills = {{
    {"mean_x", ControlsStatistic::Mean, "task_x"},
    {"sd_x", ControlsStatistic::Sd, "task_x"},
    {"mean_y", ControlsStatistic::Mean, "task_y"},
    {"sd_y", ControlsStatistic::Sd, "task_y"},
    {"r", ControlsStatistic::Correlation, "task_x", "task_y"},
    {"n", ControlsStatistic::Count},
}};
const ControlsSources TwoTaskSources{.columns = TwoTaskColumns, .fills = TwoTaskFills};
const Analysis TwoTasks{.name = "two_tasks", .inputs = TwoTaskInputs, .controls = &TwoTaskSources};

const MomentsCase& OffsetSet()
{
    for (const MomentsCase& c : controls_reference::MomentsCases)
        if (std::string(c.name) == "offset 1e9, spread 0.1")
            return c;
    throw std::logic_error("no offset set");
}

// The offset set as the reference's file with gaps: memory (x) empty where i % 7 == 3,
// speed (y) where i % 11 == 5, age (z) whole; CR LF and a byte-order mark.
std::string GapsFile()
{
    const MomentsCase& set = OffsetSet();
    std::string text = "\xEF\xBB\xBFmemory,speed,age\r\n";
    for (std::size_t i = 0; i < set.columns[0].size(); ++i)
        text += (i % 7 == 3 ? "" : RoundTripNumber(set.columns[0][i])) + "," +
                (i % 11 == 5 ? "" : RoundTripNumber(set.columns[1][i])) + "," + RoundTripNumber(set.columns[2][i]) +
                "\r\n";
    return text;
}

ControlsSummary Summarise(const std::string& text, const ControlsColumns& columns)
{
    CsvReader reader(TextSource(text));
    return SummariseControls(reader, "controls.csv", ColumnsToRead(columns));
}

double Read(const std::string& entry)
{
    double x = 0;
    const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), x);
    EXPECT_TRUE(error == std::errc() && end == entry.data() + entry.size()) << entry;
    return x;
}

TEST(ControlsSources, TwoTasksTakeBothColumnsStatisticsAndTheirCorrelation)
{
    const ControlsColumns columns{{"memory", "speed"}, {}};
    const ControlsSummary summary = Summarise(GapsFile(), columns);
    const ControlsEntries filled =
        FillFromControls(TwoTasks, columns, summary, {"", "", "", "", "", "", "1000000000", "-300000000.5"});
    EXPECT_FALSE(filled.standIn);
    EXPECT_FALSE(filled.tooFew);
    const MomentsCase& e = controls_reference::FileWithGaps;
    ASSERT_EQ(filled.entries.size(), TwoTaskInputs.size());
    const std::vector<std::pair<std::size_t, double>> expected = {
        {0, e.mean[0]}, {1, e.sd[0]}, {2, e.mean[1]}, {3, e.sd[1]}, {4, e.r[1]}};
    for (const auto& [at, value] : expected) {
        SCOPED_TRACE(TwoTaskInputs[at].name);
        // No exponent: the entries' own syntax.
        EXPECT_EQ(filled.entries[at].find_first_of("eE"), std::string::npos) << filled.entries[at];
        EXPECT_TRUE(WithinUlps(Read(filled.entries[at]), value, AllowedUlps)) << filled.entries[at];
    }
    EXPECT_EQ(filled.entries[5], std::to_string(e.n));
    EXPECT_EQ(filled.entries[6], "1000000000");
    EXPECT_EQ(filled.entries[7], "-300000000.5");
    // The entries pass the description's checks as typed ones do.
    EXPECT_TRUE(std::holds_alternative<AnalysisValues>(CheckEntries(TwoTasks, filled.entries)));
}

TEST(ControlsSources, CovariatesTakeTheirColumnsAndEachPair)
{
    const Analysis& covariates = *FindAnalysis("covariates");
    ASSERT_NE(covariates.controls, nullptr);
    const Analysis& two = WithMembers(covariates, 2);
    for (const auto& [name, filled] : std::vector<std::pair<const char*, bool>>{
             {"mean", true}, {"sd", true}, {"n", true}, {"score", false}, {"covariate_1_mean", true},
             {"covariate_2_sd", true}, {"covariate_2_r", true}, {"covariate_1_value", false},
             {"covariate_correlation_1_2", true}})
        EXPECT_EQ(FilledFromControls(two, name), filled) << name;

    // speed the test, memory and age the covariates.
    const ControlsColumns columns{{"speed"}, {"memory", "age"}};
    const ControlsSummary summary = Summarise(GapsFile(), columns);
    std::vector<std::string> given(two.inputs.size());
    given[3] = "-300000000.25";
    const ControlsEntries filled = FillFromControls(two, columns, summary, given);
    const MomentsCase& e = controls_reference::FileWithGapsThree;  // memory, speed, age
    const auto entry = [&](std::string_view name) {
        for (std::size_t i = 0; i < two.inputs.size(); ++i)
            if (two.inputs[i].name == name)
                return Read(filled.entries[i]);
        ADD_FAILURE() << name;
        return 0.0;
    };
    for (const auto& [name, value] : std::vector<std::pair<const char*, double>>{
             {"mean", e.mean[1]}, {"sd", e.sd[1]}, {"n", static_cast<double>(e.n)},
             {"covariate_1_mean", e.mean[0]}, {"covariate_1_sd", e.sd[0]}, {"covariate_1_r", e.r[1 * 3 + 0]},
             {"covariate_2_mean", e.mean[2]}, {"covariate_2_sd", e.sd[2]}, {"covariate_2_r", e.r[1 * 3 + 2]},
             {"covariate_correlation_1_2", e.r[0 * 3 + 2]}})
        EXPECT_TRUE(WithinUlps(entry(name), value, AllowedUlps)) << name;
    EXPECT_EQ(entry("score"), -300000000.25);
    EXPECT_EQ(filled.entries[6], "");  // covariate_1_value: the user's
}

TEST(ControlsSources, TooFewControlsAreRefusedByTheRuleOfN)
{
    struct Case {
        const char* name;
        std::string file;
        const Analysis* analysis;
        ControlsColumns columns;
        std::string refusal;  // empty: none
        std::string given = "1";  // the text of every input the user gives
    };
    const Analysis& single = *FindAnalysis("case");
    const Analysis& oneCovariate = WithMembers(*FindAnalysis("covariates"), 1);
    const std::vector<Case> cases = {
        {"one control", "a\n5\n", &single, {{"a"}, {}}, "n: must be a whole number from 2 to 2147483647 (got 1)"},
        {"none", "a\n", &single, {{"a"}, {}}, "n: must be a whole number from 2 to 2147483647 (got 0)"},
        {"two", "a\n5\n6\n", &single, {{"a"}, {}}, ""},
        // Two controls always correlate +-1: n's rule speaks first.
        {"two for one covariate", "a,b\n5,1\n6,3\n", &oneCovariate, {{"a"}, {"b"}},
         "n: must be greater than k + 1 = 2 with 1 covariate (got 2)"},
        // A window's empty entries of the score and the covariate's value do not hide it.
        {"two for one covariate, entries empty", "a,b\n5,1\n6,3\n", &oneCovariate, {{"a"}, {"b"}},
         "n: must be greater than k + 1 = 2 with 1 covariate (got 2)", ""},
        {"two of the two tasks", "x,y\n5,1\n6,3\n,4\n", &TwoTasks, {{"x", "y"}, {}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ControlsSummary summary = Summarise(c.file, c.columns);
        const ControlsEntries filled =
            FillFromControls(*c.analysis, c.columns, summary, std::vector<std::string>(c.analysis->inputs.size(), c.given));
        EXPECT_EQ(filled.tooFew ? filled.tooFew->Text() : "", c.refusal);
        // With no control at all the statistics stand in.
        EXPECT_EQ(filled.standIn, summary.used < 2);
    }
}

}  // namespace
