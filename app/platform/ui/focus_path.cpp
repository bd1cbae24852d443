#include "platform/ui/focus_path.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

QStringList FocusPath::inside(const QWidget* view)
{
    QWidget* focused = QApplication::focusWidget();
    if (!view || !focused || !view->isAncestorOf(focused))
        return {};
    QStringList path;
    for (QWidget* widget = focused; widget && widget != view; widget = widget->parentWidget())
        if (!widget->objectName().isEmpty())
            path.prepend(widget->objectName());
    return path;
}

void FocusPath::restoreWhenShown(QWidget* view, const QStringList& path)
{
    if (!view || path.isEmpty())
        return;
    // A view just put in a layout is shown by the toolkit on its next turn; a hidden widget
    // cannot take the focus before that.
    QTimer::singleShot(0, view, [view = QPointer<QWidget>(view), path] {
        QWidget* target = view;
        for (const QString& name : path) {
            target = target ? target->findChild<QWidget*>(name) : nullptr;
        }
        if (target && target->isVisible() && target->isEnabled())
            target->setFocus(Qt::OtherFocusReason);
    });
}
