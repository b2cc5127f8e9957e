// The options' names (as the command line and JSON spell them), their checks, and which
// options leave the report as it has always been.
#include <gtest/gtest.h>

#include "CaseOptions.h"

namespace {

// Each enumerator is turned into its name and read back. This alone would still pass if two names
// were swapped in both directions, so one spelling per enum is also pinned literally.
TEST(CaseOptions, NamesReadBackAndUnknownNamesAreRefused)
{
    for (const IntervalKind kind : {IntervalKind::TwoSided, IntervalKind::Lower, IntervalKind::Upper})
        EXPECT_EQ(IntervalFromName(IntervalName(kind)), kind);
    for (const EstimateMethod method : {EstimateMethod::Classical, EstimateMethod::Bayes})
        EXPECT_EQ(MethodFromName(MethodName(method)), method);
    EXPECT_EQ(IntervalName(IntervalKind::TwoSided), "two-sided");
    EXPECT_EQ(MethodName(EstimateMethod::Bayes), "bayes");
    // Reading is an exact match: a capital ("Two-sided"), a trailing space ("lower ") and an empty
    // name all give an empty optional, not a default.
    for (const char* bad : {"", "Two-sided", "both", "lower "})
        EXPECT_FALSE(IntervalFromName(bad).has_value()) << bad;
    for (const char* bad : {"", "Bayes", "bayesian", "exact"})
        EXPECT_FALSE(MethodFromName(bad).has_value()) << bad;
}

TEST(CaseOptions, ChecksTheLevelAndTheDraws)
{
    struct Row {
        double level;
        EstimateMethod method;
        int64_t draws;
        bool usable;
    };
    // Both ranges include their ends: 50 to 99.9 for the level, 1 to 100000000 for the draws. The
    // rows just outside, such as 49.999 and 100000001, would catch a comparison that is off at the
    // edge.
    const Row rows[] = {
        {50, EstimateMethod::Classical, 1, true},        {99.9, EstimateMethod::Classical, 1, true},
        {49.999, EstimateMethod::Classical, 1, false},   {99.900001, EstimateMethod::Classical, 1, false},
        {95, EstimateMethod::Classical, 0, true},        // draws matter only to the Bayesian method
        {95, EstimateMethod::Bayes, 1, true},            {95, EstimateMethod::Bayes, 100000000, true},
        {95, EstimateMethod::Bayes, 0, false},           {95, EstimateMethod::Bayes, 100000001, false},
        {95, EstimateMethod::Bayes, -5, false},
    };
    for (const Row& row : rows) {
        CaseOptions o;
        o.levelPercent = row.level;
        o.method = row.method;
        o.draws = row.draws;
        // CheckCaseOptions returns a value when it objects and an empty optional when the options
        // can be used, hence the negation.
        EXPECT_EQ(!CheckCaseOptions(o).has_value(), row.usable) << row.level << " " << row.draws;
    }
}

TEST(CaseOptions, OnlyTheDefaultsLeaveTheReportAsBefore)
{
    EXPECT_TRUE(IsDefaultReport(ReportOptions{}));
    ReportOptions seedAndDraws;  // they matter only to the Bayesian method
    seedAndDraws.analysis.seed = 1;
    seedAndDraws.analysis.draws = 10;
    EXPECT_TRUE(IsDefaultReport(seedAndDraws));

    ReportOptions o;
    o.analysis.levelPercent = 90;
    EXPECT_FALSE(IsDefaultReport(o));
    // Resetting before each change leaves one option off its default, so a failure points at that
    // option alone.
    o = {};
    o.analysis.interval = IntervalKind::Upper;
    EXPECT_FALSE(IsDefaultReport(o));
    o = {};
    o.analysis.method = EstimateMethod::Bayes;
    EXPECT_FALSE(IsDefaultReport(o));
    o = {};
    o.showEffectSize = true;
    EXPECT_FALSE(IsDefaultReport(o));
    o = {};
    o.showSentence = true;
    EXPECT_FALSE(IsDefaultReport(o));
}

}  // namespace
