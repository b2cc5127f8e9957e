#include "results/PrintLayout.h"

#include <utility>

std::u32string WithFinalLineBreak(std::u32string_view text)
{
    std::u32string out(text);
    out += U"\r\n";
    return out;
}

std::size_t FittingPrefix(std::u32string_view line, int pageWidth, const TextWidthFn& widthOf)
{
    if (line.empty())
        return 0;
    // Widths grow with the length of the run. Runs are measured from the start only as
    // far as needed, so a long line costs its pieces, not its length for every piece.
    // 1. bracket by doubling: a run of `fits` characters fits, one of `tooLong` does not;
    std::size_t fits = 0;
    std::size_t tooLong = 0;
    for (std::size_t n = 1;; n *= 2) {
        if (n > line.size())
            n = line.size();
        if (widthOf(line.substr(0, n)) > pageWidth) {
            tooLong = n;
            break;
        }
        fits = n;
        if (n == line.size())
            return n;
    }
    // 2. bisect to the longest run that fits.
    while (tooLong - fits > 1) {
        const std::size_t mid = fits + (tooLong - fits) / 2;
        if (widthOf(line.substr(0, mid)) <= pageWidth)
            fits = mid;
        else
            tooLong = mid;
    }
    return fits == 0 ? 1 : fits;
}

namespace {

class PageWriter {
public:
    explicit PageWriter(const PrintMetrics& metrics) : m_(metrics), pages_(1) {}

    void Line(std::u32string_view text)
    {
        if (newPagePending_) {
            pages_.emplace_back();
            y_ = 0;
            newPagePending_ = false;
        }
        pages_.back().push_back(PrintedLine{std::u32string(text), 0, y_});
        if (!text.empty()) {
            const int advance = m_.textHeight + TextLineGap;
            y_ += advance;
            newPagePending_ = y_ > m_.pageHeight - 2 * advance;
        } else {
            y_ += m_.charHeight;
            newPagePending_ = y_ > m_.pageHeight;
        }
    }

    std::vector<PrintedPage> Pages() && { return std::move(pages_); }

private:
    const PrintMetrics& m_;
    std::vector<PrintedPage> pages_;
    int y_ = 0;
    bool newPagePending_ = false;
};

void WriteWrapped(PageWriter& writer, std::u32string_view line, const PrintMetrics& metrics,
                  const TextWidthFn& widthOf)
{
    if (line.empty()) {
        writer.Line(line);
        return;
    }
    while (!line.empty()) {
        const std::size_t n = FittingPrefix(line, metrics.pageWidth, widthOf);
        writer.Line(line.substr(0, n));
        line.remove_prefix(n);
    }
}

}  // namespace

std::vector<PrintedPage> LayOutPrintText(std::u32string_view text, const PrintMetrics& metrics,
                                         const TextWidthFn& widthOf)
{
    PageWriter writer(metrics);
    std::u32string line;
    bool pendingText = false;  // characters after the last line break
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\r') {
            if (i + 1 < text.size() && text[i + 1] == U'\n') {
                ++i;
                WriteWrapped(writer, line, metrics, widthOf);
                line.clear();
                pendingText = false;
            }
            // A lone CR does nothing.
            continue;
        }
        if (c == U'\n') {
            WriteWrapped(writer, line, metrics, widthOf);
            line.clear();
            pendingText = false;
            continue;
        }
        line += c;
        pendingText = true;
    }
    // Text after the last break (the print commands always end the text with one).
    if (pendingText)
        WriteWrapped(writer, line, metrics, widthOf);
    return std::move(writer).Pages();
}
