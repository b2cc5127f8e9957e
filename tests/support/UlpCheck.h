#pragma once
// A check for GoogleTest that two doubles are at most a number of units in the last place
// apart, printing both in full when they are not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// The number of doubles from a to b (0 for equal values, +0 and -0 count as equal).
inline std::uint64_t UlpDistance(double a, double b)
{
    const auto ordered = [](double x) {
        std::int64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        // Map the sign-magnitude encoding onto a line of integers in the order of the doubles.
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t ia = ordered(a);
    const std::int64_t ib = ordered(b);
    return ia > ib ? static_cast<std::uint64_t>(ia) - static_cast<std::uint64_t>(ib)
                   : static_cast<std::uint64_t>(ib) - static_cast<std::uint64_t>(ia);
}

inline ::testing::AssertionResult WithinUlps(double actual, double expected, std::uint64_t ulps)
{
    const std::uint64_t distance = UlpDistance(actual, expected);
    if (distance <= ulps)
        return ::testing::AssertionSuccess();
    char text[160];
    std::snprintf(text, sizeof text, "actual %.17g, expected %.17g: %llu ulps apart, %llu allowed", actual, expected,
                  static_cast<unsigned long long>(distance), static_cast<unsigned long long>(ulps));
    return ::testing::AssertionFailure() << text;
}
