/*
 * Lays out a wizard's bottom row from the callbacks and flags it receives, read once at
 * construction. A back button appears if it has a callback, and one main button fills the
 * remaining width. That button goes forward while there is no submit callback, submits when there
 * is one, and becomes a disabled progress text while the saving flag is set.
 */
#include "widgets/nouvelle_ecole_action_bar.h"

#include <QHBoxLayout>
#include <QPushButton>

NouvelleEcoleActionBar::NouvelleEcoleActionBar(Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("nouvelleEcoleActionBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(12);
    if (m_actions.precedent) {
        m_back = new QPushButton(QStringLiteral("← Précédent"), this);
        m_back->setObjectName(QStringLiteral("precedentButton"));
        connect(m_back, &QPushButton::clicked, this, [this] { m_actions.precedent(); });
        row->addWidget(m_back);
    }
    m_main = new QPushButton(this);
    m_main->setObjectName(QStringLiteral("mainButton"));
    m_main->setDefault(true);
    if (!m_actions.soumettre) {
        m_main->setText(QStringLiteral("Suivant →"));
        // The button needs both the permission and a callback, so it is never enabled with nothing
        // to call.
        m_main->setEnabled(m_actions.peutSuivre && m_actions.suivant);
        connect(m_main, &QPushButton::clicked, this, [this] {
            if (m_actions.suivant)
                m_actions.suivant();
        });
    } else if (!m_actions.enregistrement) {
        m_main->setText(QStringLiteral("✓ Enregistrer"));
        connect(m_main, &QPushButton::clicked, this, [this] { m_actions.soumettre(); });
    } else {
        m_main->setText(QStringLiteral("Enregistrement…"));
        m_main->setEnabled(false);
    }
    row->addWidget(m_main, 1);
}
