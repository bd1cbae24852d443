#pragma once

#include "sqlite/sql_row.h"

#include <QFrame>

#include <functional>

class QToolButton;

// One fee of the fees tab: its name, its cost (cut toward zero) with its currency, and for
// managers the edit button.
class FraisCard : public QFrame {
    Q_OBJECT

public:
    static constexpr int cardHeight = 150;

    FraisCard(SqlRow frais, bool estGestionnaire, std::function<void(const SqlRow&)> onModifier, QWidget* parent = nullptr);

    // "1500 USD", "1500" without a currency, "Coût non défini" without a cost.
    static QString coutText(const SqlRow& frais);

    QToolButton* modifierButton() const { return m_modifier; }

private:
    SqlRow m_frais;
    QToolButton* m_modifier = nullptr;
};
