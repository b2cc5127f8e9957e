#pragma once
// The modal boxes, the alert sound and the save dialog that the worksheet and the
// results viewer use, behind one small interface: the program shows real Qt boxes,
// tests put a recorder in their place. Texts are UTF-8; lines inside a message are
// separated by a single carriage return ('\r').
#include <exception>
#include <optional>
#include <string>

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The platform's default alert sound.
    virtual void Beep() = 0;
    // Modal warning box: title "Warning", warning icon, one "OK" button.
    virtual void Warning(const std::string& text) = 0;
    // Modal confirmation box: title "Confirm", question icon, "Yes" and "No"; true on Yes.
    virtual bool Confirm(const std::string& text) = 0;
    // The default error box for a runtime error (file, numeric read, printer, library).
    virtual void Error(const std::string& text) = 0;
    // Save-file dialog proposing `proposedName`, filter "*.txt", asking before it replaces
    // a file, adding no extension. The chosen path, or nothing when cancelled.
    virtual std::optional<std::string> SaveFileName(const std::string& proposedName) = 0;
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
