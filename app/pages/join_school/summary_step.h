#pragma once

#include "models/ecole_avec_role.h"
#include "models/eleve_resume.h"
#include "models/role_utilisateur.h"

#include <QList>
#include <QWidget>

// The last step: the request as it will be sent, for a final look.
class JoinWizardSummaryStep : public QWidget {
    Q_OBJECT

public:
    JoinWizardSummaryStep(const EcoleAvecRole& ecole, RoleUtilisateur role, const QList<EleveResume>& eleves,
                          QWidget* parent = nullptr);
};
