#pragma once
// The modal boxes, the alert sound and the save dialog that the worksheet and the
// results viewer use, behind one small interface: the program shows real Qt boxes,
// tests put a recorder in their place. Texts are UTF-8; lines inside a message are
// separated by a single carriage return ('\r').
#include <exception>
#include <optional>
#include <string>
#include <vector>

// A rectangle on the screen, in global pixel coordinates.
struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// What a window asks of the controls dialog: where to take its controls' statistics from.
struct ControlsRequest {
    std::string title;                      // the analysis window's title
    std::vector<std::string> columnLabels;  // one a column to choose ("Column of the test's scores:")
    std::string memberColumnsLabel;         // the group's columns, comma between; empty: none
    bool pasteAllowed = false;              // one column: pasted scores may stand for a file
};

// The user's answer: a controls file and its columns, or a pasted column of scores.
struct ControlsAnswer {
    std::string file;                  // empty: the pasted scores
    std::vector<std::string> columns;  // one a column label of the request
    std::string memberColumns;         // as typed
    std::string pasted;                // one score a line
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The platform's default alert sound.
    virtual void Beep() = 0;
    // Modal warning box: title "Warning", warning icon, one "OK" button.
    virtual void Warning(const std::string& text) = 0;
    // The same warning box, opened where it leaves `keepClear` in view (the field the
    // warning is about). Without a placement of its own, the plain Warning.
    virtual void WarningClearOf(const std::string& text, const ScreenArea& keepClear)
    {
        static_cast<void>(keepClear);
        Warning(text);
    }
    // Modal confirmation box: title "Confirm", question icon, "Yes" and "No"; true on Yes.
    virtual bool Confirm(const std::string& text) = 0;
    // The default error box for a runtime error (file, numeric read, printer, library).
    virtual void Error(const std::string& text) = 0;
    // Save-file dialog proposing `proposedName`, filter "*.txt", asking before it replaces
    // a file, adding no extension. The chosen path, or nothing when cancelled.
    virtual std::optional<std::string> SaveFileName(const std::string& proposedName) = 0;
    // The controls dialog: a file and its columns, or pasted scores; nothing when
    // cancelled (and from a Dialogs that has no such dialog).
    virtual std::optional<ControlsAnswer> ChooseControls(const ControlsRequest& request)
    {
        static_cast<void>(request);
        return std::nullopt;
    }
    // The same save dialog for another kind of file, with the file-type filter `filter`
    // ("*.pdf"); a dialog without filters of its own asks as SaveFileName does.
    virtual std::optional<std::string> SaveFileNameFiltered(const std::string& proposedName, const std::string& filter)
    {
        static_cast<void>(filter);
        return SaveFileName(proposedName);
    }
};

// Hands every box to another Dialogs and opens its warnings clear of one area: for checks
// that report through Dialogs and know nothing of where their field is on the screen.
class DialogsClearOf : public Dialogs {
public:
    DialogsClearOf(Dialogs& inner, const ScreenArea& keepClear) : inner_(inner), keepClear_(keepClear) {}

    void Beep() override { inner_.Beep(); }
    void Warning(const std::string& text) override { inner_.WarningClearOf(text, keepClear_); }
    void WarningClearOf(const std::string& text, const ScreenArea& keepClear) override
    {
        inner_.WarningClearOf(text, keepClear);
    }
    bool Confirm(const std::string& text) override { return inner_.Confirm(text); }
    void Error(const std::string& text) override { inner_.Error(text); }
    std::optional<std::string> SaveFileName(const std::string& proposedName) override
    {
        return inner_.SaveFileName(proposedName);
    }
    std::optional<ControlsAnswer> ChooseControls(const ControlsRequest& request) override
    {
        return inner_.ChooseControls(request);
    }
    std::optional<std::string> SaveFileNameFiltered(const std::string& proposedName, const std::string& filter) override
    {
        return inner_.SaveFileNameFiltered(proposedName, filter);
    }

private:
    Dialogs& inner_;
    ScreenArea keepClear_;
};

// Runs one command handler so that no exception leaves it: a std::exception ends the
// command with its what() in the error box, any other exception with a fixed text, and
// a box that fails in turn is given up.
template <class Body>
inline void RunGuarded(Dialogs& dialogs, Body&& body) noexcept
{
    try {
        body();
    } catch (const std::exception& e) {
        try {
            dialogs.Error(e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            dialogs.Error("An unexpected error ended the command.");
        } catch (...) {
        }
    }
}
