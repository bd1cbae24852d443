#pragma once

#include "main/ui_wait.h"

#include <QApplication>
#include <QDialog>

// Apart from ui_wait.h, which the core's tests include too: these need the Widgets module.

// The visible top-level dialog of that object name, if any.
inline QDialog* visibleDialog(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && dialog->objectName() == name)
            return dialog;
    return nullptr;
}

// Waits for that dialog to show: null when it never does, or is not a D.
template <class D = QDialog>
D* shownDialog(const QString& name)
{
    QDialog* dialog = nullptr;
    waitUntil([&] { return (dialog = visibleDialog(name)) != nullptr; });
    return qobject_cast<D*>(dialog);
}
