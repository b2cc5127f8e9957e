#pragma once
// Page layout of printed results, as plain lines in one fixed font:
//  - printing starts at the top-left corner of the printable area, no margin;
//  - CR LF or a lone LF starts a new line at the left edge; a lone CR is dropped;
//  - a line wider than the printable width breaks after its last character that still
//    fits, and the rest continues on the next line (no word boundaries);
//  - a line with text advances by the text height plus 2 units; a new page begins when
//    the next line would start lower than the page height less twice that advance;
//  - a line without text advances by the font's character height; a new page begins
//    only when the next line would start lower than the page height.
// A page is begun only when a line lands on it, so a job never ends with a blank page.
// The layout depends only on the text and the metrics: the printer supplies the metrics
// and the widths, and the layout is tested without a printer.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Extent of the printable area and of the print font, in printer units.
struct PrintMetrics {
    int pageWidth = 0;   // printable width
    int pageHeight = 0;  // printable height
    int textHeight = 0;  // height of a printed line of text
    int charHeight = 0;  // the font's character height: the advance of a line without text
};

// Width in printer units of a run of characters printed in the print font.
using TextWidthFn = std::function<int(std::u32string_view)>;

struct PrintedLine {
    std::u32string text;  // empty for a line without text
    int x = 0;
    int y = 0;  // top of the line, from the top of the printable area
};

using PrintedPage = std::vector<PrintedLine>;

// The extra advance of a line with text, in printer units.
inline constexpr int TextLineGap = 2;

// The text to print, as the print commands take it: the text with one line break added.
std::u32string WithFinalLineBreak(std::u32string_view text);

// Number of characters of `line` (at least one, so that a character wider than the
// page still makes progress) whose run still fits into `pageWidth`.
std::size_t FittingPrefix(std::u32string_view line, int pageWidth, const TextWidthFn& widthOf);

// Lays `text` out on pages by the rules above.
std::vector<PrintedPage> LayOutPrintText(std::u32string_view text, const PrintMetrics& metrics,
                                         const TextWidthFn& widthOf);
