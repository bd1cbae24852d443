#pragma once

#include <QList>
#include <QString>

// A user's role in a school; stored by its label in dorvel_droit.nom.
enum class RoleUtilisateur {
    administrateur,
    enseignant,
    parent,
    tuteur,
    eleve,
    caissier,
    prefet,
    inspecteur,
    directeurEtudes,
    directeurDiscipline,
    promoteur,
};

QString roleLabel(RoleUtilisateur role);
const QList<RoleUtilisateur>& allRoles();
