#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

// One notch of the mouse wheel (negative: down) with the pointer at the middle of the widget,
// as the window system sends it.
inline void wheelNotch(QWidget* widget, int delta = -120)
{
    const QPointF local = QRectF(widget->rect()).center();
    QWheelEvent wheel(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}
