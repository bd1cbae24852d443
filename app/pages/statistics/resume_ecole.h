#pragma once

#include "sqlite/sql_row.h"

#include <QString>

// One school information sheet as the statistics screens work on it: the sheet's row as the
// store returns it, its pupil and staff statistics rows, and whether one of those rows is not
// yet sent. Composed afresh each time; the store's row is never changed through it.
struct ResumeEcole {
    SqlRow fiche;
    SqlRows statistiques;
    SqlRows statistiquesPersonnel;
    bool statistiquesNonSynchronisees = false;

    QString uuid() const { return fiche.textOr(QStringLiteral("uuid")); }
};
