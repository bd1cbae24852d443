/*
 * Turns Return and Enter, pressed or released on a focused button, into the matching Space event
 * for that button, and consumes the original.
 */
#include "platform/ui/button_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

bool pressesButtons(const QKeyEvent* key)
{
    // Enter on the numeric keypad carries KeypadModifier, which must not count as a modifier here.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}

QAbstractButton* focusedButton(QObject* watched)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->hasFocus() || !widget->isEnabled())
        return nullptr;
    if (auto* push = qobject_cast<QPushButton*>(widget))
        return push;
    // Other kinds of button, such as check boxes, give null and keep their own handling of the
    // key.
    return qobject_cast<QToolButton*>(widget);
}

} // namespace

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!pressesButtons(key))
        return false;
    QAbstractButton* button = focusedButton(watched);
    if (!button)
        return false;
    // The button's own Space handling: a held key repeats nothing, a release without its press
    // (the press went to another widget) clicks nothing.
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    // The sent event passes through the application's filters again, this one included; being
    // Space, it fails pressesButtons and so does not recurse.
    QCoreApplication::sendEvent(button, &space);
    key->accept();
    return true;
}
