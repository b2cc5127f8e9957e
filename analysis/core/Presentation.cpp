#include "Presentation.h"

#include "Settings.h"

namespace {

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
    const std::string_view name = colon == std::string_view::npos ? label : label.substr(0, colon);

    std::string line = " ";
    line += name;
    line += "= ";
    line += entry;
    return line;
}

void AddReportHead(std::vector<std::string>& lines, bool memoNotEmpty, std::string_view heading,
                   const std::vector<ReportSlot>& inputs)
{
    if (memoNotEmpty)
        lines.emplace_back(ReportSeparator);
    lines.emplace_back("");
    lines.emplace_back(ProgramTitle);
    lines.emplace_back("");
    lines.emplace_back(heading);
    lines.emplace_back("");
    lines.emplace_back(" INPUTS:");
    for (const ReportSlot& slot : inputs)
        lines.push_back(FormatInputLine(slot.label, slot.entry));
    lines.emplace_back("");
    lines.emplace_back("");
    lines.emplace_back(" OUTPUTS:");
}
