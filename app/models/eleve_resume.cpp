/*
 * Builds a found student's full name; an empty postnom still leaves two inner blanks.
 */
#include "models/eleve_resume.h"

QString EleveResume::nomComplet() const
{
    return (nom + QLatin1Char(' ') + postnom + QLatin1Char(' ') + prenom).trimmed();
}
