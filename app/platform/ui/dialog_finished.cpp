#include "platform/ui/dialog_finished.h"

#include "platform/core/signal_or_destroyed.h"

QCoro::Task<int> dialogFinished(QDialog* dialog)
{
    const auto finished = co_await SignalOrDestroyed(dialog, &QDialog::finished);
    co_return finished ? std::get<0>(*finished) : int(QDialog::Rejected);
}
