// The analysis windows' window-free steps: the checks of their entries (the worksheet's
// boxes and three rules of their own), the order in which the covariates window's values
// become the analysis's entries, and a refusal of the analysis shown as an input error.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "AnalysisFormSteps.h"
#include "CovariateAnalysis.h"
#include "Metrics_Papers.h"
#include "ui/RecordingDialogs.h"

using Kind = RecordingDialogs::Kind;

namespace {

// The inner braces build the label and entry text as one part of the field, and the rule stands
// beside them. The entry stays text, so a case can hold an empty or malformed one.
FormField Field(const char* label, const char* entry, EntryRule rule)
{
    return {{label, entry}, rule};
}

// One refusal a row: the box is compared as a whole, so the number of CRs, the spacing and the
// decimals count too. A letter is shown back as typed (1a), while a number that breaks its rule is
// shown with three decimals, so .6 appears as 0.600.
TEST(AnalysisFormSteps, EachRuleRefusesWithItsBox)
{
    struct Row {
        const char* name;
        FormField field;
        const char* box;  // the warning's whole text; lines separated by CR
    };
    // The correlation and power rows sit exactly on a bound to show that it is excluded. For
    // alpha, 0 is refused as the lower bound, and 0.6 lies beyond the upper one.
    const Row rows[] = {
        {"empty", Field("Mean:", "", EntryRule::AnyNumber),
         "INPUT ERROR\r\r(  Mean:  )\r\rData have not been entered in this field."},
        {"letter", Field("Mean:", "1a", EntryRule::AnyNumber),
         "INPUT ERROR\r(  Mean:  1a  )\r\rEnter numeric data only."},
        {"SD zero", Field("SD:", "0", EntryRule::Positive),
         "INPUT ERROR\r(  SD:  0.000  )\rStandard deviations must have a positive value."},
        {"sample size 2.5", Field("n:", "2.5", EntryRule::WholeAboveOne),
         "INPUT ERROR\r(  n:  2.500  )\rThe value for sample size must be an integer greater than 1."},
        {"correlation 1", Field("r:", "1", EntryRule::Correlation),
         "INPUT ERROR\r(  r:  1.000  )\rCorrelations must lie between -1 and 1 (not including them)."},
        {"correlation -1", Field("r:", "-1", EntryRule::Correlation),
         "INPUT ERROR\r(  r:  -1.000  )\rCorrelations must lie between -1 and 1 (not including them)."},
        {"alpha 0", Field("alpha:", "0", EntryRule::Alpha),
         "INPUT ERROR\r(  alpha:  0.000  )\rThe significance level must be above 0 and at most 0.5."},
        {"alpha 0.6", Field("alpha:", ".6", EntryRule::Alpha),
         "INPUT ERROR\r(  alpha:  0.600  )\rThe significance level must be above 0 and at most 0.5."},
        {"power 1", Field("power:", "1", EntryRule::Probability),
         "INPUT ERROR\r(  power:  1.000  )\rThe target power must lie between 0 and 1 (not including them)."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new recorder for each row, so the count of one warning below belongs to this row
        // alone.
        RecordingDialogs dialogs;
        // A good field first: the refused one is the second.
        const FieldCheck check = CheckFormFields({Field("First:", "3", EntryRule::AnyNumber), row.field}, dialogs);
        // The index counts from 0, so 1 is the second field.
        EXPECT_EQ(check.refused, 1);
        // The good first field's 3 is not handed out either: a refusal leaves no partial values.
        EXPECT_TRUE(check.values.empty());
        // ASSERT rather than EXPECT, because the next line reads element 0 and must not run on an
        // empty list.
        ASSERT_EQ(dialogs.Texts(Kind::Warning).size(), 1u);
        EXPECT_EQ(dialogs.Texts(Kind::Warning)[0], row.box);
    }
}

// Values at or near the limits: 0.5 is the highest alpha allowed, and -.99 lies just inside the
// open range of correlations.
TEST(AnalysisFormSteps, AcceptedFieldsGiveTheirValuesInOrder)
{
    RecordingDialogs dialogs;
    const FieldCheck check = CheckFormFields({Field("alpha:", ".5", EntryRule::Alpha),
                                              Field("r:", "-.99", EntryRule::Correlation),
                                              Field("n:", "12", EntryRule::WholeAboveOne),
                                              Field("power:", "0.8", EntryRule::Probability)},
                                             dialogs);
    EXPECT_TRUE(check.Accepted());
    // The order is that of the fields, whatever their rules; later steps pick values by position
    // alone.
    EXPECT_EQ(check.values, (AnalysisValues{0.5, -0.99, 12, 0.8}));
    EXPECT_TRUE(dialogs.events.empty());
}

TEST(AnalysisFormSteps, CovariateValuesMapToEntries)
{
    // Test: mean, SD, n, score; three covariates (mean, SD, value, r) numbered 10j + 1..4;
    // then the pairs (1, 2), (1, 3), (2, 3).
    AnalysisValues values = {50, 10, 30, 30};
    // Each value tells where it came from: covariate 2's third field is 10 * 2 + 3 = 23, so a
    // swapped row or column shows up as a wrong number.
    for (int j = 1; j <= 3; ++j)
        for (int f = 1; f <= 4; ++f)
            values.emplace_back(10 * j + f);
    values.insert(values.end(), {0.12, 0.13, 0.23});
    // 4 test values + 3 covariates of 4 + 3 pairs = 19.
    ASSERT_EQ(static_cast<int>(values.size()), CovariateInputCount(3));
    const CovariateEntries e = CovariateEntriesFromValues(values, 3, {90, IntervalKind::Lower});
    EXPECT_EQ(e.testMean, 50);
    EXPECT_EQ(e.testSd, 10);
    EXPECT_EQ(e.sampleSizeValue, 30);
    EXPECT_EQ(e.score, 30);
    ASSERT_EQ(e.covariates.size(), 3u);
    // Covariates are stored from index 0, so [1] is covariate 2 and its mean is 10 * 2 + 1 = 21.
    EXPECT_EQ(e.covariates[1].mean, 21);
    EXPECT_EQ(e.covariates[1].sd, 22);
    EXPECT_EQ(e.covariates[1].value, 23);
    EXPECT_EQ(e.covariates[1].rWithTest, 24);
    ASSERT_EQ(e.correlations.size(), 3u);
    // The pair's members are covariate numbers counted from 1, unlike the vector's index: [1] is
    // the pair (1, 3) with r 0.13.
    EXPECT_EQ(e.correlations[1].first, 1);
    EXPECT_EQ(e.correlations[1].second, 3);
    EXPECT_EQ(e.correlations[1].r, 0.13);
    EXPECT_EQ(e.correlations[2].first, 2);
    EXPECT_EQ(e.correlations[2].r, 0.23);
    EXPECT_EQ(e.options.levelPercent, 90);
    EXPECT_EQ(e.options.interval, IntervalKind::Lower);
    // Even with no covariates the four test values are needed; three are refused by an exception,
    // not by a box.
    EXPECT_THROW(CovariateEntriesFromValues({1, 2, 3}, 0, {}), std::logic_error);
}

// Each correlation is allowed by itself, so only the analysis can refuse the set. The determinant
// of the three is 1 + 2(0.9)(0.9)(-0.9) - 3(0.81) = -2.888, and a possible set cannot have a
// negative one.
TEST(AnalysisFormSteps, AnalysisRefusalIsAnInputError)
{
    // r12 = 0.9, r1y = 0.9, r2y = -0.9: no scores can have these correlations.
    const AnalysisValues values = {50, 10, 30, 30, 60, 10, 75, 0.9, 12, 3, 10, -0.9, 0.9};
    // One field for each of the 13 values (4 + 2 * 4 + 1). They are all alike because the checks
    // below look at the refusal, not at labels.
    std::vector<FormField> fields(values.size(), Field("x:", "1", EntryRule::AnyNumber));
    const auto outcome = AnalysisFormReport(CovariateAnalysis(2), false, fields, values, {});
    ASSERT_TRUE(std::holds_alternative<AnalysisRefusal>(outcome));
    const std::string box = RefusalBoxText(std::get<AnalysisRefusal>(outcome));
    // Searching backwards from position 0 can match only at the start, so this is a test of the
    // box's beginning.
    EXPECT_EQ(box.rfind("INPUT ERROR\r\r", 0), 0u) << box;
    EXPECT_NE(box.find("not positive definite"), std::string::npos) << box;
}

}  // namespace
