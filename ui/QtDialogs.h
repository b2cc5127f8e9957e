#pragma once
// The real boxes behind `Dialogs`: Qt message boxes, the application's beep and the
// platform's save-file dialog. Boxes are modal to the window that is active when they
// open. A carriage return in a message separates its lines.
#include "ui/Dialogs.h"

class QtDialogs : public Dialogs {
public:
    void Beep() override;
    void Warning(const std::string& text) override;
    bool Confirm(const std::string& text) override;
    void Error(const std::string& text) override;
    std::optional<std::string> SaveFileName(const std::string& proposedName) override;
};
