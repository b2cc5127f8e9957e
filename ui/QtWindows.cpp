#include "ui/QtWindows.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

// ---- the controls' sheet ---------------------------------------------------------------

ControlSheet::ControlSheet(QSize designed, QSize minimum, std::function<void(QSize)> place, QWidget* parent)
    : QWidget(parent), designed_(designed), minimum_(minimum), place_(std::move(place))
{
    resize(designed_);
}

void ControlSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (place_)
        place_(size());
}

// ---- fitting the screen ----------------------------------------------------------------

namespace {

// The screen a window opens on: its own once shown; while hidden, that of another shown
// window of the program (the viewer opens where the worksheet is), else its own.
QScreen* ScreenFor(const QWidget& window)
{
    if (!window.isVisible()) {
        for (QWidget* other : QApplication::topLevelWidgets())
            if (other != &window && other->isVisible() && other->windowType() != Qt::ToolTip &&
                other->windowType() != Qt::Popup && other->screen() != nullptr)
                return other->screen();
    }
    QScreen* screen = window.screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

QMargins FrameOf(const QWidget& window)
{
    if (!window.isVisible())
        return {};
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

bool IsFramed(const QMargins& m)
{
    return m.left() > 0 || m.top() > 0 || m.right() > 0 || m.bottom() > 0;
}

ScreenFit::ScreenFit(QWidget& window, ControlSheet& sheet) : QObject(&window), window_(window), sheet_(sheet)
{
    window_.installEventFilter(this);
    framePoll_.setInterval(FramePollMs);
    connect(&framePoll_, &QTimer::timeout, this, &ScreenFit::CheckFrame);
    Fit();
}

QMargins ExpectedFrame(const QWidget& window, FrameFallback fallback)
{
    const QMargins own = FrameOf(window);
    if (IsFramed(own))
        return own;
    if (fallback == FrameFallback::ParentWindow) {
        const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
        return owner != nullptr ? FrameOf(*owner) : QMargins();
    }
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || (other->windowType() != Qt::Window && other->windowType() != Qt::Dialog))
            continue;
        const QMargins theirs = FrameOf(*other);
        if (IsFramed(theirs))
            return theirs;
    }
    return {};
}

void ScreenFit::SetBody(QWidget* current, QWidget* next)
{
    if (auto* main = qobject_cast<QMainWindow*>(&window_)) {
        main->takeCentralWidget();
        main->setCentralWidget(next);
    } else if (QLayout* layout = window_.layout()) {
        delete layout->replaceWidget(current, next);
    }
    next->show();
}

void ScreenFit::Fit()
{
    QScreen* screen = ScreenFor(window_);
    if (screen == nullptr)
        return;

    // The sheet straight in the window again, so that the window's size hint is what the
    // window wants: the sheet's designed size and whatever else it holds.
    if (scroll_ != nullptr) {
        QScrollArea* scroll = scroll_;
        scroll_ = nullptr;
        scroll->takeWidget();
        SetBody(scroll, &sheet_);
        scroll->deleteLater();
    }
    sheet_.setMinimumSize(0, 0);
    if (QLayout* layout = window_.layout())
        layout->invalidate();
    const QSize wanted = window_.sizeHint().expandedTo(sheet_.DesignedSize());
    const QSize besideSheet = wanted - sheet_.DesignedSize();

    const QMargins frame = ExpectedFrame(window_, FrameFallback::AnyFramedWindow);
    const QRect room = screen->availableGeometry();
    const WindowPlace place =
        FitWindowOnScreen(wanted.width(), wanted.height(), {frame.left(), frame.top(), frame.right(), frame.bottom()},
                          {room.left(), room.top(), room.width(), room.height()});
    const QSize client(place.clientWidth, place.clientHeight);

    // Where even the smallest layout of the controls does not fit, they are scrolled.
    const QSize sheetRoom = client - besideSheet;
    const QSize least = sheet_.minimumSizeHint();
    if (sheetRoom.width() < least.width() || sheetRoom.height() < least.height()) {
        scroll_ = new QScrollArea;
        scroll_->setObjectName(QStringLiteral("scrolledControls"));
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setAccessibleName(window_.windowTitle());
        scroll_->setFocusPolicy(Qt::NoFocus);  // Tab goes from control to control, never to the frame
        sheet_.setMinimumSize(least);
        SetBody(&sheet_, scroll_);
        scroll_->setWidget(&sheet_);
    }
    window_.setFixedSize(client);
    // Shown again where it was, if it still fits there with its frame (the user may have
    // moved it).
    const QRect kept(window_.geometry().topLeft(), client);
    if (shownBefore_ && room.contains(kept.marginsAdded(frame))) {
        window_.setGeometry(kept);
        return;
    }
    // The client area's place (a top-level's move() means the frame's place only once the
    // window system knows the frame, which it does not before the window is first mapped).
    window_.setGeometry(place.frameLeft + frame.left(), place.frameTop + frame.top(), client.width(),
                        client.height());
}

void ScreenFit::CheckFrame()
{
    const QMargins frame = FrameOf(window_);
    if (!window_.isVisible() || IsFramed(frame) || ++frameChecks_ * FramePollMs >= FrameWaitMs) {
        framePoll_.stop();
        QScreen* screen = window_.screen();
        if (window_.isVisible() && IsFramed(frame) && screen != nullptr &&
            !screen->availableGeometry().contains(window_.frameGeometry()))
            Fit();
    }
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    // Shown by the program, not restored by the window system: fitted with the frame it is
    // expected to get, then again if the frame it gets reaches outside the screen.
    if (watched == &window_ && event->type() == QEvent::Show && !event->spontaneous()) {
        Fit();
        shownBefore_ = true;
        frameChecks_ = 0;
        framePoll_.start();
    }
    return QObject::eventFilter(watched, event);
}

// ---- decorations -----------------------------------------------------------------------

void SetTitleOnlyDecorations(QWidget& window)
{
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    xcb_connection_t* connection = x11->connection();
    // The Motif hints: flags, functions, decorations, input mode, status. Qt writes them
    // itself, but for a title without buttons it leaves the decorations unset (the window
    // manager then draws all of them), so they are written again here.
    constexpr std::uint32_t HintsFunctions = 1, HintsDecorations = 2;
    // Moving, and closing (Alt+F4, which the viewer answers with the Exit question).
    constexpr std::uint32_t FunctionMove = 4, FunctionClose = 32;
    constexpr std::uint32_t DecorBorder = 2, DecorTitle = 8;
    const std::uint32_t hints[5] = {HintsFunctions | HintsDecorations, FunctionMove | FunctionClose,
                                    DecorBorder | DecorTitle, 0, 0};
    static const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (atom == nullptr)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom->atom,
                        atom->atom, 32, 5, hints);
    xcb_flush(connection);
    std::free(atom);
#else
    static_cast<void>(window);
#endif
}

// ---- accessible roles ------------------------------------------------------------------

namespace {

constexpr char RoleProperty[] = "exposedAccessibleRole";

QAccessibleInterface* ExposedRoleFactory(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(RoleProperty);
    // Answered for the widget's own class, the first the accessibility layer asks about.
    if (!role.isValid() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void ExposeAs(QWidget& widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(ExposedRoleFactory);
        return true;
    }();
    static_cast<void>(installed);
    widget.setProperty(RoleProperty, static_cast<int>(role));
}
