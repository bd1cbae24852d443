/*
 * Filters the loaded students by the header's text and shows the matches as a grid of cards. A
 * search goes from rechercher either straight to montrer or, for a large amount of text, through a
 * pool thread whose answer comes back to conclure on the event loop. Results are positions in the
 * list, not students, so they hold for that list only. m_arret stands for the running scan: it is
 * both its stop flag and the mark by which its answer is recognised.
 */
#include "pages/school/tab_eleves.h"

#include "pages/school/eleve_card.h"
#include "pages/school/tab_header.h"
#include "platform/ui/lazy_card_grid.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"
#include "widgets/dashboard_buttons.h"
#include "widgets/state_frame.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

namespace {

// Enough earlier searches for a word typed and erased again.
constexpr std::size_t kResultatsGardes = 6;

} // namespace

TabEleves::TabEleves(Config config, QWidget* parent) : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("tabEleves"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_header = new TabHeader(QStringLiteral("Liste des élèves"), QStringLiteral("Rechercher un élève"), this);
    // The role is read here only: a later setConfig neither adds nor removes the buttons.
    if (m_config.estAdmin) {
        const ColorScheme& colors = Theme::colors();
        m_importer = DashboardButtons::outlined(MaterialIcon::Kind::add, QStringLiteral("Importer"), m_header);
        m_importer->setObjectName(QStringLiteral("importerButton"));
        m_importer->setIcon(MaterialIcon::icon(MaterialIcon::Kind::uploadFile, colors.primary, 18));
        // The callback is looked up in m_config at each click, so the one from the latest
        // setConfig is called.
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
    // There is no body yet, so this call cannot take the list for the same one and draws it; it
    // also sets whether "Ajouter" is enabled.
    setConfig(m_config);
}

TabEleves::~TabEleves()
{
    // A scan may outlive the tab: it works on its own copies, and its answer is ignored once the
    // tab is gone.
    arreterRecherche();
}

void TabEleves::setConfig(Config config)
{
    // A redraw of the page for another list's sake keeps these cards and their scroll position.
    const bool memeListe = m_body && config.chargement == m_config.chargement && config.echec == m_config.echec
                           && config.eleves.memeListe(m_config.eleves)
                           && config.eleves.size() == m_config.eleves.size();
    // Kept positions mean nothing in another list. The test must come before m_config is replaced,
    // as it needs the old list.
    if (!config.eleves.memeListe(m_config.eleves) || config.eleves.size() != m_config.eleves.size())
        m_resultats.clear();
    m_config = std::move(config);
    if (m_ajouter)
        m_ajouter->setEnabled(m_config.classeSelectionnee);
    if (!memeListe)
        redrawBody();
}

LazyCardGrid* TabEleves::grid() const
{
    return qobject_cast<LazyCardGrid*>(m_body.data());
}

void TabEleves::redrawBody()
{
    if (m_config.chargement || m_config.echec || m_config.eleves.isEmpty()) {
        // Without this, a scan ending late would put cards over the message set below.
        arreterRecherche();
        m_shown.clear();
        if (m_config.chargement)
            setBody(StateFrame::loading());
        else if (m_config.echec)
            setBody(StateFrame::failure(QStringLiteral("Impossible de charger les élèves : ") + *m_config.echec));
        else
            setBody(StateFrame::message(QStringLiteral("Aucun élève pour les filtres sélectionnés.")));
        return;
    }
    rechercher();
}

void TabEleves::rechercher()
{
    // Comes before every way out, so an older scan cannot overwrite an answer given at once.
    arreterRecherche();
    const std::string cle = ListeEleves::cle(m_header->searchField()->text());
    const ListeEleves& eleves = m_config.eleves;
    if (cle.empty()) {
        // With no stop flag the filter is expected to run to its end, so its result is used
        // without a test.
        montrer(*eleves.filtrerCle(cle, nullptr, nullptr));
        return;
    }
    // The same text again, or a longer one: only the students of the closest earlier search.
    const QList<qsizetype>* parmi = nullptr;
    // A student matching "mari" also matches "mar" and "ari", so an earlier result whose text lies
    // anywhere in the new one holds all the matches. If "mar" kept 120 students and "ari" 300,
    // "mari" looks through the 120.
    for (const Resultat& resultat : m_resultats) {
        if (resultat.cle == cle) {
            montrer(resultat.positions);
            return;
        }
        if (cle.find(resultat.cle) != std::string::npos && (!parmi || resultat.positions.size() < parmi->size()))
            parmi = &resultat.positions;
    }
    // Both limits apply to what is really looked through: in a list of 50000, a search narrowed to
    // 500 students answers at once if their text is at most 4194304 bytes.
    if ((parmi ? parmi->size() : eleves.size()) <= rechercheImmediate
        && eleves.octetsCherches(parmi) <= rechercheImmediateOctets) {
        // parmi points into m_resultats, which retenir may shift or reallocate, so it must not be
        // used after that call.
        const QList<qsizetype> kept = *eleves.filtrerCle(cle, parmi, nullptr);
        retenir(cle, kept);
        montrer(kept);
        return;
    }
    // The earlier positions are copied, because m_resultats can change while the scan runs.
    rechercherAPart(cle, parmi ? std::optional<QList<qsizetype>>(*parmi) : std::nullopt);
}

void TabEleves::rechercherAPart(std::string cle, std::optional<QList<qsizetype>> parmi)
{
    // Each scan has a flag of its own, so stopping one does not touch the next.
    auto arret = std::make_shared<std::atomic<bool>>(false);
    m_arret = arret;
    // The thread only carries this pointer; it is tested on the event loop, where widgets live.
    const QPointer<TabEleves> self(this);
    QThreadPool::globalInstance()->start([self, eleves = m_config.eleves, cle = std::move(cle), parmi, arret]() mutable {
        std::optional<QList<qsizetype>> kept = eleves.filtrerCle(cle, parmi ? &*parmi : nullptr, arret.get());
        if (!kept)
            return;
        // The answer goes back to the event loop, where only the newest scan's is taken.
        QMetaObject::invokeMethod(
            qApp, [self, cle = std::move(cle), kept = std::move(*kept), arret]() mutable {
                // A scan may finish just before it is stopped, with its answer already queued. By
                // then m_arret is empty or belongs to a newer scan, so the answer is dropped.
                if (self && self->m_arret == arret)
                    self->conclure(std::move(cle), std::move(kept));
            },
            Qt::QueuedConnection);
    });
}

void TabEleves::conclure(std::string cle, QList<qsizetype> kept)
{
    // Cleared first, so that rechercheEnCours() is already false when montrer emits
    // rechercheFaite.
    m_arret.reset();
    retenir(std::move(cle), kept);
    montrer(std::move(kept));
}

void TabEleves::arreterRecherche()
{
    // The scan shares ownership of the flag and can still read it after the reset below.
    if (m_arret)
        m_arret->store(true);
    m_arret.reset();
}

void TabEleves::retenir(std::string cle, const QList<qsizetype>& positions)
{
    // A search that keeps everyone narrows nothing.
    if (positions.size() == m_config.eleves.size())
        return;
    // The oldest entry goes first, by order of arrival and not of use: a seventh search pushes out
    // the first.
    if (m_resultats.size() == kResultatsGardes)
        m_resultats.erase(m_resultats.begin());
    m_resultats.push_back({std::move(cle), positions});
}

void TabEleves::montrer(QList<qsizetype> shown)
{
    // Everyone, in order, is what is shown already when it keeps everyone too: one copy will do.
    if (shown.size() != m_config.eleves.size() || m_shown.size() != shown.size())
        m_shown = std::move(shown);
    if (m_shown.isEmpty()) {
        setBody(StateFrame::message(QStringLiteral("Aucun élève ne correspond à la recherche.")));
        Q_EMIT rechercheFaite();
        return;
    }
    // The builder works on copies, so its indexes stay right for this grid when m_config and
    // m_shown move on.
    const ListeEleves eleves = m_config.eleves;
    const QList<qsizetype> positions = m_shown;
    const auto onOuvrir = m_config.onOuvrirEleve;
    const auto onAffecter = m_config.onAffecterSalle;
    setBody(new LazyCardGrid(
        static_cast<int>(positions.size()), EleveCard::cardHeight,
        [](int width) { return width >= wideGridWidth ? 2 : 1; },
        [eleves, positions, onOuvrir, onAffecter](int index) {
            const qsizetype position = positions[index];
            // The card receives a preview and a function that reads the full student when called.
            return new EleveCard(eleves.apercu(position, EleveCard::longestShown),
                                 [eleves, position] { return eleves.at(position); }, onOuvrir, onAffecter);
        }));
    Q_EMIT rechercheFaite();
}

void TabEleves::focusEleve(const QString& uuid)
{
    LazyCardGrid* cards = grid();
    if (!cards)
        return;
    // A card's index is its place in m_shown, not in the list: with m_shown holding 4 and 9, the
    // student at position 9 has card 1. Without a match the focus stays where it is.
    for (int index = 0; index < m_shown.size(); ++index)
        if (m_config.eleves.at(m_shown.at(index)).uuid == uuid) {
            cards->focusCard(index);
            return;
        }
}

void TabEleves::setBody(QWidget* body)
{
    StateFrame::replace(m_column, m_body, body, 1);
}
