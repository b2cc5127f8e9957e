#include "ui/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QString>
#include <QTimer>

#include "ui/BoxPlacement.h"
#include "ui/ControlsDialog.h"
#include "ui/QtWindows.h"
#include "ui/Utf8Text.h"

namespace {

// Lines are kept apart by a lone CR in the message texts; the box wants LF.
QString BoxText(const std::string& text)
{
    QString s = FromUtf8(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// A message box that moves clear of an area once it has its size: QMessageBox lays itself
// out when it is shown, and a box moved then opens in its new place.
class BoxClearOf : public QMessageBox {
public:
    BoxClearOf(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
               QWidget* parent, const ScreenArea& keepClear)
        : QMessageBox(icon, title, text, buttons, parent), keepClear_(keepClear)
    {
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (!event->spontaneous())
            QtDialogs::MoveClearOf(*this, keepClear_);
    }

private:
    ScreenArea keepClear_;
};

// A file dialog that fits the screen it opens on: laid out at its own size it can be larger
// than a small screen at a high scale factor. Fitted when it is shown, with the frame its
// parent has, and again once the window manager has framed it (a resizable dialog may get a
// thicker frame than its parent).
class FittedFileDialog : public QFileDialog {
public:
    FittedFileDialog(QWidget* parent, const QString& filter) : QFileDialog(parent, QString(), QString(), filter)
    {
        framePoll_.setInterval(FramePollMs);
        QObject::connect(&framePoll_, &QTimer::timeout, this, [this] {
            if (IsFramed(FrameOf(*this)) || ++polls_ * FramePollMs >= FrameWaitMs) {
                framePoll_.stop();
                QtDialogs::FitOnScreen(*this);
            }
        });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QFileDialog::showEvent(event);
        if (!event->spontaneous()) {
            QtDialogs::FitOnScreen(*this);
            polls_ = 0;
            framePoll_.start();
        }
    }

private:
    QTimer framePoll_;
    int polls_ = 0;
};

}  // namespace

void QtDialogs::FitOnScreen(QWidget& window)
{
    const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    QScreen* screen = owner != nullptr ? owner->screen() : window.screen();
    if (screen == nullptr)
        return;
    const QRect room = screen->availableGeometry();
    const QMargins frame = ExpectedFrame(window, FrameFallback::ParentWindow);
    if (room.contains(window.geometry().marginsAdded(frame)))
        return;  // where it opened, it is wholly on screen
    const WindowPlace place = FitWindowOnScreen(window.width(), window.height(),
                                                {frame.left(), frame.top(), frame.right(), frame.bottom()},
                                                {room.left(), room.top(), room.width(), room.height()});
    // The client area's place, as in MoveClearOf.
    window.setGeometry(place.frameLeft + frame.left(), place.frameTop + frame.top(), place.clientWidth,
                       place.clientHeight);
}

void QtDialogs::MoveClearOf(QWidget& box, const ScreenArea& keepClear)
{
    const QRect area(keepClear.left, keepClear.top, keepClear.width, keepClear.height);
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect room = screen->availableGeometry();
    const QMargins frame = ExpectedFrame(box, FrameFallback::ParentWindow);
    const QSize size = box.size().grownBy(frame);
    const ScreenPoint corner = PlaceBoxClearOf(size.width(), size.height(), keepClear,
                                               {room.left(), room.top(), room.width(), room.height()});
    // The client area's place: the box is not mapped yet, and a top-level's move() means the
    // frame's place only once the window system knows the frame.
    box.setGeometry(corner.x + frame.left(), corner.y + frame.top(), box.width(), box.height());
}

void QtDialogs::Beep()
{
    QApplication::beep();
}

void QtDialogs::Warning(const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), BoxText(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void QtDialogs::WarningClearOf(const std::string& text, const ScreenArea& keepClear)
{
    BoxClearOf box(QMessageBox::Warning, QStringLiteral("Warning"), BoxText(text), QMessageBox::Ok,
                   QApplication::activeWindow(), keepClear);
    box.exec();
}

bool QtDialogs::Confirm(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), BoxText(text),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void QtDialogs::Error(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), BoxText(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

std::optional<std::string> QtDialogs::SaveFileName(const std::string& proposedName)
{
    return SaveFileNameFiltered(proposedName, "*.txt");
}

std::optional<std::string> QtDialogs::SaveFileNameFiltered(const std::string& proposedName, const std::string& filter)
{
    // No default suffix is set, so the name is used as the user gives it; the dialog asks
    // before it replaces an existing file.
    FittedFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(QString::fromStdString(proposedName));  // a path also opens its folder
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdString();
}

std::optional<ControlsAnswer> QtDialogs::ChooseControls(const ControlsRequest& request)
{
    ControlsDialog dialog(request, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Answer();
}
