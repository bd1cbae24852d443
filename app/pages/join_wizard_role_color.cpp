/*
 * Maps a role to a fixed colour through a switch without a default branch, which lets compilers
 * that check enum switches warn when a role has no case.
 */
#include "pages/join_wizard_role_color.h"

QColor joinWizardRoleColor(RoleUtilisateur role)
{
    switch (role) {
    case RoleUtilisateur::administrateur: return QColor(0x67, 0x50, 0xA4);
    case RoleUtilisateur::enseignant: return QColor(0x00, 0x6E, 0x1C);
    case RoleUtilisateur::parent: return QColor(0x00, 0x64, 0x92);
    case RoleUtilisateur::tuteur: return QColor(0x7B, 0x58, 0x00);
    case RoleUtilisateur::eleve: return QColor(0x00, 0x83, 0x8F);
    case RoleUtilisateur::caissier: return QColor(0x8B, 0x00, 0x00);
    case RoleUtilisateur::prefet: return QColor(0x1A, 0x52, 0x76);
    case RoleUtilisateur::inspecteur: return QColor(0x15, 0x65, 0xC0);
    case RoleUtilisateur::directeurEtudes: return QColor(0x00, 0x69, 0x5C);
    case RoleUtilisateur::directeurDiscipline: return QColor(0x6A, 0x1B, 0x9A);
    case RoleUtilisateur::promoteur: return QColor(0x79, 0x55, 0x48);
    }
    // Reached only by a value without a case above; it shares the administrateur colour.
    return QColor(0x67, 0x50, 0xA4);
}
