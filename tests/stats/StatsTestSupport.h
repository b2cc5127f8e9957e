// Helpers shared by the distribution library tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "distrib.h"

namespace stats_test {

using stats::real;

// Full-precision text of a long double, for failure messages.
inline std::string Full(real x)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.21Lg", x);
    return buffer;
}

// |actual - expected| <= tolerance, reporting all three at full precision.
inline ::testing::AssertionResult Near(real actual, real expected, real tolerance)
{
    const real difference = actual - expected;
    if (std::fabs(difference) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual " << Full(actual) << ", expected " << Full(expected)
                                         << ", difference " << Full(difference) << ", tolerance "
                                         << Full(tolerance);
}

// Runs f and checks that it raises EArgumentError with the given id.
inline ::testing::AssertionResult RaisesArgumentError(const std::function<void()>& f, stats::ArgumentMessageId id)
{
    try {
        f();
    } catch (const stats::EArgumentError& error) {
        if (error.Id() == id)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised id " << error.Id() << " (" << error.what() << "), expected "
                                             << id;
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << "raised another error: " << error.what();
    }
    return ::testing::AssertionFailure() << "raised nothing, expected id " << id;
}

// Runs f and checks that it raises EMathError with the given fault.
inline ::testing::AssertionResult RaisesMathError(const std::function<void()>& f, stats::tMathFault fault)
{
    try {
        f();
    } catch (const stats::EMathError& error) {
        if (error.Fault() == fault)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised another fault: " << error.what();
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << "raised another error: " << error.what();
    }
    return ::testing::AssertionFailure() << "raised nothing";
}

}  // namespace stats_test
