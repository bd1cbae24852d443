/*
 * Shows the school sheets of the store as cards, with a filter panel and the actions to send,
 * download, delete, edit and report. charger reads the sheets into m_charges, and redessiner
 * derives the display from m_charges, m_selection and the busy flags, so a handler changes those
 * fields and then calls redessiner. Actions that change the store end in _actualiser, which reads
 * it again. The actions are coroutines: after an await they test a StillShown before touching a
 * member, since the page can be closed meanwhile. disposer rebuilds the filter panel when the
 * width crosses largeurPanneau.
 */
#include "pages/statistics/statistiques_ecole_page.h"

#include "pages/statistics/feuille_choix.h"
#include "pages/statistics/rapport_statistiques_pdf.h"
#include "pages/statistics/saisie_statistiques_ecole_page.h"
#include "pages/statistics/saisie_statistiques_personnel_page.h"
#include "pages/statistics/statistique_ecole_form_page.h"
#include "pages/statistics/statistique_resume.h"
#include "pages/statistics/statistiques_filtrage.h"
#include "pages/statistics/statistiques_filtres.h"
#include "pages/statistics/statistiques_grid.h"
#include "pages/statistics/statistiques_style.h"
#include "platform/core/error_text.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/scroll_away_header.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "services/statistiques_ecole_service.h"
#include "store/app_database.h"
#include "widgets/centered_content.h"
#include "widgets/responsive_scaffold.h"
#include "widgets/state_frame.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>

#include <memory>

namespace {

// Does nothing when windowMessenger returns null, so callers need no check of their own before
// they report a result.
void montrer(const QString& text, std::optional<QColor> color = std::nullopt)
{
    if (ScaffoldMessenger* messenger = ScaffoldMessenger::windowMessenger())
        messenger->showSnackBar({text, color, std::nullopt, 4000, true});
}

// A total of 0 means that nothing was waiting, which each caller words itself through rien.
// Otherwise a partial sending stays visible: envoyes 3 and total 5 give "3 sur 5 donnée(s)
// envoyée(s)."
QString envoiTexte(const StatistiquesEcoleEnvoiResult& result, const QString& rien)
{
    if (result.total == 0)
        return rien;
    return QStringLiteral("%1 sur %2 donnée(s) envoyée(s).").arg(result.envoyes).arg(result.total);
}

// With appliques 8, recus 10 and conserves 2 the text reads "8 sur 10 statistique(s) traitée(s) ;
// 2 modifiée(s) localement conservée(s) en attente d’envoi." The full stop is added last so that
// it closes both the short and the long form.
QString telechargementTexte(const StatistiquesEcoleTelechargementResult& result)
{
    QString texte = QStringLiteral("%1 sur %2 statistique(s) traitée(s)").arg(result.appliques).arg(result.recus);
    // Rows changed here and not yet sent are not replaced by the server's copy: say how many.
    if (result.conserves > 0)
        texte += QStringLiteral(" ; %1 modifiée(s) localement conservée(s) en attente d’envoi")
                     .arg(result.conserves);
    return texte + QLatin1Char('.');
}

} // namespace

// construireContenu has to run before disposer, which places m_contenu, and before redessiner,
// which switches its pages. No data is read here: m_enChargement starts out true, so the page
// shows its waiting state until showEvent starts the first load.
StatistiquesEcolePage::StatistiquesEcolePage(QWidget* parent) : QWidget(parent), m_corps(new QWidget)
{
    setObjectName(QStringLiteral("statistiquesEcolePage"));
    m_corps->setObjectName(QStringLiteral("corpsStatistiques"));
    m_corps->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The width that decides the layout is that of m_corps, which the scaffold limits to
    // maxContentWidth, so its own resize events are watched instead of those of the page.
    m_corps->installEventFilter(this);
    construireContenu();
    ResponsiveScaffold::Config config;
    config.appBar = new AppBar(QStringLiteral("Statistiques école"));
    config.body = m_corps;
    config.maxContentWidth = 1200;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponsiveScaffold(config, this));
    disposer();
    redessiner();
}

// Builds the four pages of the stack once: waiting, error, grid and empty state. disposer later
// moves the stack around but does not rebuild them. The stack belongs to m_corps, so the returned
// pointer carries no ownership.
QWidget* StatistiquesEcolePage::construireContenu()
{
    const ColorScheme& c = Theme::colors();
    m_contenu = new QStackedWidget(m_corps);
    m_contenu->setObjectName(QStringLiteral("contenuStatistiques"));
    m_attente = StateFrame::loading();
    m_attente->setObjectName(QStringLiteral("attente"));
    m_erreurTexte = StateFrame::text(QString(), {.objectName = QStringLiteral("erreurChargement")});
    QWidget* erreur = new StateFrame(m_erreurTexte);
    erreur->setObjectName(QStringLiteral("erreur"));

    // Each card action starts a coroutine that nobody awaits. The lambdas are not coroutines
    // themselves, and r is copied into the coroutine's by-value parameter, so an action keeps its
    // own sheet even if a reload replaces the list meanwhile.
    StatistiquesGrid::Actions actions;
    actions.envoyer = [this](const ResumeEcole& r) { UnawaitedTask::start(_envoyerEcole(r)); };
    actions.saisirStatistiques = [this](const ResumeEcole& r) { UnawaitedTask::start(_ouvrirSaisieStatistiques(r)); };
    actions.saisirPersonnel = [this](const ResumeEcole& r) { UnawaitedTask::start(_ouvrirSaisiePersonnel(r)); };
    actions.modifier = [this](const ResumeEcole& r) { UnawaitedTask::start(_ouvrirFormulaire(r)); };
    actions.supprimer = [this](const ResumeEcole& r) { UnawaitedTask::start(_confirmerSuppression(r)); };
    m_grille = new StatistiquesGrid(std::move(actions));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("grilleDefilement"));
    // With the horizontal bar off, the inner widget must follow the width of the view, or cards
    // beyond the right edge could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(m_grille);
    column->addStretch(1);
    scroll->setWidget(inner);
    m_defilement = scroll;

    auto* vide = new QWidget;
    vide->setObjectName(QStringLiteral("etatVide"));
    auto* videColonne = new QVBoxLayout(vide);
    videColonne->addStretch(1);
    auto* icone = new QLabel(vide);
    icone->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::queryStats, c.outline, 64));
    videColonne->addWidget(icone, 0, Qt::AlignHCenter);
    auto* titre = StatistiquesStyle::texte(QStringLiteral("Aucune statistique disponible"), Theme::titleLarge(), c.onSurface, vide);
    titre->setObjectName(QStringLiteral("titreVide"));
    titre->setAlignment(Qt::AlignCenter);
    titre->setWordWrap(true);
    videColonne->addWidget(titre);
    auto* sousTitre = StatistiquesStyle::texte(QStringLiteral("Choisissez vos filtres puis lancez le téléchargement."),
                                               Theme::bodyMedium(), c.onSurfaceVariant, vide);
    sousTitre->setAlignment(Qt::AlignCenter);
    sousTitre->setWordWrap(true);
    videColonne->addWidget(sousTitre);
    videColonne->addStretch(1);
    m_vide = vide;

    for (QWidget* page : {m_attente, erreur, m_defilement, m_vide})
        m_contenu->addWidget(page);
    return m_contenu;
}

// Show events come again whenever the page is shown anew, so m_demarre lets only the first one
// start a load. Later reloads come from the actions that changed something.
void StatistiquesEcolePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_demarre)
        return;
    m_demarre = true;
    _actualiser();
}

// The event is only observed here: it goes on to the base class, so m_corps still handles its own
// resize.
bool StatistiquesEcolePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_corps && event->type() == QEvent::Resize)
        disposer();
    return QWidget::eventFilter(watched, event);
}

// Lays out the body for its width: 949 stacks the panel above the content, 950 sets it in a fixed
// column on the left. m_large starts at -1, which matches neither mode, so the first call does the
// layout. Later calls return at once until the mode changes; otherwise each resize step would
// replace the panel, along with the field being typed in.
void StatistiquesEcolePage::disposer()
{
    const int large = m_corps->width() >= largeurPanneau ? 1 : 0;
    if (large == m_large)
        return;
    m_large = large;
    // The stack is taken back under m_corps before m_repli is deleted. As a child of the deleted
    // widget it would be destroyed with it, and m_contenu would dangle.
    m_contenu->setParent(m_corps);
    // Deleted from the inside out. m_filtres sits in m_separateur, so deleting the holder first
    // would destroy the panel too, and the panel would then be deleted twice. The pointers are
    // reset because each mode creates only one of m_ligne and m_repli again.
    delete m_filtres;
    m_filtres = nullptr;
    delete m_separateur;
    m_separateur = nullptr;
    delete m_ligne;
    m_ligne = nullptr;
    delete m_repli;
    m_repli = nullptr;
    // A widget accepts one layout at a time, so the old one must go before the new one is set on
    // m_corps.
    delete m_disposition;
    m_disposition = new QBoxLayout(large ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_corps);
    m_disposition->setContentsMargins(0, 0, 0, 0);
    m_disposition->setSpacing(0);

    StatistiquesFiltres::Actions a;
    // A change of the search text filters the sheets already in memory; the store is not read
    // again.
    a.rechercheModifiee = [this](const QString& text) {
        m_selection.recherche = text;
        redessiner();
    };
    a.effacerRecherche = [this] {
        m_selection.recherche.clear();
        redessiner();
    };
    a.reinitialiser = [this] {
        m_selection = StatistiquesSelection();
        redessiner();
    };
    // The three place filters depend on each other, so a new value clears those below it. A new
    // province resets both lower levels; if they were kept, they would combine with the new
    // province and could match no sheet.
    a.province = [this](std::optional<QString> v) {
        m_selection.province = v;
        m_selection.provinceEducationnelle.reset();
        m_selection.sousProvince.reset();
        redessiner();
    };
    a.provinceEducationnelle = [this](std::optional<QString> v) {
        m_selection.provinceEducationnelle = v;
        m_selection.sousProvince.reset();
        redessiner();
    };
    a.sousProvince = [this](std::optional<QString> v) { choisir(&StatistiquesSelection::sousProvince, v); };
    a.typeEcole = [this](std::optional<QString> v) { choisir(&StatistiquesSelection::typeEcole, v); };
    a.annee = [this](std::optional<QString> v) { choisir(&StatistiquesSelection::annee, v); };
    a.trimestre = [this](std::optional<QString> v) { choisir(&StatistiquesSelection::trimestre, v); };
    a.telecharger = [this] { UnawaitedTask::start(_telecharger()); };
    a.rapport = [this] { UnawaitedTask::start(_ouvrirRapport(resumesAffiches())); };
    a.nouvelleEcole = [this] { UnawaitedTask::start(_ouvrirFormulaire(std::nullopt)); };
    a.envoyer = [this] { UnawaitedTask::start(_envoyerToutes()); };
    // The new panel starts without the current choices. The redessiner at the end of both branches
    // hands it m_selection, which survives the change of layout.
    m_filtres = new StatistiquesFiltres(large, std::move(a), m_corps);

    if (large) {
        auto* colonne = new QWidget(m_corps);
        auto* marge = new QVBoxLayout(colonne);
        marge->setContentsMargins(12, 12, 12, 12);
        marge->addWidget(m_filtres);
        colonne->setFixedWidth(340);
        m_separateur = colonne;
        m_disposition->addWidget(colonne);
        m_ligne = StatistiquesStyle::separateur(m_corps, true);
        m_disposition->addWidget(m_ligne);
    } else {
        auto* rangee = new QWidget(m_corps);
        auto* marge = new QVBoxLayout(rangee);
        marge->setContentsMargins(12, 12, 12, 0);
        marge->addWidget(m_filtres);
        m_separateur = rangee;
        // On top, the panel slides away with the cards so that they get most of the height.
        m_repli = new ScrollAwayHeader(rangee, m_contenu, m_corps);
        m_disposition->addWidget(m_repli, 1);
        // Here m_contenu already sits inside m_repli. Falling through to the addWidget below would
        // pull it out again, hence the separate redraw and return.
        redessiner();
        return;
    }
    m_disposition->addWidget(m_contenu, 1);
    redessiner();
}

// Sets a filter on which no other filter depends. The pointer to the member lets one method serve
// the sub-province, school type, year and term.
void StatistiquesEcolePage::choisir(std::optional<QString> StatistiquesSelection::*champ, std::optional<QString> valeur)
{
    m_selection.*champ = std::move(valeur);
    redessiner();
}

// Computed afresh at each call from m_charges and m_selection, so there is no cached copy to keep
// in step. The report button uses the same call and therefore covers the sheets that pass the
// filters at the moment of the click.
QList<ResumeEcole> StatistiquesEcolePage::resumesAffiches() const
{
    return StatistiquesFiltrage::_filtrerStatistiques(m_charges, m_selection);
}

QWidget* StatistiquesEcolePage::contenuAffiche() const
{
    return m_contenu->currentWidget();
}

// Brings the widgets in line with the fields and changes no state field itself, so it can be
// repeated freely once construireContenu has run. The states have a priority: loading hides an
// error, an error hides the empty state, and the grid is filled only when at least one sheet
// passes the filters.
void StatistiquesEcolePage::redessiner()
{
    const QList<ResumeEcole> affiches = resumesAffiches();
    // Comes before the early returns, so that the counts and busy states of the panel stay current
    // while the stack shows the waiting or error page. With 40 sheets loaded and 12 matching,
    // affiches is 12 and total is 40.
    if (m_filtres) {
        StatistiquesFiltres::Etat etat;
        etat.selection = m_selection;
        etat.affiches = static_cast<int>(affiches.size());
        etat.total = static_cast<int>(m_charges.size());
        etat.telechargementEnCours = m_telechargementEnCours;
        etat.envoiGlobalEnCours = m_envoiGlobalEnCours;
        m_filtres->actualiser(etat);
    }
    if (m_enChargement) {
        m_contenu->setCurrentWidget(m_attente);
        return;
    }
    if (m_erreur) {
        m_erreurTexte->setText(QStringLiteral("Impossible de charger les statistiques.\n") + *m_erreur);
        // setCurrentWidget needs a page of the stack, and that is the StateFrame around the text,
        // reached as the label's parent. The label must therefore stay a direct child of that
        // frame.
        m_contenu->setCurrentWidget(m_erreurTexte->parentWidget());
        return;
    }
    if (affiches.isEmpty()) {
        m_contenu->setCurrentWidget(m_vide);
        return;
    }
    m_grille->setResumes(affiches, m_ecolesEnEnvoi, m_envoiGlobalEnCours, m_utilisateurLocal);
    m_contenu->setCurrentWidget(m_defilement);
}

// Reads the list of sheets, then two lists for each sheet: 10 sheets make 21 reads. It is static
// and uses no page member, so it can run on after the page is gone. A read that throws drops the
// sheets composed so far and leaves the error to the caller.
QCoro::Task<QList<ResumeEcole>> StatistiquesEcolePage::_chargerStatistiques()
{
    AppDatabase& store = AppDatabase::instance();
    const SqlRows fiches = co_await store.getInfosEcole();
    QList<ResumeEcole> resumes;
    resumes.reserve(fiches.size());
    // One store worker answers every read in turn, so the sheets are read one after another.
    for (const SqlRow& fiche : fiches) {
        const QString uuid = fiche.textOr(QStringLiteral("uuid"));
        const SqlRows statistiques = co_await store.getStatistiquesEcole(uuid);
        const SqlRows personnel = co_await store.getStatistiquesEcolePersonnel(uuid);
        resumes.append(StatistiquesFiltrage::_composerResumeEcole(fiche, statistiques, personnel));
    }
    co_return resumes;
}

// Form of charger for callers that need not wait for the result. A failed read still reaches the
// user, because charger catches it and keeps its text in m_erreur.
void StatistiquesEcolePage::_actualiser()
{
    UnawaitedTask::start(charger());
}

QCoro::Task<void> StatistiquesEcolePage::charger()
{
    const StillShown shown(this);
    // Numbers the loads so that the last one started wins. If load 1 is still reading when load 2
    // starts, m_chargement becomes 2; load 1 then finds its ticket 1 outdated and leaves the
    // fields to load 2, whichever finishes first.
    const quint64 ticket = ++m_chargement;
    m_enChargement = true;
    redessiner();
    QList<ResumeEcole> resumes;
    std::optional<QString> erreur;
    std::optional<QString> utilisateurLocal;
    try {
        resumes = co_await _chargerStatistiques();
        utilisateurLocal = co_await AppDatabase::instance().getUtilisateurUuid();
    } catch (...) {
        erreur = errorText(std::current_exception());
    }
    // A newer load replaces this one.
    if (!shown || ticket != m_chargement)
        co_return;
    m_enChargement = false;
    m_erreur = erreur;
    // A failed load empties the list instead of keeping the previous sheets, so the counts fall to
    // 0 and the report has nothing to print while the error is shown.
    m_charges = erreur ? QList<ResumeEcole>() : resumes;
    m_utilisateurLocal = utilisateurLocal;
    redessiner();
}

// Sends the data of one school. One sending runs at a time, for a school or for all, so a second
// request is dropped without a message. No await lies between the test and the insert, so two
// quick clicks cannot both pass.
QCoro::Task<void> StatistiquesEcolePage::_envoyerEcole(ResumeEcole resume)
{
    if (m_envoiGlobalEnCours || !m_ecolesEnEnvoi.isEmpty())
        co_return;
    const StillShown shown(this);
    const QString uuid = resume.uuid();
    m_ecolesEnEnvoi.insert(uuid);
    redessiner();
    try {
        const StatistiquesEcoleEnvoiResult result = co_await StatistiquesEcoleService::instance().envoyerEcole(uuid);
        // The page may have been destroyed during the await. shown lives in the coroutine and not
        // in the page, so it can be read before any member.
        if (!shown)
            co_return;
        m_ecolesEnEnvoi.remove(uuid);
        redessiner();
        _actualiser();
        montrer(envoiTexte(result, QStringLiteral("Aucune donnée en attente pour cette école.")));
    } catch (...) {
        if (!shown)
            co_return;
        m_ecolesEnEnvoi.remove(uuid);
        redessiner();
        montrer(QStringLiteral("Envoi impossible : ") + errorText(std::current_exception()), Theme::colors().error);
    }
}

// Uses the same guard as _envoyerEcole, with a flag in place of a uuid. In both methods the busy
// mark is taken back on success and in the catch; left set, it would block every later sending
// from this page.
QCoro::Task<void> StatistiquesEcolePage::_envoyerToutes()
{
    if (m_envoiGlobalEnCours || !m_ecolesEnEnvoi.isEmpty())
        co_return;
    const StillShown shown(this);
    m_envoiGlobalEnCours = true;
    redessiner();
    try {
        const StatistiquesEcoleEnvoiResult result = co_await StatistiquesEcoleService::instance().envoyerEnAttente();
        if (!shown)
            co_return;
        m_envoiGlobalEnCours = false;
        redessiner();
        _actualiser();
        montrer(envoiTexte(result, QStringLiteral("Aucune donnée en attente d’envoi.")));
    } catch (...) {
        if (!shown)
            co_return;
        m_envoiGlobalEnCours = false;
        redessiner();
        montrer(QStringLiteral("Envoi impossible : ") + errorText(std::current_exception()), Theme::colors().error);
    }
}

// Has a flag of its own, so a download and a sending do not exclude each other here. Only the
// three place filters are passed on, an unset one as an empty string; the search, school type,
// year and term narrow the display but not the download.
QCoro::Task<void> StatistiquesEcolePage::_telecharger()
{
    if (m_telechargementEnCours)
        co_return;
    const StillShown shown(this);
    m_telechargementEnCours = true;
    redessiner();
    try {
        const StatistiquesEcoleTelechargementResult result = co_await StatistiquesEcoleService::instance().telecharger(
            m_selection.province.value_or(QString()), m_selection.provinceEducationnelle.value_or(QString()),
            m_selection.sousProvince.value_or(QString()));
        if (!shown)
            co_return;
        m_telechargementEnCours = false;
        // charger redraws when it starts and so takes the cleared flag to the panel. The catch
        // below starts no load and must redraw by itself.
        _actualiser();
        montrer(telechargementTexte(result), StatistiquesStyle::vertFonce());
    } catch (...) {
        if (!shown)
            co_return;
        m_telechargementEnCours = false;
        redessiner();
        montrer(QStringLiteral("Téléchargement impossible : ") + errorText(std::current_exception()),
                Theme::colors().error);
    }
}

QCoro::Task<void> StatistiquesEcolePage::_confirmerSuppression(ResumeEcole resume)
{
    const StillShown shown(this);
    // A sheet without a name is announced as « cet établissement », so the question stays
    // readable.
    const QString nom = resume.fiche.text(QStringLiteral("nom_etablissement")).value_or(QStringLiteral("cet établissement"));
    ConfirmDialog::Options options;
    options.icon = MaterialIcon::icon(MaterialIcon::Kind::deleteOutline, Theme::colors().error);
    options.title = QStringLiteral("Supprimer l’établissement ?");
    options.message = QStringLiteral("« ") + nom
        + QStringLiteral(" » et ses statistiques ne seront plus affichés. Voulez-vous continuer ?");
    options.cancelLabel = QStringLiteral("Annuler");
    options.confirmLabel = QStringLiteral("Supprimer");
    options.buttonsTogether = true;
    const bool confirme = co_await ConfirmDialog::ask(window(), options);
    if (!shown || !confirme)
        co_return;
    try {
        co_await AppDatabase::instance().supprimerInfoEcole(resume.uuid());
    } catch (...) {
        if (shown)
            montrer(QStringLiteral("Suppression impossible : ") + errorText(std::current_exception()),
                    Theme::colors().error);
        co_return;
    }
    // Once confirmed, the deletion runs to its end even if the page is closed; only the reload and
    // the error message depend on the page still being there.
    if (shown)
        _actualiser();
}

// Pushes an entry page and tells whether it saved. The page is handed over for good: it goes to
// the navigator or, without one, is deleted here, so the caller must not use the pointer
// afterwards.
QCoro::Task<bool> StatistiquesEcolePage::ouvrirPage(StatistiquesEtapesPage* page)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        delete page;
        co_return false;
    }
    // The flag is shared because the page, and the connection with it, can be gone by the time
    // push returns. fermerApresEnregistrement emits the signal before it pops the page, so the
    // flag is already set when it is read below.
    auto enregistre = std::make_shared<bool>(false);
    connect(page, &StatistiquesEtapesPage::enregistre, page, [enregistre] { *enregistre = true; });
    co_await navigator->push(page);
    co_return *enregistre;
}

// nullopt opens the form without a sheet, for a new school; otherwise the form gets the sheet to
// edit. The list is read again only after a save.
QCoro::Task<void> StatistiquesEcolePage::_ouvrirFormulaire(std::optional<ResumeEcole> resume)
{
    const StillShown shown(this);
    std::optional<SqlRow> fiche;
    if (resume)
        fiche = resume->fiche;
    const bool enregistre = co_await ouvrirPage(new StatistiqueEcoleFormPage(fiche));
    if (shown && enregistre)
        _actualiser();
}

// Offers a new entry first, then one choice per row, and returns a row index: nullopt if nothing
// was chosen, -1 for the new entry, otherwise a position in rows. With 3 rows there are 4 choices;
// the third has position 2 and returns 1. rows is a reference and is read only before the await.
QCoro::Task<std::optional<int>> StatistiquesEcolePage::choisirLigne(const SqlRows& rows, bool personnel)
{
    const ColorScheme& c = Theme::colors();
    using Icone = MaterialIcon::Kind;
    QList<FeuilleChoix::Choix> choix;
    if (personnel)
        choix.append({MaterialIcon::icon(MaterialIcon::Kind::badge, c.primary), QStringLiteral("Nouvelle saisie du personnel"), {}});
    else
        choix.append({MaterialIcon::icon(Icone::addChart, c.primary), QStringLiteral("Nouvelle saisie"), {}});
    for (const SqlRow& row : rows) {
        const bool brouillon = StatistiqueResume::estBrouillon(row);
        const QIcon icone = brouillon ? MaterialIcon::icon(Icone::editNote, c.tertiary)
            : personnel               ? MaterialIcon::icon(Icone::people, c.onSurfaceVariant)
                                      : MaterialIcon::icon(MaterialIcon::Kind::barChart, c.onSurfaceVariant);
        const QString titre = row.text(QStringLiteral("annee_scoalire")).value_or(QStringLiteral("Année non définie"))
            + QStringLiteral(" · ") + row.text(QStringLiteral("trimestre")).value_or(QStringLiteral("Trimestre non défini"));
        // A pupil row names its level and adds the draft mark, as in "Niveau non défini ·
        // Brouillon"; a staff row shows only its state, "Brouillon" or "Terminée".
        QString sousTitre;
        if (personnel)
            sousTitre = brouillon ? QStringLiteral("Brouillon") : QStringLiteral("Terminée");
        else
            sousTitre = row.text(QStringLiteral("niveau_option")).value_or(QStringLiteral("Niveau non défini"))
                + (brouillon ? QStringLiteral(" · Brouillon") : QString());
        choix.append({icone, titre, sousTitre});
    }
    const std::optional<int> position = co_await FeuilleChoix::choisir(this, choix);
    if (!position)
        co_return std::nullopt;
    co_return *position - 1;
}

// The rows of a sheet for an entry page; a failed read is said in red and opens nothing.
QCoro::Task<std::optional<SqlRows>> StatistiquesEcolePage::lireLignes(QCoro::Task<SqlRows> lecture)
{
    // The task is awaited inside the try, so an exception from the read surfaces here. nullopt
    // then stands for a failed read, which callers must keep apart from an empty list, since an
    // empty list leads to a new entry.
    const StillShown shown(this);
    try {
        co_return co_await std::move(lecture);
    } catch (...) {
        if (shown)
            montrer(QStringLiteral("Lecture des statistiques impossible : ") + errorText(std::current_exception()),
                    Theme::colors().error);
    }
    co_return std::nullopt;
}

// Without rows there is nothing to choose, and the page opens on a new entry at once. Otherwise
// the user picks one, and ligne stays empty for position -1. shown is tested after each await
// because the next step uses the page again.
QCoro::Task<void> StatistiquesEcolePage::_ouvrirSaisieStatistiques(ResumeEcole resume)
{
    const StillShown shown(this);
    const std::optional<SqlRows> rows = co_await lireLignes(AppDatabase::instance().getStatistiquesEcole(resume.uuid()));
    if (!shown || !rows)
        co_return;
    std::optional<SqlRow> ligne;
    if (!rows->isEmpty()) {
        const std::optional<int> position = co_await choisirLigne(*rows, false);
        if (!shown || !position)
            co_return;
        if (*position >= 0)
            ligne = rows->at(*position);
    }
    const bool enregistre = co_await ouvrirPage(new SaisieStatistiquesEcolePage(resume.fiche, ligne));
    if (shown && enregistre)
        _actualiser();
}

// Follows the same path as _ouvrirSaisieStatistiques, over the staff rows; a change to the order
// of the steps in one usually belongs in the other too.
QCoro::Task<void> StatistiquesEcolePage::_ouvrirSaisiePersonnel(ResumeEcole resume)
{
    const StillShown shown(this);
    const std::optional<SqlRows> rows = co_await lireLignes(AppDatabase::instance().getStatistiquesEcolePersonnel(resume.uuid()));
    if (!shown || !rows)
        co_return;
    std::optional<SqlRow> ligne;
    if (!rows->isEmpty()) {
        const std::optional<int> position = co_await choisirLigne(*rows, true);
        if (!shown || !position)
            co_return;
        if (*position >= 0)
            ligne = rows->at(*position);
    }
    const bool enregistre = co_await ouvrirPage(new SaisieStatistiquesPersonnelPage(resume.fiche, ligne));
    if (shown && enregistre)
        _actualiser();
}

// resumes is a copy made by the caller, so a reload during the preview does not change the report.
// An empty list ends with a message before any preview is opened.
QCoro::Task<void> StatistiquesEcolePage::_ouvrirRapport(QList<ResumeEcole> resumes)
{
    if (resumes.isEmpty()) {
        montrer(QStringLiteral("Aucune statistique à imprimer pour ces filtres."));
        co_return;
    }
    const StillShown shown(this);
    try {
        co_await RapportStatistiquesPdf::ouvrirApercu(this, std::move(resumes), m_selection);
    } catch (...) {
        // The print preview lives in a library of its own, which may fail to load.
        if (shown)
            montrer(QStringLiteral("Aperçu du rapport impossible : ") + errorText(std::current_exception()),
                    Theme::colors().error);
    }
}
