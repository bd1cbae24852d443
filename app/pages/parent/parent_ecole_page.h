#pragma once

#include "models/ecole_avec_role.h"

#include <QWidget>

// The parent's view of a school where he follows his children.
class ParentEcolePage : public QWidget {
    Q_OBJECT

public:
    explicit ParentEcolePage(EcoleAvecRole ecole, QWidget* parent = nullptr);

    const EcoleAvecRole& ecole() const { return m_ecole; }

private:
    EcoleAvecRole m_ecole;
};
