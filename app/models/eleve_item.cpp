/*
 * Builds a pupil's full name and initials; "Ngoy" and "Kabeya" give "NK".
 */
#include "models/eleve_item.h"

QString EleveItem::nomComplet() const
{
    return nom + QLatin1Char(' ') + postnom + QLatin1Char(' ') + prenom;
}

QString EleveItem::initiales() const
{
    return nom.left(1) + postnom.left(1);
}
