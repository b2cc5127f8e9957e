#include "TerminalText.h"

#include <unistd.h>

#include "Utf8.h"

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD

// The invisible controls of text direction: U+061C, U+200E and U+200F (marks), U+202A to
// U+202E (embeddings and overrides) and U+2066 to U+2069 (isolates). A terminal that
// honours them shows the text after them reordered ("U+202E" turns "exe.txt" round), so
// they are shown by their names instead.
bool IsDirectionControl(unsigned long code)
{
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

std::string CodeName(unsigned long code)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string name = "<U+";
    for (int shift = 12; shift >= 0; shift -= 4)
        name += Hex[(code >> shift) & 0xF];
    return name + ">";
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
            } else if (IsDirectionControl(code)) {
                out += CodeName(code);
                i += length;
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
