#pragma once
// What both windows ask of the window system beyond Qt's own widgets:
//  - a window that fits the screen it opens on (ControlSheet + ScreenFit): the size it is
//    designed for where that fits, else the largest size that does, with its controls
//    laid out again for that size, and scrolled where even that is too small;
//  - the decorations the window manager draws (SetTitleOnlyDecorations);
//  - the role a screen reader announces for a window or a panel (ExposeAs).
// The arithmetic of the fit is plain C++ (FitWindowOnScreen in ui/BoxPlacement.h).
#include <QAccessible>
#include <QMargins>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "ui/BoxPlacement.h"

class QScrollArea;

// The frame the window system drew around a shown window, as it reports it (none before the
// window is framed).
QMargins FrameOf(const QWidget& window);
bool IsFramed(const QMargins& frame);

// Where the frame of a window not yet framed is looked for instead.
enum class FrameFallback {
    ParentWindow,     // the window of its parent widget (a dialog, framed by the same manager)
    AnyFramedWindow,  // the first framed top-level window or dialog of the program
};

// The best guess for the frame of `window`: its own once it has been framed, else that of
// the window `fallback` names, else none.
QMargins ExpectedFrame(const QWidget& window, FrameFallback fallback);

// How long after showing a window the program waits for the window manager's frame, and
// how often it looks.
inline constexpr int FrameWaitMs = 3000;
inline constexpr int FramePollMs = 50;

// The controls of a window, placed by `place` for whatever size the window gives them.
// Its size hint is the size the window is designed for; below `minimum` the controls no
// longer fit and the window scrolls them instead.
class ControlSheet : public QWidget {
    Q_OBJECT
public:
    ControlSheet(QSize designed, QSize minimum, std::function<void(QSize)> place, QWidget* parent = nullptr);

    QSize sizeHint() const override { return designed_; }
    QSize minimumSizeHint() const override { return minimum_; }
    QSize DesignedSize() const { return designed_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize designed_;
    QSize minimum_;
    std::function<void(QSize)> place_;
};

// Keeps a window of fixed size on the screen it opens on. Every time the program shows the
// window (and once now), its client area takes the size it wants (the sheet's designed size
// plus whatever else the window holds, a menu bar for instance) where that fits with its
// frame on the available area, else the largest size that does; the window is centred with
// its frame inside the area the first time, and shown again where it was as long as it
// fits there. The frame is the window's own once the window manager has
// framed it, else that of another framed window of the program, else none: when the real
// frame, known only after the window is mapped, then reaches outside the area, the window is
// fitted again at once. Sits in the window as its child; `sheet` is the window's central
// widget (a QMainWindow's) or an item of the window's layout.
class ScreenFit : public QObject {
    Q_OBJECT
public:
    ScreenFit(QWidget& window, ControlSheet& sheet);

    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetBody(QWidget* current, QWidget* next);
    void CheckFrame();
    QWidget& window_;
    ControlSheet& sheet_;
    QScrollArea* scroll_ = nullptr;
    QTimer framePoll_;
    int frameChecks_ = 0;
    bool shownBefore_ = false;
};

// Asks the window manager (X11, through _MOTIF_WM_HINTS) for a title bar and a border and
// nothing else: no window menu, no minimize or maximize button, and of the functions only
// moving and closing (a close asked by the keyboard, Alt+F4, which the window answers as it
// chooses). Call it when the window has its native window (in showEvent, for example). Does
// nothing on other platforms.
void SetTitleOnlyDecorations(QWidget& window);

// Makes a screen reader announce `widget` with `role` (for example a plain QWidget that is a
// top-level window as a window, a panel as a grouping). Set before the widget is first
// asked for its accessible interface, that is right after it is built.
void ExposeAs(QWidget& widget, QAccessible::Role role);
