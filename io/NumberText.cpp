#include "NumberText.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cmath>
#include <cstdio>

namespace {
// From this size on a statistic is written in exponent form (see StatisticDecimals).
constexpr double LargestFixedStatistic = 1e15;
}  // namespace

std::string FixedDecimals(double x, int decimals)
{
    char buffer[400];  // "%.3f" of the largest double needs 313 characters
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
    if (length < 0)
        return {};
    std::string text;
    if (static_cast<std::size_t>(length) < sizeof buffer) {
        text.assign(buffer, static_cast<std::size_t>(length));
    } else {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::snprintf(text.data(), text.size(), "%.*f", decimals, x);
        text.resize(static_cast<std::size_t>(length));
    }
    // Only zeros among the digits: the value rounded to zero. ("-inf" and "-nan" have no
    // zero and keep their sign.)
    if (!text.empty() && text.front() == '-' && text.find_first_of("123456789") == std::string::npos &&
        text.find('0') != std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string StatisticDecimals(double x, int decimals)
{
    if (!(std::fabs(x) >= LargestFixedStatistic))
        return FixedDecimals(x, decimals);
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*e", decimals, x);
    return length < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
}

std::string FormatStoredValue(double value)
{
    // to_chars with a precision prints as printf's "%.6g" does in the C locale: the point
    // is "." whatever the user's locale, so the entry parser accepts what is shown.
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    std::string printed(buffer, r.ptr);
    const std::size_t e = printed.find_first_of("eE");
    if (e == std::string::npos)
        return printed;
    std::string result = printed.substr(0, e) + "E";
    std::size_t i = e + 1;
    if (i < printed.size() && printed[i] == '-')
        result += '-';
    if (i < printed.size() && (printed[i] == '-' || printed[i] == '+'))
        ++i;
    while (i + 1 < printed.size() && printed[i] == '0')
        ++i;
    result += printed.substr(i);
    return result;
}

std::string RoundTripNumber(double x)
{
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
    if (ec != std::errc())
        return {};
    return std::string(buffer.data(), end);
}
