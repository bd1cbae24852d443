#pragma once

#include "models/role_utilisateur.h"

#include <QColor>

// The colour that marks each role, the same as the schools home's role badges.
QColor joinWizardRoleColor(RoleUtilisateur role);
