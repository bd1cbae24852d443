/*
 * Turns the caught exception into text and logs it first, so that a failure with no messenger
 * window to show it still leaves a trace.
 */
#include "platform/ui/unawaited_task.h"

#include "platform/core/error_text.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/scaffold_messenger.h"

#include <QDebug>

void UnawaitedTask::reportFailure(std::exception_ptr error)
{
    const QString text = errorText(error);
    qWarning().noquote() << "Tâche interrompue :" << text;
    if (ScaffoldMessenger* messenger = ScaffoldMessenger::windowMessenger())
        messenger->showSnackBar({text, MeaningColors::failure(), std::nullopt, 5000, true});
}
