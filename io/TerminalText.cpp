/*
 * Makes control characters in text visible, in one pass that handles ASCII bytes directly and
 * leaves the rest to the UTF-8 reader.
 */
#include "TerminalText.h"

#include <unistd.h>

#include "Utf8.h"

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD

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
            // ESC is 0x1B, and 0x1B + 0x40 = 0x5B, which is '['.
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
            // A C1 control is a valid two-byte sequence, so both bytes become one replacement. An
            // invalid byte is skipped alone, so the next byte is tested afresh.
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
