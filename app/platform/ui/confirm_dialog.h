#pragma once

#include <QIcon>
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
        // A pictogram over the title; both then stand centred.
        QIcon icon{};
        // Both buttons side by side at the right, the cancelling one first.
        bool buttonsTogether = false;
    };

    static QCoro::Task<bool> ask(QWidget* parent, Options options);
};
