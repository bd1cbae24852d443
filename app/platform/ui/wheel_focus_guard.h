#pragma once

#include <QObject>

class QWheelEvent;
class QWidget;

// A value picker (drop-down, spin box, date field) keeps its value under the wheel, focused or
// not: the wheel scrolls what holds it, and only the keyboard (or a click) changes the value.
// Pickers no longer take the focus from the wheel either, so a scroll through a form never lands
// on one. Installed on the application with the other filters (ApplicationFilters).
class WheelFocusGuard : public QObject {
    Q_OBJECT

public:
    explicit WheelFocusGuard(QObject* parent) : QObject(parent) {}

    // Drop-downs, spin boxes and date fields.
    static bool isValuePicker(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    // Hands the wheel to the ancestors, nearest first, until one takes it.
    static void passToAncestors(QWidget* picker, QWheelEvent* wheel);
};
