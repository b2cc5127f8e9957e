// Tests of the report lines of the score allowing for covariates and of the power report.
// The numbers in the expected lines are the published worked examples (one covariate: age;
// alpha 0.05 and a deficit of 2 SDs) rounded to the decimals the report prints.
#include <clocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "CovariateExamples.h"
#include "CovariatesReport.h"
#include "PowerReport.h"
#include "NumberText.h"
#include "Settings.h"

namespace {

// The whole line must match, leading space included; part of a line does not count.
bool Holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Lays the report out for a failure message. The marks around each line make leading and trailing
// spaces visible, which matter here because Holds compares them too.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += "«" + line + "»\n";
    return text;
}

// Two inputs are enough to test how they are echoed; the report prints the slots it is given and
// takes its numbers from the result. The "-.5" is written without its zero to show that the typed
// text is kept and not a number formatted anew.
const std::vector<ReportSlot> AgeInputs = {
    {"Mean of the controls on the test:", "50"},
    {"Covariate 1, correlation with the test:", "-.5"},
};

TEST(CovariateReport, WorkedExampleLines)
{
    // std::get throws if the example is refused, so a refusal fails the test before any line is
    // compared.
    const CovariateResult r = std::get<CovariateResult>(AnalyseWithCovariates(AgeExample()));
    const auto lines = CovariateReportLines(false, AgeInputs, r);
    SCOPED_TRACE(Joined(lines));
    // Keeps the two indexed lines below within the report.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], ProgramTitle);
    // The inputs as typed, after the INPUTS heading, the name before the colon.
    const auto inputs = std::find(lines.begin(), lines.end(), " INPUTS:");
    ASSERT_NE(inputs, lines.end());
    // The label's colon gives way to "= " and the typed text follows.
    EXPECT_EQ(*(inputs + 1), " Mean of the controls on the test= 50");
    EXPECT_EQ(*(inputs + 2), " Covariate 1, correlation with the test= -.5");
    EXPECT_TRUE(Holds(lines, " OUTPUTS:"));
    // y^ = 42.5, s_yx = 8.8135, R^2 = 0.25, t(28) = -1.3456, p = 0.0946, 9.46% [1.54%,
    // 25.51%], z = -1.4183 [-2.1588, -0.6584].
    EXPECT_TRUE(Holds(lines, " Score predicted from the covariates = 42.500"));
    // By hand: s_yx = 10 sqrt(0.75 * 29 / 28) = 8.8135, where 0.75 is 1 - R squared, 29 is n - 1
    // and 28 is the degrees of freedom.
    EXPECT_TRUE(Holds(lines, " Standard error of estimate = 8.814 (R squared = 0.250)"));
    // The standard error for a new individual is wider than s_yx: 8.8135 sqrt(1 + 1/30 + 1.5^2 /
    // 29) = 9.2895, and t = (30 - 42.5) / 9.2895 = -1.3456.
    EXPECT_TRUE(Holds(lines, " t = -1.346 with 28 degrees of freedom"));
    EXPECT_TRUE(Holds(lines, " One-tailed probability = 0.095"));
    // Doubled before rounding: 2 * 0.0946 = 0.1892 prints as 0.189, whereas doubling the printed
    // 0.095 would give 0.190.
    EXPECT_TRUE(Holds(lines, " Two-tailed probability = 0.189"));
    EXPECT_TRUE(
        Holds(lines, " Estimated percentage of normal population falling below individual's score = 9.46%"));
    EXPECT_TRUE(Holds(lines, " 95% lower confidence limit on the percentage = 1.54%"));
    EXPECT_TRUE(Holds(lines, " 95% upper confidence limit on the percentage = 25.51%"));
    // The effect size divides the same difference by s_yx alone, -12.5 / 8.8135 = -1.418, and so
    // is larger in size than t.
    EXPECT_TRUE(Holds(lines, " Effect size of the individual's score (z) = -1.418"));
    EXPECT_TRUE(Holds(lines, " 95% confidence limits on the effect size = -2.159 to -0.658"));
}

TEST(CovariateReport, SeparatorOnlyAfterEarlierText)
{
    const CovariateResult r = std::get<CovariateResult>(AnalyseWithCovariates(AgeExample()));
    const auto first = CovariateReportLines(false, AgeInputs, r);
    const auto next = CovariateReportLines(true, AgeInputs, r);
    // The flag says whether text already stands before this report. It adds one line of 36 dashes
    // and must leave the rest untouched, which the next check confirms by comparing everything
    // after that line.
    EXPECT_EQ(next.front(), std::string(36, '-'));
    EXPECT_EQ(std::vector<std::string>(next.begin() + 1, next.end()), first);
}

TEST(CovariateReport, OneSidedAndOtherLevelsNameTheirLimits)
{
    CovariateEntries e = AgeExample();
    e.options = {90, IntervalKind::Upper};
    const auto upper = CovariateReportLines(false, {}, std::get<CovariateResult>(AnalyseWithCovariates(e)));
    SCOPED_TRACE(Joined(upper));
    // Looks only at how a line begins, since the wording of the limit is under test here and not
    // its value.
    const auto starts = [&](const std::string& prefix) {
        return std::any_of(upper.begin(), upper.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(starts(" 90% one-sided upper confidence limit on the percentage = "));
    EXPECT_TRUE(starts(" 90% one-sided upper confidence limit on the effect size = "));
    // An upper interval has no lower limit, and its line must be left out altogether, for the
    // percentage and the effect size alike.
    EXPECT_FALSE(starts(" 90% one-sided lower"));
    // The second argument asks for the lower limit. The level is printed with no more decimals
    // than it needs, 99.9 but 95, and only a one-sided interval says so in the name.
    EXPECT_EQ(LimitName({99.9, IntervalKind::TwoSided}, true), " 99.9% lower confidence limit");
    EXPECT_EQ(LimitName({95, IntervalKind::Lower}, true), " 95% one-sided lower confidence limit");
}

// As the single-case report for two controls: "---" for each limit and a note; no limits on
// the effect size.
TEST(CovariateReport, OneDegreeOfFreedomSaysWhyNoLimits)
{
    CovariateEntries e = AgeExample();
    // Only n changes, so the prediction of 42.5 stays while s_yx and t are those of a tiny sample:
    // 3 - 1 - 1 = 1 degree of freedom.
    e.sampleSizeValue = 3;  // one covariate: df = 1
    const auto lines = CovariateReportLines(false, {}, std::get<CovariateResult>(AnalyseWithCovariates(e)));
    SCOPED_TRACE(Joined(lines));
    // By hand: R^2 = 0.25, s_yx = 10 sqrt(0.75 * 2 / 1) = 12.2474, predicted = 42.5,
    // theta = 1/3 + 1.5^2 / 2 = 1.45833, t = -12.5 / (12.2474 sqrt(2.45833)) = -0.65094.
    EXPECT_TRUE(Holds(lines, " t = -0.651 with 1 degree of freedom"));
    const auto lower = std::find(lines.begin(), lines.end(), " 95% lower confidence limit on the percentage = ---");
    ASSERT_NE(lower, lines.end());
    // The two lines after the lower limit are read through the iterator, so they must exist. Their
    // order is part of the test: upper limit, then the note that explains both dashes.
    ASSERT_LT(lower + 2, lines.end());
    EXPECT_EQ(*(lower + 1), " 95% upper confidence limit on the percentage = ---");
    EXPECT_EQ(*(lower + 2), " (NOTE: Confidence limits can only be generated with 2 or more degrees of freedom)");
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("on the effect size") != std::string::npos;
    }));
}

TEST(PowerReport, WorkedExampleLines)
{
    // n = 20: random case 0.594, fixed true score 0.758, ceiling 0.639; the target 0.65
    // lies above the ceiling.
    const PowerResult p = std::get<PowerResult>(ComputePower({0.05, 20, -2}));
    const ControlsResult c = std::get<ControlsResult>(ControlsForPower({0.05, -2, 0.65}));
    // Passing both results asks for both parts in one report. They are handed over by address and
    // must stay alive during the call.
    const auto lines = PowerReportLines(true, {{"Number of controls:", "20"}}, {-2, 0.05, false}, &p, &c);
    SCOPED_TRACE(Joined(lines));
    EXPECT_EQ(lines.front(), std::string(36, '-'));
    EXPECT_TRUE(Holds(lines, " Number of controls= 20"));
    EXPECT_TRUE(Holds(lines, " POWER OF THE ONE-TAILED TEST AND NUMBER OF CONTROLS: an individual 2.000 control SDs "
                             "below the control mean, alpha = 0.050"));
    EXPECT_TRUE(Holds(lines, " Power with 20 controls:"));
    EXPECT_TRUE(Holds(lines, "   individual drawn from a population at that distance = 0.594"));
    EXPECT_TRUE(Holds(lines, "   individual's true score fixed at that distance = 0.758"));
    EXPECT_TRUE(
        Holds(lines, " Power as the number of controls grows, individual drawn from the population = 0.639"));
    EXPECT_TRUE(Holds(lines, " Smallest number of controls for a power of 0.650:"));
    // The target 0.65 is above 0.639, so no number of controls reaches it for an individual drawn
    // from the population. The line gives the level where the power stops, which tells the reader
    // what target would be possible. The fixed true score has no such limit here: at n = 20 it
    // already has 0.758.
    EXPECT_TRUE(Holds(lines, "   individual drawn from a population at that distance = not reachable (the power "
                             "levels off at 0.639)"));
}

TEST(PowerReport, UnreachableFixedScoreNamesItsPeak)
{
    // Delta = -1.5 lies inside the critical value -1.645: the fixed score's power peaks.
    const PowerResult p = std::get<PowerResult>(ComputePower({0.05, 20, -1.5}));
    const ControlsResult c = std::get<ControlsResult>(ControlsForPower({0.05, -1.5, 0.3}));
    // Both optionals are dereferenced in the expected line below, so they must hold values first.
    ASSERT_TRUE(c.fixed_peak_n && c.fixed_peak_power);
    const auto lines = PowerReportLines(false, {}, {-1.5, 0.05, false}, &p, &c);
    SCOPED_TRACE(Joined(lines));
    // The expected line is built from the computed peak, so this test fixes the wording and the
    // three decimals and leaves the value of the peak to other checks.
    EXPECT_TRUE(Holds(lines, "   individual's true score fixed at that distance = not reachable (the highest power is " +
                                 FixedDecimals(*c.fixed_peak_power, 3) + ", with " + std::to_string(*c.fixed_peak_n) +
                                 " controls)"));
}

}  // namespace

namespace {

// The published age example rounded to two decimals (p to three, without its zero); the
// score as given. A comma locale changes nothing: the sentence is text for a journal.
TEST(CovariateSummary, WorkedExampleSentence)
{
    const CovariateResult r = std::get<CovariateResult>(AnalyseWithCovariates(AgeExample()));
    const std::string expected =
              "The individual's score (30) is below the score predicted from 1 covariate (42.50; n = 30, "
              "s_yx = 8.81); t(28) = -1.35, p = .095, one-tailed; effect size z = -1.42, 95% CI [-2.16, -0.66]; "
              "an estimated 9.46% of the control population would score lower (95% CI 1.54% to 25.51%).";
    // The score is passed beside the result because the sentence quotes it as given, "30" and not
    // "30.00".
    EXPECT_EQ(CovariateSummary(30, r), expected);

    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because the pointer from setlocale may no longer be valid after the next
    // call that changes the locale.
    const std::string savedName = saved ? saved : "C";
    // If the locale is missing, setlocale changes nothing, so leaving the test at this point needs
    // no restoring.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
    const std::string inCommaLocale = CovariateSummary(30, r);
    // Restored before the comparison, so that later tests run under the old locale however this
    // check turns out.
    std::setlocale(LC_NUMERIC, savedName.c_str());
    EXPECT_EQ(inCommaLocale, expected);
}

TEST(CovariateSummary, SmallPOneSidedAndNoLimits)
{
    CovariateEntries e = AgeExample();
    e.score = 0;  // t(28) near -4.5: p far below .001
    e.options = {95, IntervalKind::Upper};
    const CovariateResult far = std::get<CovariateResult>(AnalyseWithCovariates(e));
    const std::string sentence = CovariateSummary(0, far);
    // Rounded to three decimals this p would read .000, so the sentence gives the bound instead,
    // again without the leading zero.
    EXPECT_NE(sentence.find(", p < .001, one-tailed;"), std::string::npos) << sentence;
    // A one-sided interval is worded as the single case's sentence words it.
    EXPECT_NE(sentence.find("effect size z = " + PlainFixed(far.effect_size, 2) +
                            ", 95% one-sided upper confidence limit " + PlainFixed(*far.effect_upper, 2) + ";"),
              std::string::npos)
        << sentence;
    // The percentage's limit has the same wording as the effect size's, here in brackets and with
    // a percent sign. The optional may be dereferenced because an upper interval with 28 degrees
    // of freedom has this limit.
    EXPECT_NE(sentence.find("(95% one-sided upper confidence limit " + PlainFixed(*far.upper_pct, 2) + "%)"),
              std::string::npos)
        << sentence;

    e.sampleSizeValue = 3;  // df = 1: no limits
    const CovariateResult none = std::get<CovariateResult>(AnalyseWithCovariates(e));
    EXPECT_EQ(CovariateSummary(0, none).find("CI"), std::string::npos) << CovariateSummary(0, none);
}

}  // namespace
