#pragma once

#include "models/role_utilisateur.h"

#include <QColor>
#include <QWidget>

// A pill in the role's colour with a white verified-user icon and the role's label.
class RoleBadge : public QWidget {
    Q_OBJECT

public:
    explicit RoleBadge(RoleUtilisateur role, QWidget* parent = nullptr);

    // Each role has one colour; the join wizard marks the roles with the same ones.
    static QColor colorOf(RoleUtilisateur role);

    RoleUtilisateur role() const { return m_role; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RoleUtilisateur m_role;
};
