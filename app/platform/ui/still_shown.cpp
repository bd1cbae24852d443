#include "platform/ui/still_shown.h"

#include <QObject>

namespace {

// Whether holder still holds the screen, as it begins to go: a widget moved out of a frame
// that is then deleted stays shown.
bool holds(const QObject* holder, const QObject* screen)
{
    for (const QObject* object = screen; object; object = object->parent())
        if (object == holder)
            return true;
    return false;
}

} // namespace

StillShown::StillShown(QObject* screen)
{
    if (!screen) {
        m_gone = true;
        return;
    }
    // A destroyed() signal comes as the destruction begins, before the children go; the pointer
    // guards Qt offers are cleared only at its very end. The screen's own signal comes first of
    // all, so that the screen is never read once it is gone.
    for (QObject* holder = screen; holder; holder = holder->parent())
        m_watches << QObject::connect(holder, &QObject::destroyed, [this, holder, screen] {
            if (!m_gone && holds(holder, screen))
                m_gone = true;
        });
}

StillShown::~StillShown()
{
    for (const QMetaObject::Connection& watch : std::as_const(m_watches))
        QObject::disconnect(watch);
    m_watches.clear();
}
