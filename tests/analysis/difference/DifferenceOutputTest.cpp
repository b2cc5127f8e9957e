// What the difference between two tasks shows: the JSON object's keys in their order with
// null where there is no value, and the report's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Difference.h"
#include "DifferenceJson.h"
#include "DifferenceReport.h"

namespace {

// In order: n, then mean, SD and score on X, the same three on Y, then r. So z_x = (70 - 100) / 15
// = -2 and z_y = (48 - 50) / 10 = -0.2, the figures the expected texts below start from.
const DifferenceInputs Worked{20, 100, 15, 70, 50, 10, 48, 0.6};

// Compared as a whole with the keys of computed and refused objects alike, so a key added, dropped
// or moved in the JSON has to change here too.
const std::vector<std::string> Keys = {
    "z_x",          "z_y",           "t_x",         "t_y",        "one_tailed_x", "one_tailed_y",
    "df",           "statistic",     "one_tailed",  "two_tailed", "percent_below", "lower_pct",
    "upper_pct",    "effect_size",   "effect_lower", "effect_upper", "dissociation", "scale",
    "method",       "prior",         "level",       "draws",      "seed",         "summary"};

// Keeps the object's own order and any repeated key, so comparing the result with Keys catches a
// missing, extra, doubled or misplaced key.
std::vector<std::string> KeysOf(const JsonValue::Object& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object)
        keys.push_back(key);
    return keys;
}

// A missing key is recorded as a failure and returns false instead of ending the test, so the
// caller's loop still checks the remaining keys.
bool IsNull(const JsonValue::Object& object, const std::string& key)
{
    for (const auto& [k, value] : object)
        if (k == key)
            return std::holds_alternative<std::nullptr_t>(value.Value());
    ADD_FAILURE() << "no key " << key;
    return false;
}

// Draws are set for the classical method too, where the JSON must still show null for them. Seed,
// prior and level stay at their defaults, which the expected texts therefore pin.
DifferenceResult Analyse(DifferenceScale scale, DifferenceMethod method, bool sentence = false)
{
    DifferenceOptions options;
    options.scale = scale;
    options.method = method;
    options.draws = 100000;
    options.sentence = sentence;
    CheckedDifference outcome = AnalyseDifference(Worked, options);
    // Throws because the fatal ASSERT macros need a function returning void. The exception fails
    // the calling test with the refusal's message, before the empty value could be dereferenced.
    if (!outcome.ok())
        throw std::runtime_error(outcome.refusal->message);
    return *outcome.value;
}

// Matches a whole line, leading space included; a line that merely contains the text does not
// count.
bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(DifferenceOutput, JsonKeysInOrderWithNullWhereNoValue)
{
    struct Row {
        const char* name;
        DifferenceScale scale;
        DifferenceMethod method;
        std::vector<std::string> nulls;
    };
    // Limits are null only for the classical standardized test, the simulation's settings for both
    // classical rows, and the statistic for both Bayesian rows.
    const Row rows[] = {
        {"classical standardized", DifferenceScale::Standardized, DifferenceMethod::Classical,
         {"lower_pct", "upper_pct", "effect_lower", "effect_upper", "prior", "draws", "seed"}},
        {"classical raw", DifferenceScale::Raw, DifferenceMethod::Classical, {"prior", "draws", "seed"}},
        {"bayes standardized", DifferenceScale::Standardized, DifferenceMethod::Bayes, {"statistic"}},
        {"bayes raw", DifferenceScale::Raw, DifferenceMethod::Bayes, {"statistic"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const JsonValue::Object object = DifferenceJson(Analyse(row.scale, row.method));
        EXPECT_EQ(KeysOf(object), Keys);
        for (const std::string& key : Keys) {
            // Checked in both directions: a listed key must be null, and a key not listed must
            // hold a value.
            const bool expectNull = std::find(row.nulls.begin(), row.nulls.end(), key) != row.nulls.end();
            EXPECT_EQ(IsNull(object, key), expectNull) << key;
        }
    }
}

TEST(DifferenceOutput, JsonTextOfTheWorkedCase)
{
    const std::string text = JsonText(DifferenceJson(Analyse(DifferenceScale::Raw, DifferenceMethod::Classical)));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("{\"z_x\":-2,\"z_y\":-0.2,", 0), 0u) << text;
    // df is n - 1 = 19; the closing comma keeps a longer number such as 190 from matching.
    EXPECT_NE(text.find("\"df\":19,"), std::string::npos) << text;
    // The text ends just after the summary's opening quote: the summary must be a string, not
    // null, but its wording is left free.
    EXPECT_NE(text.find("\"dissociation\":\"classical\",\"scale\":\"raw\",\"method\":\"classical\",\"prior\":null,"
                        "\"level\":95,\"draws\":null,\"seed\":null,\"summary\":\""),
              std::string::npos)
        << text;
    const std::string bayes = JsonText(DifferenceJson(Analyse(DifferenceScale::Raw, DifferenceMethod::Bayes)));
    EXPECT_NE(bayes.find("\"method\":\"bayes\",\"prior\":\"calibrated\",\"level\":95,\"draws\":100000,\"seed\":314159,"),
              std::string::npos)
        << bayes;
}

TEST(DifferenceOutput, RefusedJsonHasTheSameKeysAndTheOptions)
{
    // Scale and level are not set, so the expected "standardized" and 95 are the defaults. The
    // values set here differ from those the other tests see, which shows they come from the
    // options.
    DifferenceOptions options;
    options.method = DifferenceMethod::Bayes;
    options.prior = DifferencePrior::Standard;
    options.draws = 5000;
    options.seed = 7;
    const JsonValue::Object object = RefusedDifferenceJson(options);
    EXPECT_EQ(KeysOf(object), Keys);
    EXPECT_EQ(JsonText(object),
              "{\"z_x\":null,\"z_y\":null,\"t_x\":null,\"t_y\":null,\"one_tailed_x\":null,\"one_tailed_y\":null,"
              "\"df\":null,\"statistic\":null,\"one_tailed\":null,\"two_tailed\":null,\"percent_below\":null,"
              "\"lower_pct\":null,\"upper_pct\":null,\"effect_size\":null,\"effect_lower\":null,\"effect_upper\":null,"
              "\"dissociation\":null,\"scale\":\"standardized\",\"method\":\"bayes\",\"prior\":\"standard\","
              "\"level\":95,\"draws\":5000,\"seed\":7,\"summary\":null}");
}

// The report of the worked case: the figures checked against the published ones
// (Z-DCC -2.0125, psi 1.8754, p 0.0762; one scale t -2.2692, 1.755%, 0.0759%, 7.180%), at
// the report's decimals.
TEST(DifferenceOutput, ReportLinesOfTheWorkedCase)
{
    const std::vector<std::string> s = DifferenceReportLines(Analyse(DifferenceScale::Standardized, DifferenceMethod::Classical));
    EXPECT_TRUE(HasLine(s, " INPUTS:"));
    EXPECT_TRUE(HasLine(s, " Number of controls (n) = 20"));
    EXPECT_TRUE(HasLine(s, " Correlation between the tasks in the controls (r) = 0.6"));
    // t = z / sqrt((n + 1) / n) = -2 / sqrt(21 / 20) = -1.952.
    EXPECT_TRUE(HasLine(s, " sample: t = -1.952 (z = -2.000)"));
    EXPECT_TRUE(HasLine(s, " Standardized difference test on the difference between the individual's standardized "
                           "scores on X and Y:"));
    EXPECT_TRUE(HasLine(s, " psi = 1.875 (difference of the z scores = -1.800)"));
    EXPECT_TRUE(HasLine(s, " Two-tailed probability = 0.076"));
    // The z difference over sqrt(2 - 2r): -1.8 / sqrt(0.8) = -2.012.
    EXPECT_TRUE(HasLine(s, " Effect size of the difference (Z-DCC) = -2.012"));
    // Task X alone shows a deficit (0.033 < 0.05), but the verdict also needs a significant
    // difference, and 0.076 is not.
    EXPECT_TRUE(HasLine(s, " Dissociation: No dissociation: the difference between the tasks is not significant "
                           "(two-tailed p = 0.076); a deficit on task X (one-tailed p = 0.033) and none on task Y "
                           "(one-tailed p = 0.424)."));
    // No limits for the standardized test, no sentence unless asked.
    for (const std::string& line : s) {
        EXPECT_EQ(line.find("limit"), std::string::npos) << line;
        EXPECT_EQ(line.find("The individual's scores"), std::string::npos) << line;
    }

    const std::vector<std::string> raw = DifferenceReportLines(Analyse(DifferenceScale::Raw, DifferenceMethod::Classical, true));
    EXPECT_TRUE(HasLine(raw, " Significance test on the difference between the individual's scores on X and Y (tasks on "
                             "one scale):"));
    EXPECT_TRUE(HasLine(raw, " t = -2.269"));
    EXPECT_TRUE(HasLine(raw, " Estimated percentage of control population whose difference lies below the individual's = 1.75%"));
    EXPECT_TRUE(HasLine(raw, " 95% lower confidence limit on the percentage = 0.08%"));
    EXPECT_TRUE(HasLine(raw, " 95% upper confidence limit on the percentage = 7.18%"));
    // The raw difference is 22 against 50 in the controls, with SD sqrt(225 + 100 - 2 * 0.6 * 15 *
    // 10) = 12.04, so z_D = -28 / 12.04 = -2.325. Dividing by sqrt(21 / 20) gives the t of -2.269.
    EXPECT_TRUE(HasLine(raw, " Effect size of the difference (z_D) = -2.325"));
    const auto sentence = std::find_if(raw.begin(), raw.end(),
                                       [](const std::string& l) { return l.rfind(" The individual's scores", 0) == 0; });
    // Must be fatal: the checks below dereference the iterator.
    ASSERT_NE(sentence, raw.end());
    EXPECT_NE(sentence->find("t(19) = -2.27, p = .035, two-tailed"), std::string::npos) << *sentence;
    EXPECT_NE(sentence->find("95% CI 0.08% to 7.18%"), std::string::npos) << *sentence;
    EXPECT_NE(sentence->find("a classical dissociation (a deficit on task X only)"), std::string::npos) << *sentence;
}

TEST(DifferenceOutput, ReportEchoesTheEntriesAsTyped)
{
    // Indexed in the order of the inputs: 1 is the mean on X, 7 is r. The typed forms differ from
    // how the numbers print (100 and 0.6), so only an echo of the text can match.
    DifferenceEntryTexts typed;
    typed[1] = "100.0";
    typed[7] = ".60";
    const std::vector<std::string> lines =
        DifferenceReportLines(Analyse(DifferenceScale::Standardized, DifferenceMethod::Classical), typed);
    EXPECT_TRUE(HasLine(lines, " Mean of controls on task X = 100.0"));
    EXPECT_TRUE(HasLine(lines, " Correlation between the tasks in the controls (r) = .60"));
    EXPECT_TRUE(HasLine(lines, " SD of controls on task X = 15"));  // not typed: the number's own text
}

TEST(DifferenceOutput, BayesianReportNamesPriorDrawsAndSeed)
{
    const std::vector<std::string> lines = DifferenceReportLines(Analyse(DifferenceScale::Raw, DifferenceMethod::Bayes));
    EXPECT_TRUE(HasLine(lines, " Bayesian estimate of the abnormality of the difference between the individual's scores "
                               "on X and Y (tasks on one scale), calibrated prior:"));
    EXPECT_TRUE(HasLine(lines, " (Bayesian estimate, calibrated prior: posterior mean and quantiles of 100000 draws, seed "
                               "314159)"));
    // Only the start of the line is matched, as the figure after it comes from the simulation.
    const bool credible = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind(" 95% lower credible limit on the percentage = ", 0) == 0;
    });
    EXPECT_TRUE(credible);
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind(" t = ", 0), std::string::npos) << line;
}
