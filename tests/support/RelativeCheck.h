#pragma once
// A relative check for GoogleTest that prints both numbers in full when it fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

// `x` with all the digits a long double holds.
inline std::string Full(long double x)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.21Lg", x);
    return buffer;
}

// |actual - expected| <= tolerance |expected|, with both printed in full on failure.
inline ::testing::AssertionResult Relative(double actual, long double expected, long double tolerance)
{
    const long double difference = actual - expected;
    if (std::fabs(difference) <= tolerance * std::fabs(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual " << Full(actual) << ", expected " << Full(expected)
                                         << ", relative difference " << Full(difference / expected)
                                         << ", tolerance " << Full(tolerance);
}
