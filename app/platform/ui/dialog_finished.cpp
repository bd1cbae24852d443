/*
 * Turns a dialog's finished signal into an awaited result that also ends when the dialog is
 * destroyed first.
 */
#include "platform/ui/dialog_finished.h"

#include "platform/core/signal_or_destroyed.h"

QCoro::Task<std::optional<int>> dialogFinished(QDialog* dialog)
{
    const auto finished = co_await SignalOrDestroyed(dialog, &QDialog::finished);
    if (!finished)
        co_return std::nullopt;
    co_return std::get<0>(*finished);
}
