#pragma once
// Reading UTF-8 one sequence at a time. No Qt.
#include <cstddef>
#include <string_view>

// The length (1 to 4) of the valid UTF-8 sequence of two or more bytes that starts at
// `text[i]`, with its code point in `code`; 0 where the bytes there are no such sequence
// (an ASCII byte, a stray continuation byte, an overlong form, a surrogate, a code point
// beyond U+10FFFF, or a sequence cut short by the end of `text`).
inline std::size_t Utf8Sequence(std::string_view text, std::size_t i, unsigned long& code)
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
