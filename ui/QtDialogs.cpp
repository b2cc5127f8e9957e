#include "ui/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QString>

#include "ui/BoxPlacement.h"

namespace {

// Lines are kept apart by a lone CR in the message texts; the box wants LF.
QString BoxText(const std::string& text)
{
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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

}  // namespace

void QtDialogs::MoveClearOf(QWidget& box, const ScreenArea& keepClear)
{
    const QRect area(keepClear.left, keepClear.top, keepClear.width, keepClear.height);
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect room = screen->availableGeometry();
    // Before it is mapped the box has no frame yet: take its parent window's.
    QMargins frame;
    if (const QWidget* owner = box.parentWidget() ? box.parentWidget()->window() : nullptr) {
        const QRect outer = owner->frameGeometry(), inner = owner->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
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
    // No default suffix is set, so the name is used as the user gives it; the dialog asks
    // before it replaces an existing file.
    const QString chosen = QFileDialog::getSaveFileName(
        QApplication::activeWindow(), QString(), QString::fromStdString(proposedName),
        QStringLiteral("*.txt"));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdString();
}
