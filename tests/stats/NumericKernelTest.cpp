// Tests of the numeric kernel: comparisons, number text, argument checks,
// powers, floor, log-gamma, incomplete gamma and beta, the generator and the
// detection of floating-point faults.
#include <cfenv>
#include <clocale>
#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

#include "StatsTestSupport.h"

using namespace stats;
using stats_test::Near;
using stats_test::RaisesArgumentError;
using stats_test::RaisesMathError;

namespace {

constexpr real NaN = std::numeric_limits<real>::quiet_NaN();
constexpr int Faults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

TEST(Tolerance, ApproxEqualAndIsWholeNumber)
{
    // Source: the definitions, |b - a| < 5e-12 and |x| < 2147483647 with x
    // within 5e-12 of its nearest whole number.
    struct Row {
        const char* name;
        real a, b;
        bool equal;
    } const approx[] = {
        {"4e-12 apart", 1, 1 + 4e-12L, true},
        {"6e-12 apart", 1, 1 + 6e-12L, false},
        {"order does not matter", 1 + 6e-12L, 1, false},
        {"exactly equal", -3.5L, -3.5L, true},
        {"not-a-number", NaN, NaN, false},
    };
    for (const Row& row : approx)
        EXPECT_EQ(ApproxEqual(row.a, row.b), row.equal) << row.name;

    struct WholeRow {
        const char* name;
        real x;
        bool whole;
    } const whole[] = {
        {"3 + 1e-13", 3 + 1e-13L, true},
        {"2.5", 2.5L, false},
        {"-7", -7, true},
        {"2147483647 is not below HugeValue", 2147483647.0L, false},
        {"2147483646", 2147483646.0L, true},
        {"-2147483647", -2147483647.0L, false},
        {"1e-11 off", 4 + 1e-11L, false},
        {"not-a-number", NaN, false},
    };
    for (const WholeRow& row : whole)
        EXPECT_EQ(IsWholeNumber(row.x), row.whole) << row.name;
}

TEST(FormatNumber, PatternWithTwelveDecimals)
{
    // Source: the pattern "0.############" (at least one integer digit, at
    // most twelve decimals, no trailing zeros or separator, no grouping).
    std::setlocale(LC_ALL, "C");
    struct Row {
        real x;
        const char* text;
    } const rows[] = {
        {0.5L, "0.5"},
        {2, "2"},
        {1.0L / 3, "0.333333333333"},
        {2.0L / 3, "0.666666666667"},  // rounds the twelfth decimal
        {-2147483647.0L, "-2147483647"},
        {2147483647.0L, "2147483647"},
        {1234567.25L, "1234567.25"},
        {0, "0"},
        {1e-13L, "0"},
        {-1e-13L, "0"},
        {-0.125L, "-0.125"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FormatNumber(row.x), row.text) << stats_test::Full(row.x);
}

TEST(FormatNumber, UsesTheLocaleDecimalSeparator)
{
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "locale de_DE.UTF-8 is not available";
    // Source: the German locale's decimal separator is the comma; the
    // pattern has no thousands separator.
    EXPECT_EQ(FormatNumber(0.5L), "0,5");
    EXPECT_EQ(FormatNumber(1.0L / 3), "0,333333333333");
    EXPECT_EQ(FormatNumber(2), "2");
    EXPECT_EQ(FormatNumber(1234567.5L), "1234567,5");
    try {
        CheckBound(1305, 0, 0.25L);
        ADD_FAILURE() << "CheckBound(1305, 0, 0.25) passed";
    } catch (const EArgumentError& error) {
        EXPECT_EQ(std::string(error.what()), ArgumentMessageText(1305) + "0,25");
    }
    std::setlocale(LC_ALL, "C");
}

TEST(ArgumentChecks, CheckBoundRelations)
{
    // Source: the table of ids: 4i+1297 greater than, 4i+1298 at least,
    // 4i+1299 less than, 1315 at most; other ids check nothing.
    struct Row {
        const char* name;
        ArgumentMessageId id;
        real value, bound;
        bool raises;
    } const rows[] = {
        {"1301 value equal to bound", 1301, 0, 0, true},
        {"1301 value above bound", 1301, 1e-20L, 0, false},
        {"1302 value equal to bound", 1302, 0, 0, false},
        {"1302 value below bound", 1302, -1e-20L, 0, true},
        {"1303 value equal to bound", 1303, 5, 5, true},
        {"1303 value below bound", 1303, 4.999L, 5, false},
        {"1305 parameter 2 greater than", 1305, 0, 0, true},
        {"1306 parameter 2 at least", 1306, 3, 3, false},
        {"1307 parameter 2 less than", 1307, 7, 3, true},
        {"1309 parameter 3 greater than", 1309, -1, 0, true},
        {"1310 parameter 3 at least", 1310, -1, 0, true},
        {"1311 parameter 3 less than", 1311, 2, 3, false},
        {"1315 value equal to bound", 1315, 1, 1, false},
        {"1315 value above bound", 1315, 1.0000001L, 1, true},
        {"1313 checks nothing", 1313, 5, 6, false},
        {"1314 checks nothing", 1314, -5, 6, false},
        {"1304 checks nothing", 1304, -5, 6, false},
        {"1300 checks nothing", 1300, -5, 6, false},
        {"1362 checks nothing", 1362, 5, 6, false},
        {"not-a-number fails 1301", 1301, NaN, 0, true},
    };
    for (const Row& row : rows) {
        if (row.raises)
            EXPECT_TRUE(RaisesArgumentError([&] { CheckBound(row.id, row.value, row.bound); }, row.id)) << row.name;
        else
            EXPECT_NO_THROW(CheckBound(row.id, row.value, row.bound)) << row.name;
    }
}

TEST(ArgumentChecks, MessagesNameTheConditionAndEndWithTheBound)
{
    // Source: the message is the id's text followed by FormatNumber(bound),
    // the bound and not the offending value.
    std::setlocale(LC_ALL, "C");
    try {
        CheckBound(1302, -5, 0);
        ADD_FAILURE() << "CheckBound(1302, -5, 0) passed";
    } catch (const EArgumentError& error) {
        EXPECT_EQ(std::string(error.what()), "Argument must be at least 0");
    }
    EXPECT_NO_THROW(CheckBound(1307, 9, 2147483647.0L));
    try {
        CheckBound(1307, 3e9L, 2147483647.0L);
        ADD_FAILURE() << "CheckBound(1307, 3e9, 2147483647) passed";
    } catch (const EArgumentError& error) {
        EXPECT_EQ(std::string(error.what()), "Parameter 2 must be less than 2147483647");
        EXPECT_EQ(error.Id(), 1307);
    }
    // Every id the library raises has a text of its own.
    for (ArgumentMessageId id : {1301, 1302, 1303, 1304, 1305, 1306, 1307, 1308, 1309, 1310, 1311, 1312, 1315, 1361,
                                 1362, 1363})
        EXPECT_FALSE(ArgumentMessageText(id).empty()) << id;
    EXPECT_TRUE(RaisesArgumentError([] { RaiseArgumentErrorIf(true, 1363); }, 1363));
    EXPECT_NO_THROW(RaiseArgumentErrorIf(false, 1363));
    try {
        RaiseArgumentErrorIf(true, 1362);
    } catch (const EArgumentError& error) {
        EXPECT_EQ(std::string(error.what()), ArgumentMessageText(1362));
    }
    // An id without a text: the formatted bound alone, or an empty message.
    try {
        RaiseArgumentErrorIf(true, 1400);
    } catch (const EArgumentError& error) {
        EXPECT_EQ(std::string(error.what()), "");
    }
    static_assert(std::is_base_of_v<std::exception, EArgumentError>);
    static_assert(std::is_base_of_v<std::exception, EMathError>);
}

TEST(Powers, PowerRealBranches)
{
    // Sources: the rules (0^0 = 1, 0^x = 0 for x > 0), exact binary values,
    // and powl of the C library for the exp/ln branch.
    struct Row {
        const char* name;
        real base, exponent, expected, tolerance;
    } const rows[] = {
        {"0^0", 0, 0, 1, 0},
        {"5^0", 5, 0, 1, 0},
        {"0^2", 0, 2, 0, 0},
        {"0^0.5", 0, 0.5L, 0, 0},
        {"2^-2 integer branch", 2, -2, 0.25L, 0},
        {"-2^3 integer branch", -2, 3, -8, 0},
        {"-2^-3 integer branch", -2, -3, -0.125L, 0},
        {"3^40 integer branch", 3, 40, 12157665459056928801.0L, 0},
        {"1^2147483647", 1, 2147483647.0L, 1, 0},
        {"8^(1/3) through exp and ln", 8, 1.0L / 3, 2, 1e-17L},
        {"2^0.5", 2, 0.5L, std::numbers::sqrt2_v<real>, 1e-18L},
        {"10^-2.5", 10, -2.5L, std::pow(10.0L, -2.5L), 1e-20L},
        {"whole exponent 3e9 beyond the integer branch", 1.0000000001L, 3e9L, std::pow(1.0000000001L, 3e9L), 1e-12L},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(Near(PowerReal(row.base, row.exponent), row.expected, row.tolerance)) << row.name;
    EXPECT_EQ(PowerInt(2, -1074), std::ldexp(1.0L, -1074));
    EXPECT_EQ(PowerInt(-1, std::numeric_limits<int32_t>::min()), 1);
}

TEST(Powers, FaultsAreErrors)
{
    // Source: a negative base with a fractional exponent is an invalid
    // operation, a zero base with a negative exponent a division by zero,
    // a result beyond the extended range an overflow.
    struct Row {
        const char* name;
        real base, exponent;
        tMathFault fault;
    } const rows[] = {
        {"(-8)^(1/3)", -8, 1.0L / 3, tMathFault::InvalidOperation},
        {"0^-2 integer branch", 0, -2, tMathFault::DivisionByZero},
        {"0^-0.5", 0, -0.5L, tMathFault::DivisionByZero},
        {"10^5000 integer branch", 10, 5000, tMathFault::Overflow},
        {"10^5000.5", 10, 5000.5L, tMathFault::Overflow},
        {"2^NaN", 2, NaN, tMathFault::InvalidOperation},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(RaisesMathError([&] { PowerReal(row.base, row.exponent); }, row.fault)) << row.name;
}

TEST(FloorInt, WholeNumbersAndRange)
{
    // Source: the definition, the largest whole number not above x, and the
    // int32 range [-2147483648, 2147483647].
    struct Row {
        real x;
        int32_t expected;
    } const rows[] = {
        {-2.5L, -3},
        {2.5L, 2},
        {-3, -3},
        {0, 0},
        {-1e-30L, -1},
        {2147483647.9L, 2147483647},
        {-2147483648.0L, std::numeric_limits<int32_t>::min()},
        {-2147483647.5L, std::numeric_limits<int32_t>::min()},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FloorInt(row.x), row.expected) << stats_test::Full(row.x);
    EXPECT_TRUE(RaisesMathError([] { FloorInt(2147483648.0L); }, tMathFault::Overflow));
    EXPECT_TRUE(RaisesMathError([] { FloorInt(-2147483648.5L); }, tMathFault::Overflow));
    EXPECT_TRUE(RaisesMathError([] { FloorInt(3e9L); }, tMathFault::Overflow));
    EXPECT_TRUE(RaisesMathError([] { FloorInt(NaN); }, tMathFault::InvalidOperation));
    EXPECT_TRUE(RaisesMathError([] { FloorInt(std::numeric_limits<real>::infinity()); }, tMathFault::Overflow));
    EXPECT_EQ(TruncateInt(-2147483648.9L), std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(RaisesMathError([] { TruncateInt(-2147483649.0L); }, tMathFault::Overflow));
}

TEST(LnGamma, AgainstMpmath)
{
    // Sources: ln Gamma(1) = ln Gamma(2) = 0 exactly; the other rows mpmath's loggamma at
    // the extended number nearest each decimal (mp.prec = 64 to round it, then mp.dps = 40),
    // to 30 digits:
    //   from mpmath import mp, mpf, loggamma
    //   mp.prec = 64; v = mpf("0.1"); mp.dps = 40; print(mp.nstr(loggamma(v), 30))
    // lgammal is good to a few units in the last place of the extended result.
    struct Row {
        const char* name;
        real x, expected;
    } const rows[] = {
        {"1e-6, near the pole", 1e-6L, 13.8155099807494316691715764869L},
        {"0.1", 0.1L, 2.25271265173420595985557482418L},
        {"1/2, ln sqrt(pi)", 0.5L, 0.572364942924700087071713675677L},
        {"3/2, negative", 1.5L, -0.120782237635245222345518445782L},
        {"5/2", 2.5L, 0.284682870472919159632494669683L},
        {"3.7", 3.7L, 1.42807232666538792192299834117L},
        {"10, ln 9!", 10, 12.8018274800814696112077178746L},
        {"30.5", 30.5L, 72.9534711841694083238385530438L},
        {"100", 100, 359.13420536957539877604401046L},
        {"1e5", 1e5L, 1051287.70897365689490085801825L},
        {"1e9", 1e9L, 19723265827.5037167709767235892L},
        {"2147483647, the largest parameter", 2147483647.0L, 43996705633.8909617458536803464L},
    };
    for (const Row& row : rows) {
        const real value = LnGamma(row.x);
        EXPECT_LE(std::fabs(value - row.expected), 1e-17L * std::fabs(row.expected))
            << row.name << ": " << stats_test::Full(value) << ", reference " << stats_test::Full(row.expected);
    }
    EXPECT_EQ(LnGamma(1), 0);
    EXPECT_EQ(LnGamma(2), 0);
    EXPECT_TRUE(RaisesMathError([] { LnGamma(0); }, tMathFault::DivisionByZero));
}

TEST(IncompleteGammaP, ValuesOnBothMethods)
{
    // Sources: P(1, x) = 1 - e^-x; P(1/2, x) = erf(sqrt x);
    // P(3, x) = 1 - e^-x (1 + x + x^2/2). The series serves x < a + 1, the
    // continued fraction x >= a + 1.
    auto expOne = [](real x) { return 1 - std::exp(-x); };
    auto half = [](real x) { return std::erf(std::sqrt(x)); };
    auto three = [](real x) { return 1 - std::exp(-x) * (1 + x + x * x / 2); };
    struct Row {
        const char* name;
        real x, a, expected;
    } const rows[] = {
        {"a = 1, x = 0.5, series", 0.5L, 1, expOne(0.5L)},
        {"a = 1, x = 1.99, series", 1.99L, 1, expOne(1.99L)},
        {"a = 1, x = 2, continued fraction", 2, 1, expOne(2)},
        {"a = 1, x = 30, continued fraction", 30, 1, expOne(30)},
        {"a = 1/2, x = 0.01", 0.01L, 0.5L, half(0.01L)},
        {"a = 1/2, x = 8", 8, 0.5L, half(8)},
        {"a = 3, x = 2.5", 2.5L, 3, three(2.5L)},
        {"a = 3, x = 7", 7, 3, three(7)},
        {"x = 0", 0, 2.5L, 0},
        // erf(1e-6) = 1.1283791670951e-6: the series no longer treats a small x as 0.
        {"x = 1e-12 is summed, not taken as 0", 1e-12L, 0.5L, half(1e-12L)},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(Near(IncompleteGammaP(row.x, row.a), row.expected, 1e-10L)) << row.name;
}

TEST(IncompleteGammaP, Refusals)
{
    // Source: x must be at least 0 (1302), a greater than 0 (1301), both at
    // most 2147483647 (1361).
    EXPECT_TRUE(RaisesArgumentError([] { IncompleteGammaP(-1, 2); }, 1302));
    EXPECT_TRUE(RaisesArgumentError([] { IncompleteGammaP(1, 0); }, 1301));
    EXPECT_TRUE(RaisesArgumentError([] { IncompleteGammaP(3e9L, 1); }, 1361));
    EXPECT_TRUE(RaisesArgumentError([] { IncompleteGammaP(1, 3e9L); }, 1361));
    EXPECT_TRUE(RaisesArgumentError([] { IncompleteGammaP(NaN, 1); }, 1302));
}

TEST(IncompleteBetaTail, ClosedForms)
{
    // Sources: I_x(a, 1) = x^a; I_x(1, b) = 1 - (1 - x)^b; I_1/2(a, a) = 1/2
    // by symmetry; I_x(2, 3) = sum over j = 2..4 of C(4, j) x^j (1-x)^(4-j).
    auto twoThree = [](real x) {
        const real y = 1 - x;
        return 6 * x * x * y * y + 4 * x * x * x * y + x * x * x * x;
    };
    struct Row {
        const char* name;
        real x, a, b, expected;
    } const rows[] = {
        {"x^a, a = 2.5", 0.3L, 2.5L, 1, std::pow(0.3L, 2.5L)},
        {"x^a, a = 0.2", 0.9L, 0.2L, 1, std::pow(0.9L, 0.2L)},
        {"1 - (1-x)^b, b = 3.5", 0.2L, 1, 3.5L, 1 - std::pow(0.8L, 3.5L)},
        {"1 - (1-x)^b, b = 40", 0.05L, 1, 40, 1 - std::pow(0.95L, 40.0L)},
        {"symmetry a = 0.3", 0.5L, 0.3L, 0.3L, 0.5L},
        {"symmetry a = 1", 0.5L, 1, 1, 0.5L},
        {"symmetry a = 7.5", 0.5L, 7.5L, 7.5L, 0.5L},
        {"symmetry a = 200", 0.5L, 200, 200, 0.5L},
        {"binomial sum x = 0.1", 0.1L, 2, 3, twoThree(0.1L)},
        {"binomial sum x = 0.7", 0.7L, 2, 3, twoThree(0.7L)},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(Near(IncompleteBetaTail(row.x, 1 - row.x, row.a, row.b, false), row.expected, 1e-16L)) << row.name;
        EXPECT_TRUE(Near(IncompleteBetaTail(row.x, 1 - row.x, row.a, row.b, true), 1 - row.expected, 1e-16L))
            << row.name;
    }
}

TEST(IncompleteBetaTail, EndsAndErrors)
{
    // Source: an exact 0 of x or y ends a side without evaluating anything; errors inside
    // propagate as EMathError.
    EXPECT_EQ(IncompleteBetaTail(0, 1, 2, 3, false), 0);
    EXPECT_EQ(IncompleteBetaTail(0, 1, 2, 3, true), 1);
    EXPECT_EQ(IncompleteBetaTail(1, 0, 2, 3, false), 1);
    EXPECT_EQ(IncompleteBetaTail(1, 0, 2, 3, true), 0);
    EXPECT_TRUE(RaisesMathError([] { IncompleteBetaTail(0.3L, 0.7L, 0, 1, false); }, tMathFault::DivisionByZero));
    EXPECT_TRUE(RaisesMathError([] { IncompleteBetaTail(NaN, 0.5L, 2, 2, false); }, tMathFault::InvalidOperation));
}

TEST(FaultDetection, GuardsLeaveTheCallersFlagsAsTheyWere)
{
    // A raised error leaves no flag behind; flags the caller had raised before survive a
    // call.
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_TRUE(RaisesMathError([] { PowerReal(0, -1); }, tMathFault::DivisionByZero));
    EXPECT_EQ(std::fetestexcept(Faults), 0) << "a raised error leaves its flag behind";
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_TRUE(Near(IncompleteGammaP(1, 1), 1 - std::exp(-1.0L), 1e-10L)) << "an earlier flag made it fail";
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(FaultDetection, GuardsEndingInReturnRestoreTheCallersFlags)
{
    // Return's guard restores the flags without reading them again: whatever the caller had
    // raised comes back, nothing raised and cleared inside stays, a fault still throws.
    for (const int before : {0, FE_OVERFLOW, FE_DIVBYZERO | FE_INVALID}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        if (before != 0)
            std::feraiseexcept(before);
        const auto finite = [] {
            tFloatGuard guard;
            return guard.Return(2);
        };
        EXPECT_EQ(finite(), 2);
        EXPECT_EQ(std::fetestexcept(Faults), before) << before;
        const auto faulting = [] {
            tFloatGuard guard;
            std::feraiseexcept(FE_DIVBYZERO);
            return guard.Return(1);
        };
        EXPECT_TRUE(RaisesMathError([&] { faulting(); }, tMathFault::DivisionByZero)) << before;
        EXPECT_EQ(std::fetestexcept(Faults), before) << before;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    // The non-central t's search evaluations end in Return.
    std::feraiseexcept(FE_OVERFLOW);
    const tNon_central_t_distribution d(20, 3);
    real slope = 0;
    EXPECT_GT(d.TailAndSlope(2, true, slope, false), 0);
    EXPECT_GT(d.SearchTail(2, false), 0);
    EXPECT_EQ(std::fetestexcept(Faults), FE_OVERFLOW);
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(FaultDetection, AFaultScopeReadsTheFlagsOnceAtItsEnd)
{
    // Under a scope the routines leave the flags unread: a fault that leaves the value finite
    // surfaces at the scope's Return, with the fault it was; a not-a-number still ends a
    // routine at once. Either way the caller's flags are as they were afterwards.
    for (const int before : {0, FE_OVERFLOW | FE_INVALID}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        if (before != 0)
            std::feraiseexcept(before);
        const auto clean = [] {
            tFaultScope scope;
            return scope.Return(IncompleteGammaP(1, 1));
        };
        EXPECT_TRUE(Near(clean(), 1 - std::exp(-1.0L), 1e-15L)) << before;
        EXPECT_EQ(std::fetestexcept(Faults), before) << before;
        bool pastTheFault = false;
        const auto finiteFault = [&pastTheFault] {
            tFaultScope scope;
            const real inside = [] {
                tFloatGuard guard;
                std::feraiseexcept(FE_DIVBYZERO);
                return guard.Return(1);  // left to the scope's reading
            }();
            pastTheFault = true;
            return scope.Return(inside + IncompleteGammaP(1, 1));
        };
        EXPECT_TRUE(RaisesMathError([&] { finiteFault(); }, tMathFault::DivisionByZero)) << before;
        EXPECT_TRUE(pastTheFault) << "the guard under the scope read the flags itself";
        EXPECT_EQ(std::fetestexcept(Faults), before) << before;
        const auto notANumber = [] {
            tFaultScope scope;
            return scope.Return(GammaSeries(NaN, 2));
        };
        EXPECT_TRUE(RaisesMathError([&] { notANumber(); }, tMathFault::InvalidOperation)) << before;
        EXPECT_EQ(std::fetestexcept(Faults), before) << before;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(FaultDetection, TolerantLoopsStopOnNotANumber)
{
    // Without a check these loops would never meet their tolerance.
    EXPECT_TRUE(RaisesMathError([] { GammaContinuedFraction(NaN, 1); }, tMathFault::InvalidOperation));
    EXPECT_TRUE(RaisesMathError([] { BetaContinuedFraction(NaN, NaN, 2, 3); }, tMathFault::InvalidOperation));
    EXPECT_TRUE(RaisesMathError([] { GammaSeries(NaN, 2); }, tMathFault::InvalidOperation));
}

TEST(UniformRandom, FirstValuesAndSeeds)
{
    // Source: L'Ecuyer's recurrences from the start-up seeds 897183450 and
    // 1841323562, worked by hand: z = 1120735397, 376398899, 248445365,
    // leaving the seeds at 207443000 and 2106481197.
    InitialiseRandomSeeds();
    EXPECT_EQ(Seed1, 897183450);
    EXPECT_EQ(Seed2, 1841323562);
    const int32_t z[] = {1120735397, 376398899, 248445365};
    const real approx[] = {0.5218831019L, 0.1752744006L, 0.1156913916L};
    for (int i = 0; i < 3; ++i) {
        const real u = UniformRandom();
        EXPECT_EQ(u, static_cast<real>(z[i]) * 4.656613e-10L) << "draw " << i + 1;
        EXPECT_TRUE(Near(u, approx[i], 1e-10L)) << "draw " << i + 1;
    }
    EXPECT_EQ(Seed1, 207443000);
    EXPECT_EQ(Seed2, 2106481197);
}

TEST(UniformRandom, StaysStrictlyInsideTheUnitInterval)
{
    // Source: z lies in 1..2147483562, so u lies in [4.656613e-10,
    // 0.99999998726]; the mean of many draws is 1/2 (sd 1/sqrt(12 n)).
    InitialiseRandomSeeds();
    constexpr int Draws = 200000;
    real sum = 0;
    for (int i = 0; i < Draws; ++i) {
        const real u = UniformRandom();
        ASSERT_GT(u, 0);
        ASSERT_LT(u, 1);
        sum += u;
    }
    EXPECT_TRUE(Near(sum / Draws, 0.5L, 5 / std::sqrt(12.0L * Draws)));
    InitialiseRandomSeeds();
}

}  // namespace
