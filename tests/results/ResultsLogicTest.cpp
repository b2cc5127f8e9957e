// The Qt-free side of the results viewer: the saved text, the line model of the memo
// and the page layout of printing, with metrics chosen so that every expected position
// follows by hand from the layout rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrintedTexts.h"
#include "results/PrintLayout.h"
#include "results/ResultsText.h"

namespace {

using results_test::TextsOf;

// ---------------------------------------------------------------- saved text

struct SaveCase {
    const char* name;
    std::string memo;      // the memo's text, lines separated by LF
    std::string expected;  // the bytes of the file before encoding
};

// Expected: every memo line ended by CR LF, nothing else changed or added.
const SaveCase saveCases[] = {
    {"empty memo writes nothing", "", ""},
    {"one report line", "a\n", "a\r\n"},
    {"two lines", "a\nb\n", "a\r\nb\r\n"},
    {"empty lines keep their breaks", "\n\n", "\r\n\r\n"},
    {"typed text without a final break gets none", "a\nb", "a\r\nb"},
    {"an existing CR LF is not doubled", "a\r\nb\n", "a\r\nb\r\n"},
    {"a lone CR is kept as it stands", "a\rb\n", "a\rb\r\n"},
    {"UTF-8 bytes pass unchanged", "Gr\xC3\xB6\xC3\x9F" "e= 1,5\n", "Gr\xC3\xB6\xC3\x9F" "e= 1,5\r\n"},
};

TEST(ResultsText, SavedTextEndsEachLineWithCrLf)
{
    for (const SaveCase& c : saveCases)
        EXPECT_EQ(TextForSave(c.memo), c.expected) << c.name;
}

struct CountCase {
    const char* name;
    std::string memo;
    int lines;  // lines of a memo whose every line break ends a line
};

const CountCase countCases[] = {
    {"empty", "", 0},
    {"typed text, no break", "a", 1},
    {"one appended line", "a\n", 1},
    {"an appended empty line", "\n", 1},
    {"line then empty line", "a\n\n", 2},
    {"two lines and typed text", "a\nb\nc", 3},
};

TEST(ResultsText, LineCountFollowsLineBreaks)
{
    for (const CountCase& c : countCases)
        EXPECT_EQ(MemoLineCount(c.memo), c.lines) << c.name;
}

struct AppendCase {
    const char* name;
    std::string tail;      // the end of the memo's text
    std::string line;
    std::string inserted;  // what goes at the end so that `line` stands as one whole line
};

const AppendCase appendCases[] = {
    {"into an empty memo", "", "x", "x\n"},
    {"after a whole line", "\n", "x", "x\n"},
    {"after text typed without a break", "typed", "x", "\nx\n"},
    {"an empty line", "\n", "", "\n"},
};

TEST(ResultsText, AppendedLineStandsOnItsOwnLine)
{
    for (const AppendCase& c : appendCases)
        EXPECT_EQ(AppendedLineText(c.tail, c.line), c.inserted) << c.name;
}

TEST(ResultsText, DocumentSeparatorsBecomePlainText)
{
    // A text cursor's selection holds U+2029 between paragraphs, U+2028 for a soft break
    // and U+00A0 for a no-break space; the plain text of the same span holds LF, LF, blank.
    EXPECT_EQ(PlainFromDocumentText(U"ne\u2029tw"), U"ne\ntw");
    EXPECT_EQ(PlainFromDocumentText(U"a\u2028b\u00A0c"), U"a\nb c");
}

// ---------------------------------------------------------------- layout

// A fixed-pitch font of 10 units per character unless a table says otherwise.
int Monospace10(std::u32string_view run) { return static_cast<int>(run.size()) * 10; }

// 'W' is 30 units wide, every other character 10.
int WideW(std::u32string_view run)
{
    int width = 0;
    for (const char32_t c : run)
        width += c == U'W' ? 30 : 10;
    return width;
}

// Page 100 x 100; a text line advances 12 + 2 = 14, an empty line 9.
constexpr PrintMetrics small{100, 100, 12, 9};
// A page so large that nothing wraps and no page breaks.
constexpr PrintMetrics huge{1000000, 1000000, 12, 9};

struct BreakCase {
    const char* name;
    std::u32string text;
    std::vector<std::u32string> lines;  // by the line-break rules: CR LF or LF break, lone CR dropped
};

const BreakCase breakCases[] = {
    {"CR LF", U"a\r\nb\r\n", {U"a", U"b"}},
    {"lone LF", U"a\nb\n", {U"a", U"b"}},
    {"lone CR does nothing", U"a\rb\r\n", {U"ab"}},
    {"CR before CR LF", U"a\r\r\nb\r\n", {U"a", U"b"}},
    {"CR after LF", U"a\n\rb\r\n", {U"a", U"b"}},
    {"empty lines", U"\r\n\n", {U"", U""}},
    {"empty viewer plus the added break", U"\r\n", {U""}},
    {"text after the last break is a line", U"abc", {U"abc"}},
};

TEST(PrintLayout, LineBreaks)
{
    for (const BreakCase& c : breakCases)
        EXPECT_EQ(TextsOf(LayOutPrintText(c.text, huge, Monospace10)), c.lines) << c.name;
}

struct WrapCase {
    const char* name;
    std::u32string line;
    std::vector<std::u32string> pieces;  // 100 units hold 10 characters of 10 units
};

const WrapCase wrapCases[] = {
    {"exactly the width fits", U"0123456789", {U"0123456789"}},
    {"one character over", U"0123456789A", {U"0123456789", U"A"}},
    {"two breaks", U"0123456789ABCDEFGHIJabcde", {U"0123456789", U"ABCDEFGHIJ", U"abcde"}},
    {"cut between characters, not at blanks", U"aaaa bbbb cccc", {U"aaaa bbbb ", U"cccc"}},
};

TEST(PrintLayout, LongLinesBreakAfterTheLastCharacterThatFits)
{
    for (const WrapCase& c : wrapCases)
        EXPECT_EQ(TextsOf(LayOutPrintText(c.line + U"\r\n", small, Monospace10)), c.pieces) << c.name;
}

struct FitCase {
    const char* name;
    std::u32string line;
    int pageWidth;
    std::size_t fits;  // by summing the widths of WideW by hand
};

const FitCase fitCases[] = {
    {"three W", U"WWWW", 100, 3},             // 90 fits, 120 does not
    {"exact fit", U"WWWa", 100, 4},           // 30+30+30+10 = 100
    {"narrow after wide", U"aWWWaa", 100, 4}, // 10+90 = 100, then 110
    {"long run of narrow", std::u32string(37, U'a'), 100, 10},
    {"wider than the page still moves on", U"Wa", 5, 1},
    {"whole line fits", U"aW", 100, 2},
};

TEST(PrintLayout, FittingPrefixUsesTheWidthOfTheRun)
{
    for (const FitCase& c : fitCases)
        EXPECT_EQ(FittingPrefix(c.line, c.pageWidth, WideW), c.fits) << c.name;
}

struct Placed {
    std::size_t page;
    int y;
    std::u32string text;
    bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Placed& p)
{
    std::string text;
    for (const char32_t c : p.text)
        text += static_cast<char>(c);
    return os << "{page " << p.page << ", y " << p.y << ", \"" << text << "\"}";
}

std::vector<Placed> Placement(const std::vector<PrintedPage>& pages)
{
    std::vector<Placed> out;
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const PrintedLine& line : pages[p]) {
            EXPECT_EQ(line.x, 0) << "every line starts at the left edge";
            out.push_back({p, line.y, line.text});
        }
    return out;
}

struct PageCase {
    const char* name;
    std::u32string text;
    std::vector<Placed> placed;
};

// Metrics `small`: text advance a = 14, threshold for text lines 100 - 2*14 = 72;
// empty advance 9, threshold 100.
const PageCase pageCases[] = {
    // After line i, y = 14 i; the break comes when 14 i > 72, i.e. after line 6.
    {"text lines: six to a page",
     U"1\n2\n3\n4\n5\n6\n7\n",
     {{0, 0, U"1"}, {0, 14, U"2"}, {0, 28, U"3"}, {0, 42, U"4"}, {0, 56, U"5"}, {0, 70, U"6"}, {1, 0, U"7"}}},
    // After empty line i, y = 9 i; the break comes when 9 i > 100, i.e. after line 12.
    {"empty lines: twelve to a page",
     U"\n\n\n\n\n\n\n\n\n\n\n\n\n",
     {{0, 0, U""}, {0, 9, U""}, {0, 18, U""}, {0, 27, U""}, {0, 36, U""}, {0, 45, U""}, {0, 54, U""},
      {0, 63, U""}, {0, 72, U""}, {0, 81, U""}, {0, 90, U""}, {0, 99, U""}, {1, 0, U""}}},
    // Five text lines end at 70; the empty line ends at 79 <= 100 (no break by its rule);
    // the text line at 79 ends at 93 > 72 and breaks.
    {"each rule keeps its own threshold",
     U"1\n2\n3\n4\n5\n\n6\n7\n",
     {{0, 0, U"1"}, {0, 14, U"2"}, {0, 28, U"3"}, {0, 42, U"4"}, {0, 56, U"5"}, {0, 70, U""}, {0, 79, U"6"},
      {1, 0, U"7"}}},
    // The pieces of a broken line are lines with text and advance as such.
    {"pieces of a long line advance as text",
     U"0123456789abcde\n\n",
     {{0, 0, U"0123456789"}, {0, 14, U"abcde"}, {0, 28, U""}}},
    // A break after the last line opens no page.
    {"no blank page at the end", U"1\n2\n3\n4\n5\n6\n", {{0, 0, U"1"}, {0, 14, U"2"}, {0, 28, U"3"}, {0, 42, U"4"}, {0, 56, U"5"}, {0, 70, U"6"}}},
};

TEST(PrintLayout, AdvancesAndPageBreaks)
{
    for (const PageCase& c : pageCases)
        EXPECT_EQ(Placement(LayOutPrintText(c.text, small, Monospace10)), c.placed) << c.name;
}

TEST(PrintLayout, EmptyViewerPrintsOnePageWithOneEmptyLine)
{
    // Print All of an empty viewer: the text is only the added line break.
    const std::vector<PrintedPage> pages = LayOutPrintText(WithFinalLineBreak(U""), small, Monospace10);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 1u);
    EXPECT_TRUE(pages[0][0].text.empty());
    EXPECT_EQ(pages[0][0].y, 0);
}

TEST(PrintLayout, LinesPerPageMatchTheClosedForm)
{
    // Equal text lines of advance a on a page of height H: after line i the next would
    // start at i a, and the page breaks at the first i with i a > H - 2a, so a full page
    // holds floor((H - 2a) / a) + 1 lines.
    for (const int height : {100, 200, 1000, 3307, 6600}) {
        const PrintMetrics m{100, height, 37, 30};
        const int a = m.textHeight + TextLineGap;
        const std::size_t perPage = static_cast<std::size_t>((height - 2 * a) / a + 1);
        std::u32string text;
        for (int i = 0; i < 500; ++i)
            text += U"x\n";
        const std::vector<PrintedPage> pages = LayOutPrintText(text, m, Monospace10);
        ASSERT_GE(pages.size(), 2u) << "height " << height;
        for (std::size_t p = 0; p + 1 < pages.size(); ++p)
            EXPECT_EQ(pages[p].size(), perPage) << "height " << height << ", page " << p;
        EXPECT_EQ(500 % perPage == 0 ? perPage : 500 % perPage, pages.back().size()) << "height " << height;
    }
}

}  // namespace

namespace {

TEST(PrintLayout, LongLineCostsItsPiecesNotItsLengthPerPiece)
{
    // 100 000 characters without a break, 10 to a line: 10 000 pieces. Measuring runs from
    // the start by doubling and bisection touches a few times the characters of each piece;
    // measuring the rest of the line for every piece would touch about 5e8 characters.
    const std::u32string line(100000, U'a');
    long long measured = 0;
    const TextWidthFn counting = [&measured](std::u32string_view run) {
        measured += static_cast<long long>(run.size());
        return Monospace10(run);
    };
    const std::vector<PrintedPage> pages = LayOutPrintText(line + U"\n", small, counting);
    std::size_t pieces = 0;
    for (const PrintedPage& page : pages)
        for (const PrintedLine& printed : page) {
            ++pieces;
            EXPECT_EQ(printed.text.size(), 10u);
        }
    EXPECT_EQ(pieces, 10000u);
    EXPECT_LT(measured, 20LL * static_cast<long long>(line.size()));
}

}  // namespace
