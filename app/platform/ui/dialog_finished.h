#pragma once

#include <QDialog>

#include <qcoro/qcorotask.h>

// The dialog's result once it has finished; QDialog::Rejected when it was deleted unanswered (its
// window closing), so that the waiting coroutine still runs to its end.
QCoro::Task<int> dialogFinished(QDialog* dialog);
