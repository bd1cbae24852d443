#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

// A yes/no question: the cancelling button on the left, the confirming one on the right.
// Answers true only when the user confirmed; closing the dialog counts as cancelling.
class ConfirmDialog {
public:
    struct Options {
        QString title;
        QString message;
        QString confirmLabel;
        QString cancelLabel = QStringLiteral("Annuler");
    };

    static QCoro::Task<bool> ask(QWidget* parent, Options options);
};
