// The sentence to quote and the report lines under the options.
//
// Expected texts: the published example sentence and report lines for these options
// (worked example mean 100, SD 15, n 10, score 70: t(9) = -1.91, p = .044, z = -2.00 with
// 95% limits -3.08 and -0.88, 4.44% below with limits 0.10% and 18.84%; at 90% the limits
// are 0.19% and 14.81%). Other rows vary one thing and state the rule they show. The
// default report tail is checked against the report builder itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <string>
#include <vector>

#include "CaseOptions.h"
#include "EffectSize.h"
#include "NumberText.h"
#include "OutcomeLines.h"
#include "Report.h"
#include "SummaryText.h"

namespace {

using Lines = std::vector<std::string>;

// Unwraps the Checked outcome for the tests. With the options left out, a default CaseOptions
// applies, which the expected texts below show as a two-sided 95% interval.
CaseAnalysis Analyse(double mean, double sd, double n, double score, CaseOptions options = {})
{
    const Checked<CaseAnalysis> outcome = AnalyseCase(mean, sd, n, score, options, 1);
    // A refusal shows up as a test failure carrying the analysis's own reason. The ASSERT_ macros
    // cannot be used here because they return without a value.
    EXPECT_TRUE(outcome.ok()) << outcome.refusal;
    return *outcome.value;
}

// Starts from a default CaseOptions, so whatever is not set here, such as draws and seed, keeps
// its default until a test changes it.
CaseOptions Options(double level, IntervalKind kind, EstimateMethod method = EstimateMethod::Classical)
{
    CaseOptions o;
    o.levelPercent = level;
    o.interval = kind;
    o.method = method;
    return o;
}

// Both statistics come from the difference 70 - 100 = -30. The effect size divides by the SD
// alone, -30 / 15 = -2.00. The t value also allows for the sampling error of the mean, -30 / (15
// sqrt(11 / 10)) = -1.91, on 10 - 1 = 9 degrees of freedom.
TEST(SummarySentence, TheWorkedExampleReadsAsPublished)
{
    // Comparing the whole sentence pins the punctuation, the rounding and the p-value without its
    // leading zero, so any change of wording must be made here too.
    EXPECT_EQ(SummarySentence(Analyse(100, 15, 10, 70)),
              "The individual's score (70) is below the control sample (M = 100, SD = 15, n = 10); t(9) = -1.91, "
              "p = .044, one-tailed; effect size z = -2.00, 95% CI [-3.08, -0.88]; an estimated 4.44% of the "
              "control population would score lower (95% CI 0.10% to 18.84%).");
}

TEST(SummarySentence, WordingFollowsTheCaseAndTheOptions)
{
    // An empty options entry in a row means the defaults.
    struct Row {
        const char* name;
        double mean, sd, n, score;
        CaseOptions options;
        std::string expected;
    };
    const Row rows[] = {
        // Published 90% limits: 0.19% and 14.81%; effect limits -2.89 and -1.04 from
        // the 30-digit references (-2.8923, -1.0445).
        {"another level", 100, 15, 10, 70, Options(90, IntervalKind::TwoSided),
         "The individual's score (70) is below the control sample (M = 100, SD = 15, n = 10); t(9) = -1.91, "
         "p = .044, one-tailed; effect size z = -2.00, 90% CI [-2.89, -1.04]; an estimated 4.44% of the "
         "control population would score lower (90% CI 0.19% to 14.81%)."},
        // The one-sided 95% upper limit is the two-sided 90% one.
        {"one-sided upper", 100, 15, 10, 70, Options(95, IntervalKind::Upper),
         "The individual's score (70) is below the control sample (M = 100, SD = 15, n = 10); t(9) = -1.91, "
         "p = .044, one-tailed; effect size z = -2.00, 95% one-sided upper confidence limit -1.04; an "
         "estimated 4.44% of the control population would score lower (95% one-sided upper confidence limit "
         "14.81%)."},
        {"one-sided lower", 100, 15, 10, 70, Options(95, IntervalKind::Lower),
         "The individual's score (70) is below the control sample (M = 100, SD = 15, n = 10); t(9) = -1.91, "
         "p = .044, one-tailed; effect size z = -2.00, 95% one-sided lower confidence limit -2.89; an "
         "estimated 4.44% of the control population would score lower (95% one-sided lower confidence limit "
         "0.19%)."},
        // Mirror image of the n = 20 case: limits 88.93% and 99.71% (published), t = 1.952,
        // p = .033 (published), 96.71% = 100 - 3.29 (published); effect limits the mirror of
        // the 30-digit references for score 70 (-2.7595, -1.2229).
        {"above the sample", 100, 15, 20, 130, {},
         "The individual's score (130) is above the control sample (M = 100, SD = 15, n = 20); t(19) = 1.95, "
         "p = .033, one-tailed; effect size z = 2.00, 95% CI [1.22, 2.76]; an estimated 96.71% of the control "
         "population would score lower (95% CI 88.93% to 99.71%)."},
        // A score at the mean: t = 0, p = .5, 50% below; the limits are the normal 2.5% and
        // 97.5% points over sqrt(10) (+-0.62) and 26.77% / 73.23% (published).
        {"at the mean", 100, 15, 10, 100, {},
         "The individual's score (100) equals the mean of the control sample (M = 100, SD = 15, n = 10); "
         "t(9) = 0.00, p = .500, one-tailed; effect size z = 0.00, 95% CI [-0.62, 0.62]; an estimated 50.00% of "
         "the control population would score lower (95% CI 26.77% to 73.23%)."},
        // Sample of two: no limits; t = -1.633, p = .175, 17.49% (published).
        {"sample of two", 100, 15, 2, 70, {},
         "The individual's score (70) is below the control sample (M = 100, SD = 15, n = 2); t(1) = -1.63, "
         "p = .175, one-tailed; effect size z = -2.00; an estimated 17.49% of the control population would "
         "score lower (no limits: they need 3 or more controls)."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The options go only into the analysis. SummarySentence receives nothing else, so the
        // level and the kind of interval it words must travel inside the CaseAnalysis.
        EXPECT_EQ(SummarySentence(Analyse(row.mean, row.sd, row.n, row.score, row.options)), row.expected);
    }
}

TEST(SummarySentence, SmallPValuesAndDecimalScoresAndTheDecimalPoint)
{
    // Score 40 against 100 / 15 / 20: t = -3.90 (60 / (15 sqrt(21 / 20))), far below .001.
    const std::string far = SummarySentence(Analyse(100, 15, 20, 40));
    // Only this fragment is searched for, since the rule under test is the switch from "p = " to
    // "p < .001" when three decimals would print as .000.
    EXPECT_NE(far.find("t(19) = -3.90, p < .001, one-tailed"), std::string::npos) << far;

    // A comma locale changes nothing in the sentence.
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    // The pointer from setlocale may be overwritten by the next call, so the name is copied before
    // the locale changes.
    const std::string savedName = saved ? saved : "C";
    // Without the comma locale the checks below would pass without testing anything, so a missing
    // locale stops the test.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
    const std::string sentence = SummarySentence(Analyse(10, 2.5, 5, 10.5));
    // The locale belongs to the whole process, so it is put back as soon as the sentence exists,
    // before anything is checked.
    std::setlocale(LC_NUMERIC, savedName.c_str());
    // The sentence's own commas are followed by a space, as in "M = 10, SD", so a comma directly
    // before a digit can only be a decimal one. Writing the bound as i + 1 < size() keeps the
    // look-ahead inside the string and avoids wrapping below zero on an empty one.
    for (std::size_t i = 0; i + 1 < sentence.size(); ++i)
        EXPECT_FALSE(sentence[i] == ',' && std::isdigit(static_cast<unsigned char>(sentence[i + 1])))
            << "a decimal comma at " << i << ": " << sentence;
    // Finding no decimal comma would also hold if the decimals had been dropped. These two
    // searches show that they are printed, with a point and without padding zeros.
    EXPECT_NE(sentence.find("(10.5)"), std::string::npos) << sentence;
    EXPECT_NE(sentence.find("SD = 2.5,"), std::string::npos) << sentence;
}

TEST(SummarySentence, BayesianWording)
{
    CaseOptions o = Options(95, IntervalKind::TwoSided, EstimateMethod::Bayes);
    // The limits come from random draws, so the checks below match the wording around the numbers
    // and leave the limits themselves out. The effect size is still the plain -30 / 15.
    o.draws = 20000;
    const std::string s = SummarySentence(Analyse(100, 15, 10, 70, o));
    EXPECT_NE(s.find("effect size z = -2.00, 95% credible interval ["), std::string::npos) << s;
    EXPECT_NE(s.find("(posterior mean; 95% credible interval "), std::string::npos) << s;
    // Bayesian limits must be called credible throughout, so the abbreviation used for confidence
    // intervals may not appear anywhere.
    EXPECT_EQ(s.find(" CI "), std::string::npos) << s;
}

// ---------------------------------------------------------------------------
// Report lines
// ---------------------------------------------------------------------------

// The report's lines from the estimated percentage on, as the report builder gives them.
Lines DefaultReportTail(double n)
{
    // One input line is enough, because the inputs are printed before the percentage line and are
    // cut off below.
    ReportInput in;
    in.notesLabel = "User's Notes:";
    in.inputs = {{"Mean of the control or normative sample:", "100"}};
    const CaseAnalysis a = Analyse(100, 15, n, 70);
    in.result = a.test;
    const Lines all = BuildReportLines(in);
    // rfind with position 0 can match only at the start, which makes it a prefix test. Everything
    // from the matching line to the end is returned, so closing blank lines are compared as well.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].rfind(" Estimated percentage", 0) == 0)
            return Lines(all.begin() + static_cast<std::ptrdiff_t>(i), all.end());
    ADD_FAILURE() << "no percentage line";
    return {};
}

TEST(OutcomeReportLines, DefaultOptionsGiveTheReportsOwnLines)
{
    // A sample of 2 has no limits and 3 is the smallest that has them, so both forms of the tail
    // are covered.
    for (const double n : {2.0, 3.0, 10.0, 20.0}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        // Two separate builders must give identical lines here. A change of wording in one has to
        // be made in the other.
        EXPECT_EQ(OutcomeReportLines(Analyse(100, 15, n, 70), ReportOptions{}), DefaultReportTail(n));
    }
}

TEST(OutcomeReportLines, NonDefaultOptions)
{
    struct Row {
        const char* name;
        double n;
        ReportOptions options;
        Lines expected;
    };
    // Shared by the rows with n = 10: the estimate does not depend on the level or the kind of
    // interval. The sample of two needs its own line, with 17.49%.
    const std::string percentLine =
        " Estimated percentage of normal population falling below individual's score = 4.44%";
    // In the options, the first flag after the analysis part adds the effect size block and the
    // second adds the summary sentence. Each block ends with an empty line, which is part of the
    // expected text.
    const Row rows[] = {
        // Published: "90% lower confidence limit on the percentage = 0.19%".
        {"90% two-sided", 10, {Options(90, IntervalKind::TwoSided)},
         {percentLine, " 90% lower confidence limit on the percentage = 0.19%",
          " 90% upper confidence limit on the percentage = 14.81%", ""}},
        // Published: "95% one-sided upper confidence limit on the percentage = 14.81%".
        {"95% upper", 10, {Options(95, IntervalKind::Upper)},
         {percentLine, " 95% one-sided upper confidence limit on the percentage = 14.81%", ""}},
        // Published: "Effect size of the individual's score (z) = -2.000" and "95% confidence
        // limits on the effect size = -3.083 to -0.884".
        {"95% with the effect size", 10, {CaseOptions{}, true, false},
         {percentLine, " 95% lower confidence limit on the percentage = 0.10%",
          " 95% upper confidence limit on the percentage = 18.84%", "",
          " Effect size of the individual's score (z) = -2.000",
          " 95% confidence limits on the effect size = -3.083 to -0.884", ""}},
        // The one-sided 95% lower limit is the two-sided 90% one: 0.19% (published) and an
        // effect of -2.8923 (30-digit reference).
        {"95% lower with the effect size", 10, {Options(95, IntervalKind::Lower), true, false},
         {percentLine, " 95% one-sided lower confidence limit on the percentage = 0.19%", "",
          " Effect size of the individual's score (z) = -2.000",
          " 95% one-sided lower confidence limit on the effect size = -2.892", ""}},
        {"sample of two at 90%", 2, {Options(90, IntervalKind::TwoSided), true, false},
         {" Estimated percentage of normal population falling below individual's score = 17.49%",
          " 90% lower confidence limit on the percentage = ---", " 90% upper confidence limit on the percentage = ---",
          " (NOTE: Confidence limits can only be generated when there are 3 or more controls)", "",
          " Effect size of the individual's score (z) = -2.000", " 90% confidence limits on the effect size = ---",
          ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The same options are used twice, first to compute the limits and then to word them. If
        // the two differed, a line could name a level its numbers were not computed at.
        EXPECT_EQ(OutcomeReportLines(Analyse(100, 15, row.n, 70, row.options.analysis), row.options), row.expected);
    }
}

TEST(OutcomeReportLines, SentenceAndBayesianLines)
{
    ReportOptions options{Options(95, IntervalKind::TwoSided, EstimateMethod::Bayes), true, true};
    // Draws and seed are set explicitly because the note in lines[3] must repeat both.
    options.analysis.draws = 50000;
    options.analysis.seed = 77;
    const CaseAnalysis a = Analyse(100, 15, 10, 70, options.analysis);
    const Lines lines = OutcomeReportLines(a, options);
    // The note on the draws takes index 3 and moves the effect size block down by one. The size is
    // asserted first because the indexing below would otherwise run past the end of a shorter
    // result.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[1].rfind(" 95% lower credible limit on the percentage = ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind(" 95% upper credible limit on the percentage = ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], " (Bayesian estimate, flat prior: posterior mean and quantiles of 50000 draws, seed 77)");
    EXPECT_EQ(lines[6].rfind(" 95% credible limits on the effect size = ", 0), 0u) << lines[6];
    // The sentence is compared with SummarySentence itself, indented by one space; its wording is
    // covered by the tests above.
    EXPECT_EQ(lines[8], " " + SummarySentence(a));
}

// The report lines take the locale's decimal comma, while the sentence to quote keeps the point
// whatever the locale.
TEST(OutcomeReportLines, NumbersFollowTheLocaleAsTheReportDoes)
{
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string savedName = saved ? saved : "C";
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
    // A level of 99.9 has a decimal of its own, so the comma can be checked in the level as well
    // as in the percentage.
    const ReportOptions options{Options(99.9, IntervalKind::Upper), true, false};
    const Lines lines = OutcomeReportLines(Analyse(100, 15, 10, 70, options.analysis), options);
    // Restored before the size is asserted, because a failing ASSERT_EQ leaves the test at once
    // and later tests would then run under the comma locale.
    std::setlocale(LC_NUMERIC, savedName.c_str());
    // A one-sided interval gives one limit line in each block: percentage, limit, blank, effect
    // size, limit, blank. The effect limit is therefore at index 4.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], " Estimated percentage of normal population falling below individual's score = 4,44%");
    EXPECT_EQ(lines[1].rfind(" 99,9% one-sided upper confidence limit on the percentage = ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[4].rfind(" 99,9% one-sided upper confidence limit on the effect size = ", 0), 0u) << lines[4];
}

}  // namespace

namespace {

// Beyond 1e15 a double holds no decimals: the statistics are written in exponent form with
// the same decimals, in the report (in the user's locale) and in the sentence (with "."),
// not as the 300 digits "%.3f" gives. t and z from exact arithmetic: z = 2e300 / 1;
// t = z / sqrt(11 / 10) = 1.9069...e300.
TEST(OutcomeReportLines, HugeStatisticsInExponentForm)
{
    const ReportOptions options{Options(95, IntervalKind::TwoSided), true, true};
    const CaseAnalysis a = Analyse(-1e300, 1, 10, 1e300, options.analysis);
    const Lines lines = OutcomeReportLines(a, options);
    bool sawEffect = false;
    for (const std::string& line : lines) {
        EXPECT_LT(line.size(), 400u) << line;
        if (line.rfind(" Effect size of the individual's score (z) = ", 0) == 0) {
            EXPECT_EQ(line, " Effect size of the individual's score (z) = 2.000e+300");
            sawEffect = true;
        }
    }
    EXPECT_TRUE(sawEffect);
    const std::string sentence = SummarySentence(a);
    EXPECT_NE(sentence.find("t(9) = 1.91e+300"), std::string::npos) << sentence;
    EXPECT_NE(sentence.find("effect size z = 2.00e+300"), std::string::npos) << sentence;
    // Below 1e15 the fixed decimals stay.
    EXPECT_EQ(StatisticDecimals(999999999999.5, 3), "999999999999.500");
    EXPECT_EQ(StatisticDecimals(-1e15, 3), "-1.000e+15");
}

}  // namespace

namespace {

// In a comma locale the report's sentence writes its decimals as the report's other lines
// do, an interval's ends parted by "; "; the sentence itself (the JSON's "summary") keeps
// ".". Before, the report said "t = 1,738" and its sentence "t(9) = 1.74".
TEST(OutcomeReportLines, TheSentenceFollowsTheLocaleAsTheReportDoes)
{
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string savedName = saved ? saved : "C";
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
    const ReportOptions options{Options(95, IntervalKind::TwoSided), true, true};
    const CaseAnalysis a = Analyse(0.24, 0.417, 10, 1, options.analysis);
    const Lines lines = OutcomeReportLines(a, options);
    const std::string plain = SummarySentence(a);
    std::setlocale(LC_NUMERIC, savedName.c_str());
    const std::string expected =
        " The individual's score (1) is above the control sample (M = 0,24, SD = 0,417, n = 10); t(9) = 1,74, "
        "p = ,058, one-tailed; effect size z = 1,82, 95% CI [0,77; 2,84]; an estimated 94,19% of the control "
        "population would score lower (95% CI 77,97% to 99,77%).";
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());
    EXPECT_NE(plain.find("t(9) = 1.74, p = .058"), std::string::npos) << plain;
    EXPECT_NE(plain.find("95% CI [0.77, 2.84]"), std::string::npos) << plain;
}

}  // namespace
