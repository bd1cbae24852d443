#pragma once

#include <QString>

// A deducted-points line of the parent view.
struct PointRetrancheItem {
    QString date;
    QString objet;
    QString matiere = QStringLiteral("Discipline générale");
    double points = 0;
};
