/*
 * Pure conversions of the memo's text for saving, counting, appending and printing; each returns
 * its result and keeps no state.
 */
#include "results/ResultsText.h"

std::string TextForSave(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Looks back in the input, so "\r\n" stays single while "\n\n" becomes "\r\n\r\n".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

int MemoLineCount(std::string_view text)
{
    int count = 0;
    for (const char c : text)
        if (c == '\n')
            ++count;
    if (!text.empty() && text.back() != '\n')
        ++count;
    return count;
}

std::string AppendedLineText(std::string_view text, std::string_view line)
{
    std::string out;
    // Appending "b" to "a" inserts "\nb\n"; an empty text gets no leading break.
    if (!text.empty() && text.back() != '\n')
        out += '\n';
    out += line;
    out += '\n';
    return out;
}

std::u32string PlainFromDocumentText(std::u32string_view raw)
{
    std::u32string out(raw);
    for (char32_t& c : out) {
        if (c == U'\u2029' || c == U'\u2028')
            c = U'\n';
        else if (c == U'\u00A0')
            c = U' ';
    }
    return out;
}
