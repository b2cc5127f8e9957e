#pragma once
// A `Dialogs` that shows nothing: it records every box and beep in the order they come,
// and answers Confirm and SaveFileName from values the test sets beforehand.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/Dialogs.h"

class RecordingDialogs : public Dialogs {
public:
    enum class Kind { Beep, Warning, Confirm, Error, SaveFileName, ChooseControls };
    struct Event {
        Kind kind;
        std::string text;
        std::optional<ScreenArea> keepClear = {};  // a warning's area to leave in view
    };

    void Beep() override { Record(Kind::Beep, {}); }
    void Warning(const std::string& text) override
    {
        Record(Kind::Warning, text);
        if (warningThrows)
            throw std::runtime_error(*warningThrows);
    }
    void WarningClearOf(const std::string& text, const ScreenArea& keepClear) override
    {
        Record(Kind::Warning, text, keepClear);
        if (warningThrows)
            throw std::runtime_error(*warningThrows);
    }
    bool Confirm(const std::string& text) override
    {
        Record(Kind::Confirm, text);
        return confirmAnswer;
    }
    void Error(const std::string& text) override { Record(Kind::Error, text); }
    std::optional<std::string> SaveFileName(const std::string& proposedName) override
    {
        Record(Kind::SaveFileName, proposedName);
        return saveAnswer;
    }

    // Records the request's title; answers with controlsAnswer.
    std::optional<ControlsAnswer> ChooseControls(const ControlsRequest& request) override
    {
        controlsRequests.push_back(request);
        Record(Kind::ChooseControls, request.title);
        return controlsAnswer;
    }

    // The texts of the boxes of one kind, in order.
    std::vector<std::string> Texts(Kind kind) const
    {
        std::vector<std::string> texts;
        for (const Event& e : events)
            if (e.kind == kind)
                texts.push_back(e.text);
        return texts;
    }
    std::vector<Kind> Kinds() const
    {
        std::vector<Kind> kinds;
        for (const Event& e : events)
            kinds.push_back(e.kind);
        return kinds;
    }
    void Clear() { events.clear(); }

    std::vector<Event> events;
    bool confirmAnswer = false;
    std::optional<std::string> saveAnswer;
    std::optional<ControlsAnswer> controlsAnswer;
    std::vector<ControlsRequest> controlsRequests;
    // Runs while a box is "open", e.g. to look at a window behind it.
    std::function<void(const Event&)> whileOpen;
    // When set, Warning raises std::runtime_error with this text after recording.
    std::optional<std::string> warningThrows;

private:
    void Record(Kind kind, const std::string& text, std::optional<ScreenArea> keepClear = {})
    {
        events.push_back({kind, text, keepClear});
        if (whileOpen)
            whileOpen(events.back());
    }
};
