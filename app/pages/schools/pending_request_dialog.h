#pragma once

#include "models/ecole_avec_role.h"

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

// Tells the user that his request to join a school still waits for the school's approval.
class PendingRequestDialog {
public:
    static QString message(const EcoleAvecRole& ecole);
    // Completes when the dialog closes; a tap beside it closes it too.
    static QCoro::Task<void> show(QWidget* parent, EcoleAvecRole ecole);
};
