/*
 * Lays out the text report as a list of lines: the opening, and the outcome under the default
 * options. BuildReportLines appends to the list that BuildReportHeadLines returns, so the head
 * must stop just before the percentage line. Numbers are taken from the input's result and only
 * formatted.
 */
#include "Report.h"

#include "NumberText.h"
#include "Settings.h"

namespace {

// The width is fixed while the label comes from the caller, so later notes lines align with the
// first only if notesLabel is as long as "User's Notes:".
constexpr std::string_view NotesIndent = "               ";  // width of " User's Notes: "

}  // namespace

std::vector<std::string> BuildReportHeadLines(const ReportInput& in)
{
    const SingleCaseResult& r = in.result;
    std::vector<std::string> lines;
    // Copies the text into the list, so a temporary string built in the argument may end with the
    // call.
    auto add = [&lines](std::string_view text) { lines.emplace_back(text); };

    if (in.memoNotEmpty)
        add(ReportSeparator);
    add("");
    add(ProgramTitle);
    add("");
    add(" THIS PROGRAM IMPLEMENTS STATISTICAL METHODS DEVELOPED IN THE FOLLOWING PAPERS:");
    add("");
    // The citations are printed as a group of three and a group of two, so CitationLines needs at
    // least five entries.
    for (int i = 0; i < 3; ++i)
        add(CitationLines[i]);
    add("");
    for (int i = 3; i < 5; ++i)
        add(CitationLines[i]);
    add("");
    add("");

    // A notes text that ends with a line break shows an empty last line in the box; that
    // break only ends the line before it, so the empty line is no line of the notes.
    std::size_t notesCount = in.notesLines.size();
    // The count is tested first because back() needs a non-empty vector. A single empty line
    // brings the count to 0, and the whole notes block is then left out.
    if (notesCount > 0 && in.notesLines.back().empty())
        --notesCount;
    if (notesCount > 0) {
        add(" " + in.notesLabel + " " + in.notesLines.front());
        for (std::size_t i = 1; i < notesCount; ++i)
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
    add(" sample: t = " + StatisticDecimals(r.TValue, 3));
    add(" One-tailed probability = " + FixedDecimals(r.OneTailedP, 3));
    add(" Two-tailed probability = " + FixedDecimals(r.TwoTailedP, 3));
    add("");
    return lines;
}

std::vector<std::string> BuildReportLines(const ReportInput& in)
{
    const SingleCaseResult& r = in.result;
    std::vector<std::string> lines = BuildReportHeadLines(in);
    auto add = [&lines](std::string_view text) { lines.emplace_back(text); };
    // OutcomeReportLines words this line and the limit lines too; a change here needs the same
    // change there to keep the reports alike.
    add(" Estimated percentage of normal population falling below individual's score = " +
        FixedDecimals(r.PercentBelow, 2) + "%");
    // AnalyseSingleCase sets this flag but not the two limits. ComputeConfidenceLimits must have
    // filled them before this point, or they print as their initial 0.
    if (r.LimitsAvailable) {
        add(" 95% lower confidence limit on the percentage = " + FixedDecimals(r.LowerLimitPercent, 2) + "%");
        add(" 95% upper confidence limit on the percentage = " + FixedDecimals(r.UpperLimitPercent, 2) + "%");
        add("");
    } else {
        add(" 95% lower confidence limit on the percentage = ---");
        add(" 95% upper confidence limit on the percentage = ---");
        add(" (NOTE: Confidence limits can only be generated when there are 3 or more controls)");
    }
    return lines;
}
