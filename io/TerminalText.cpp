#include "TerminalText.h"

#include <unistd.h>

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the valid UTF-8 sequence at `i` (1 to 4) and its code point, or 0.
std::size_t Utf8Sequence(std::string_view text, std::size_t i, unsigned long& code)
{
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        code = b & 0x1FU;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        code = b & 0x0FU;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        code = b & 0x07U;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto t = static_cast<unsigned char>(text[i + k]);
        if ((t & 0xC0U) != 0x80U)
            return 0;
        code = (code << 6) | (t & 0x3FU);
    }
    if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

std::string VisibleControls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 && b != '\t' && b != '\n') {
            out += '^';
            out += static_cast<char>(b + 0x40);
            ++i;
        } else if (b == 0x7F) {
            out += "^?";
            ++i;
        } else if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
        } else {
            unsigned long code = 0;
            const std::size_t length = Utf8Sequence(text, i, code);
            if (length == 0 || (code >= 0x80 && code <= 0x9F)) {
                out += Replacement;
                i += length == 0 ? 1 : length;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
        }
    }
    return out;
}

std::string ForDescriptor(int fd, std::string_view text)
{
    return ::isatty(fd) == 1 ? VisibleControls(text) : std::string(text);
}
