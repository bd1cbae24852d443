#pragma once

#include "models/ecole_avec_role.h"

#include <QFrame>

// One school of the home's list: its picture band with the role, its address and motto, and
// whether the assignment is approved. A tap opens the school's space or explains the wait.
class EcoleCard : public QFrame {
    Q_OBJECT

public:
    static constexpr int cardHeight = 340;

    explicit EcoleCard(EcoleAvecRole ecole, QWidget* parent = nullptr);

    const EcoleAvecRole& ecole() const { return m_ecole; }
    void _onEcoleSelected();

private:
    // The school's space, or the pending request for a school not yet approved.
    void ouvrir();
    QWidget* buildBand();
    QWidget* buildPendingStrip();
    QWidget* buildBody();

    EcoleAvecRole m_ecole;
};
