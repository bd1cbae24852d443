#pragma once

#include "models/role_utilisateur.h"

#include <QString>

#include <optional>

// A school of the local user with the user's role there (or a school found by the server's
// search, whose role means nothing until the user chooses one).
struct EcoleAvecRole {
    QString uuid;
    qint64 id = 0;
    qint64 sync = 0;
    QString nom;
    QString sigle;
    QString adresse;
    QString devise;
    RoleUtilisateur role = RoleUtilisateur::enseignant;
    std::optional<QString> cheminPhoto;
    bool approuve = false;
};
