#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A student as the school page, the student record, the parent view and the evaluation form
// pass it.
struct EleveItem {
    QString nom;
    QString postnom;
    QString prenom;
    QString dateNaissance;  // as shown, dd/MM/yyyy
    QString classeNom;
    QString sexe;
    std::optional<QString> photoUrl;
    std::optional<QByteArray> photo;
    std::optional<QString> uuid;
    std::optional<QString> salleUuid;
    std::optional<QString> lieuxNaissance;
    std::optional<QString> adresse;
    std::optional<QString> nomPere;
    std::optional<QString> nomMere;
    std::optional<QString> nomTuteur;
    std::optional<QString> telephone1;
    std::optional<QString> telephone2;
    std::optional<QString> emailTuteur;
    std::optional<QString> matriculeEpst;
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
