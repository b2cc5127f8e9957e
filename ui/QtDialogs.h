#pragma once
// The real boxes behind `Dialogs`: Qt message boxes, the application's beep and the
// platform's save-file dialog. Boxes are modal to the window that is active when they
// open, and centred on it unless a warning is to leave an area in view. A carriage return
// in a message separates its lines.
#include "ui/Dialogs.h"

class QWidget;

class QtDialogs : public Dialogs {
public:
    void Beep() override;
    void Warning(const std::string& text) override;
    void WarningClearOf(const std::string& text, const ScreenArea& keepClear) override;
    bool Confirm(const std::string& text) override;
    void Error(const std::string& text) override;
    std::optional<std::string> SaveFileName(const std::string& proposedName) override;
    std::optional<ControlsAnswer> ChooseControls(const ControlsRequest& request) override;
    std::optional<std::string> SaveFileNameFiltered(const std::string& proposedName, const std::string& filter) override;

    // Moves a box window that has its size (it is being shown) so that it leaves `keepClear`
    // in view, within the available area of the screen that holds `keepClear`. The frame
    // the window system will add is taken to be as wide as the frame of the box's parent
    // window: the box is placed by that frame, title bar and borders included.
    static void MoveClearOf(QWidget& box, const ScreenArea& keepClear);
    // Shrinks and moves a dialog being shown whose frame (its own once framed, before that
    // taken as wide as its parent window's) reaches outside the available area of its parent's screen, so that it lies
    // wholly inside; one that is inside stays as it is.
    static void FitOnScreen(QWidget& window);
};
