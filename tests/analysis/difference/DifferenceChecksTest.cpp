// The refusals of the difference between two tasks: each names the input, the rule and
// the value; the first rule broken, in the order of the inputs, is the one reported.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Difference.h"
#include "DifferenceJson.h"

namespace {

// Checks which inputs and options are refused, with what words, and which edge values pass. The
// cases start from this one valid set of inputs; small helpers copy it with a single field
// replaced, or build options with a single setting changed, so a refusal can only come from that
// change. The table of refusals goes through both the check alone and the full analysis, which
// must give the same message. The last test covers inputs that are acceptable one by one but
// overflow when combined.
const DifferenceInputs Worked{20, 100, 15, 70, 50, 10, 48, 0.6};
constexpr double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::nan("");

// One refusal expected: the input's name as the message prints it, and the rule in the exact words
// of the message.
struct RefusalRow {
    const char* name;
    DifferenceInputs inputs;
    DifferenceOptions options;
    const char* input;
    const char* rule;
};

// The field is chosen by a pointer to member, so one helper serves all eight inputs. It changes a
// copy, and Worked stays valid for the next row.
DifferenceInputs With(double DifferenceInputs::*field, double value)
{
    DifferenceInputs in = Worked;
    in.*field = value;
    return in;
}

// The method has to be set along with the draws, because a classical analysis accepts even 0
// draws.
DifferenceOptions Bayes(int64_t draws)
{
    DifferenceOptions o;
    o.method = DifferenceMethod::Bayes;
    o.draws = draws;
    return o;
}

DifferenceOptions Level(double level)
{
    DifferenceOptions o;
    o.levelPercent = level;
    return o;
}

}  // namespace

TEST(DifferenceChecks, EachRefusalNamesInputRuleAndValue)
{
    // A NaN breaks the finite rule and the range rule of its input at once; the rows for n and r
    // expect the finite rule, so that one must be tested first. 4294967296 is 2^32, whole but
    // above the largest 32-bit signed integer.
    const RefusalRow rows[] = {
        {"n below 4", With(&DifferenceInputs::n, 3), {}, "n", "a whole number from 4 to 2147483647"},
        {"n not whole", With(&DifferenceInputs::n, 10.5), {}, "n", "a whole number from 4 to 2147483647"},
        {"n beyond 32 bits", With(&DifferenceInputs::n, 4294967296.0), {}, "n", "a whole number from 4 to 2147483647"},
        {"n not a number", With(&DifferenceInputs::n, NaN), {}, "n", "a finite number"},
        {"mean_x infinite", With(&DifferenceInputs::meanX, Inf), {}, "mean_x", "a finite number"},
        {"sd_x zero", With(&DifferenceInputs::sdX, 0), {}, "sd_x", "above 0"},
        {"sd_x negative", With(&DifferenceInputs::sdX, -1), {}, "sd_x", "above 0"},
        {"score_x minus infinite", With(&DifferenceInputs::scoreX, -Inf), {}, "score_x", "a finite number"},
        {"mean_y not a number", With(&DifferenceInputs::meanY, NaN), {}, "mean_y", "a finite number"},
        {"sd_y zero", With(&DifferenceInputs::sdY, 0), {}, "sd_y", "above 0"},
        {"score_y infinite", With(&DifferenceInputs::scoreY, Inf), {}, "score_y", "a finite number"},
        {"r at 1", With(&DifferenceInputs::r, 1), {}, "r", "strictly between -1 and 1"},
        {"r at -1", With(&DifferenceInputs::r, -1), {}, "r", "strictly between -1 and 1"},
        {"r beyond 1", With(&DifferenceInputs::r, 1.5), {}, "r", "strictly between -1 and 1"},
        {"r not a number", With(&DifferenceInputs::r, NaN), {}, "r", "a finite number"},
        {"level below 50", Worked, Level(20), "level", "between 50 and 99.9"},
        {"level above 99.9", Worked, Level(99.95), "level", "between 50 and 99.9"},
        {"no draws", Worked, Bayes(0), "draws", "between 1 and 100000000"},
        {"too many draws", Worked, Bayes(100000001), "draws", "between 1 and 100000000"},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<DifferenceRefusal> refusal = CheckDifference(row.inputs, row.options);
        // Stops the test here when nothing was refused, since the lines below dereference the
        // refusal.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->input, row.input);
        EXPECT_EQ(refusal->rule, row.rule);
        // The brackets matter for short names: a bare "n" or "r" would be found in almost any
        // sentence.
        EXPECT_NE(refusal->message.find(std::string("(") + row.input + ")"), std::string::npos) << refusal->message;
        EXPECT_NE(refusal->message.find(row.rule), std::string::npos) << refusal->message;
        // The analysis has to run the same check and pass its refusal on unchanged, with no result
        // beside it.
        const CheckedDifference outcome = AnalyseDifference(row.inputs, row.options);
        EXPECT_FALSE(outcome.ok());
        ASSERT_TRUE(outcome.refusal.has_value());
        EXPECT_EQ(outcome.refusal->message, refusal->message);
    }
}

// The table looks only for fragments, so the whole sentence is fixed here, including how the value
// prints: -1 without trailing zeros, and a NaN in words.
TEST(DifferenceChecks, MessagesReadAsSentencesWithTheValue)
{
    EXPECT_EQ(CheckDifference(With(&DifferenceInputs::sdX, -1), {})->message,
              "The SD of task X (sd_x) must be above 0; it is -1.");
    EXPECT_EQ(CheckDifference(With(&DifferenceInputs::n, 3), {})->message,
              "The number of controls (n) must be a whole number from 4 to 2147483647; it is 3.");
    EXPECT_EQ(CheckDifference(With(&DifferenceInputs::r, 1), {})->message,
              "The correlation of the tasks (r) must be strictly between -1 and 1; it is 1.");
    EXPECT_EQ(CheckDifference(With(&DifferenceInputs::scoreY, NaN), {})->message,
              "The score on task Y (score_y) must be a finite number; it is not a number.");
    // The offending value is also kept as a number, so a caller need not read it out of the
    // message.
    const std::optional<DifferenceRefusal> refusal = CheckDifference(With(&DifferenceInputs::sdY, -2.5), {});
    EXPECT_EQ(refusal->value, -2.5);
}

TEST(DifferenceChecks, EdgesThatAreAccepted)
{
    // 4 and both ends of the level range are themselves allowed, whereas r may only come near -1
    // and 1.
    EXPECT_FALSE(CheckDifference(With(&DifferenceInputs::n, 4), {}));
    EXPECT_FALSE(CheckDifference(With(&DifferenceInputs::r, -0.999999), {}));
    EXPECT_FALSE(CheckDifference(With(&DifferenceInputs::r, 0.999999), {}));
    // Any SD above 0 passes, however small; the overflow test below relies on this.
    EXPECT_FALSE(CheckDifference(With(&DifferenceInputs::sdX, 1e-300), {}));
    EXPECT_FALSE(CheckDifference(Worked, Level(50)));
    EXPECT_FALSE(CheckDifference(Worked, Level(99.9)));
    // Draws only matter to the Bayesian method.
    DifferenceOptions classical;
    classical.draws = 0;
    EXPECT_FALSE(CheckDifference(Worked, classical));
    EXPECT_FALSE(CheckDifference(Worked, Bayes(1)));
}

// Scores so far out that the statistics overflow are refused, not answered with infinities.
TEST(DifferenceChecks, NumbersTooLargeToAnalyseAreRefused)
{
    // Both values pass their own rules, being finite and above 0. The z of task X is about 1.7e308
    // / 1e-300, far beyond the largest double near 1.8e308, so it becomes infinite and the refusal
    // has to come from the computed statistics.
    DifferenceInputs in = Worked;
    in.scoreX = 1.7e308;
    in.sdX = 1e-300;
    const CheckedDifference outcome = AnalyseDifference(in, {});
    EXPECT_FALSE(outcome.ok());
    ASSERT_TRUE(outcome.refusal.has_value());
    EXPECT_NE(outcome.refusal->message.find("too large"), std::string::npos) << outcome.refusal->message;
}
