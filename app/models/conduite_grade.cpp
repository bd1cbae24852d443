/*
 * Maps a conduct score to its French label by testing lower bounds from highest to lowest.
 */
#include "models/conduite_grade.h"

QString ConduiteGrade::label(int score)
{
    // 79 fails here and passes the next test; 28 reaches the last return.
    if (score >= 80)
        return QStringLiteral("Excellente conduite (E)");
    if (score >= 65)
        return QStringLiteral("Très bonne (TB)");
    if (score >= 55)
        return QStringLiteral("Bonne (B)");
    if (score >= 40)
        return QStringLiteral("Assez Bonne (AB)");
    if (score >= 29)
        return QStringLiteral("Médiocre (Me)");
    return QStringLiteral("Mauvaise conduite (Ma)");
}
