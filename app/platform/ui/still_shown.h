#pragma once

#include <QObject>
#include <QPointer>

// Taken before an await by a screen's coroutine: tells afterwards whether the screen is still
// there, so that nothing touches a screen that went away meanwhile.
class StillShown {
public:
    explicit StillShown(QObject* screen) : m_screen(screen) {}

    explicit operator bool() const { return !m_screen.isNull(); }

private:
    QPointer<QObject> m_screen;
};
