#pragma once
// The wait cursor over every window of the program for as long as the object lives, so
// that it goes on every way out of a command, an exception's included. Create it after
// the last box the command may show on its way and before the long work.
#include <QCursor>
#include <QGuiApplication>

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
