#pragma once

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

// The dialog's result once it has finished, or none when it was deleted unanswered (its window
// closing), so that the waiting coroutine still runs to its end. With none the dialog must not be
// touched: it is being destroyed, and a QPointer to it is not yet cleared.
QCoro::Task<std::optional<int>> dialogFinished(QDialog* dialog);
