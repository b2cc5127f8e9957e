// Tests of the effect size and of the limits at any level and kind.
//
// Sources of the expected numbers:
// - The published worked example for these limits (mean 100, SD 15, n 10, score 70), to
//   the digits it gives.
// - 30-digit references made by tests/support/effect_limits_reference.py (mpmath; the
//   non-central t distribution function by quadrature over the chi-square variable, the
//   noncentrality by bisection and Newton's method, every root checked by a second route
//   over the chi variable); its output is tests/support/effect_limits_reference.txt,
//   copied into the table below. Checked within 1e-9 relative.
// - Identities: at 95% two-sided the limits are the report's (ComputeConfidenceLimits) to
//   the last bit; a one-sided limit at L is the two-sided one at 2L - 100; the percentage
//   limits are 100 Phi of the effect-size limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>

#include "ConfidenceLimits.h"
#include "EdgeNumberReferences.h"
#include "EffectSize.h"
#include "RelativeCheck.h"
#include "SingleCase.h"
#include "distrib.h"

namespace {

using stats::real;

// ---------------------------------------------------------------------------
// The worked example, to the published digits
// ---------------------------------------------------------------------------

TEST(EffectLimits, WorkedExampleToThePublishedDigits)
{
    // t = -1.9069, one-tailed p 0.04445, percentage below 4.4449, effect size -2.000.
    const SingleCaseResult r = AnalyseSingleCase(100, 15, 10, 70);
    // The expected t follows from the inputs: (70 - 100) / (15 * sqrt(1 + 1/10)) = -2 / 1.048809 =
    // -1.9069. The tolerance is half a unit of the last published digit, so a result that rounds
    // to another fourth decimal fails.
    EXPECT_NEAR(r.TValue, -1.9069, 0.00005);
    // One-tailed p is a proportion and PercentBelow is a percentage. For a score below the mean
    // they describe the same tail, so 0.04445 and 4.4449 are one number given to different digits,
    // and each has its own half-unit tolerance.
    EXPECT_NEAR(r.OneTailedP, 0.04445, 0.000005);
    EXPECT_NEAR(r.PercentBelow, 4.4449, 0.00005);
    // Exact equality is right here: the inputs are whole numbers and (70 - 100) / 15 is exactly
    // -2, which a double holds without rounding.
    EXPECT_EQ(EffectSize(100, 15, 70), -2.0);

    // One published line. A NaN cell means that the source gives no figure, and the loop below
    // skips that check, so a row can carry percentages without effect sizes or only one side of
    // the interval.
    struct Row {
        double level;
        IntervalKind kind;
        double lowerPct, upperPct, lowerEffect, upperEffect;  // NaN: not given
        double pctTolerance;                                  // half a unit of the last digit
    };
    // NaN compares unequal even to itself, so the cells have to be tested with std::isnan and
    // never with ==.
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Each percentage tolerance fits the digits published: 0.00005 for four decimals, 0.005 for
    // two. The last row agrees with the 90% two-sided one, since 14.8126 differs from 14.81 by
    // 0.0026, which is inside 0.005.
    const Row rows[] = {
        {95, IntervalKind::TwoSided, 0.1024, 18.8375, -3.0833, -0.8839, 0.00005},
        {90, IntervalKind::TwoSided, 0.1912, 14.8126, none, none, 0.00005},
        {99, IntervalKind::TwoSided, 0.0268, 28.1328, none, none, 0.00005},
        // "so the one-sided 95% upper limit is 14.81%"
        {95, IntervalKind::Upper, none, 14.81, none, none, 0.005},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.level) + (row.kind == IntervalKind::Upper ? " upper" : " two-sided"));
        // The level is passed as a percentage, 95 and not 0.95. The arguments run mean, SD, sample
        // size, score, level, kind; the first four are all numbers, so swapping two of them would
        // still compile.
        const EffectLimits l = ClassicalEffectLimits(100, 15, 10, 70, row.level, row.kind);
        // This guard does more than skip a missing figure. In the Upper row the lower limit is an
        // empty optional, and dereferencing that would be undefined behaviour; its NaN cell keeps
        // the line below from running.
        if (!std::isnan(row.lowerPct)) {
            EXPECT_NEAR(*l.percent.lower, row.lowerPct, row.pctTolerance);
        }
        if (!std::isnan(row.upperPct)) {
            EXPECT_NEAR(*l.percent.upper, row.upperPct, row.pctTolerance);
        }
        // The effect-size limits are published to four decimals wherever they appear, so their
        // tolerance is fixed and does not come from the row.
        if (!std::isnan(row.lowerEffect)) {
            EXPECT_NEAR(*l.effect.lower, row.lowerEffect, 0.00005);
        }
        if (!std::isnan(row.upperEffect)) {
            EXPECT_NEAR(*l.effect.upper, row.upperEffect, 0.00005);
        }
    }
}

// ---------------------------------------------------------------------------
// 30-digit references
// ---------------------------------------------------------------------------

const real None = std::numeric_limits<real>::quiet_NaN();

// One reference interval, for both the effect size and the percentage. The rows "above the mean"
// mirror those of "n 20": the score 130 lies as far above 100 as 70 lies below, so limits change
// sign and swap sides (-1.47497 becomes 1.47497) and percentages become 100 minus the other
// (7.01102 becomes 92.98898).
struct ReferenceRow {
    // Goes into the failure trace. The numbers alone would not tell which row failed, because the
    // same limits occur in several rows.
    const char* name;
    double mean, sd;
    int32_t n;
    double score;
    IntervalKind kind;
    double level;
    // None marks the side that a one-sided interval leaves out. It must stand in the effect and
    // the percentage column of that side together, because the tests treat the two as a pair. The
    // L suffix keeps the literals from being rounded to double before they reach real.
    real effectLower, effectUpper;
    real percentLower, percentUpper;
};

// tests/support/effect_limits_reference.txt, row for row.
const ReferenceRow References[] = {
    {"worked example, two-sided 80.0", 100.0, 15.0, 10, 70.0, IntervalKind::TwoSided, 80.0,
     -2.67468182333880604345904463201L, -1.23349517413060092275847951181L,
     0.374001014475756340327605780992L, 10.8695538047870079255323070091L},
    {"worked example, two-sided 90.0", 100.0, 15.0, 10, 70.0, IntervalKind::TwoSided, 90.0,
     -2.89230941949589490029184968013L, -1.04450482695454414032178602211L,
     0.191210557856371436343232151264L, 14.812594356369409542470021493L},
    {"worked example, two-sided 95.0", 100.0, 15.0, 10, 70.0, IntervalKind::TwoSided, 95.0,
     -3.08331397813256765296279893545L, -0.883901312897711431228849539761L,
     0.102354523971786457520177224028L, 18.8374744220362153969578222684L},
    {"worked example, two-sided 99.0", 100.0, 15.0, 10, 70.0, IntervalKind::TwoSided, 99.0,
     -3.4621855202673229275903922484L, -0.578900250414338354133159421899L,
     0.0267903839774090098793576001386L, 28.1328240615021864426909124938L},
    {"worked example, two-sided 99.9", 100.0, 15.0, 10, 70.0, IntervalKind::TwoSided, 99.9,
     -3.91018248494817928050703726451L, -0.239321340274305607709616701917L,
     0.00461132097002804746543404011041L, 40.5428209492236737271015035735L},
    {"worked example, lower 95.0", 100.0, 15.0, 10, 70.0, IntervalKind::Lower, 95.0,
     -2.89230941949589490029184968013L, None,
     0.191210557856371436343232151264L, None},
    {"worked example, upper 95.0", 100.0, 15.0, 10, 70.0, IntervalKind::Upper, 95.0,
     None, -1.04450482695454414032178602211L,
     None, 14.812594356369409542470021493L},
    {"n 20, two-sided 80.0", 100.0, 15.0, 20, 70.0, IntervalKind::TwoSided, 80.0,
     -2.48064769987278434981488687818L, -1.47497084221332027728678481863L,
     0.655719593907171184352151516193L, 7.01101913224507178205613598348L},
    {"n 20, two-sided 90.0", 100.0, 15.0, 20, 70.0, IntervalKind::TwoSided, 90.0,
     -2.62937303048359731471130882027L, -1.33922135255544487756310590343L,
     0.427712345634476032921074235321L, 9.02493115853637665982364668992L},
    {"n 20, two-sided 95.0", 100.0, 15.0, 20, 70.0, IntervalKind::TwoSided, 95.0,
     -2.75947813781537447880575719041L, -1.22294610212281299785316881141L,
     0.289468803238924549929379179601L, 11.0675027089145379996715009167L},
    {"n 20, two-sided 99.0", 100.0, 15.0, 20, 70.0, IntervalKind::TwoSided, 99.0,
     -3.01658801211800070268356972716L, -0.999693147958469945159211514818L,
     0.127818497052654295015471359835L, 15.8729514534027037666959692411L},
    {"n 20, two-sided 99.9", 100.0, 15.0, 20, 70.0, IntervalKind::TwoSided, 99.9,
     -3.31934824227767986880514638979L, -0.747322122104427518005428308012L,
     0.0451139159902487701868460519324L, 22.7434571026711712088594315016L},
    {"n 20, lower 95.0", 100.0, 15.0, 20, 70.0, IntervalKind::Lower, 95.0,
     -2.62937303048359731471130882027L, None,
     0.427712345634476032921074235321L, None},
    {"n 20, upper 95.0", 100.0, 15.0, 20, 70.0, IntervalKind::Upper, 95.0,
     None, -1.33922135255544487756310590343L,
     None, 9.02493115853637665982364668992L},
    {"n 3, two-sided 80.0", 100.0, 15.0, 3, 70.0, IntervalKind::TwoSided, 80.0,
     -3.22268710606397238323381325179L, -0.429120811870878752537981073301L,
     0.0634970970109374982633846664321L, 33.3917653686890463154742854677L},
    {"n 3, two-sided 90.0", 100.0, 15.0, 3, 70.0, IntervalKind::TwoSided, 90.0,
     -3.69058247756131430302286668619L, -0.116582525207164297183321487792L,
     0.0111870563374813997653165957991L, 45.3595443073931038722517248375L},
    {"n 3, two-sided 95.0", 100.0, 15.0, 3, 70.0, IntervalKind::TwoSided, 95.0,
     -4.1054945945973940848907629036L, 0.14156417860223157164510358027L,
     0.00201725359312406041614564709997L, 55.628786837983284592046654665L},
    {"n 3, two-sided 99.0", 100.0, 15.0, 3, 70.0, IntervalKind::TwoSided, 99.0,
     -4.93617221380027439141570156849L, 0.618473822646147143467672838319L,
     0.0000398353814402346651273199653934L, 73.1868475855314214031599092241L},
    {"n 3, two-sided 99.9", 100.0, 15.0, 3, 70.0, IntervalKind::TwoSided, 99.9,
     -5.92546987376805263624750945549L, 1.13805321087368881881379684556L,
     0.000000155702836297685924988736913947L, 87.2450868014226047204441183701L},
    {"n 3, lower 95.0", 100.0, 15.0, 3, 70.0, IntervalKind::Lower, 95.0,
     -3.69058247756131430302286668619L, None,
     0.0111870563374813997653165957991L, None},
    {"n 3, upper 95.0", 100.0, 15.0, 3, 70.0, IntervalKind::Upper, 95.0,
     None, -0.116582525207164297183321487792L,
     None, 45.3595443073931038722517248375L},
    {"above the mean, two-sided 80.0", 100.0, 15.0, 20, 130.0, IntervalKind::TwoSided, 80.0,
     1.47497084221332027728678481863L, 2.48064769987278434981488687818L,
     92.9889808677549282179438640165L, 99.3442804060928288156478484838L},
    {"above the mean, two-sided 90.0", 100.0, 15.0, 20, 130.0, IntervalKind::TwoSided, 90.0,
     1.33922135255544487756310590343L, 2.62937303048359731471130882027L,
     90.9750688414636233401763533101L, 99.5722876543655239670789257647L},
    {"above the mean, two-sided 95.0", 100.0, 15.0, 20, 130.0, IntervalKind::TwoSided, 95.0,
     1.22294610212281299785316881141L, 2.75947813781537447880575719041L,
     88.9324972910854620003284990833L, 99.7105311967610754500706208204L},
    {"above the mean, two-sided 99.0", 100.0, 15.0, 20, 130.0, IntervalKind::TwoSided, 99.0,
     0.999693147958469945159211514818L, 3.01658801211800070268356972716L,
     84.1270485465972962333040307589L, 99.8721815029473457049845286402L},
    {"above the mean, two-sided 99.9", 100.0, 15.0, 20, 130.0, IntervalKind::TwoSided, 99.9,
     0.747322122104427518005428308012L, 3.31934824227767986880514638979L,
     77.2565428973288287911405684984L, 99.9548860840097512298131539481L},
    {"above the mean, lower 95.0", 100.0, 15.0, 20, 130.0, IntervalKind::Lower, 95.0,
     1.33922135255544487756310590343L, None,
     90.9750688414636233401763533101L, None},
    {"above the mean, upper 95.0", 100.0, 15.0, 20, 130.0, IntervalKind::Upper, 95.0,
     None, 2.62937303048359731471130882027L,
     None, 99.5722876543655239670789257647L},
    {"near the mean, two-sided 80.0", 10.0, 2.0, 5, 10.5, IntervalKind::TwoSided, 80.0,
     -0.348331064958390525842757179306L, 0.818585117223172383116825462167L,
     36.3795783238511366615817361078L, 79.3488419472892264790823900728L},
    {"near the mean, two-sided 90.0", 10.0, 2.0, 5, 10.5, IntervalKind::TwoSided, 90.0,
     -0.513519963658807509829579578809L, 0.984205030416403956917647200991L,
     30.3793824838264644965154177041L, 83.7492643536690494929140510901L},
    {"near the mean, two-sided 95.0", 10.0, 2.0, 5, 10.5, IntervalKind::TwoSided, 95.0,
     -0.656754962674198314477452945922L, 1.12789986835141148770035229604L,
     25.5669243655120274827348760772L, 87.031889525467518960862864125L},
    {"near the mean, two-sided 99.0", 10.0, 2.0, 5, 10.5, IntervalKind::TwoSided, 99.0,
     -0.93658926876529356273171153996L, 1.40886209284606968757070048632L,
     17.4484937062953861728504309872L, 92.0562024827981705953768705875L},
    {"near the mean, two-sided 99.9", 10.0, 2.0, 5, 10.5, IntervalKind::TwoSided, 99.9,
     -1.26115100518656217049142043246L, 1.73510901529465123024265080282L,
     10.3627223493532640561411836873L, 95.8639251107638022536296368351L},
    {"near the mean, lower 95.0", 10.0, 2.0, 5, 10.5, IntervalKind::Lower, 95.0,
     -0.513519963658807509829579578809L, None,
     30.3793824838264644965154177041L, None},
    {"near the mean, upper 95.0", 10.0, 2.0, 5, 10.5, IntervalKind::Upper, 95.0,
     None, 0.984205030416403956917647200991L,
     None, 83.7492643536690494929140510901L},
};

// Relative accuracy asked of every limit.
constexpr real ReferenceTolerance = 1e-9L;

// The error is measured relative to the reference because the percentages span many orders of
// magnitude. For n 3 at 99.9% the lower percentage is about 1.557e-7, so 1e-9 relative allows an
// error of only about 1.6e-16 there; an absolute tolerance that suits 87.245 would accept nearly
// anything in its place.
TEST(EffectLimits, MatchThirtyDigitReferencesWithin1e9Relative)
{
    for (const ReferenceRow& row : References) {
        SCOPED_TRACE(row.name);
        const EffectLimits l = ClassicalEffectLimits(row.mean, row.sd, row.n, row.score, row.level, row.kind);
        // Which sides exist is settled before any value is read: a limit must be present exactly
        // where the table has a number. These are ASSERTs, so a mismatch ends the whole test at
        // this row and the later rows are not compared.
        ASSERT_EQ(l.effect.lower.has_value(), !std::isnan(row.effectLower));
        ASSERT_EQ(l.effect.upper.has_value(), !std::isnan(row.effectUpper));
        ASSERT_EQ(l.percent.lower.has_value(), !std::isnan(row.percentLower));
        ASSERT_EQ(l.percent.upper.has_value(), !std::isnan(row.percentUpper));
        // Testing the effect limit alone is enough to dereference the percentage too. The
        // assertions above tie each optional to its table cell, and the table leaves out both
        // cells of a side or neither.
        if (l.effect.lower) {
            EXPECT_TRUE(Relative(*l.effect.lower, row.effectLower, ReferenceTolerance)) << "effect lower";
            EXPECT_TRUE(Relative(*l.percent.lower, row.percentLower, ReferenceTolerance)) << "percent lower";
        }
        if (l.effect.upper) {
            EXPECT_TRUE(Relative(*l.effect.upper, row.effectUpper, ReferenceTolerance)) << "effect upper";
            EXPECT_TRUE(Relative(*l.percent.upper, row.percentUpper, ReferenceTolerance)) << "percent upper";
        }
    }
}

// The same references within the width at which the noncentrality search stops today
// (a bracket narrower than 1e-6 in delta, so 1e-6 / sqrt(n) in the effect size, and that
// times the normal density, 100 phi, in the percentage). This checks which probabilities
// the limits are searched at, whatever the search's final accuracy.
TEST(EffectLimits, MatchThirtyDigitReferencesWithinTheSearchBracket)
{
    // Width in the noncentrality delta, not in the effect size. It has to follow the search's
    // stopping width: if the search were made coarser, this number would have to grow with it, or
    // correct probabilities would fail here.
    constexpr real SearchBracket = 1e-6L;
    for (const ReferenceRow& row : References) {
        SCOPED_TRACE(row.name);
        const EffectLimits l = ClassicalEffectLimits(row.mean, row.sd, row.n, row.score, row.level, row.kind);
        // The effect size is delta / sqrt(n), so an error in delta shrinks by the same factor. For
        // n = 10 the allowed width is 1e-6 / 3.1623 = 3.16e-7, for n = 3 it is 5.77e-7.
        const real effectWidth = SearchBracket / std::sqrt(static_cast<real>(row.n));
        // Checks one side of the interval. ASSERT macros and return leave only this lambda, so
        // when the lower side is omitted or fails, the upper side and the remaining rows are still
        // checked. The lambda must return void, which ASSERT requires.
        auto check = [&](const std::optional<double>& effect, real effectRef, const std::optional<double>& percent,
                         real percentRef) {
            if (std::isnan(effectRef)) {
                EXPECT_FALSE(effect.has_value());
                EXPECT_FALSE(percent.has_value());
                return;
            }
            ASSERT_TRUE(effect.has_value());
            ASSERT_TRUE(percent.has_value());
            // Normal density at the reference, the slope of the normal distribution function
            // there. It turns an error in the effect size into one in the percentage. For the
            // worked example's upper 95% limit, -0.8839, the density is 0.2699, so a width of
            // 3.16e-7 becomes about 8.6e-6 percentage points, the factor 1.01 included.
            const real density = std::exp(-effectRef * effectRef / 2) / std::sqrt(2 * std::numbers::pi_v<real>);
            // An absolute bound, unlike in the previous test: a bracket of fixed width in delta
            // leaves a fixed error in the effect size, however near zero the limit lies.
            EXPECT_LE(std::fabs(static_cast<real>(*effect) - effectRef), effectWidth)
                << "effect " << Full(*effect) << ", reference " << Full(effectRef);
            // Slope times width is only a first-order estimate. The extra 1% covers the change of
            // the density across the width and the rounding of the double.
            EXPECT_LE(std::fabs(static_cast<real>(*percent) - percentRef), 100 * density * effectWidth * 1.01L)
                << "percent " << Full(*percent) << ", reference " << Full(percentRef);
        };
        check(l.effect.lower, row.effectLower, l.percent.lower, row.percentLower);
        check(l.effect.upper, row.effectUpper, l.percent.upper, row.percentUpper);
    }
}

// Effect sizes so large that the limits' noncentralities lie beyond the Poisson series'
// range (|delta| from 65536 on, up to 3e10), where the search once returned the end of
// that range (37836.6 at n = 3) as both limits. References from
// tests/support/large_effect_reference.py (mpmath, 40 digits); mean 0, SD 1, so z is the score.
TEST(EffectLimits, BeyondTheSeriesRangeMatchTheReferences)
{
    // The effect limit times sqrt(n) is the noncentrality that has to be found. In the first row
    // the upper limit 192064.56 means a delta of 192064.56 * 1.73205, about 332666. Rows with
    // negative z exercise the same search on the other side of zero.
    struct Row {
        int32_t n;
        double z;
        real lower, upper;
    } const rows[] = {
        {3, 1e5, 15911.57061783794992025446L, 192064.5582695185401982107L},
        {30, 1e5, 74387.31745400726377932497L, 125563.9496444186502789016L},
        {10, -3e4, -43615.0980850260188988699L, -16432.8618769852362645805L},
        {3, 1e10, 1591157062.778212206259948L, 19206455826.39841520345714L},
        {2000, -5000, -5154.942104707604917767011L, -4844.992242313804611289456L},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("n " + std::to_string(row.n) + ", z " + std::to_string(row.z));
        const EffectLimits l = ClassicalEffectLimits(0, 1, row.n, row.z, 95, IntervalKind::TwoSided);
        // Both sides must exist before they are dereferenced below. A failure here ends the test
        // instead of reading an empty optional.
        ASSERT_TRUE(l.effect.lower && l.effect.upper);
        // The tolerance is relative because the limits run from thousands to 1.9e10; at the
        // largest, 1e-13 still allows an error of 0.0019. Only effect sizes are compared, since
        // the percentages of such scores round to 0 or 100 and would show nothing.
        EXPECT_TRUE(Relative(*l.effect.lower, row.lower, 1e-13L));
        EXPECT_TRUE(Relative(*l.effect.upper, row.upper, 1e-13L));
    }
}

// ---------------------------------------------------------------------------
// Identities
// ---------------------------------------------------------------------------

TEST(EffectLimits, NinetyFivePercentTwoSidedAreTheReportsLimitsToTheBit)
{
    struct Row {
        double mean, sd;
        int32_t n;
        double score;
    };
    // The first five inputs are those of the reference table. The last two add an extreme score at
    // a small sample (z = 30, n = 3) and a score close to the mean at a large one (z = -0.1, n =
    // 1000).
    const Row rows[] = {{100, 15, 10, 70}, {100, 15, 20, 70}, {100, 15, 3, 70}, {100, 15, 20, 130}, {10, 2, 5, 10.5},
                        {0, 1, 3, 30},     {50, 10, 1000, 49}};
    stats::tNormal_distribution normal(0, 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.n) + " " + std::to_string(row.score));
        // Two steps fill r: the analysis gives t, p and the percentage, then
        // ComputeConfidenceLimits works on the same object. LowerLimitPercent and
        // UpperLimitPercent are to be read only after the second call.
        SingleCaseResult r = AnalyseSingleCase(row.mean, row.sd, row.n, row.score);
        ComputeConfidenceLimits(row.mean, row.sd, row.n, row.score, normal, r);
        const EffectLimits l = ClassicalEffectLimits(row.mean, row.sd, row.n, row.score, 95, IntervalKind::TwoSided);
        // Compared for equality through Full and not within a tolerance. The two functions must
        // therefore do the same arithmetic in the same order; a rearrangement in one of them that
        // changes the last bit fails here.
        EXPECT_EQ(Full(*l.percent.lower), Full(r.LowerLimitPercent));
        EXPECT_EQ(Full(*l.percent.upper), Full(r.UpperLimitPercent));

        // A third route to the same numbers: AnalyseCase with default options must reproduce the
        // report's limits, t and percentage. Changing how it computes any of these shows up here
        // even when the two functions above still agree.
        const Checked<CaseAnalysis> a = AnalyseCase(row.mean, row.sd, row.n, row.score, CaseOptions{}, 1);
        ASSERT_TRUE(a.ok()) << a.refusal;
        EXPECT_EQ(Full(a.value->test.LowerLimitPercent), Full(r.LowerLimitPercent));
        EXPECT_EQ(Full(a.value->test.UpperLimitPercent), Full(r.UpperLimitPercent));
        EXPECT_EQ(a.value->test.TValue, r.TValue);
        EXPECT_EQ(a.value->percentBelow, r.PercentBelow);
    }
    // At 95% each tail holds 2.5%. The lower limit takes the larger probability, 0.975, because
    // for a fixed t the non-central distribution function falls as the noncentrality grows: a
    // small delta leaves most of the distribution below t, a large one little.
    const LimitProbabilities p = ProbabilitiesForLimits(95, IntervalKind::TwoSided);
    // The L matters. 0.975 has no exact binary form, so where long double is wider than double, a
    // probability computed in double and then widened would differ from 0.975L and fail.
    EXPECT_EQ(*p.forLower, 0.975L);
    EXPECT_EQ(*p.forUpper, 0.025L);
}

// A one-sided 95% limit leaves 5% in one tail, and a two-sided 90% interval leaves 5% in each, so
// the shared side is the same number. The levels tried here, 60, 95 and 99, pair with 20, 90 and
// 98.
TEST(EffectLimits, OneSidedAtLIsTwoSidedAt2LMinus100AndLeavesTheOtherSideEmpty)
{
    for (const double level : {60.0, 95.0, 99.0}) {
        SCOPED_TRACE(level);
        // At level 60 this asks for a two-sided 20% interval. ClassicalEffectLimits has to answer
        // that, although AnalyseCase refuses levels below 50.
        const EffectLimits two = ClassicalEffectLimits(100, 15, 10, 70, 2 * level - 100, IntervalKind::TwoSided);
        const EffectLimits lower = ClassicalEffectLimits(100, 15, 10, 70, level, IntervalKind::Lower);
        const EffectLimits upper = ClassicalEffectLimits(100, 15, 10, 70, level, IntervalKind::Upper);
        // Exact equality holds only if both kinds arrive at the same tail probability to the last
        // bit. If one kind derived it by another formula, a rounding difference could appear here
        // without the limits being wrong in any practical sense.
        EXPECT_EQ(*lower.effect.lower, *two.effect.lower);
        EXPECT_EQ(*lower.percent.lower, *two.percent.lower);
        EXPECT_EQ(*upper.effect.upper, *two.effect.upper);
        EXPECT_EQ(*upper.percent.upper, *two.percent.upper);
        EXPECT_FALSE(lower.effect.upper.has_value());
        EXPECT_FALSE(lower.percent.upper.has_value());
        EXPECT_FALSE(upper.effect.lower.has_value());
        EXPECT_FALSE(upper.percent.lower.has_value());
    }
}

TEST(EffectLimits, PercentagesArePhiOfTheEffectLimitsAndNestWithTheLevel)
{
    // The observed effect size is (71 - 50) / 10 = 2.1, the value that both intervals have to
    // contain.
    const EffectLimits l80 = ClassicalEffectLimits(50, 10, 40, 71, 80, IntervalKind::TwoSided);
    const EffectLimits l99 = ClassicalEffectLimits(50, 10, 40, 71, 99.9, IntervalKind::TwoSided);
    // The normal distribution function as a percentage: 100 * erfc(-x / sqrt 2) / 2, hence the 50;
    // x = 0 gives 50. With erfc a far lower tail keeps its relative accuracy, whereas 1 + erf
    // would lose digits by cancellation. It is also independent of the library function under
    // test.
    auto phi = [](double x) { return 50 * std::erfc(-x / std::numbers::sqrt2); };
    // The library's normal distribution function stops its series at 5e-12; 1e-11
    // relative leaves room for that and nothing more.
    for (const EffectLimits* l : {&l80, &l99}) {
        EXPECT_TRUE(Relative(*l->percent.lower, phi(*l->effect.lower), 1e-11L));
        EXPECT_TRUE(Relative(*l->percent.upper, phi(*l->effect.upper), 1e-11L));
        EXPECT_LT(*l->effect.lower, 2.1);  // z = 2.1 lies inside
        EXPECT_GT(*l->effect.upper, 2.1);
    }
    // A higher level has to widen the interval on both sides. Here 99.9% must strictly enclose
    // 80%, which would fail if the tail probabilities were swapped or the level ignored.
    EXPECT_LT(*l99.effect.lower, *l80.effect.lower);
    EXPECT_GT(*l99.effect.upper, *l80.effect.upper);
}

// ---------------------------------------------------------------------------
// The analysis of one case: refusals and what a sample of two gives
// ---------------------------------------------------------------------------

TEST(AnalyseCase, RefusesWhatCannotBeAnalysed)
{
    // The sample size is a double here so that 10.5 and 2147483648 reach AnalyseCase unchanged. An
    // integer field would truncate or overflow them before the check under test could see them.
    struct Row {
        const char* name;
        double mean, sd, n, score;
        CaseOptions options;
        const char* refusalStart;
    };
    // Sets the three options that the rows vary and leaves the others at their defaults. Rows with
    // {} use the defaults throughout, so their refusal must come from the numbers entered.
    auto with = [](double level, EstimateMethod method, int64_t draws) {
        CaseOptions o;
        o.levelPercent = level;
        o.method = method;
        o.draws = draws;
        return o;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The values sit just past the accepted edge where there is one: 49.99 and 99.91 around 50 to
    // 99.9, and 2147483648, one more than a signed 32-bit integer holds. NaN needs its own row
    // because both level < 50 and level > 99.9 are false for it. In the last row the difference
    // 3.4e308 already exceeds the largest double, about 1.8e308.
    const Row rows[] = {
        {"level below 50", 100, 15, 10, 70, with(49.99, EstimateMethod::Classical, 1), "The confidence level"},
        {"level above 99.9", 100, 15, 10, 70, with(99.91, EstimateMethod::Classical, 1), "The confidence level"},
        {"level not a number", 100, 15, 10, 70, with(std::nan(""), EstimateMethod::Classical, 1), "The confidence level"},
        {"no draws", 100, 15, 10, 70, with(95, EstimateMethod::Bayes, 0), "The number of draws"},
        {"too many draws", 100, 15, 10, 70, with(95, EstimateMethod::Bayes, 100000001), "The number of draws"},
        {"SD zero", 100, 0, 10, 70, {}, "The standard deviation"},
        {"sample of one", 100, 15, 1, 70, {}, "The sample size"},
        {"fractional sample", 100, 15, 10.5, 70, {}, "The sample size"},
        {"sample beyond 32 bits", 100, 15, 2147483648.0, 70, {}, "The sample size"},
        {"infinite score", 100, 15, 10, inf, {}, "The score"},
        {"infinite mean", -inf, 15, 10, 70, {}, "The mean"},
        // t itself overflows: the analysis' own refusal comes back as a value.
        {"t too large", -1.7e308, 1e-300, 10, 1.7e308, {}, "The numbers entered are too large"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Checked<CaseAnalysis> a = AnalyseCase(row.mean, row.sd, row.n, row.score, row.options, 1);
        EXPECT_FALSE(a.ok());
        // rfind with position 0 can match only at the start, so the result is 0 for a matching
        // prefix and npos otherwise. Only the beginning of the message is fixed; the rest can be
        // reworded without touching the rows.
        EXPECT_EQ(a.refusal.rfind(row.refusalStart, 0), 0u) << a.refusal;
    }
    // The edges of the ranges are accepted.
    for (const double level : {50.0, 99.9}) {
        CaseOptions o;
        o.levelPercent = level;
        EXPECT_TRUE(AnalyseCase(100, 15, 10, 70, o, 1).ok()) << level;
    }
}

// Two controls leave one degree of freedom. The analysis still succeeds, so ok() alone does not
// promise limits: callers have to look at limitsAvailable or at the optionals before reading one.
TEST(AnalyseCase, SampleOfTwoHasNoLimitsButAnEffectSize)
{
    for (const EstimateMethod method : {EstimateMethod::Classical, EstimateMethod::Bayes}) {
        CaseOptions o;
        o.method = method;
        o.draws = 1000;
        const Checked<CaseAnalysis> a = AnalyseCase(100, 15, 2, 70, o, 1);
        ASSERT_TRUE(a.ok()) << a.refusal;
        EXPECT_FALSE(a.value->limitsAvailable);
        // The flag and the four optionals must agree. A limit left filled while the flag is false
        // would be caught here.
        EXPECT_FALSE(a.value->limits.effect.lower || a.value->limits.effect.upper || a.value->limits.percent.lower ||
                     a.value->limits.percent.upper);
        EXPECT_EQ(a.value->effectSize, -2.0);
        // Compares two booleans, so it demands both directions: the error of the percentage is
        // present under Bayes and absent under Classical.
        EXPECT_EQ(a.value->percentBelowError.has_value(), method == EstimateMethod::Bayes);
    }
}

}  // namespace

namespace {

// score - mean beyond the largest double while z is finite: z and its limits against
// EdgeNumberReferences.h (exact z; the limits by the same 30-digit routes). The double
// difference was inf, and so were z in the report, the sentence and the table.
TEST(EffectLimits, AnOverflowingDifferenceWithAFiniteEffectSize)
{
    for (const EffectReference& ref : OverflowingDifferenceReferences) {
        SCOPED_TRACE(ref.name);
        const Checked<CaseAnalysis> checked = AnalyseCase(ref.mean, ref.sd, ref.n, ref.score, CaseOptions{});
        ASSERT_TRUE(checked.ok()) << checked.refusal;
        const CaseAnalysis& a = *checked.value;
        EXPECT_TRUE(Relative(a.effectSize, ref.z, 1e-15L)) << "z";
        EXPECT_TRUE(Relative(*a.limits.effect.lower, ref.lower, 1e-9L)) << "lower";
        EXPECT_TRUE(Relative(*a.limits.effect.upper, ref.upper, 1e-9L)) << "upper";
    }
}

// Beyond c = sqrt(n) z = 1e280 the root is found for c scaled by a power of two and scaled
// back: delta / c is then a constant (Z is nothing beside delta). The limits keep that
// constant ratio to z up to the largest finite z, and the interval holds its estimate; the
// search alone stopped at |delta| = 1e300, where both limits fell below the estimate.
TEST(EffectLimits, FiniteAndInProportionUpToTheLargestEffectSize)
{
    // Far out (z = 1e6 to 1e12 with mean 0, SD 1, n 100) delta / c is the quantile of
    // S = sqrt(chi^2_99 / 99): sqrt(q / 99) with q the chi-square quantile at 0.025 and 0.975
    // (mpmath, 30 digits: findroot of gammainc(99/2, 0, x/2, regularized) - p).
    constexpr long double LowerRatio = 0.860825773332309307190518084762L;
    constexpr long double UpperRatio = 1.13894328413808006962923918762L;
    for (const double score : {1e6, 1e7, 1e8, 1e9, 1e10, 1e12}) {
        SCOPED_TRACE(score);
        const EffectLimits far = ClassicalEffectLimits(0, 1, 100, score, 95, IntervalKind::TwoSided);
        EXPECT_TRUE(Relative(*far.effect.lower / score, LowerRatio, 1e-11L)) << *far.effect.lower;
        EXPECT_TRUE(Relative(*far.effect.upper / score, UpperRatio, 1e-11L)) << *far.effect.upper;
    }

    constexpr int n = 100;
    const EffectLimits moderate = ClassicalEffectLimits(0, 1, n, 1e270, 95, IntervalKind::TwoSided);
    for (const double score : {1e279, 1e290, 1e300, 1e305, 1e307}) {
        SCOPED_TRACE(score);
        const EffectLimits l = ClassicalEffectLimits(0, 1, n, score, 95, IntervalKind::TwoSided);
        ASSERT_TRUE(std::isfinite(*l.effect.lower) && std::isfinite(*l.effect.upper));
        EXPECT_LT(*l.effect.lower, score);
        EXPECT_GT(*l.effect.upper, score);
        EXPECT_TRUE(Relative(*l.effect.lower / score, *moderate.effect.lower / 1e270, 1e-12L));
        EXPECT_TRUE(Relative(*l.effect.upper / score, *moderate.effect.upper / 1e270, 1e-12L));
    }
}

}  // namespace
