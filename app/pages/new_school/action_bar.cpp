/*
 * Builds a row of wizard buttons whose form is settled by the Actions passed in. A precedent
 * callback adds the back button, a soumettre callback turns "Suivant" into the save button, and
 * enregistrement makes that one busy. There is no setter, so a new state needs a new bar.
 */
#include "pages/new_school/action_bar.h"

#include "platform/ui/busy_button.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"
#include "widgets/dashboard_buttons.h"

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
    // Without this callback m_back stays null, which users of backButton() must allow for.
    if (m_actions.precedent) {
        m_back = DashboardButtons::outlined(MaterialIcon::Kind::arrowBack, QStringLiteral("Précédent"), this);
        m_back->setObjectName(QStringLiteral("precedentButton"));
        connect(m_back, &QPushButton::clicked, this, [this] { m_actions.precedent(); });
        row->addWidget(m_back);
    }
    // The local pointer keeps the BusyButton type, which the ring calls below need; m_main is only
    // a QPushButton.
    auto* main = new BusyButton(QString(), this);
    m_main = main;
    m_main->setObjectName(QStringLiteral("mainButton"));
    m_main->setDefault(true);
    m_main->setIconSize(QSize(18, 18));
    const QColor ink = Theme::colors().onPrimary;
    if (!m_actions.soumettre) {
        m_main->setText(QStringLiteral("Suivant"));
        m_main->setIcon(MaterialIcon::icon(MaterialIcon::Kind::arrowForward, ink, 18));
        m_main->setEnabled(m_actions.peutSuivre && m_actions.suivant);
        connect(m_main, &QPushButton::clicked, this, [this] {
            if (m_actions.suivant)
                m_actions.suivant();
        });
    } else if (!m_actions.enregistrement) {
        m_main->setText(QStringLiteral("Enregistrer"));
        m_main->setIcon(MaterialIcon::icon(MaterialIcon::Kind::check, ink, 18));
        connect(m_main, &QPushButton::clicked, this, [this] { m_actions.soumettre(); });
    } else {
        // No click is connected in this state, so the bar cannot submit a second time during a
        // save.
        m_main->setText(QStringLiteral("Enregistrement…"));
        main->setRingPlace(BusyButton::RingPlace::icon);
        main->setBusy(true);
    }
    row->addWidget(m_main, 1);
}
