/*
 * Keeps the wizard's texts in one list, built on the first call and then shared by reference; its
 * order is the order of the steps, so index 0 is "Informations".
 */
#pragma once

#include <QList>
#include <QString>

// Title and subtitle of each of the wizard's three steps.
struct NouvelleEcoleStepInfo {
    QString titre;
    QString sousTitre;

    static const QList<NouvelleEcoleStepInfo>& all()
    {
        static const QList<NouvelleEcoleStepInfo> steps{
            {QStringLiteral("Informations"), QStringLiteral("Identité, localisation et contact")},
            {QStringLiteral("Sections"), QStringLiteral("Cycles et sections proposées")},
            {QStringLiteral("Salles"), QStringLiteral("Organisation des classes et locaux")},
        };
        return steps;
    }
};
