/*
 * Holds one school's page together: its filters, its tabs with their lists, and the dialogs that
 * write rooms and fees. A filter change first asks about unsaved typing, then updates m_filtres,
 * closes the screens open in the tabs, redraws and reads the lists again. The reads go through
 * m_listes, whose signals bring the rows back to redrawTabs(). What a tab shows is worked out from
 * the selection state by contenuVoulu(), and TabArea calls back to build or refresh it. Coroutines
 * and callbacks may outlast the page, so they test StillShown or a QPointer before touching it.
 */
#include "pages/school/ecole_detail_page.h"

#include "pages/course/cours_detail_page.h"
#include "pages/school/affectation_salle_dialog.h"
#include "pages/school/ajout_frais_dialog.h"
#include "pages/school/ajout_salle_dialog.h"
#include "pages/school/desktop_selection_panel.h"
#include "pages/school/filtres_bar.h"
#include "pages/school/modif_frais_dialog.h"
#include "pages/school/onglets_bar.h"
#include "pages/school/tab_cours.h"
#include "pages/school/tab_eleves.h"
#include "pages/school/tab_frais.h"
#include "pages/school/tab_utilisateurs.h"
#include "pages/student/eleve_detail_page.h"
#include "pages/student/record_message.h"
#include "platform/core/error_text.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/back_on_escape.h"
#include "platform/ui/focus_path.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/scroll_away_header.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "platform/ui/unsaved_typing.h"
#include "services/stored_rows_notice.h"
#include "services/sync_service.h"
#include "store/app_database.h"
#include "widgets/responsive_scaffold.h"

#include <QGridLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// What the dialog's user changed, on the fee and level given: a field left alone is not written
// and keeps what the store holds when the save lands. A currency cleared is written empty.
AppDatabase::FraisModifie fraisModifie(const NouveauFraisResult& reponse, AppDatabase::FraisModifie frais)
{
    // The name is handed on as the dialog gave it, changed or not; the cost and the currency are
    // set only when changed.
    frais.nom = reponse.nomModifie;
    if (reponse.coutModifie)
        frais.cout = *reponse.coutModifie;
    // Two levels of optional: the outer one says whether the field changed, the inner one whether
    // it still holds something. Untouched leaves sigleMonnaie alone, cleared writes an empty text,
    // and "USD" writes "USD".
    if (reponse.sigleModifie)
        frais.sigleMonnaie = reponse.sigleModifie->value_or(QString());
    return frais;
}

// The cost as the fee dialog shows it: a whole number, any fraction dropped.
std::optional<qint64> coutEntier(const SqlRow& frais)
{
    // 12.9 becomes 12. A missing cost stays missing, so the dialog can tell it from a cost of 0.
    if (const std::optional<double> valeur = frais.real(QStringLiteral("cout")))
        return static_cast<qint64>(std::trunc(*valeur));
    return std::nullopt;
}

// Gives the case with nothing to query the same shape as a query, so that afficherCours() replaces
// the old rows by none along its usual path.
QCoro::Task<SqlRows> aucuneLigne()
{
    co_return SqlRows{};
}

// The attribute lets a plain QWidget paint its style sheet background. Only the thickness is
// fixed; the layout stretches the length.
QWidget* divider(bool vertical)
{
    auto* line = new QWidget;
    line->setAttribute(Qt::WA_StyledBackground, true);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(Theme::colors().outlineVariant)));
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

} // namespace

// Builds the frame once and leaves the changing parts to redraw(), which needs the dividers, both
// layouts, the tab area, the scaffold and m_wide and therefore comes last. The filters and the
// lists are not read here but at the first showEvent().
EcoleDetailPage::EcoleDetailPage(EcoleAvecRole ecole, QWidget* parent)
    : QWidget(parent), m_ecole(std::move(ecole)), m_filtres(m_ecole.uuid)
{
    connect(&m_listes, &EcoleListes::elevesLus, this, &EcoleDetailPage::relireEleveSelectionne);
    connect(&m_listes, &EcoleListes::fraisLus, this, &EcoleDetailPage::suivreFraisOuvert);
    connect(&m_listes, &EcoleListes::changed, this, &EcoleDetailPage::redrawTabs);
    // A cycle in the background stores rows as well: the page follows them as after
    // "Synchroniser", which reads again itself once its own cycle is over.
    connect(&StoredRowsNotice::instance(), &StoredRowsNotice::rowsStored, this, [this] {
        // Before the first showing there is nothing to refresh: _initialiserFiltres() will read
        // the stored rows anyway.
        if (!m_synchronisationEnCours && m_started)
            relireApresSynchronisation();
    });
    setObjectName(QStringLiteral("ecoleDetailPage"));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("ecoleDetailBody"));
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Narrow, the filter bar slides away with the tab's content so that the content gets the height.
    auto* enTete = new QWidget;
    m_enTete = new QVBoxLayout(enTete);
    m_enTete->setContentsMargins(0, 0, 0, 0);
    m_enTete->setSpacing(0);
    auto* onglets = new QWidget;
    m_grid = new QGridLayout(onglets);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new ScrollAwayHeader(enTete, onglets, body));
    m_barDivider = divider(false);
    m_panelDivider = divider(true);
    // TabArea decides when a view is needed and asks the page through these four: which content a
    // tab wants, how to build it, how to refresh it, and how to make a view catch up with the
    // store.
    TabArea::Fabrique fabrique;
    fabrique.voulu = [this](OngletConfig::Onglet onglet) { return contenuVoulu(onglet); };
    fabrique.construire = [this](OngletConfig::Onglet onglet, Contenu contenu) { return construireContenu(onglet, contenu); };
    fabrique.mettreAJour = [this](QWidget* vue, Contenu contenu) { mettreAJourContenu(vue, contenu); };
    fabrique.revenir = [](QWidget* vue, Contenu) { suivreLeStore(vue); };
    m_tabArea = new TabArea(_ongletConfigs(), std::move(fabrique), body);
    // The divider goes in first; redrawFilters() later inserts the narrow filter bar at index 0,
    // above it.
    m_enTete->addWidget(m_barDivider);
    // The three share one grid row: the side panel in column 0, its divider in column 1 and the
    // tab area in column 2, which takes all the spare space. redrawFilters() relies on these
    // places.
    m_grid->addWidget(m_panelDivider, 2, 1);
    m_grid->addWidget(m_tabArea, 2, 2);
    m_grid->setColumnStretch(2, 1);
    m_grid->setRowStretch(2, 1);

    ResponsiveScaffold::Config config;
    auto* appBar = new AppBar(m_ecole.nom);
    // The school's name in the title names the page for whoever looks for it.
    if (auto* title = appBar->findChild<PlainLabel*>())
        title->setObjectName(QStringLiteral("ecoleNom"));
    config.appBar = appBar;
    config.body = body;
    config.maxContentWidth = 1400;
    m_scaffold = new ResponsiveScaffold(config, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
    // The width may still be provisional before the page is laid out; resizeEvent() draws again if
    // the real one falls on the other side of the limit.
    m_wide = width() >= ResponsiveScaffold::wideLayoutWidth;
    // Escape from the side panel or the app bar leaves the screen shown in the tab's place too.
    BackOnEscape::forward(this);
    redraw();
}

// Opens the management actions of the lists. The same two roles get the fees and users tabs in
// _ongletConfigs(), so a change of roles concerns both methods.
bool EcoleDetailPage::estGestionnaire() const
{
    return m_ecole.role == RoleUtilisateur::administrateur || m_ecole.role == RoleUtilisateur::promoteur;
}

// The order counts: m_onglet, the panel's entries and the bottom bar all use positions in this
// list, and the tab area is built from it once. It depends only on the role, so each call gives
// the same tabs.
QList<OngletConfig> EcoleDetailPage::_ongletConfigs() const
{
    using K = MaterialIcon::Kind;
    const OngletConfig eleves{OngletConfig::Onglet::eleves, QStringLiteral("Élèves"), K::people};
    const OngletConfig cours{OngletConfig::Onglet::cours, QStringLiteral("Cours"), K::menuBook};
    switch (m_ecole.role) {
    case RoleUtilisateur::administrateur:
    case RoleUtilisateur::promoteur:
        return {eleves, cours, {OngletConfig::Onglet::frais, QStringLiteral("Frais"), K::receiptLong},
                {OngletConfig::Onglet::utilisateurs, QStringLiteral("Utilisateurs"), K::manageAccounts}};
    case RoleUtilisateur::enseignant:
    case RoleUtilisateur::prefet:
    case RoleUtilisateur::inspecteur:
    case RoleUtilisateur::directeurEtudes:
    case RoleUtilisateur::directeurDiscipline:
        return {eleves, cours};
    // A role not named above gets the narrowest choice, the students alone.
    default:
        return {eleves};
    }
}

// An index outside the tabs is ignored, such as the -1 a QTabBar reports when it has no current
// tab. The tab already shown is ignored too, so choosing it again does not empty its search.
void EcoleDetailPage::choisirOnglet(int index)
{
    if (index < 0 || index >= m_tabArea->count() || index == m_onglet)
        return;
    // A list that goes out of sight starts afresh (search emptied) when its tab comes back; a
    // form, record or course file in its place is found again as it was left.
    m_tabArea->liberer(m_onglet);
    // Changed only after liberer() has received the tab being left, and before redraw(), which
    // draws whatever m_onglet names.
    m_onglet = index;
    redraw();
}

void EcoleDetailPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends this event at each showing, for instance when the user comes back to the page; the
    // first load must run only once.
    if (m_started)
        return;
    m_started = true;
    UnawaitedTask::start(_initialiserFiltres());
}

void EcoleDetailPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= ResponsiveScaffold::wideLayoutWidth;
    // Only crossing the wide layout limit changes which views exist. Any other resize is left to
    // the layouts, and rebuilding the filters at each step of a drag is avoided.
    if (wide == m_wide)
        return;
    m_wide = wide;
    redraw();
}

// ---- Filters ----

FilterState EcoleDetailPage::filterState()
{
    FilterState state = m_filtres.state();
    // The views that keep these callbacks are deleted later than they are replaced, so each
    // callback checks that the page still exists.
    const QPointer<EcoleDetailPage> page(this);
    // A filter change closes the open record: typed changes go only once the user agrees. The
    // option already shown, chosen again, changes nothing and closes nothing.
    state.onAnneeChanged = [page](std::optional<QString> uuid) {
        if (page && uuid != page->m_filtres.anneeUuid())
            UnawaitedTask::start(page->apresAbandonDesModifications([page, uuid] { page->_onAnneeChanged(uuid); }));
    };
    state.onSectionChanged = [page](std::optional<QString> uuid) {
        // _onSectionChanged() and _onClasseChanged() are coroutines, since they load the next
        // filter's options, hence the second start inside the agreed change. The year and the room
        // are handled without waiting.
        if (page && uuid != page->m_filtres.sectionUuid())
            UnawaitedTask::start(page->apresAbandonDesModifications(
                [page, uuid] { UnawaitedTask::start(page->_onSectionChanged(uuid)); }));
    };
    state.onClasseChanged = [page](std::optional<QString> uuid) {
        if (page && uuid != page->m_filtres.classeUuid())
            UnawaitedTask::start(page->apresAbandonDesModifications(
                [page, uuid] { UnawaitedTask::start(page->_onClasseChanged(uuid)); }));
    };
    state.onSalleChanged = [page](std::optional<QString> uuid) {
        if (page && uuid != page->m_filtres.salleUuid())
            UnawaitedTask::start(page->apresAbandonDesModifications([page, uuid] { page->_onSalleChanged(uuid); }));
    };
    state.onAjouterSalle = [page] {
        if (page)
            UnawaitedTask::start(page->_ajouterSalle());
    };
    return state;
}

// Loads the first filter options, then the three lists, which depend on the filters those options
// leave chosen.
QCoro::Task<void> EcoleDetailPage::_initialiserFiltres()
{
    // Made before the first wait, as in the other coroutines here: it is what tells afterwards
    // whether the page is still there.
    const StillShown shown(this);
    try {
        co_await m_filtres.chargerRacines();
    } catch (...) {
        // Not a progress bar for ever: the filters show empty and the user reads why.
        const QString why = errorText(std::current_exception());
        if (!shown)
            co_return;
        // Ends the loading state before redraw(), which would otherwise draw the progress bar
        // again.
        m_filtres.abandonnerChargement();
        redraw();
        montrerMessage(why, MeaningColors::failure(), kMessageMs, false);
        co_return;
    }
    if (!shown)
        co_return;
    redraw();
    _rechargerEleves();
    _rechargerCours();
    _rechargerFrais();
}

// The change comes as a function so that m_filtres stays untouched while the question is open. A
// refusal then has nothing to undo: only the drop-down, which already shows the new choice, must
// be drawn again.
QCoro::Task<void> EcoleDetailPage::apresAbandonDesModifications(std::function<void()> changement)
{
    // Every screen a filter change closes stands in the tabs' place, in sight or kept behind
    // another option.
    const StillShown shown(this);
    const bool abandonner =
        co_await UnsavedTyping::mayDiscard(this, m_tabArea, QStringLiteral("Changer de filtre les abandonne."));
    if (!shown)
        co_return;
    if (!abandonner) {
        redrawFilters();  // the drop-down shows the filter that still holds
        co_return;
    }
    changement();
}

// The order holds for the other filter handlers too. The choice comes first because the redraw and
// the queries read it from m_filtres; the open screens close before the redraw so that
// contenuVoulu() returns to the lists.
void EcoleDetailPage::_onAnneeChanged(std::optional<QString> uuid)
{
    m_filtres.choisirAnnee(std::move(uuid));
    fermerEcransIntegres();
    redraw();
    _rechargerEleves();
    _rechargerCours();
    _rechargerFrais();
}

QCoro::Task<void> EcoleDetailPage::_onSectionChanged(std::optional<QString> uuid)
{
    // A section cannot be unchosen: an empty choice leaves the filters and the lists as they are.
    if (!uuid)
        co_return;
    m_filtres.choisirSection(*uuid);
    fermerEcransIntegres();
    redraw();
    _rechargerEleves();
    _rechargerCours();
    _rechargerFrais();
    // Comes last because it waits: the page already shows the new section while its classes load,
    // and the students are read again once they are in.
    co_await _chargerClassesPourSection(*uuid);
}

QCoro::Task<void> EcoleDetailPage::_onClasseChanged(std::optional<QString> uuid)
{
    m_filtres.choisirClasse(uuid);
    fermerEcransIntegres();
    redraw();
    // The students are missing here on purpose of order: for a chosen class,
    // _chargerSallesPourClasse() reads them once the rooms are loaded.
    _rechargerCours();
    _rechargerFrais();
    co_await _chargerSallesPourClasse(uuid);
}

void EcoleDetailPage::_onSalleChanged(std::optional<QString> uuid)
{
    m_filtres.choisirSalle(std::move(uuid));
    fermerEcransIntegres();
    redraw();
    // The fees are not read again, since their query takes the year, section and class but no
    // room.
    _rechargerEleves();
    _rechargerCours();
}

QCoro::Task<void> EcoleDetailPage::_chargerClassesPourSection(QString sectionUuid)
{
    const StillShown shown(this);
    const bool chargees = co_await m_filtres.chargerClasses(std::move(sectionUuid));
    // Nothing is drawn or read when the load reports false, and the state stays as m_filtres left
    // it.
    if (!shown || !chargees)
        co_return;
    redraw();
    _rechargerEleves();
}

QCoro::Task<void> EcoleDetailPage::_chargerSallesPourClasse(std::optional<QString> classeUuid)
{
    const StillShown shown(this);
    // No class means no rooms, which needs no query: the room filter is emptied and drawn at once.
    if (!classeUuid) {
        m_filtres.viderSalles();
        redraw();
        co_return;
    }
    const bool chargees = co_await m_filtres.chargerSalles(*classeUuid);
    if (!shown || !chargees)
        co_return;
    redraw();
    // The student and course queries both take the room, so they run again once the room filter
    // has settled.
    _rechargerEleves();
    _rechargerCours();
}

// ---- Lists ----

QString EcoleDetailPage::_formaterDate(const std::optional<QString>& date)
{
    return EcoleListes::formaterDate(date);
}

// Reads the students piece by piece for the filters in force when it starts. The year, section and
// class are all required; if one is missing, the result is an empty list that still carries the
// filters it answers for.
QCoro::Task<ListeEleves> EcoleDetailPage::_chargerEleves()
{
    // Copied before any wait, so that the query and the list it fills speak of the same filters
    // even if the user changes them meanwhile.
    const std::optional<QString> annee = anneeUuid();
    const std::optional<QString> section = sectionUuid();
    const std::optional<QString> classe = classeUuid();
    const QString ecoleUuid = m_ecole.uuid;
    ListeEleves eleves({ecoleUuid, annee, section, classe});
    if (!annee || !section || !classe)
        co_return eleves;
    // A newer load or the page's end stops this one's reading between two pieces.
    const quint64 chargement = ++m_chargementsEleves;
    // The pieces arrive while this coroutine waits, and the page may be closed by then.
    const QPointer<EcoleDetailPage> page(this);
    // The worker makes each piece; the event loop only takes it.
    auto preparer = [](const QStringList& colonnes, const PackedRows& lignes) {
        // std::any carries the piece from one function to the other. Both must agree on
        // ListeEleves::Morceau: the any_cast below gives a null pointer for another type.
        return std::any(ListeEleves::preparer(colonnes, lignes));
    };
    auto recevoir = [page, chargement, eleves](std::any morceau) mutable {
        // Returning false stops the reading. If load 4 starts while load 3 is still reading, the
        // counter is 4 and the next piece of load 3 is refused.
        if (!page || page->m_chargementsEleves != chargement)
            return false;
        eleves.ajouter(std::move(*std::any_cast<ListeEleves::Morceau>(&morceau)));
        return true;
    };
    co_await AppDatabase::instance().getElevesByFiltresParMorceaux({*annee, *classe, ecoleUuid, *section, salleUuid()},
                                                                   std::move(preparer), std::move(recevoir));
    co_return eleves;
}

// Starts the read and returns at once; the rows come back through the signals of m_listes
// connected in the constructor.
void EcoleDetailPage::_rechargerEleves()
{
    UnawaitedTask::start(m_listes.afficherEleves(_chargerEleves()));
}

// The open record takes its freshly read row, or the next redraw would put stale fields back.
void EcoleDetailPage::relireEleveSelectionne()
{
    // A student absent from the new rows keeps the row already held, so the open record does not
    // vanish during a reload.
    if (m_eleveSelectionne && m_eleveSelectionne->uuid)
        if (std::optional<EleveItem> relu = m_listes.eleves().parUuid(*m_eleveSelectionne->uuid))
            m_eleveSelectionne = std::move(relu);
}

// Brings an open fee dialog up to date with the list just read, matching on the uuid noted when it
// was opened. Without a dialog there is nothing to do, and a fee no longer in the list leaves the
// dialog as it is.
void EcoleDetailPage::suivreFraisOuvert()
{
    if (!m_fraisOuvert)
        return;
    for (const SqlRow& frais : m_listes.frais())
        if (frais.text(QStringLiteral("uuid")) == m_fraisOuvertUuid) {
            m_fraisOuvert->suivre(frais.textOr(QStringLiteral("nom")), coutEntier(frais),
                                  frais.text(QStringLiteral("sigle_monnaie")));
            return;
        }
}

void EcoleDetailPage::_rechargerCours()
{
    // Courses belong to a class in a year. Missing either, an empty result goes through the same
    // path, so the courses of the previous choice do not stay on screen.
    if (!classeUuid() || !anneeUuid()) {
        UnawaitedTask::start(m_listes.afficherCours(aucuneLigne()));
        return;
    }
    UnawaitedTask::start(m_listes.afficherCours(
        AppDatabase::instance().getCoursByClasseAndAnnee({*anneeUuid(), *classeUuid(), salleUuid()})));
}

// No filter is required here, unlike for the courses: a fee can hold for the whole school or a
// section, so the missing filters are handed on as missing.
void EcoleDetailPage::_rechargerFrais()
{
    UnawaitedTask::start(m_listes.afficherFrais(
        AppDatabase::instance().getFraisByFiltres({anneeUuid(), classeUuid(), m_ecole.uuid, sectionUuid()})));
}

// Common to both ways rows arrive, the user's own synchronisation and a background cycle.
void EcoleDetailPage::relireApresSynchronisation()
{
    _rechargerEleves();
    _rechargerCours();
    _rechargerFrais();
    // What the cycle brought shows in the users tab and in the open record too; the record's
    // fields follow the students just read, keeping what is typed, and an open fee dialog the
    // fees. An open course file follows the store itself.
    if (TabUtilisateurs* utilisateurs = tabUtilisateurs())
        utilisateurs->_charger();
    if (m_eleveSelectionne)
        suivreLeStore(contenu(OngletConfig::Onglet::eleves));
}

// The casts give null for a list view or a null pointer, so only an open record or course file is
// asked to read again; the lists get their rows from m_listes.
void EcoleDetailPage::suivreLeStore(QWidget* vue)
{
    if (auto* dossier = qobject_cast<EleveDetailPage*>(vue))
        dossier->relireSections();
    else if (auto* cours = qobject_cast<CoursDetailPage*>(vue))
        cours->suivreLeStore();
}

QCoro::Task<void> EcoleDetailPage::_synchroniserDepuisPanneau()
{
    // A second request during a cycle is dropped, whichever copy of the button sent it.
    if (m_synchronisationEnCours)
        co_return;
    const StillShown shown(this);
    // Set before the redraw, which builds the button in its busy look, and cleared before the
    // second one. Meanwhile the handler of rowsStored stays quiet, so the rows are read once, at
    // the end.
    m_synchronisationEnCours = true;
    redrawFilters();
    const CycleOutcome outcome = co_await SyncService::instance().triggerAffectationSyncWithOutcome();
    if (!shown)
        co_return;
    m_synchronisationEnCours = false;
    redrawFilters();
    relireApresSynchronisation();
    montrerMessage(outcome.message(), outcome.isComplete() ? MeaningColors::success() : MeaningColors::warning(),
                   kSyncMessageMs, true);
}

QString EcoleDetailPage::_labelFor(const FilterOptions& options, const std::optional<QString>& uuid)
{
    return EcoleFiltres::labelFor(options, uuid);
}

QCoro::Task<void> EcoleDetailPage::_ajouterSalle()
{
    // The room is written under a class, so without one the user gets a message instead of the
    // dialog.
    if (!classeUuid()) {
        montrerMessage(QStringLiteral("Sélectionnez d'abord une classe."), QColor(), kMessageMs, false);
        co_return;
    }
    const StillShown shown(this);
    const QString ecoleUuid = m_ecole.uuid;
    // Copied because the filters may change while the dialog is open: the room goes to the class
    // it was asked for.
    const QString classe = *classeUuid();
    // Writes the room for the dialog and gives back its uuid, or nothing after a failure already
    // shown to the user. A coroutine lambda reads its captures from the lambda object, not from
    // its own frame, so the object must live until the task ends; as a named local it lasts
    // through the wait below.
    const auto ecrire = [classe, ecoleUuid](QString numero) -> QCoro::Task<std::optional<QString>> {
        try {
            co_return co_await AppDatabase::instance().insertSalle(classe, ecoleUuid, numero);
        } catch (...) {
            RecordMessage::showFailure(QStringLiteral("Impossible d'ajouter la salle : "));
        }
        co_return std::nullopt;
    };
    const std::optional<QString> ecrite = co_await AjoutSalleDialog::ask(this, ecrire);
    if (!shown || !ecrite)
        co_return;
    const QString salle = *ecrite;
    // The rooms are read again before the new one is chosen, so that the room filter has an option
    // to show for it.
    co_await _chargerSallesPourClasse(classe);
    if (!shown)
        co_return;
    // The new room is chosen: its lists (none of the class's students yet) follow.
    m_filtres.choisirSalle(salle);
    redraw();
    _rechargerEleves();
    _rechargerCours();
}

// The student is taken by value: a reference from the list's callback could be gone after the
// first wait.
QCoro::Task<void> EcoleDetailPage::_ouvrirAffectationSalle(EleveItem eleve)
{
    // All three are dereferenced below, and the assignment is stored for a student in a given
    // class and year.
    if (!classeUuid() || !anneeUuid() || !eleve.uuid)
        co_return;
    if (salles().isEmpty()) {
        montrerMessage(QStringLiteral("Aucune salle disponible pour cette classe."), QColor(), kMessageMs, false);
        co_return;
    }
    const StillShown shown(this);
    // Taken before the dialog opens, so that the assignment is written for the class and year the
    // user was looking at.
    const QString annee = *anneeUuid();
    const QString classe = *classeUuid();
    const QString ecoleUuid = m_ecole.uuid;
    const std::optional<QString> salle = co_await AffectationSalleDialog::ask(this, eleve, salles());
    // No answer means that the dialog was left without a choice, and nothing is written.
    if (!salle || !shown)
        co_return;
    try {
        co_await AppDatabase::instance().updateEleveSalleAnnee({annee, classe, ecoleUuid, *eleve.uuid, salle});
    } catch (...) {
        if (shown)
            RecordMessage::showFailure(QStringLiteral("Impossible d'affecter la salle : "));
        co_return;
    }
    // The lists are not edited in place: a successful write is followed by a fresh read, which
    // brings the new room into the row.
    if (shown)
        _rechargerEleves();
}

// ---- Fees ----

QCoro::Task<void> EcoleDetailPage::_ouvrirAjoutFrais()
{
    const StillShown shown(this);
    // The cost holds at exactly the level of the filters: the school, a section or a class.
    const std::optional<QString> annee = anneeUuid();
    const std::optional<QString> section = sectionUuid();
    const std::optional<QString> classe = classeUuid();
    const QString ecoleUuid = m_ecole.uuid;
    // Turns the outcome into an Issue for the dialog, so that a failed insert is reported there as
    // a value and not as an exception. It captures copies and not the page, since the write may
    // end after the page is gone.
    const auto ecrire = [annee, section, classe, ecoleUuid](NouveauFraisResult reponse) -> QCoro::Task<FraisDialog::Issue> {
        try {
            co_await AppDatabase::instance().insertFrais(
                {annee, classe, reponse.cout, ecoleUuid, reponse.nom, section, reponse.sigle});
        } catch (...) {
            RecordMessage::showFailure(QStringLiteral("Impossible d'ajouter le frais : "));
            co_return FraisDialog::Issue::echoue;
        }
        co_return FraisDialog::Issue::ecrit;
    };
    const std::optional<NouveauFraisResult> ecrit = co_await FraisDialog::ask(new AjoutFraisDialog(this), ecrire);
    // Read again only after a write, and only if the page is still there to show it.
    if (ecrit && shown)
        _rechargerFrais();
}

// The row is taken by value, since the list that supplied it may be replaced while the dialog is
// open.
QCoro::Task<void> EcoleDetailPage::_ouvrirModificationFrais(SqlRow frais)
{
    const std::optional<QString> uuid = frais.text(QStringLiteral("uuid"));
    // Without a uuid there is no stored fee to update, so no dialog opens.
    if (!uuid)
        co_return;
    const StillShown shown(this);
    const std::optional<QString> annee = anneeUuid();
    const std::optional<QString> section = sectionUuid();
    const std::optional<QString> classe = classeUuid();
    const auto ecrire = [annee, section, classe, uuid](NouveauFraisResult reponse) -> QCoro::Task<FraisDialog::Issue> {
        try {
            // The base record carries the filters' level and the uuid, with name, cost and
            // currency left empty for fraisModifie() to fill. A false result is no failure of the
            // store: it is passed on as its own Issue, apart from an exception.
            if (!co_await AppDatabase::instance().updateFrais(
                    fraisModifie(reponse, {annee, classe, {}, *uuid, {}, section, {}})))
                co_return FraisDialog::Issue::deviseDUnNiveauSuperieur;
        } catch (...) {
            RecordMessage::showFailure(QStringLiteral("Impossible de modifier le frais : "));
            co_return FraisDialog::Issue::echoue;
        }
        co_return FraisDialog::Issue::ecrit;
    };
    auto* dialog = new ModifFraisDialog(frais.textOr(QStringLiteral("nom")), coutEntier(frais),
                                        frais.text(QStringLiteral("sigle_monnaie")), this);
    // While it is open, the fee list read after a cycle reaches it too; it forgets the dialog
    // once the dialog is gone.
    m_fraisOuvert = dialog;
    // Set along with the dialog and before the wait, because a list read during the wait makes
    // suivreFraisOuvert() compare against it.
    m_fraisOuvertUuid = *uuid;
    const std::optional<NouveauFraisResult> ecrit = co_await FraisDialog::ask(dialog, ecrire);
    if (ecrit && shown)
        _rechargerFrais();
}

// ---- Drawing ----

void EcoleDetailPage::montrerMessage(const QString& texte, const QColor& couleur, int durationMs, bool floating)
{
    ScaffoldMessenger* messenger = ScaffoldMessenger::windowMessenger();
    // With no messenger for the window the message is dropped.
    if (!messenger)
        return;
    std::optional<QColor> background;
    // An invalid colour, QColor(), means no colour of its own: the hints that are neither success
    // nor failure use it.
    if (couleur.isValid())
        background = couleur;
    messenger->showSnackBar({texte, background, std::nullopt, durationMs, floating});
}

// Draws everything from the current state. Call it after changing the filters, the tab or the
// width; redrawFilters() or redrawTabs() alone is enough when only that part changed.
void EcoleDetailPage::redraw()
{
    redrawFilters();
    redrawTabBar();
    redrawTabs();
}

// Replaces the filter view by a new one, the side panel when wide or the bar when narrow, and
// saves the two things a new widget would lose: the scroll position and the focus.
void EcoleDetailPage::redrawFilters()
{
    const int panelScroll = m_panel ? m_panel->scrollValue() : 0;
    // Stays empty when the focus was outside the old view.
    QStringList focus;
    // The old views may be running the handler that redraws: they go when the event loop is free.
    for (QWidget* old : {static_cast<QWidget*>(m_panel.data()), static_cast<QWidget*>(m_bar.data())}) {
        if (!old)
            continue;
        // Hiding the focused control would hand the focus to the app bar's back button, which
        // then wears its focus circle: the tab's place holds it until the new view takes it.
        if (old->isAncestorOf(QApplication::focusWidget())) {
            focus = FocusPath::inside(old);
            m_tabArea->setFocus(Qt::OtherFocusReason);
        }
        old->hide();
        // The panel lives in the grid and the bar in the header, so each is taken out of both
        // layouts; the one that does not hold it ignores the call.
        m_grid->removeWidget(old);
        m_enTete->removeWidget(old);
        old->deleteLater();
    }
    // The old views exist until the event loop deletes them, so the pointers are cleared by hand,
    // or the next redraw could take one for the current view.
    m_panel = nullptr;
    m_bar = nullptr;
    m_barDivider->setVisible(!m_wide);
    m_panelDivider->setVisible(m_wide);
    const QColor tabBackground = m_wide ? Theme::colors().surfaceContainerLowest : Theme::colors().surface;
    m_tabArea->setStyleSheet(QStringLiteral("#tabArea { background: %1; }").arg(Theme::css(tabBackground)));
    // Narrow, the bar carries only the filters; the tabs are in the bottom bar that redrawTabBar()
    // manages.
    if (!m_wide) {
        m_bar = new FiltresBar(filterState());
        m_enTete->insertWidget(0, m_bar);
        FocusPath::restoreWhenShown(m_bar, focus);
        return;
    }
    DesktopSelectionPanel::Config config;
    config.ecole = m_ecole;
    config.filtres = filterState();
    config.onglets = _ongletConfigs();
    config.ongletCourant = m_onglet;
    // The new panel takes its busy look from here, so a redraw during a cycle keeps it.
    config.synchronisationEnCours = m_synchronisationEnCours;
    const QPointer<EcoleDetailPage> page(this);
    config.onSynchroniser = [page] {
        if (page)
            UnawaitedTask::start(page->_synchroniserDepuisPanneau());
    };
    if (config.onglets.size() > 1)
        config.onOngletChoisi = [page](int index) {
            if (page)
                page->choisirOnglet(index);
        };
    m_panel = new DesktopSelectionPanel(std::move(config));
    // The panel is not laid out yet; setScrollValue() applies the position as the range becomes
    // known.
    m_panel->setScrollValue(panelScroll);
    m_grid->addWidget(m_panel, 2, 0);
    FocusPath::restoreWhenShown(m_panel, focus);
}

// The bottom bar exists only in the narrow layout and with at least two tabs. Unlike the filters
// it is kept from one redraw to the next, and built again after a passage through the wide layout.
void EcoleDetailPage::redrawTabBar()
{
    const QList<OngletConfig> onglets = _ongletConfigs();
    if (m_wide || onglets.size() < 2) {
        if (m_tabBar) {
            // Out of sight at once; the frame lets it go later.
            m_tabBar->hide();
            m_scaffold->setBottomBar(nullptr);
        }
        m_tabBar = nullptr;
        return;
    }
    if (!m_tabBar) {
        auto* bar = new OngletsBar(onglets);
        // Chosen before the signal is connected, so building the bar does not count as the user
        // choosing a tab.
        bar->setCurrentIndex(m_onglet);
        const QPointer<EcoleDetailPage> page(this);
        connect(bar, &QTabBar::currentChanged, this, [page](int index) {
            if (page)
                page->choisirOnglet(index);
        });
        m_tabBar = bar;
        m_scaffold->setBottomBar(bar);
    }
    if (m_tabBar->currentIndex() != m_onglet) {
        // The bar follows the page here; its signal is held back so that it does not call
        // choisirOnglet() in turn.
        const QSignalBlocker quiet(m_tabBar);
        m_tabBar->setCurrentIndex(m_onglet);
    }
}

// The one rule for what stands in a tab. For the students the add form comes before the import,
// and the import before the record: with a student selected and the add form open, the form shows,
// and the record is wanted again once the form is closed.
EcoleDetailPage::Contenu EcoleDetailPage::contenuVoulu(OngletConfig::Onglet onglet) const
{
    switch (onglet) {
    case OngletConfig::Onglet::eleves:
        if (m_ajoutEleveOuvert)
            return Contenu::ajoutEleve;
        if (m_importElevesOuvert)
            return Contenu::importEleves;
        return m_eleveSelectionne ? Contenu::detailEleve : Contenu::liste;
    case OngletConfig::Onglet::cours:
        return m_coursSelectionne ? Contenu::detailCours : Contenu::liste;
    case OngletConfig::Onglet::frais:
    case OngletConfig::Onglet::utilisateurs:
        return Contenu::liste;
    }
    // Reached only by a value outside the enumeration; the switch has no default so that the
    // compiler can point out a tab left without a case.
    return Contenu::liste;
}

// Enough by itself when only the rows changed: the tab area compares nothing here, it asks the
// page through the functions given in the constructor.
void EcoleDetailPage::redrawTabs()
{
    m_tabArea->montrer(m_onglet);
}

// Screens that replace a list are told apart by the content, and lists by the tab. A new Contenu
// value needs its case here and in contenuVoulu(), or the tab's list is built in its place.
QWidget* EcoleDetailPage::construireContenu(OngletConfig::Onglet onglet, Contenu contenu)
{
    switch (contenu) {
    case Contenu::ajoutEleve: return _buildAjoutEleveIntegre();
    case Contenu::importEleves: return _buildImportElevesIntegre();
    case Contenu::detailEleve: return _buildDetailEleveIntegre();
    case Contenu::detailCours: return _buildDetailCoursIntegre();
    case Contenu::aucun:
    case Contenu::liste: break;
    }
    switch (onglet) {
    case OngletConfig::Onglet::eleves: return new TabEleves(configEleves());
    case OngletConfig::Onglet::cours: return new TabCours(configCours());
    case OngletConfig::Onglet::frais: return new TabFrais(configFrais());
    case OngletConfig::Onglet::utilisateurs: return new TabUtilisateurs(m_ecole.uuid, estGestionnaire());
    }
    // A value outside the enumeration gives an empty widget, so the caller does not receive null.
    return new QWidget;
}

// A list takes the page's new arguments; a screen in place keeps its own state.
void EcoleDetailPage::mettreAJourContenu(QWidget* vue, Contenu contenu)
{
    // The users tab takes nothing here: it reads its own rows, and relireApresSynchronisation()
    // asks it to do so again.
    if (contenu == Contenu::liste) {
        if (auto* eleves = qobject_cast<TabEleves*>(vue))
            eleves->setConfig(configEleves());
        else if (auto* cours = qobject_cast<TabCours*>(vue))
            cours->setConfig(configCours());
        else if (auto* frais = qobject_cast<TabFrais*>(vue))
            frais->setConfig(configFrais());
    } else if (auto* dossier = qobject_cast<EleveDetailPage*>(vue); dossier && m_eleveSelectionne) {
        dossier->setEleve(*m_eleveSelectionne);
    }
}

// Serves both to build the list and to refresh it, so the two cannot differ. The callbacks hold a
// QPointer because the view keeps them after this call.
TabEleves::Config EcoleDetailPage::configEleves()
{
    const QPointer<EcoleDetailPage> page(this);
    TabEleves::Config config;
    config.estAdmin = estGestionnaire();
    config.chargement = m_listes.elevesEnChargement();
    config.echec = m_listes.elevesEchec();
    config.eleves = m_listes.eleves();
    // The list only learns whether a class is chosen, not which one.
    config.classeSelectionnee = classeUuid().has_value();
    config.onAjouter = [page] {
        if (page)
            UnawaitedTask::start(page->_ouvrirAjoutEleve());
    };
    config.onImporter = [page] {
        if (page)
            UnawaitedTask::start(page->_ouvrirImportEleves());
    };
    config.onOuvrirEleve = [page](const EleveItem& eleve) {
        if (page)
            page->_ouvrirDetailEleve(eleve);
    };
    config.onAffecterSalle = [page](const EleveItem& eleve) {
        if (page)
            UnawaitedTask::start(page->_ouvrirAffectationSalle(eleve));
    };
    return config;
}

// Passes the four ids of CoursCard::Contexte along with the rows, so the tab can say where a
// course is opened from.
TabCours::Config EcoleDetailPage::configCours()
{
    const QPointer<EcoleDetailPage> page(this);
    TabCours::Config config;
    config.chargement = m_listes.coursEnChargement();
    config.echec = m_listes.coursEchec();
    config.cours = m_listes.cours();
    config.salleUuid = salleUuid();
    config.classeUuid = classeUuid();
    config.anneeUuid = anneeUuid();
    config.ecoleUuid = m_ecole.uuid;
    // Opening a course needs no wait and is called directly, while the actions that open a dialog
    // are started as tasks.
    config.onOuvrirCours = [page](const CoursItem& item) {
        if (page)
            page->_ouvrirDetailCours(item);
    };
    return config;
}

// The loading and failure flags travel with the rows, which lets the tab tell an empty list from
// one not read yet.
TabFrais::Config EcoleDetailPage::configFrais()
{
    const QPointer<EcoleDetailPage> page(this);
    TabFrais::Config config;
    config.chargement = m_listes.fraisEnChargement();
    config.echec = m_listes.fraisEchec();
    config.frais = m_listes.frais();
    config.estGestionnaire = estGestionnaire();
    config.onAjouter = [page] {
        if (page)
            UnawaitedTask::start(page->_ouvrirAjoutFrais());
    };
    // The row arrives by reference, and _ouvrirModificationFrais() copies it into its own
    // parameter before its first wait.
    config.onModifier = [page](const SqlRow& row) {
        if (page)
            UnawaitedTask::start(page->_ouvrirModificationFrais(row));
    };
    return config;
}

QWidget* EcoleDetailPage::contenu(OngletConfig::Onglet onglet) const
{
    return m_tabArea->contenu(onglet);
}

// Null while the add form, the import or a record stands in the list's place, since the cast
// accepts only the list itself.
TabEleves* EcoleDetailPage::tabEleves() const
{
    return qobject_cast<TabEleves*>(contenu(OngletConfig::Onglet::eleves));
}

// Likewise null while a course file is open.
TabCours* EcoleDetailPage::tabCours() const
{
    return qobject_cast<TabCours*>(contenu(OngletConfig::Onglet::cours));
}

TabFrais* EcoleDetailPage::tabFrais() const
{
    return qobject_cast<TabFrais*>(contenu(OngletConfig::Onglet::frais));
}

// Callers must test the result, as relireApresSynchronisation() does before asking for a new read.
TabUtilisateurs* EcoleDetailPage::tabUtilisateurs() const
{
    return qobject_cast<TabUtilisateurs*>(contenu(OngletConfig::Onglet::utilisateurs));
}
