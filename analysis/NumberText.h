#pragma once
// The text of a real with a fixed number of decimals, as printf's "%.<d>f" writes it in the
// user's locale (its decimal separator, no grouping, a leading minus for a negative
// number), except that a value written as zero carries no sign: -0.0 (a lone "-" entry
// reads as that) and -0.0004 at three decimals both give "0.000". The report's "%1.3f" and
// "%1.2f" and the messages' "%3.3f" all come here; their widths of 1 and 3 never pad, since
// a number with two or three decimals is at least four characters long. No Qt.
#include <cstddef>
#include <cstdio>
#include <string>

inline std::string FixedDecimals(double x, int decimals)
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
