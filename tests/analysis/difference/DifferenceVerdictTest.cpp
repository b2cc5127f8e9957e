// The verdict on dissociation on clear cases of each kind. Each row's z scores put every
// test far from the 0.05 line (the p-values in the comments are the classical ones), so
// the verdict does not hang on a rounding.
#include <gtest/gtest.h>

#include "Difference.h"

namespace {

struct VerdictRow {
    const char* name;
    DifferenceInputs inputs;
    DifferenceScale scale;
    ImpairedSide impairedX;
    ImpairedSide impairedY;
    Dissociation expected;
    const char* words;  // the start of the verdict
};

// n 20, X 100 / 15, Y 50 / 10, r 0.5: z_x = (score_x - 100) / 15, z_y = (score_y - 50) / 10.
DifferenceInputs Scores(double scoreX, double scoreY, double r = 0.5)
{
    return {20, 100, 15, scoreX, 50, 10, scoreY, r};
}

constexpr auto Low = ImpairedSide::Low;
constexpr auto High = ImpairedSide::High;
constexpr auto Std = DifferenceScale::Standardized;
constexpr auto Raw = DifferenceScale::Raw;

}  // namespace

TEST(DifferenceVerdict, ClearCasesOfEachKind)
{
    const VerdictRow rows[] = {
        // z_x -3 (p < .002), z_y 0.2, D -3.2: psi about 3.1, two-tailed p < .01.
        {"deficit on X only", Scores(55, 52), Std, Low, Low, Dissociation::Classical,
         "Classical dissociation: a deficit on task X"},
        {"deficit on Y only", Scores(103, 20), Std, Low, Low, Dissociation::Classical,
         "Classical dissociation: a deficit on task Y"},
        // z_x -6, z_y -2.2 (p about .02), D -3.8: both deficits, the difference significant.
        {"deficits on both, far apart", Scores(10, 28), Std, Low, Low, Dissociation::Strong,
         "Strong dissociation: deficits on task X"},
        // z_x -3, z_y -3: both deficits, no difference.
        {"deficits on both, alike", Scores(55, 20), Std, Low, Low, Dissociation::None,
         "No dissociation: the difference between the tasks is not significant"},
        // z_x 1, z_y -1 with r 0.9: D 2, psi about 4.2, but no deficit.
        {"significant difference, no deficit", Scores(115, 40, 0.9), Std, Low, Low, Dissociation::None,
         "No dissociation: no deficit on task X"},
        // The worked case: a deficit on X (p .033), difference p .076 standardized.
        {"worked case, standardized", {20, 100, 15, 70, 50, 10, 48, 0.6}, Std, Low, Low, Dissociation::None,
         "No dissociation: the difference between the tasks is not significant"},
        // ... and p .035 on one scale.
        {"worked case, one scale", {20, 100, 15, 70, 50, 10, 48, 0.6}, Raw, Low, Low, Dissociation::Classical,
         "Classical dissociation: a deficit on task X"},
        // z_x +3 is a deficit only when higher scores are worse on X.
        {"high score, higher is worse", Scores(145, 48), Std, High, Low, Dissociation::Classical,
         "Classical dissociation: a deficit on task X"},
        {"high score, lower is worse", Scores(145, 48), Std, Low, Low, Dissociation::None,
         "No dissociation: no deficit on task X"},
        // z_x -3 is no deficit when higher scores are worse on X.
        {"low score, higher is worse", Scores(55, 52), Std, High, Low, Dissociation::None,
         "No dissociation: no deficit on task X"},
        {"both high, both worse high", Scores(190, 72), Std, High, High, Dissociation::Strong,
         "Strong dissociation: deficits on task X"},
    };
    for (const VerdictRow& row : rows) {
        SCOPED_TRACE(row.name);
        DifferenceOptions options;
        options.scale = row.scale;
        options.impairedX = row.impairedX;
        options.impairedY = row.impairedY;
        const CheckedDifference outcome = AnalyseDifference(row.inputs, options);
        ASSERT_TRUE(outcome.ok()) << outcome.refusal->message;
        EXPECT_EQ(outcome.value->dissociation, row.expected) << outcome.value->verdict;
        EXPECT_EQ(outcome.value->verdict.rfind(row.words, 0), 0u) << outcome.value->verdict;
    }
}

// The Bayesian method's verdict uses its own two-tailed p.
TEST(DifferenceVerdict, BayesianMethodUsesItsOwnProbability)
{
    DifferenceOptions options;
    options.method = DifferenceMethod::Bayes;
    options.draws = 200000;
    const CheckedDifference classical = AnalyseDifference(Scores(55, 52), {});
    const CheckedDifference bayes = AnalyseDifference(Scores(55, 52), options);
    ASSERT_TRUE(classical.ok() && bayes.ok());
    EXPECT_NE(bayes.value->twoTailed, classical.value->twoTailed);
    EXPECT_LT(bayes.value->twoTailed, 0.05);
    EXPECT_EQ(bayes.value->dissociation, Dissociation::Classical);
    // Deficits stay those of each task's classical test.
    EXPECT_EQ(bayes.value->x.oneTailed, classical.value->x.oneTailed);
}
