#pragma once

#include <QIcon>
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

// A question with a pictogram over its title: the cancelling text button on the left, the
// confirming filled button on the right. Closing it otherwise counts as cancelling.
class ConfirmationDialog {
public:
    struct Options {
        QIcon icone;
        QString titre;
        QString message;
        QString annuler;
        QString confirmer;
    };

    static QCoro::Task<bool> demander(QWidget* parent, Options options);
};
