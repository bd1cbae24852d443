#include "platform/ui/combo_popup_release.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>

namespace {

// Changes no rule: only its being there counts.
const QString kOwnSheet = QStringLiteral("/* its own */");

// A drop-down's pop-up: the one frame of its own window among the drop-down's children.
bool isPopupFrame(const QObject* object)
{
    const auto* frame = qobject_cast<const QFrame*>(object);
    return frame && frame->isWindow() && qobject_cast<const QComboBox*>(frame->parentWidget());
}

} // namespace

bool ComboPopupRelease::released(const QFrame* popup)
{
    return !popup->styleSheet().isEmpty();
}

bool ComboPopupRelease::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Polish)
        return false;
    // A drop-down shown for the first time; its pop-up frame, when it was built later, shown.
    if (auto* box = qobject_cast<QComboBox*>(watched)) {
        for (QFrame* frame : box->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
            if (isPopupFrame(frame))
                release(frame);
    } else if (isPopupFrame(watched)) {
        // Not while the frame is being polished: the next turn of the loop.
        auto* frame = static_cast<QFrame*>(watched);
        QMetaObject::invokeMethod(frame, [frame] { release(frame); }, Qt::QueuedConnection);
    }
    return false;
}

void ComboPopupRelease::release(QFrame* popup)
{
    if (!released(popup))
        popup->setStyleSheet(kOwnSheet);
}
