#include "pages/school/tab_eleves.h"

#include "pages/school/eleve_card.h"
#include "pages/school/lazy_card_grid.h"
#include "pages/school/tab_header.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"
#include "widgets/dashboard_buttons.h"
#include "widgets/state_frame.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TabEleves::TabEleves(Config config, QWidget* parent) : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("tabEleves"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_header = new TabHeader(QStringLiteral("Liste des élèves"), QStringLiteral("Rechercher un élève"), this);
    if (m_config.estAdmin) {
        const ColorScheme& colors = Theme::colors();
        m_importer = DashboardButtons::outlined(MaterialIcon::Kind::add, QStringLiteral("Importer"), m_header);
        m_importer->setObjectName(QStringLiteral("importerButton"));
        m_importer->setIcon(MaterialIcon::icon(MaterialIcon::Kind::uploadFile, colors.primary, 18));
        connect(m_importer, &QPushButton::clicked, this, [this] {
            if (m_config.onImporter)
                m_config.onImporter();
        });
        m_header->addTrailing(m_importer);
        m_ajouter = DashboardButtons::filled(MaterialIcon::Kind::add, QStringLiteral("Ajouter"), m_header);
        m_ajouter->setObjectName(QStringLiteral("ajouterButton"));
        m_ajouter->setIcon(MaterialIcon::icon(MaterialIcon::Kind::personAdd, colors.onPrimary, 18));
        connect(m_ajouter, &QPushButton::clicked, this, [this] {
            if (m_config.onAjouter)
                m_config.onAjouter();
        });
        m_header->addTrailing(m_ajouter);
    }
    connect(m_header, &TabHeader::searchChanged, this, &TabEleves::redrawBody);
    m_column->addWidget(m_header);
    setConfig(m_config);
}

void TabEleves::setConfig(Config config)
{
    // A redraw of the page for another list's sake keeps these cards and their scroll position.
    const bool memeListe = m_body && config.chargement == m_config.chargement && config.echec == m_config.echec
                           && config.eleves.constData() == m_config.eleves.constData()
                           && config.eleves.size() == m_config.eleves.size();
    m_config = std::move(config);
    if (m_ajouter)
        m_ajouter->setEnabled(m_config.classeSelectionnee);
    if (!memeListe)
        redrawBody();
}

QString TabEleves::searchText(const EleveItem& eleve)
{
    const QStringList parts{eleve.nomComplet(), eleve.dateNaissance, eleve.sexe, eleve.salleNom.value_or(QString()),
                            eleve.matriculeEpst.value_or(QString())};
    return parts.join(QLatin1Char(' ')).toLower();
}

QList<EleveItem> TabEleves::filtrer(const QList<EleveItem>& eleves, const QString& recherche)
{
    const QString query = recherche.trimmed().toLower();
    if (query.isEmpty())
        return eleves;
    QList<EleveItem> kept;
    for (const EleveItem& eleve : eleves)
        if (searchText(eleve).contains(query))
            kept << eleve;
    return kept;
}

LazyCardGrid* TabEleves::grid() const
{
    return qobject_cast<LazyCardGrid*>(m_body.data());
}

void TabEleves::redrawBody()
{
    if (m_config.chargement) {
        m_shown.clear();
        setBody(StateFrame::loading());
        return;
    }
    if (m_config.echec) {
        m_shown.clear();
        setBody(StateFrame::failure(QStringLiteral("Impossible de charger les élèves : ") + *m_config.echec));
        return;
    }
    if (m_config.eleves.isEmpty()) {
        m_shown.clear();
        setBody(StateFrame::message(QStringLiteral("Aucun élève pour les filtres sélectionnés.")));
        return;
    }
    m_shown = filtrer(m_config.eleves, m_header->searchField()->text());
    if (m_shown.isEmpty()) {
        setBody(StateFrame::message(QStringLiteral("Aucun élève ne correspond à la recherche.")));
        return;
    }
    const QList<EleveItem> eleves = m_shown;
    const auto onOuvrir = m_config.onOuvrirEleve;
    const auto onAffecter = m_config.onAffecterSalle;
    setBody(new LazyCardGrid(
        static_cast<int>(eleves.size()), EleveCard::cardHeight,
        [](int width) { return width >= wideGridWidth ? 2 : 1; },
        [eleves, onOuvrir, onAffecter](int index) { return new EleveCard(eleves[index], onOuvrir, onAffecter); }));
}

void TabEleves::setBody(QWidget* body)
{
    StateFrame::replace(m_column, m_body, body, 1);
}
