/*
 * Gives each role its French label and lists the roles. A new role needs an entry in the enum, in
 * the switch and in the list, since neither of the last two is derived from the enum.
 */
#include "models/role_utilisateur.h"

QString roleLabel(RoleUtilisateur role)
{
    // There is no default branch, so compilers that check enum switches can warn about a role
    // without a label.
    switch (role) {
    case RoleUtilisateur::administrateur: return QStringLiteral("Administrateur");
    case RoleUtilisateur::enseignant: return QStringLiteral("Enseignant");
    case RoleUtilisateur::parent: return QStringLiteral("Parent");
    case RoleUtilisateur::tuteur: return QStringLiteral("Tuteur");
    case RoleUtilisateur::eleve: return QStringLiteral("Élève");
    case RoleUtilisateur::caissier: return QStringLiteral("Caissier");
    case RoleUtilisateur::prefet: return QStringLiteral("Préfet");
    case RoleUtilisateur::inspecteur: return QStringLiteral("Inspecteur");
    case RoleUtilisateur::directeurEtudes: return QStringLiteral("Directeur des études");
    case RoleUtilisateur::directeurDiscipline: return QStringLiteral("Directeur de discipline");
    case RoleUtilisateur::promoteur: return QStringLiteral("Promoteur");
    }
    // Reached only by a value outside the enumerators, for example from a cast integer; it gives a
    // null string.
    return {};
}

const QList<RoleUtilisateur>& allRoles()
{
    static const QList<RoleUtilisateur> roles{
        RoleUtilisateur::administrateur, RoleUtilisateur::enseignant,      RoleUtilisateur::parent,
        RoleUtilisateur::tuteur,         RoleUtilisateur::eleve,           RoleUtilisateur::caissier,
        RoleUtilisateur::prefet,         RoleUtilisateur::inspecteur,      RoleUtilisateur::directeurEtudes,
        RoleUtilisateur::directeurDiscipline, RoleUtilisateur::promoteur,
    };
    return roles;
}
