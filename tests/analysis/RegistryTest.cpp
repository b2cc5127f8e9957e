// The registry of analyses and what every front end reads from it: the names, the inputs
// of a case with a group's members, the JSON keys each description declares against those
// its objects hold, one refusal for one rule in every analysis, the power in the direction
// of the effect, and the two-tailed test's power against the 30-digit references of
// tests/support/two_sided_power_references.py.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Analysis.h"
#include "CaseTable.h"
#include "JsonObjectReading.h"
#include "PowerAnalysis.h"
#include "RelativeCheck.h"
#include "TwoSidedPowerReferences.h"

namespace {

using Texts = std::vector<std::string>;

std::vector<std::string> Declared(const Analysis& a)
{
    return {a.jsonKeys.begin(), a.jsonKeys.end()};
}

// The entries of a case by input name; inputs not named are left empty.
std::vector<std::string> Entries(const Analysis& instance, const std::map<std::string, std::string>& byName)
{
    std::vector<std::string> entries;
    for (const AnalysisInput& input : instance.inputs) {
        const auto it = byName.find(std::string(input.name));
        entries.push_back(it == byName.end() ? std::string() : it->second);
    }
    return entries;
}

const Analysis& CaseOf(const Analysis& a)
{
    return a.group != nullptr ? WithMembers(a, a.group->windowCount) : a;
}

// The analysis's worked example, by input name.
std::map<std::string, std::string> Example(const Analysis& a)
{
    std::map<std::string, std::string> byName;
    const Analysis& instance = CaseOf(a);
    for (std::size_t i = 0; i < instance.inputs.size() && i < a.example.size(); ++i)
        byName[std::string(instance.inputs[i].name)] = std::string(a.example[i]);
    return byName;
}

}  // namespace

TEST(Registry, NamesAndOrder)
{
    std::vector<std::string> names;
    for (const Analysis* a : Analyses())
        names.emplace_back(a->name);
    ASSERT_GE(names.size(), 3U);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"case", "covariates", "power"}));
    for (const Analysis* a : Analyses()) {
        EXPECT_EQ(FindAnalysis(a->name), a);
        EXPECT_FALSE(a->caption.empty() || a->title.empty() || a->summary.empty()) << a->name;
        EXPECT_TRUE(a->compute && a->report && a->json && a->refusedJson) << a->name;
    }
    EXPECT_EQ(FindAnalysis("nonesuch"), nullptr);
}

// An input's option must not be one of the front ends' own, nor two inputs share a name.
TEST(Registry, InputNamesAreUniqueAndFreeOfTheFrontEndsOptions)
{
    const std::set<std::string> frontEnd = {"label", "error", "table", "output", "format", "progress", "notes",
                                            "help",  "version", "level", "interval", "method", "draws", "seed",
                                            "effect-size", "sentence"};
    for (const Analysis* a : Analyses()) {
        const Analysis& all = a->group != nullptr ? WithMembers(*a, a->group->most) : *a;
        std::set<std::string> seen;
        for (const AnalysisInput& input : all.inputs) {
            EXPECT_TRUE(seen.insert(OptionText(input.name)).second) << a->name << ": " << input.name;
            EXPECT_EQ(frontEnd.count(OptionText(input.name)), 0U) << a->name << ": " << input.name;
            EXPECT_FALSE(input.label.empty()) << input.name;
        }
        for (const AnalysisChoice& choice : a->choices)
            EXPECT_EQ(frontEnd.count(OptionText(choice.name)), 0U) << choice.name;
    }
}

TEST(Registry, GroupMembersAreNumberedInNamesLabelsAndKeys)
{
    const Analysis& two = WithMembers(*FindAnalysis("covariates"), 2);
    ASSERT_EQ(two.inputs.size(), 4U + 2 * 4 + 1);
    EXPECT_EQ(two.groupCount, 2);
    EXPECT_EQ(two.inputs[4].name, "covariate_1_mean");
    EXPECT_EQ(two.inputs[9].name, "covariate_2_sd");
    EXPECT_EQ(two.inputs[9].label, "Covariate 2, control SD:");
    EXPECT_EQ(two.inputs[9].key, "txtSd2");
    EXPECT_EQ(two.inputs[12].name, "covariate_correlation_1_2");
    EXPECT_EQ(two.inputs[12].label, "Correlation of covariates 1 and 2:");
    EXPECT_EQ(two.inputs[12].key, "txtR12");
    EXPECT_EQ(&WithMembers(*FindAnalysis("covariates"), 2), &two);  // one description a count
    EXPECT_THROW(WithMembers(*FindAnalysis("covariates"), 6), std::out_of_range);
    EXPECT_EQ(&WithMembers(*FindAnalysis("power"), 0), FindAnalysis("power"));
    EXPECT_THROW(WithMembers(*FindAnalysis("power"), 1), std::out_of_range);
}

// The keys a computed object holds come in the declared order, and a refused case's
// object holds every declared key: the help and the man page list exactly these.
TEST(Registry, JsonKeysAreTheDeclaredOnes)
{
    for (const Analysis* a : Analyses()) {
        SCOPED_TRACE(std::string(a->name));
        const Analysis& instance = CaseOf(*a);
        ASSERT_EQ(a->example.size(), instance.inputs.size());
        const OneCaseOutcome outcome = RunOneCase(instance, Entries(instance, Example(*a)));
        ASSERT_TRUE(outcome.Computed()) << outcome.refusal;
        const std::vector<std::string> declared = Declared(*a);
        const std::vector<std::string> held = JsonKeys(a->json(outcome.result));
        EXPECT_TRUE(std::includes(declared.begin(), declared.end(), held.begin(), held.end(),
                                  [&](const std::string& x, const std::string& y) {
                                      return std::find(declared.begin(), declared.end(), x) <
                                             std::find(declared.begin(), declared.end(), y);
                                  }));
        for (const std::string& key : held)
            EXPECT_NE(std::find(declared.begin(), declared.end(), key), declared.end()) << key;
        EXPECT_EQ(JsonKeys(a->refusedJson({})), declared);
    }
}

// One rule, one refusal: a sample size beyond 32 bits in every analysis that takes one
// (the three of today).
TEST(Registry, OneRuleGivesOneRefusalEverywhere)
{
    int refused = 0;
    for (const Analysis* a : Analyses()) {
        const Analysis& instance = CaseOf(*a);
        std::map<std::string, std::string> entries = Example(*a);
        if (entries.count("n") == 0)
            continue;
        entries["n"] = "3000000000";
        EXPECT_EQ(RunOneCase(instance, Entries(instance, entries)).refusal,
                  "n: must be a whole number from 2 to 2147483647 (got 3000000000)")
            << a->name;
        ++refused;
    }
    EXPECT_GE(refused, 3);
}

// A distance the distribution library cannot take as a noncentrality is refused by its
// rule, never by the library's words.
TEST(PowerAnalysis, EffectBeyondItsRangeIsRefusedByItsRule)
{
    const Analysis& power = PowerAnalysis();
    EXPECT_EQ(RunOneCase(power, Texts{"0.05", "99999999999999999999", "20", ""}).refusal,
              "effect: must lie from -1000 to 1000 (got 99999999999999999999)");
    EXPECT_EQ(RunOneCase(power, Texts{"0.05", "-1000.5", "", "0.8"}).refusal,
              "effect: must lie from -1000 to 1000 (got -1000.5)");
    // At the ends and the largest sample size the powers are computed.
    for (const char* effect : {"-1000", "1000"}) {
        const OneCaseOutcome end = RunOneCase(power, Texts{"0.05", effect, "2147483647", "0.9"});
        ASSERT_TRUE(end.Computed()) << end.refusal;
        EXPECT_EQ(end.result.fields[0], 1.0);
    }
}

TEST(PowerAnalysis, AnExcessHasThePowerOfADeficitOfTheSameSize)
{
    const Analysis& power = PowerAnalysis();
    for (const char* alternative : {"one-sided", "two-sided"}) {
        AnalysisOptions options;
        options.choices.emplace_back("alternative", alternative);
        const OneCaseOutcome above = RunOneCase(power, Texts{"0.05", "1.5", "50", "0.3"}, std::nullopt, options);
        const OneCaseOutcome below = RunOneCase(power, Texts{"0.05", "-1.5", "50", "0.3"}, std::nullopt, options);
        ASSERT_TRUE(above.Computed() && below.Computed()) << above.refusal << below.refusal;
        EXPECT_EQ(above.result.fields, below.result.fields) << alternative;
        // The report says which test.
        const std::string test = std::string(alternative) == "one-sided"
                                     ? " The test: one-tailed, in the direction of the effect (of an excess, a score "
                                       "above the controls)"
                                     : " The test: two-tailed, alpha / 2 = 0.0250 in each tail";
        EXPECT_NE(std::find(above.reportLines.begin(), above.reportLines.end(), test), above.reportLines.end())
            << alternative;
    }
    // The one-tailed test of an excess at n = 50: the single case's test in that direction
    // (0.4285 and 0.2031, the deficit's values of the references' route).
    const OneCaseOutcome excess = RunOneCase(power, Texts{"0.05", "1.5", "50", ""});
    EXPECT_NEAR(*excess.result.fields[0], 0.4285, 5e-5);
    EXPECT_NEAR(*excess.result.fields[1], 0.2031, 5e-5);
}

TEST(PowerAnalysis, TwoTailedPowersAgainstThirtyDigitReferences)
{
    const Analysis& power = PowerAnalysis();
    AnalysisOptions twoSided;
    twoSided.choices.emplace_back("alternative", "two-sided");
    for (const TwoSidedPowerReference& ref : TwoSidedPowerReferences) {
        SCOPED_TRACE(ref.name);
        const OneCaseOutcome outcome = RunOneCase(
            power, Texts{JsonNumber(ref.alpha), JsonNumber(ref.effect), std::to_string(ref.n), ""}, std::nullopt, twoSided);
        ASSERT_TRUE(outcome.Computed()) << outcome.refusal;
        const JsonValue::Object object = power.json(outcome.result);
        EXPECT_TRUE(Relative(JsonNumberAt(object, "power_random_case"), ref.power_random_case, 1e-9));
        EXPECT_TRUE(Relative(JsonNumberAt(object, "power_fixed_score"), ref.power_fixed_score, 1e-9));
        EXPECT_TRUE(Relative(JsonNumberAt(object, "ceiling"), ref.ceiling, 1e-12));
        EXPECT_EQ(JsonText(object.back().second), "\"two-sided\"");
    }
    for (const TwoSidedControlsReference& ref : TwoSidedControlsReferences) {
        SCOPED_TRACE(ref.name);
        const OneCaseOutcome outcome =
            RunOneCase(power, Texts{JsonNumber(ref.alpha), JsonNumber(ref.effect), "", JsonNumber(ref.target)}, std::nullopt,
                       twoSided);
        ASSERT_TRUE(outcome.Computed()) << outcome.refusal;
        const JsonValue::Object object = power.json(outcome.result);
        EXPECT_EQ(JsonNumberAt(object, "n_random_case"), ref.n_random_case);
        EXPECT_EQ(JsonNumberAt(object, "n_fixed_score"), ref.n_fixed_score);
    }
}
