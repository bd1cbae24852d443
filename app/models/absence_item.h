#pragma once

#include <QString>

// An absence report of the parent view.
struct AbsenceItem {
    QString date;
    QString matiere = QStringLiteral("Discipline générale");
    bool justifiee = false;
};
