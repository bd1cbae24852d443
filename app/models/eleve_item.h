#pragma once

#include "models/eleve_champs.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A student as the school page, the student record, the parent view and the evaluation form
// pass it.
struct EleveItem {
    DORVEL_ELEVE_IDENTITE(DORVEL_ELEVE_TEXTE)
    QString dateNaissance;  // as shown, dd/MM/yyyy
    QString classeNom;
    std::optional<QString> photoUrl;
    std::optional<QByteArray> photo;
    std::optional<QString> uuid;
    std::optional<QString> salleUuid;
    DORVEL_ELEVE_COORDONNEES(DORVEL_ELEVE_TEXTE_FACULTATIF)
    std::optional<QString> ecoleUuid;
    std::optional<QString> anneeUuid;
    std::optional<QString> sectionUuid;
    std::optional<QString> classeUuid;
    std::optional<QString> salleNom;
    std::optional<int> conduiteScore;  // a missing score reads as 100

    // nom, postnom and prenom joined by single blanks, not trimmed.
    QString nomComplet() const;
    // First character of nom and of postnom; an empty name gives nothing.
    QString initiales() const;
};
