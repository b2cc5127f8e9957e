#pragma once
// What a real modal box does to the focus, for tests whose boxes are recorders (a recorder
// never takes the focus). A box in a window of its own takes the activation, so the focus
// widget of the window behind it loses the focus with Qt::ActiveWindowFocusReason and gets
// it back with the same reason once the box has closed and that window is active again. A
// popup takes the keyboard with Qt::PopupFocusReason instead.
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <QWidget>

enum class BoxFocus {
    Window,  // the box is a window: activation leaves and comes back
    Popup,   // the box is a popup: the keyboard is grabbed and released
};

// Opens a stand-in box in front of `owner`'s window, gives it the activation (or the
// keyboard), closes it and, when `reactivate` is set, waits until `owner`'s window is
// active again, as it is when a modal box returns. Without `reactivate` the window is
// given back its activation by a zero timer, that is after the command that showed the
// box has gone on. Returns false when a step did not happen.
inline bool FocusRoundTrip(QWidget* owner, BoxFocus kind, bool reactivate = true)
{
    QWidget* window = owner->window();
    QWidget box(nullptr, kind == BoxFocus::Popup ? Qt::Popup : Qt::Dialog);
    box.setGeometry(window->geometry().center().x(), window->geometry().center().y(), 120, 60);
    box.show();
    if (kind == BoxFocus::Window) {
        box.activateWindow();
        if (!QTest::qWaitForWindowActive(&box))
            return false;
    }
    box.hide();
    // The offscreen platform does not hand the activation back to the window behind a
    // window it hides: do what the window system does on a real display.
    if (kind == BoxFocus::Window) {
        if (!reactivate) {
            QPointer<QWidget> later(window);
            QTimer::singleShot(0, [later] {
                if (later)
                    QApplication::setActiveWindow(later);
            });
            return true;
        }
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    }
    return true;
}

// Records the reasons of the focus events a widget receives.
class FocusReasonLog : public QObject {
public:
    explicit FocusReasonLog(QWidget* watched) { watched->installEventFilter(this); }
    QList<Qt::FocusReason> in, out;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            in << static_cast<QFocusEvent*>(event)->reason();
        else if (event->type() == QEvent::FocusOut)
            out << static_cast<QFocusEvent*>(event)->reason();
        return false;
    }
};
