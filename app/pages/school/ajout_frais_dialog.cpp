/*
 * Sets up FraisDialog for a new entry, with empty initial texts.
 */
#include "pages/school/ajout_frais_dialog.h"

AjoutFraisDialog::AjoutFraisDialog(QWidget* parent)
    : FraisDialog(QStringLiteral("Nouveau frais"), QString(), QString(), QString(), parent)
{
    setObjectName(QStringLiteral("ajoutFraisDialog"));
}
