/*
 * Puts the text of a failed store write behind a French lead-in and shows failures in the window's
 * snack bar; without a messenger for the window, nothing is shown.
 */
#include "pages/course/cours_messages.h"

#include "platform/core/error_text.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/scaffold_messenger.h"

QString CoursMessages::texteEchec(std::exception_ptr error)
{
    return QStringLiteral("Enregistrement impossible : ") + errorText(error);
}

void CoursMessages::echecEnregistrement(std::exception_ptr error)
{
    echec(texteEchec(error));
}

void CoursMessages::echec(const QString& text)
{
    if (ScaffoldMessenger* messenger = ScaffoldMessenger::windowMessenger())
        messenger->showSnackBar({text, MeaningColors::failure(), std::nullopt, 5000, true});
}
