#pragma once
// A `ResultsView` that shows nothing: it counts how often it is shown, keeps the caption and
// the appended lines (and the figure of each report), and can run a test's callback or fail when asked whether it holds any
// line (the first thing a Compute asks it, after the analysis).
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/ResultsView.h"

class RecordingResultsView : public ResultsView {
public:
    void ShowResults() override
    {
        ++shown;
        if (whileShown)
            whileShown();
    }
    void SetCaption(const std::string& text) override { caption = text; }
    bool HoldsAnyLine() const override
    {
        if (whileAsked)
            whileAsked();
        if (askThrows)
            throw std::runtime_error(*askThrows);
        return !lines.empty();
    }
    void AppendLines(const std::vector<std::string>& more) override
    {
        lines.insert(lines.end(), more.begin(), more.end());
    }
    void AppendReport(const std::vector<std::string>& more, const std::optional<FigureData>& figure) override
    {
        AppendLines(more);
        figures.push_back(figure);
    }

    int shown = 0;
    std::string caption;
    std::vector<std::string> lines;
    std::vector<std::optional<FigureData>> figures;  // one a report given with AppendReport
    std::function<void()> whileShown;
    std::function<void()> whileAsked;
    std::optional<std::string> askThrows;  // HoldsAnyLine raises std::runtime_error with it
};
