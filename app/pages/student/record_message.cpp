/*
 * Shows text in the window's snack bar and does nothing when there is no messenger. showFailure
 * reads the exception in flight, so it must be called from inside a catch block.
 */
#include "pages/student/record_message.h"

#include "platform/core/error_text.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/scaffold_messenger.h"

void RecordMessage::show(const QString& text, std::optional<QColor> background)
{
    if (ScaffoldMessenger* messenger = ScaffoldMessenger::windowMessenger())
        messenger->showSnackBar(SnackBarMessage{text, background, std::nullopt, 4000, false});
}

void RecordMessage::showFailure(const QString& prefix)
{
    show(prefix + ::errorText(std::current_exception()), MeaningColors::failure());
}
