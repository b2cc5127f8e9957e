#pragma once
// What the Compute command needs of the results viewer: show it, caption it, ask whether
// it holds text already, and append a report line by line. The worksheet talks to the
// viewer only through this interface. A report may come with its figure.
#include <optional>
#include <string>
#include <vector>

#include "FigureData.h"

class ResultsView {
public:
    virtual ~ResultsView() = default;

    // Shows the viewer and brings the program's window to the front.
    virtual void ShowResults() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // The viewer's text holds at least one line.
    virtual bool HoldsAnyLine() const = 0;
    // Whole lines, appended at the end in order.
    virtual void AppendLines(const std::vector<std::string>& lines) = 0;
    // One report and its figure (none for a report without one). A viewer that shows no
    // figures appends the lines alone.
    virtual void AppendReport(const std::vector<std::string>& lines, const std::optional<FigureData>& figure)
    {
        static_cast<void>(figure);
        AppendLines(lines);
    }
};
