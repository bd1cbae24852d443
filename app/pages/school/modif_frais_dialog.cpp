/*
 * Fills the shared fee dialog with an existing fee's values; a missing currency code is passed as
 * an empty string.
 */
#include "pages/school/modif_frais_dialog.h"

ModifFraisDialog::ModifFraisDialog(QString nom, std::optional<qint64> cout, std::optional<QString> sigleMonnaie,
                                   QWidget* parent)
    : FraisDialog(QStringLiteral("Modifier le frais"), nom, texteCout(cout),
                  sigleMonnaie.value_or(QString()), parent)
{
    setObjectName(QStringLiteral("modifFraisDialog"));
}
