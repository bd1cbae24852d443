#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

// The row at the foot of the school's small dialogs: a flat "Annuler" that rejects the dialog,
// then the dialog's own button at the right. Neither is a default button.
class DialogButtonRow {
public:
    // Adds the row to `column` and gives back the dialog's own button, named `name`.
    static QPushButton* add(QBoxLayout* column, QDialog* dialog, const QString& text, const QString& name);
};
