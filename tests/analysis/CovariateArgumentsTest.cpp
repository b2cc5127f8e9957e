// The covariates' comma lists read into the entries of the score allowing for covariates,
// each malformed list refused by its name and rule; the descriptions of the covariate and
// power analyses run through the one-case front end (RunOneCase): their entries' rules,
// their refusals, their JSON keys, and their numbers against the worked examples and the
// 30-digit references of tests/support/covariate_power_references.py.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaseTable.h"
#include "CovariateAnalysis.h"
#include "CovariateArguments.h"
#include "CovariatePowerReferences.h"
#include "CovariatePublishedDigits.h"
#include "JsonObjectReading.h"
#include "PowerAnalysis.h"
#include "TableRowKeys.h"

namespace {

// These four texts fill the first four entries of every covariate case that uses them. The
// individual's 30 lies (30 - 50) / 10 = -2 SDs from the controls' mean before any covariate is
// allowed for, and changing one of them shifts the expected digits of several tests below.
const std::vector<std::string> WorkedTest = {"50", "10", "30", "30"};  // mean, sd, n, score

// Turns either outcome into a list of texts. A refusal becomes a single entry holding its message,
// so a comparison with the expected entries fails with the reason printed, where a bare std::get
// would throw and hide it.
std::vector<std::string> Entries(const std::variant<CovariateCase, Refusal>& read)
{
    if (const auto* refusal = std::get_if<Refusal>(&read))
        return {"refused: " + refusal->Text()};
    return std::get<CovariateCase>(read).entries;
}

// The counterpart of Entries for rows that expect a refusal: a case accepted by mistake reads
// "(accepted)", which matches no expected message and so fails its row in plain words.
std::string RefusalText(const std::variant<CovariateCase, Refusal>& read)
{
    if (const auto* refusal = std::get_if<Refusal>(&read))
        return refusal->Text();
    return "(accepted)";
}

}  // namespace

// The number of pieces is the number of commas plus one, whatever lies between them: "1,,2" has
// two commas and gives three pieces, and the empty text gives one empty piece. Nothing is trimmed
// or dropped. An empty piece has to survive, because a list such as "60,,75,0.5" must still count
// as four pieces for the missing SD to be refused under its own name later.
TEST(SplitCommaList, PiecesAsTypedBetweenTheCommas)
{
    EXPECT_EQ(SplitCommaList("60,10,75,-0.5"), (std::vector<std::string>{"60", "10", "75", "-0.5"}));
    EXPECT_EQ(SplitCommaList("1,,2"), (std::vector<std::string>{"1", "", "2"}));
    EXPECT_EQ(SplitCommaList(""), (std::vector<std::string>{""}));
    EXPECT_EQ(SplitCommaList(" 1 , 2,"), (std::vector<std::string>{" 1 ", " 2", ""}));
}

TEST(CovariateCaseEntries, EntriesInTheAnalysisInputOrder)
{
    // Three covariates, pairs given out of order and one as J,I: the entries follow the
    // test's four, each covariate's four, then the pairs (1,2), (1,3), (2,3).
    const std::vector<std::string> covariates = {"60,10,75,-0.5", "12,3,10,0.4", "100,15,90,0.2"};
    // The first number of a pair may be the larger: "3,1,0.05" is the pair (1,3). In the expected
    // entries the three correlations therefore come out as -0.3, 0.05, 0.1, which is neither the
    // order given here nor its reverse.
    const std::vector<std::string> pairs = {"2,3,0.1", "1,2,-0.3", "3,1,0.05"};
    // The texts are carried over as typed and only their places are decided here. With three
    // covariates the test takes entries 0 to 3, the covariates 4 to 7, 8 to 11 and 12 to 15, and
    // the pairs 16 to 18.
    const auto read = CovariateCaseEntries(WorkedTest, covariates, pairs);
    ASSERT_TRUE(std::holds_alternative<CovariateCase>(read)) << RefusalText(read);
    EXPECT_EQ(std::get<CovariateCase>(read).covariates, 3);
    EXPECT_EQ(Entries(read), (std::vector<std::string>{"50", "10", "30", "30", "60", "10", "75", "-0.5", "12", "3", "10",
                                                       "0.4", "100", "15", "90", "0.2", "-0.3", "0.05", "0.1"}));
    // For k covariates the count is 4 + 4k + k(k - 1)/2; with k = 3 that is 4 + 12 + 3 = 19. The
    // list built from the arguments and the description's own inputs must agree on it, since
    // entries are matched to inputs by position alone.
    EXPECT_EQ(Entries(read).size(), static_cast<std::size_t>(CovariateInputCount(3)));
    const Analysis& analysis = CovariateAnalysis(3);
    // The sizes must agree before inputs 16 to 18 are indexed, hence an assertion that ends the
    // test.
    ASSERT_EQ(analysis.inputs.size(), Entries(read).size());
    EXPECT_EQ(analysis.inputs[16].name, "covariate_correlation_1_2");
    EXPECT_EQ(analysis.inputs[17].name, "covariate_correlation_1_3");
    EXPECT_EQ(analysis.inputs[18].name, "covariate_correlation_2_3");
}

// Guards the match between two orders: the one in which the reader lays out the pairs and the one
// in which the description names its correlation inputs. If they differed, each correlation would
// still be a valid number and the analysis would silently use it for the wrong pair.
TEST(CovariateCaseEntries, EachPairLandsInTheInputNamedForIt)
{
    // For 2 to 5 covariates, pairs given last first and as J,I: the entry of the input named
    // "covariate_correlation_I_J" is the R given for that pair (0.IJ here).
    for (int k = 2; k <= MaxCovariates; ++k) {
        SCOPED_TRACE(k);
        // The covariates may all be the same text, since this test looks only at where the pairs
        // go.
        std::vector<std::string> covariates(static_cast<std::size_t>(k), "60,10,75,0.1");
        std::vector<std::string> pairs;
        // Each R spells its own pair, smaller number first, so no two are alike and a misplaced
        // one shows. For j = 5 and i = 2 the argument is "5,2,0.25", which must end up in
        // covariate_correlation_2_5.
        for (int j = k; j >= 1; --j)
            for (int i = j - 1; i >= 1; --i)
                pairs.push_back(std::to_string(j) + "," + std::to_string(i) + ",0." + std::to_string(i) +
                                std::to_string(j));
        const auto read = CovariateCaseEntries(WorkedTest, covariates, pairs);
        const std::vector<std::string> entries = Entries(read);
        const Analysis& analysis = CovariateAnalysis(k);
        // Both lists are indexed with the same m below, so a difference in length must stop the
        // test here.
        ASSERT_EQ(entries.size(), analysis.inputs.size());
        // Counts the correlation inputs met. Without the count, a renamed prefix would make the
        // loop skip every entry and the test would pass having compared nothing.
        int seen = 0;
        for (std::size_t m = 0; m < entries.size(); ++m) {
            const std::string name(analysis.inputs[m].name);
            if (!name.starts_with("covariate_correlation_"))
                continue;
            ++seen;
            // The two characters are picked by position, which holds while covariate numbers have
            // one digit: "2_5" gives "2" and "5", hence "0.25". A limit of ten or more covariates
            // would need the name split at the underscore.
            const std::string pair = name.substr(std::string_view("covariate_correlation_").size());  // "I_J"
            EXPECT_EQ(entries[m], "0." + pair.substr(0, 1) + pair.substr(2, 1)) << name;
        }
        EXPECT_EQ(seen, k * (k - 1) / 2);
    }
}

// Covers what is refused while the lists are being put in order: the number of covariates, the
// number of pieces, and which pairs are named. The pieces that are values are not judged at this
// stage; their rules are tested in RefusalsOfTheEntriesAndOfTheAnalysis.
TEST(CovariateCaseEntries, MalformedListsRefusedByNameAndRule)
{
    struct Row {
        const char* name;
        std::vector<std::string> covariates;
        std::vector<std::string> pairs;
        std::string refusal;
    };
    // Well-formed covariates, so that each row breaks one rule and its refusal can come from
    // nothing else.
    const std::string one = "60,10,75,-0.5";
    const std::string two = "12,3,10,0.4";
    const std::string three = "100,15,90,0.2";
    // The part after "got" shows what the user typed. It is the offending list itself where one
    // list is at fault, all the given pairs joined by spaces where a pair is missing, and
    // "nothing" where no pair was given. For the repeated pair it is the second, reversed text,
    // while the message names the pair with the smaller number first.
    const std::vector<Row> rows = {
        {"a pair without covariates", {}, {"1,2,0.3"},
         "covariate-correlation: needs the covariates it pairs, each given as --covariate MEAN,SD,VALUE,R (got 1,2,0.3)"},
        {"six covariates", {one, one, one, one, one, one}, {}, "covariate: may be given at most 5 times (got 6 covariates)"},
        {"three pieces", {one, "12,3,10"}, {},
         "covariate 2: must be MEAN,SD,VALUE,R: four numbers separated by commas (got 12,3,10)"},
        {"five pieces", {"60,10,75,-0.5,1"}, {},
         "covariate 1: must be MEAN,SD,VALUE,R: four numbers separated by commas (got 60,10,75,-0.5,1)"},
        {"a pair of two pieces", {one, two}, {"1,2"},
         "covariate-correlation: must be I,J,R: two covariates' numbers and their correlation, separated by commas "
         "(got 1,2)"},
        {"a pair with one covariate", {one}, {"1,2,0.3"},
         "covariate-correlation: has no pair to name: only 1 covariate is given (got 1,2,0.3)"},
        {"a covariate not given", {one, two}, {"1,3,0.3"},
         "covariate-correlation: must name two different covariates, numbered 1 to 2 in the order given (got 1,3,0.3)"},
        {"a covariate numbered 0", {one, two}, {"0,1,0.3"},
         "covariate-correlation: must name two different covariates, numbered 1 to 2 in the order given (got 0,1,0.3)"},
        {"a covariate numbered 1.5", {one, two}, {"1.5,2,0.3"},
         "covariate-correlation: must name two different covariates, numbered 1 to 2 in the order given (got "
         "1.5,2,0.3)"},
        {"a covariate with itself", {one, two}, {"2,2,0.3"},
         "covariate-correlation: must name two different covariates, numbered 1 to 2 in the order given (got 2,2,0.3)"},
        {"a pair twice, once reversed", {one, two}, {"1,2,0.3", "2,1,0.3"},
         "covariate-correlation: gives the pair 1,2 more than once (got 2,1,0.3)"},
        {"the only pair missing", {one, two}, {},
         "covariate-correlation: must be given for every pair of covariates (a missing one is not taken as 0); the "
         "pair 1,2 is missing (got nothing)"},
        {"one pair of three missing", {one, two, three}, {"1,2,0.1", "2,3,0.2"},
         "covariate-correlation: must be given for every pair of covariates (a missing one is not taken as 0); the "
         "pair 1,3 is missing (got 1,2,0.1 2,3,0.2)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RefusalText(CovariateCaseEntries(WorkedTest, row.covariates, row.pairs)), row.refusal) << row.name;
}

TEST(CovariateAnalysis, WorkedExamplesToThePublishedDigits)
{
    // The published worked examples: age (mean 60, SD 10, r -0.5; the individual 75), then
    // years of education added (mean 12, SD 3, r 0.4, r with age -0.3; the individual 10).
    const auto oneRead = CovariateCaseEntries(WorkedTest, std::vector<std::string>{"60,10,75,-0.5"}, {});
    // The predicted score can be checked by hand: the individual's age is (75 - 60) / 10 = 1.5 SDs
    // above the mean, so the prediction is 50 + 10 * (-0.5) * 1.5 = 42.5, against the score of 30.
    const OneCaseOutcome one = RunOneCase(CovariateAnalysis(1), Entries(oneRead));
    // The result is meaningful only for a computed case, so a refusal ends the test before the
    // JSON is built from it.
    ASSERT_TRUE(one.Computed()) << one.refusal;
    const JsonValue::Object a = CovariateAnalysis(1).json(one.result);
    for (const PublishedDigits& d : AgeExampleDigits)
        EXPECT_TRUE(Rounds(JsonNumberAt(a, d.key), d.value, d.decimals)) << d.key;
    // Degrees of freedom are n - k - 1: 30 - 1 - 1 = 28 here and 27 with the second covariate.
    EXPECT_EQ(JsonNumberAt(a, "df"), 28);

    const auto twoRead = CovariateCaseEntries(WorkedTest, std::vector<std::string>{"60,10,75,-0.5", "12,3,10,0.4"},
                                              std::vector<std::string>{"1,2,-0.3"});
    // With two covariates the weights depend on their correlation too. In SD units they are (-0.5
    // + 0.4 * 0.3) / 0.91 = -0.4176 for age and (0.4 - 0.5 * 0.3) / 0.91 = 0.2747 for education,
    // and the individual stands at 1.5 and -0.6667, so the prediction is 50 - 8.095 = 41.905. A
    // wrong sign or a swapped pair would move it.
    const OneCaseOutcome two = RunOneCase(CovariateAnalysis(2), Entries(twoRead));
    ASSERT_TRUE(two.Computed()) << two.refusal;
    const JsonValue::Object b = CovariateAnalysis(2).json(two.result);
    for (const PublishedDigits& d : AgeAndEducationExampleDigits)
        EXPECT_TRUE(Rounds(JsonNumberAt(b, d.key), d.value, d.decimals)) << d.key;
    EXPECT_EQ(JsonNumberAt(b, "df"), 27);
}

TEST(CovariateAnalysis, JsonKeysAndNullsWhereThereIsNoValue)
{
    const std::vector<std::string>& keys = CovariateKeys;
    const auto read = CovariateCaseEntries(WorkedTest, std::vector<std::string>{"60,10,75,-0.5"}, {});
    // An upper one-sided interval at 90%: the lower limits are null, the level and kind as given.
    AnalysisOptions upperOptions;
    upperOptions.report.analysis.levelPercent = 90;
    upperOptions.report.analysis.interval = IntervalKind::Upper;
    const OneCaseOutcome upper = RunOneCase(CovariateAnalysis(1), Entries(read), std::nullopt, upperOptions);
    ASSERT_TRUE(upper.Computed()) << upper.refusal;
    const JsonValue::Object object = CovariateAnalysis(1).json(upper.result);
    // The whole list is compared, order included: a limit without a value keeps its key, so
    // readers find the same keys whichever interval was asked for.
    EXPECT_EQ(JsonKeys(object), keys);
    // A null in the object is read back by JsonNumberAt as NaN, which is why the absent limits are
    // tested with isnan and not by comparison.
    EXPECT_TRUE(std::isnan(JsonNumberAt(object, "lower_pct")));
    EXPECT_TRUE(std::isnan(JsonNumberAt(object, "effect_lower")));
    EXPECT_FALSE(std::isnan(JsonNumberAt(object, "upper_pct")));
    EXPECT_EQ(JsonNumberAt(object, "level"), 90);
    // This value is text, so it is reached by its position in the object and compared with its
    // quotes. Adding or moving a key before it changes the index 13.
    EXPECT_EQ(JsonText(object.at(13).second), "\"upper\"");
    // A refused case must give the same keys in the same order as a computed one, so that both fit
    // the same columns.
    EXPECT_EQ(JsonKeys(CovariateAnalysis(1).refusedJson({})), keys);
    // Three controls and one covariate: one degree of freedom, no limits at all.
    const auto small = CovariateCaseEntries(std::vector<std::string>{"50", "10", "3", "30"}, std::vector<std::string>{"60,10,75,-0.5"}, {});
    // With n = 3 and k = 1, df = 3 - 1 - 1 = 1. The case is still computed, not refused: only the
    // four limits are null, and df is reported as usual.
    const OneCaseOutcome few = RunOneCase(CovariateAnalysis(1), Entries(small));
    ASSERT_TRUE(few.Computed()) << few.refusal;
    const JsonValue::Object fewObject = CovariateAnalysis(1).json(few.result);
    for (const char* key : {"lower_pct", "upper_pct", "effect_lower", "effect_upper"})
        EXPECT_TRUE(std::isnan(JsonNumberAt(fewObject, key))) << key;
    EXPECT_EQ(JsonNumberAt(fewObject, "df"), 1);
}

TEST(CovariateAnalysis, RefusalsOfTheEntriesAndOfTheAnalysis)
{
    struct Row {
        const char* name;
        std::vector<std::string> test;
        std::vector<std::string> covariates;
        std::vector<std::string> pairs;
        std::string refusal;
    };
    // The first six rows break the rule of one entry, and the refusal names that input. The last
    // two pass every entry's own rule and fail only when entries are taken together. For the
    // correlations, the determinant of the 3 x 3 matrix is 1 + 2 * 0.9 * 0.9 * (-0.5) - 0.81 -
    // 0.81 - 0.25 = -1.68, which is negative. For n, 3 controls and 2 covariates would leave 3 - 2
    // - 1 = 0 degrees of freedom.
    const std::vector<Row> rows = {
        {"covariate SD negative", WorkedTest, {"60,-10,75,-0.5"}, {},
         "covariate_1_sd: must be greater than 0 (got -10)"},
        {"correlation with the test 1", WorkedTest, {"60,10,75,1"}, {},
         "covariate_1_r: must lie strictly between -1 and 1 (got 1)"},
        {"a piece not a number", WorkedTest, {"60,10,x,0.5"}, {},
         "covariate_1_value: must be a number: digits, at most one \".\", a leading \"-\" (got x)"},
        {"an empty piece", WorkedTest, {"60,,75,0.5"}, {}, "covariate_1_sd: must be given (got nothing)"},
        {"pair correlation -1", WorkedTest, {"60,10,75,-0.5", "12,3,10,0.4"}, {"1,2,-1"},
         "covariate_correlation_1_2: must lie strictly between -1 and 1 (got -1)"},
        {"test SD 0", {"50", "0", "30", "30"}, {"60,10,75,-0.5"}, {}, "sd: must be greater than 0 (got 0)"},
        // Each |r| < 1, yet no three variables can have these correlations: 0.9 and 0.9
        // with the test force the covariates' correlation above 0.62.
        {"not positive definite", WorkedTest, {"60,10,75,0.9", "12,3,10,0.9"}, {"1,2,-0.5"},
         "correlations: must make a positive definite correlation matrix of the covariates and the test: these are not "
         "positive definite (no set of scores can have them), or so close to it that the results would carry no "
         "reliable digits (got covariate_1_r 0.9, covariate_2_r 0.9, covariate_correlation_1_2 -0.5)"},
        {"n not above k + 1", {"50", "10", "3", "30"}, {"60,10,75,-0.5", "12,3,10,0.4"}, {"1,2,-0.3"},
         "n: must be greater than k + 1 = 3 with 2 covariates (got 3)"},
    };
    for (const Row& row : rows) {
        const auto read = CovariateCaseEntries(row.test, row.covariates, row.pairs);
        // Each row must get past the argument reader, malformed values included, because the
        // refusal under test belongs to the next step. A row stopped here would be testing the
        // wrong stage.
        ASSERT_TRUE(std::holds_alternative<CovariateCase>(read)) << row.name << ": " << RefusalText(read);
        // The description is chosen by the number of covariates actually read, which keeps its
        // inputs in step with the entries.
        const OneCaseOutcome outcome =
            RunOneCase(CovariateAnalysis(std::get<CovariateCase>(read).covariates), Entries(read));
        EXPECT_EQ(outcome.refusal, row.refusal) << row.name;
    }
    // The method is not an option of the score allowing for covariates (the command line
    // does not offer it): under the Bayesian method it gives its classical limits.
    const auto read = CovariateCaseEntries(WorkedTest, std::vector<std::string>{"60,10,75,-0.5"}, {});
    AnalysisOptions bayes;
    bayes.report.analysis.method = EstimateMethod::Bayes;
    const OneCaseOutcome underBayes = RunOneCase(CovariateAnalysis(1), Entries(read), std::nullopt, bayes);
    const OneCaseOutcome classical = RunOneCase(CovariateAnalysis(1), Entries(read));
    ASSERT_TRUE(underBayes.Computed()) << underBayes.refusal;
    // Comparing the whole report covers the wording as well as the numbers: nothing in it may
    // mention or reflect the other method.
    EXPECT_EQ(underBayes.reportLines, classical.reportLines);
    // Valid numbers of covariates run from 1 to MaxCovariates, and both neighbours of that range
    // must throw. No description exists without a covariate.
    EXPECT_THROW(CovariateAnalysis(0), std::out_of_range);
    EXPECT_THROW(CovariateAnalysis(MaxCovariates + 1), std::out_of_range);
}

TEST(CovariateAnalysis, PredictedAndTAgainstThirtyDigitReferences)
{
    // The references' inputs as the command line types them (shortest text of each double);
    // predicted, s_yx and t within 1e-12 relative (the probabilities and limits are the
    // core's own tests' and the command line test's).
    for (const CovariateReference& ref : CovariateReferences) {
        SCOPED_TRACE(ref.name);
        // The text must read back as the very same double, or the error of the conversion would
        // count against the 1e-12 allowed below.
        const auto text = [](double x) { return JsonText(JsonValue(x)); };
        const std::vector<std::string> test = {text(ref.testMean), text(ref.testSd), std::to_string(ref.n),
                                               text(ref.score)};
        std::vector<std::string> covariates;
        // The pieces are joined just as the command line takes them, so the references pass
        // through the splitting and the entry checks on their way to the numbers.
        for (const Covariate& c : ref.covariates)
            covariates.push_back(text(c.mean) + "," + text(c.sd) + "," + text(c.value) + "," + text(c.rWithTest));
        std::vector<std::string> pairs;
        for (const CovariatePairCorrelation& p : ref.pairs)
            pairs.push_back(std::to_string(p.first) + "," + std::to_string(p.second) + "," + text(p.r));
        const auto read = CovariateCaseEntries(test, covariates, pairs);
        const OneCaseOutcome outcome = RunOneCase(CovariateAnalysis(static_cast<int>(covariates.size())), Entries(read));
        ASSERT_TRUE(outcome.Computed()) << outcome.refusal;
        const JsonValue::Object object = CovariateAnalysis(static_cast<int>(covariates.size())).json(outcome.result);
        // The difference is taken in long double, as the reference is one, and narrowed only at
        // the end; rounding the reference to double first would add an error of its own. The
        // references must not be 0, as they are divided by.
        const auto relative = [](double got, long double want) {
            return static_cast<double>(std::fabs((got - want) / want));
        };
        EXPECT_LE(relative(JsonNumberAt(object, "predicted"), ref.predicted), 1e-12);
        EXPECT_LE(relative(JsonNumberAt(object, "s_yx"), ref.s_yx), 1e-12);
        EXPECT_LE(relative(JsonNumberAt(object, "t"), ref.t), 1e-12);
        EXPECT_EQ(JsonNumberAt(object, "df"), ref.df);
    }
}

TEST(PowerAnalysis, WorkedExamplesKeysAndRefusals)
{
    // The published powers for alpha 0.05 and a deficit of 2 SDs: the random case at n = 5,
    // 10, 20, 50; the ceiling 0.639; the fixed true score at n = 20, 0.758. Entries: alpha
    // (empty: its default), effect, n, target_power.
    const Analysis& power = PowerAnalysis();
    // Unlike the JSON of a computed case, the fields do not vary with the question asked.
    EXPECT_EQ(power.fields.size(), 5U);
    for (const auto& [n, value] : PublishedPowers) {
        // Leaving target_power empty asks only for the power at this n. The empty alpha must act
        // as 0.05, the value the published powers were worked out for.
        const OneCaseOutcome outcome = RunOneCase(power, std::vector<std::string>{"", "-2", std::to_string(n), ""});
        ASSERT_TRUE(outcome.Computed()) << outcome.refusal;
        const JsonValue::Object object = power.json(outcome.result);
        // A computed case has only the keys of the question it answers, followed by the
        // alternative.
        EXPECT_EQ(JsonKeys(object),
                  (std::vector<std::string>{"power_random_case", "power_fixed_score", "ceiling", "alternative"}));
        EXPECT_TRUE(Rounds(JsonNumberAt(object, "power_random_case"), value, 3)) << n;
        // The ceiling does not depend on n, so each size must give the same value. It is the power
        // once the controls' mean and SD are as good as known: the normal probability below -1.645
        // + 2 = 0.355, which is 0.639.
        EXPECT_TRUE(Rounds(JsonNumberAt(object, "ceiling"), PublishedCeiling, 3));
        if (n == PublishedFixedScoreN) {
            EXPECT_TRUE(Rounds(JsonNumberAt(object, "power_fixed_score"), PublishedFixedScorePower, 3));
        }
    }
    // Numbers of controls: the smallest n by the references' search rows (reached at n,
    // short at n - 1); a target above the random case's ceiling has no n (null).
    for (const ControlsReference& ref : ControlsReferences) {
        SCOPED_TRACE(ref.name);
        // The opposite question: n is left empty and the target is given, so the keys are those of
        // the numbers of controls.
        const OneCaseOutcome outcome = RunOneCase(
            power, std::vector<std::string>{JsonNumber(ref.alpha), JsonNumber(ref.effect), "", JsonNumber(ref.target)});
        ASSERT_TRUE(outcome.Computed()) << outcome.refusal;
        const JsonValue::Object object = power.json(outcome.result);
        EXPECT_EQ(JsonKeys(object), (std::vector<std::string>{"n_random_case", "n_fixed_score", "alternative"}));
        EXPECT_EQ(JsonNumberAt(object, "n_random_case"), ref.n_random_case);
        EXPECT_EQ(JsonNumberAt(object, "n_fixed_score"), ref.n_fixed_score);
    }
    // The target 0.7 exceeds the ceiling of 0.639. That is an answer and not a refusal, so the
    // case must be computed, with null in place of a number.
    const OneCaseOutcome beyond = RunOneCase(power, std::vector<std::string>{"0.05", "-2", "", "0.7"});
    ASSERT_TRUE(beyond.Computed()) << beyond.refusal;
    // The text is compared because it shows a literal null. The 21 characters are the opening
    // brace, the quoted key of 15, the colon and "null"; renaming the key changes the length.
    EXPECT_EQ(JsonText(power.json(beyond.result)).substr(0, 21), "{\"n_random_case\":null");
    // A refused case may belong to either question, so it lists the keys of both: three for the
    // powers, two for the numbers of controls, and the shared alternative once, at the end.
    EXPECT_EQ(JsonKeys(power.refusedJson({})),
              (std::vector<std::string>{"power_random_case", "power_fixed_score", "ceiling", "n_random_case",
                                        "n_fixed_score", "alternative"}));

    struct Row {
        std::vector<std::string> entries;  // alpha, effect, n, target_power
        std::string refusal;
    };
    // The bounds of alpha differ: 0 is refused, while 0.5 itself is allowed. Both n and
    // target_power may be left empty singly but not together, since then nothing is asked; that
    // refusal is filed under n. An empty alpha has no row because it takes its default.
    const std::vector<Row> rows = {
        {{"0.6", "-2", "20", ""}, "alpha: must be above 0 and at most 0.5 (got 0.6)"},
        {{"0", "-2", "20", ""}, "alpha: must be above 0 and at most 0.5 (got 0)"},
        {{"0.05", "", "20", ""}, "effect: must be given (got nothing)"},
        {{"0.05", "-2", "1", ""}, "n: must be a whole number from 2 to 2147483647 (got 1)"},
        {{"0.05", "-2", "20.5", ""}, "n: must be a whole number from 2 to 2147483647 (got 20.5)"},
        {{"0.05", "-2", "", "1"}, "target_power: must lie strictly between 0 and 1 (got 1)"},
        {{"0.05", "-2", "", ""}, "n: must be given, or target_power, or both (got nothing)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RunOneCase(power, row.entries).refusal, row.refusal);
}

TEST(PowerAnalysis, EachQuestionReportsItsOwnPart)
{
    // The report of both questions is the heading and inputs, the test's line, the powers'
    // part, then the numbers' part; each question alone has its own part only, under the
    // same heading.
    const auto has = [](const std::vector<std::string>& lines, std::string_view start) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
    };
    const Analysis& power = PowerAnalysis();
    const OneCaseOutcome atSize = RunOneCase(power, std::vector<std::string>{"0.05", "-2", "20", ""});
    const OneCaseOutcome forTarget = RunOneCase(power, std::vector<std::string>{"0.05", "-2", "", "0.8"});
    const OneCaseOutcome both = RunOneCase(power, std::vector<std::string>{"0.05", "-2", "20", "0.8"});
    ASSERT_TRUE(atSize.Computed() && forTarget.Computed() && both.Computed());
    EXPECT_TRUE(has(atSize.reportLines, " Power with 20 controls:"));
    EXPECT_FALSE(has(atSize.reportLines, " Smallest number of controls"));
    // Inputs left empty are not echoed either: without a target there is no target line, and
    // without n no line for the number of controls.
    EXPECT_FALSE(has(atSize.reportLines, " Target power="));
    EXPECT_FALSE(has(forTarget.reportLines, " Power with"));
    EXPECT_FALSE(has(forTarget.reportLines, " Number of controls="));
    EXPECT_TRUE(has(forTarget.reportLines, " Smallest number of controls for a power of 0.800:"));
    EXPECT_TRUE(has(both.reportLines, " Target power= 0.8"));
    // "OUTPUTS:" starts each part, then the test's line and an empty line; both = the
    // at-size lines, then the for-target lines after theirs.
    const auto outputs = [](const std::vector<std::string>& lines, std::size_t skip) {
        const auto at = std::find(lines.begin(), lines.end(), " OUTPUTS:");
        return std::vector<std::string>(at + 1 + static_cast<std::ptrdiff_t>(skip), lines.end());
    };
    std::vector<std::string> joined = outputs(atSize.reportLines, 0);
    // Skips the test's line and the empty line after it, which the combined report prints once, at
    // the head of the powers' part.
    const std::vector<std::string> second = outputs(forTarget.reportLines, 2);
    joined.insert(joined.end(), second.begin(), second.end());
    // Equality of the full lists also rules out a repeated heading, a changed order or an extra
    // line between the two parts.
    EXPECT_EQ(outputs(both.reportLines, 0), joined);
}
