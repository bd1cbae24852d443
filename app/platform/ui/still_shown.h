#pragma once

#include <QList>
#include <QMetaObject>

class QObject;

// Taken before an await by a screen's coroutine: tells afterwards whether the screen is still
// there, so that nothing touches a screen that went away meanwhile. A screen is gone from the
// moment it, or an object that held it when the guard was taken and holds it still, begins to
// be destroyed: a widget deletes its children (a question shown over it among them) only after
// it has begun to go, and a question that ends so must not run what follows it on the screen's
// remains.
class StillShown {
public:
    explicit StillShown(QObject* screen);
    ~StillShown();
    StillShown(const StillShown&) = delete;
    StillShown& operator=(const StillShown&) = delete;

    explicit operator bool() const { return !m_gone; }

private:
    bool m_gone = false;
    QList<QMetaObject::Connection> m_watches;
};
