/*
 * Shows the school's fees as a grid of cards, or one message while loading, after a failure or
 * when there are none. The constructor builds the header once, and redrawBody replaces only what
 * lies below it. setConfig always stores the new arguments but redraws only when the list or its
 * loading state has changed.
 */
#include "pages/school/tab_frais.h"

#include "pages/school/frais_card.h"
#include "pages/school/icon_title_header.h"
#include "platform/ui/lazy_card_grid.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"
#include "widgets/dashboard_buttons.h"
#include "widgets/state_frame.h"

#include <QPushButton>
#include <QVBoxLayout>

TabFrais::TabFrais(Config config, QWidget* parent) : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("tabFrais"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto* header = new IconTitleHeader(QStringLiteral("fraisHeader"), MaterialIcon::Kind::receiptLong,
                                       QStringLiteral("Liste des frais"), 10, this);
    // Decided once, at construction; without the role m_ajouter stays null.
    if (m_config.estGestionnaire) {
        m_ajouter = DashboardButtons::filled(MaterialIcon::Kind::add, QStringLiteral("Ajouter"), header);
        m_ajouter->setObjectName(QStringLiteral("ajouterFraisButton"));
        connect(m_ajouter, &QPushButton::clicked, this, [this] {
            if (m_config.onAjouter)
                m_config.onAjouter();
        });
        header->addTrailing(m_ajouter);
    }
    m_column->addWidget(header);
    redrawBody();
}

void TabFrais::setConfig(Config config)
{
    // The rows are compared by storage and size, not by content, so the same list handed over
    // again keeps its cards.
    const bool memeListe = m_body && config.chargement == m_config.chargement && config.echec == m_config.echec
                           && config.frais.constData() == m_config.frais.constData()
                           && config.frais.size() == m_config.frais.size();
    m_config = std::move(config);
    if (!memeListe)
        redrawBody();
}

int TabFrais::columnsFor(int width)
{
    // Tested from the widest down, so each bound is the least width for its count: 1100 gives four
    // columns, 1099 three, 819 two and 539 one.
    if (width >= 1100)
        return 4;
    if (width >= 820)
        return 3;
    return width >= 540 ? 2 : 1;
}

LazyCardGrid* TabFrais::grid() const
{
    return qobject_cast<LazyCardGrid*>(m_body.data());
}

void TabFrais::redrawBody()
{
    // The order matters: a load hides an earlier failure, and a failure is told before an empty
    // list could pass for "no fees".
    QWidget* body = nullptr;
    if (m_config.chargement) {
        body = StateFrame::loading();
    } else if (m_config.echec) {
        body = StateFrame::failure(QStringLiteral("Impossible de charger les frais : ") + *m_config.echec);
    } else if (m_config.frais.isEmpty()) {
        body = StateFrame::message(QStringLiteral("Aucun frais pour les filtres sélectionnés."));
    } else {
        // Copies for the card builder, which must not rely on m_config after setConfig replaces
        // it.
        const SqlRows frais = m_config.frais;
        const bool gestionnaire = m_config.estGestionnaire;
        const auto onModifier = m_config.onModifier;
        body = new LazyCardGrid(static_cast<int>(frais.size()), FraisCard::cardHeight, &TabFrais::columnsFor,
                                [frais, gestionnaire, onModifier](int index) {
                                    return new FraisCard(frais[index], gestionnaire, onModifier);
                                });
    }
    StateFrame::replace(m_column, m_body, body, 1);
}
