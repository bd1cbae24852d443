#pragma once

#include "models/role_utilisateur.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;

// The role step: the eleven roles, each marked with its colour; the chosen one stands out.
class JoinWizardRoleStep : public QWidget {
    Q_OBJECT

public:
    JoinWizardRoleStep(std::optional<RoleUtilisateur> chosen, std::function<void(RoleUtilisateur)> onSelect,
                       QWidget* parent = nullptr);

    void setChosen(std::optional<RoleUtilisateur> chosen);
    QFrame* lineOf(RoleUtilisateur role) const { return m_lines.value(role); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void animateLine(RoleUtilisateur role);
    // progress 0 is the plain look, 1 the chosen one.
    void styleLine(RoleUtilisateur role, qreal progress);

    std::optional<RoleUtilisateur> m_chosen;
    std::function<void(RoleUtilisateur)> m_onSelect;
    QMap<RoleUtilisateur, QFrame*> m_lines;
    QMap<RoleUtilisateur, qreal> m_progress;
};
