#include "platform/ui/wheel_focus_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

bool WheelFocusGuard::isValuePicker(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool WheelFocusGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Polish && event->type() != QEvent::Wheel)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isValuePicker(widget))
        return false;
    if (event->type() == QEvent::Polish) {
        // The wheel would otherwise hand the focus to the picker first, and then change it.
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    // Focused or not: a scroll that starts over a picker must not change what was picked.
    passToAncestors(widget, static_cast<QWheelEvent*>(event));
    return true;
}

void WheelFocusGuard::passToAncestors(QWidget* picker, QWheelEvent* wheel)
{
    // Done here rather than left to the toolkit, which passes on only the wheel of a real device.
    QWidget* from = picker;
    while (!from->isWindow() && !from->testAttribute(Qt::WA_NoMousePropagation)) {
        QWidget* ancestor = from->parentWidget();
        if (!ancestor)
            break;
        const QPointF position = ancestor->mapFromGlobal(wheel->globalPosition());
        QWheelEvent passed(position, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                           wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
        passed.setTimestamp(wheel->timestamp());
        passed.setAccepted(true);
        if (QApplication::sendEvent(ancestor, &passed) && passed.isAccepted())
            break;
        from = ancestor;
    }
    // Taken: the toolkit carries it no further, and the picker never sees it.
    wheel->accept();
}
