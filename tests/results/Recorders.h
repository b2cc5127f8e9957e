#pragma once
// Recorders that stand in for the modal boxes, the save dialog and the printer, so that
// tests drive the real viewer without a person or a print queue.
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "results/ResultsPrinter.h"
#include "ui/Dialogs.h"

class DialogsRecorder : public Dialogs {
public:
    int beeps = 0;
    std::vector<std::string> warnings, confirms, errors, proposedNames;
    bool confirmAnswer = false;
    std::deque<std::optional<std::string>> saveAnswers;  // next answers of the save dialog
    bool throwOnSaveDialog = false;

    void Beep() override { ++beeps; }
    void Warning(const std::string& text) override { warnings.push_back(text); }
    bool Confirm(const std::string& text) override
    {
        confirms.push_back(text);
        return confirmAnswer;
    }
    void Error(const std::string& text) override { errors.push_back(text); }
    std::optional<std::string> SaveFileName(const std::string& proposedName) override
    {
        proposedNames.push_back(proposedName);
        if (throwOnSaveDialog)
            throw std::runtime_error("save dialog failed");
        if (saveAnswers.empty())
            return std::nullopt;
        std::optional<std::string> answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    std::size_t Shown() const { return warnings.size() + confirms.size() + errors.size() + proposedNames.size(); }
};

// A printer of 100 x 100 units with a fixed-pitch font of 10 units per character, text
// height 12 and character height 9 (the metrics of the layout tests).
class PrinterRecorder : public ResultsPrinter {
public:
    bool hasDefault = true;
    std::string noPrinterMessage = "No default printer here.";
    bool throwInJob = false;
    int opened = 0;
    std::vector<std::vector<PrintedPage>> jobs;

    bool OpenDefault(std::string& error) override
    {
        ++opened;
        if (!hasDefault)
            error = noPrinterMessage;
        return hasDefault;
    }
    PrintMetrics Metrics() const override { return {100, 100, 12, 9}; }
    int TextWidth(std::u32string_view text) const override { return static_cast<int>(text.size()) * 10; }
    bool PrintJob(const std::vector<PrintedPage>& pages, std::string&) override
    {
        if (throwInJob)
            throw std::runtime_error("printer jammed");
        jobs.push_back(pages);
        return true;
    }
};
