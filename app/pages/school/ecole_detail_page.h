#pragma once

#include "models/ecole_avec_role.h"

#include <QWidget>

// The workspace of one school for the user's role there.
class EcoleDetailPage : public QWidget {
    Q_OBJECT

public:
    explicit EcoleDetailPage(EcoleAvecRole ecole, QWidget* parent = nullptr);

    const EcoleAvecRole& ecole() const { return m_ecole; }

private:
    EcoleAvecRole m_ecole;
};
