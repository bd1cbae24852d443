/*
 * Holds the wizard's step texts and icons in one constant list, where a step's position is its
 * zero-based index.
 */
#pragma once

#include "platform/ui/material_icon.h"

#include <QList>
#include <QString>

// Title, subtitle and pictogram of each of the wizard's three steps.
struct NouvelleEcoleStepInfo {
    QString titre;
    QString sousTitre;
    MaterialIcon::Kind icone;

    static const QList<NouvelleEcoleStepInfo>& all()
    {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid.
        static const QList<NouvelleEcoleStepInfo> steps{
            {QStringLiteral("Informations"), QStringLiteral("Identité, localisation et contact"), MaterialIcon::Kind::badge},
            {QStringLiteral("Sections"), QStringLiteral("Cycles et sections proposées"), MaterialIcon::Kind::accountTree},
            {QStringLiteral("Salles"), QStringLiteral("Organisation des classes et locaux"), MaterialIcon::Kind::meetingRoom},
        };
        return steps;
    }
};
