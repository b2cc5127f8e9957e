#include "ui/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>

namespace {

// Lines are kept apart by a lone CR in the message texts; the box wants LF.
QString BoxText(const std::string& text)
{
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

}  // namespace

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
