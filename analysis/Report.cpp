/*
 * Builds the single-case report as a list of lines without terminators. BuildReportLines lays out
 * heading, citations, optional notes, inputs and outputs in a fixed order, echoing the inputs
 * through FormatInputLine as typed and passing the computed numbers through Format.
 */
#include "Report.h"

#include <cstdio>

#include "Settings.h"

namespace {

constexpr std::string_view Separator = "------------------------------------";  // 36 hyphens
constexpr std::string_view NotesIndent = "               ";  // width of " User's Notes: "

// printf-style formatting of one real; the C library uses the locale's decimal separator.
std::string Format(const char* pattern, double value)
{
    char buffer[400];  // "%1.3f" of the largest double needs 313 characters
    // The pattern must consume exactly one double, and a literal percent sign in it must be
    // doubled.
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// The cast matters where char is signed: bytes from 0x80 up, such as those of accented letters,
// would be negative and get trimmed as blanks.
bool IsBlankOrControl(char ch)
{
    return static_cast<unsigned char>(ch) <= ' ' || ch == '\x7f';
}

}  // namespace

std::string FormatInputLine(std::string_view label, std::string_view entry)
{
    while (!label.empty() && IsBlankOrControl(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && IsBlankOrControl(label.back()))
        label.remove_suffix(1);
    // A label without a colon is used whole.
    const auto colon = label.rfind(':');
    // Cuts at the last colon and drops what follows it: "Control mean:" with entry "50" becomes "
    // Control mean= 50", and earlier colons survive.
    const std::string_view name = colon == std::string_view::npos ? label : label.substr(0, colon);

    std::string line = " ";
    line += name;
    line += "= ";
    line += entry;
    return line;
}

std::vector<std::string> BuildReportLines(const ReportInput& in)
{
    const SingleCaseResult& r = in.result;
    std::vector<std::string> lines;
    // Copies the text into the list, so passing a temporary string is fine.
    auto add = [&lines](std::string_view text) { lines.emplace_back(text); };

    if (in.memoNotEmpty)
        add(Separator);
    add("");
    add(ProgramTitle);
    add("");
    add(" THIS PROGRAM IMPLEMENTS STATISTICAL METHODS DEVELOPED IN THE FOLLOWING PAPERS:");
    add("");
    for (int i = 0; i < 3; ++i)
        add(CitationLines[i]);
    add("");
    for (int i = 3; i < 5; ++i)
        add(CitationLines[i]);
    add("");
    add("");

    if (!in.notesLines.empty()) {
        // The first note shares the label's line; later ones are indented to stand beneath it.
        add(" " + in.notesLabel + " " + in.notesLines.front());
        for (std::size_t i = 1; i < in.notesLines.size(); ++i)
            add(std::string(NotesIndent) + in.notesLines[i]);
        add(" ");
    }

    add(" INPUTS:");
    for (const auto& slot : in.inputs)
        add(FormatInputLine(slot.label, slot.entry));
    add("");
    add("");

    add(" OUTPUTS:");
    add(" Significance test (Morvane & Tisdry[1998]) on difference between individual's score and control");
    add(Format(" sample: t = %1.3f", r.TValue));
    add(Format(" One-tailed probability = %1.3f", r.OneTailedP));
    add(Format(" Two-tailed probability = %1.3f", r.TwoTailedP));
    add("");
    add(Format(" Estimated percentage of normal population falling below individual's score = %1.2f%%",
               r.PercentBelow));
    if (r.LimitsAvailable) {
        add(Format(" 95%% lower confidence limit on the percentage = %1.2f%%", r.LowerLimitPercent));
        add(Format(" 95%% upper confidence limit on the percentage = %1.2f%%", r.UpperLimitPercent));
        add("");
    } else {
        // Plain text that bypasses Format, hence the single percent signs here against the doubled
        // ones above.
        add(" 95% lower confidence limit on the percentage = ---");
        add(" 95% upper confidence limit on the percentage = ---");
        add(" (NOTE: Confidence limits can only be generated when there are 3 or more controls)");
    }
    return lines;
}
