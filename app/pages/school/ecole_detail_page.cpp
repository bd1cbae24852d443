#include "pages/school/ecole_detail_page.h"

#include "database/app_database.h"
#include "database/error_text.h"
#include "main/my_app.h"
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
#include "pages/student/import_eleves_page.h"
#include "pages/student/nouvel_eleve_page.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "services/sync_service.h"
#include "widgets/responsive_scaffold.h"
#include "widgets/state_frame.h"

#include <QApplication>
#include <QGridLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

FilterOptions optionsOf(const SqlRows& rows, const QString& labelColumn)
{
    FilterOptions options;
    options.reserve(rows.size());
    for (const SqlRow& row : rows)
        options << FilterOption{row.textOr(QStringLiteral("uuid")), row.textOr(labelColumn)};
    return options;
}

QCoro::Task<SqlRows> aucuneLigne()
{
    co_return SqlRows{};
}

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

template <typename T>
void lancer(QCoro::Task<T>&& task)
{
    Q_UNUSED(task);
}

// Hiding the focused widget hands the focus on to the next one in the chain, often the app
// bar's back button, which then wears its focus circle; the tab's place keeps it instead.
void garderFocus(QWidget* quitte, QWidget* place)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == quitte || quitte->isAncestorOf(focused)))
        place->setFocus(Qt::OtherFocusReason);
}

} // namespace

EcoleDetailPage::EcoleDetailPage(EcoleAvecRole ecole, QWidget* parent) : QWidget(parent), m_ecole(std::move(ecole))
{
    setObjectName(QStringLiteral("ecoleDetailPage"));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("ecoleDetailBody"));
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_grid = new QGridLayout(body);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    m_barDivider = divider(false);
    m_panelDivider = divider(true);
    m_tabArea = new QStackedWidget(body);
    m_tabArea->setObjectName(QStringLiteral("tabArea"));
    m_tabArea->setAttribute(Qt::WA_StyledBackground, true);
    m_grid->addWidget(m_barDivider, 1, 0, 1, 3);
    m_grid->addWidget(m_panelDivider, 2, 1);
    m_grid->addWidget(m_tabArea, 2, 2);
    m_grid->setColumnStretch(2, 1);
    m_grid->setRowStretch(2, 1);
    for (const OngletConfig& onglet : _ongletConfigs()) {
        auto* hote = new QWidget(m_tabArea);
        hote->setObjectName(QStringLiteral("onglet_") + onglet.texte);
        auto* column = new QVBoxLayout(hote);
        column->setContentsMargins(0, 0, 0, 0);
        m_tabArea->addWidget(hote);
        m_emplacements << Emplacement{onglet.onglet, hote, nullptr, Contenu::aucun};
    }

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
    m_wide = width() >= ResponsiveScaffold::wideLayoutWidth;
    redraw();
}

bool EcoleDetailPage::estGestionnaire() const
{
    return m_ecole.role == RoleUtilisateur::administrateur || m_ecole.role == RoleUtilisateur::promoteur;
}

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
    default:
        return {eleves};
    }
}

void EcoleDetailPage::choisirOnglet(int index)
{
    if (index < 0 || index >= m_emplacements.size() || index == m_onglet)
        return;
    // A tab that goes out of sight starts afresh (search emptied) when it comes back.
    Emplacement& quitte = m_emplacements[m_onglet];
    if (quitte.vue) {
        garderFocus(quitte.vue, quitte.hote);
        quitte.vue->hide();
        quitte.vue->deleteLater();
    }
    quitte.vue = nullptr;
    quitte.contenu = Contenu::aucun;
    m_onglet = index;
    redraw();
}

void EcoleDetailPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    lancer(_initialiserFiltres());
}

void EcoleDetailPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= ResponsiveScaffold::wideLayoutWidth;
    if (wide == m_wide)
        return;
    m_wide = wide;
    redraw();
}

// ---- Filters ----

FilterState EcoleDetailPage::filterState()
{
    FilterState state;
    state.chargement = m_chargementFiltres;
    state.anneeUuid = m_anneeUuid;
    state.sectionUuid = m_sectionUuid;
    state.classeUuid = m_classeUuid;
    state.salleUuid = m_salleUuid;
    state.annees = m_annees;
    state.sections = m_sections;
    state.classes = m_classes;
    state.salles = m_salles;
    state.classeSelectionnee = m_classeUuid.has_value();
    const QPointer<EcoleDetailPage> page(this);
    // A filter change closes the open record: typed changes go only once the user agrees.
    state.onAnneeChanged = [page](std::optional<QString> uuid) {
        if (page)
            lancer(page->apresAbandonDesModifications([page, uuid] { page->_onAnneeChanged(uuid); }));
    };
    state.onSectionChanged = [page](std::optional<QString> uuid) {
        if (page)
            lancer(page->apresAbandonDesModifications([page, uuid] { lancer(page->_onSectionChanged(uuid)); }));
    };
    state.onClasseChanged = [page](std::optional<QString> uuid) {
        if (page)
            lancer(page->apresAbandonDesModifications([page, uuid] { lancer(page->_onClasseChanged(uuid)); }));
    };
    state.onSalleChanged = [page](std::optional<QString> uuid) {
        if (page)
            lancer(page->apresAbandonDesModifications([page, uuid] { page->_onSalleChanged(uuid); }));
    };
    state.onAjouterSalle = [page] {
        if (page)
            lancer(page->_ajouterSalle());
    };
    return state;
}

QCoro::Task<void> EcoleDetailPage::_initialiserFiltres()
{
    const StillShown shown(this);
    SqlRows annees;
    SqlRows sections;
    try {
        annees = co_await AppDatabase::instance().getAnneesScolaires();
        sections = co_await AppDatabase::instance().getSectionsByEcole(m_ecole.uuid);
    } catch (...) {
        // Not a progress bar for ever: the filters show empty and the user reads why.
        const QString why = errorText(std::current_exception());
        if (!shown)
            co_return;
        m_chargementFiltres = false;
        redraw();
        montrerMessage(why, MeaningColors::failure(), kMessageMs, false);
        co_return;
    }
    if (!shown)
        co_return;
    m_annees = optionsOf(annees, QStringLiteral("annee"));
    m_sections = optionsOf(sections, QStringLiteral("nom"));
    m_anneeUuid.reset();
    m_sectionUuid.reset();
    m_classeUuid.reset();
    m_salleUuid.reset();
    m_classes.clear();
    m_salles.clear();
    m_chargementFiltres = false;
    redraw();
    _rechargerEleves();
    _rechargerCours();
    _rechargerFrais();
}

QCoro::Task<void> EcoleDetailPage::apresAbandonDesModifications(std::function<void()> changement)
{
    const auto* dossier = m_eleveSelectionne ? qobject_cast<EleveDetailPage*>(contenu(OngletConfig::Onglet::eleves)) : nullptr;
    if (dossier && dossier->modificationsNonEnregistrees()) {
        const StillShown shown(this);
        const bool abandonner = co_await ConfirmDialog::ask(
            this, {QStringLiteral("Modifications non enregistrées"),
                   QStringLiteral("Les modifications de la fiche de %1 ne sont pas enregistrées. "
                                  "Changer de filtre les abandonne.")
                       .arg(dossier->eleve().nomComplet()),
                   QStringLiteral("Abandonner")});
        if (!shown)
            co_return;
        if (!abandonner) {
            redrawFilters();  // the drop-down shows the filter that still holds
            co_return;
        }
    }
    changement();
}

void EcoleDetailPage::fermerEcransIntegres()
{
    m_ajoutEleveOuvert = false;
    m_importElevesOuvert = false;
    m_eleveSelectionne.reset();
    m_coursSelectionne.reset();
}

void EcoleDetailPage::_onAnneeChanged(std::optional<QString> uuid)
{
    m_anneeUuid = std::move(uuid);
    fermerEcransIntegres();
    redraw();
    _rechargerEleves();
    _rechargerCours();
    _rechargerFrais();
}

QCoro::Task<void> EcoleDetailPage::_onSectionChanged(std::optional<QString> uuid)
{
    if (!uuid)
        co_return;
    m_sectionUuid = uuid;
    m_classes.clear();
    m_salles.clear();
    m_classeUuid.reset();
    m_salleUuid.reset();
    fermerEcransIntegres();
    redraw();
    _rechargerEleves();
    _rechargerCours();
    _rechargerFrais();
    co_await _chargerClassesPourSection(*uuid);
}

QCoro::Task<void> EcoleDetailPage::_onClasseChanged(std::optional<QString> uuid)
{
    m_classeUuid = uuid;
    m_salles.clear();
    m_salleUuid.reset();
    fermerEcransIntegres();
    redraw();
    _rechargerCours();
    _rechargerFrais();
    co_await _chargerSallesPourClasse(uuid);
}

void EcoleDetailPage::_onSalleChanged(std::optional<QString> uuid)
{
    m_salleUuid = std::move(uuid);
    fermerEcransIntegres();
    redraw();
    _rechargerEleves();
    _rechargerCours();
}

QCoro::Task<void> EcoleDetailPage::_chargerClassesPourSection(QString sectionUuid)
{
    const StillShown shown(this);
    SqlRows rows;
    try {
        rows = co_await AppDatabase::instance().getClassesBySection(sectionUuid);
    } catch (...) {
        co_return;  // the lists stay as the handler cleared them
    }
    if (!shown)
        co_return;
    m_classes = optionsOf(rows, QStringLiteral("nom"));
    m_classeUuid.reset();
    m_salles.clear();
    m_salleUuid.reset();
    redraw();
    _rechargerEleves();
}

QCoro::Task<void> EcoleDetailPage::_chargerSallesPourClasse(std::optional<QString> classeUuid)
{
    const StillShown shown(this);
    if (!classeUuid) {
        if (!shown)
            co_return;
        m_salles.clear();
        m_salleUuid.reset();
        redraw();
        co_return;
    }
    SqlRows rows;
    try {
        rows = co_await AppDatabase::instance().getSallesByClasseAndEcole(*classeUuid, m_ecole.uuid);
    } catch (...) {
        co_return;
    }
    if (!shown)
        co_return;
    m_salles = optionsOf(rows, QStringLiteral("num_salle"));
    m_salleUuid.reset();
    redraw();
    _rechargerEleves();
    _rechargerCours();
}

// ---- Lists ----

QString EcoleDetailPage::_formaterDate(const std::optional<QString>& date)
{
    if (!date || date->trimmed().isEmpty())
        return QStringLiteral("Date inconnue");
    const QString day = date->section(QLatin1Char('T'), 0, 0);
    const QStringList parts = day.split(QLatin1Char('-'));
    if (parts.size() == 3)
        return parts[2] + QLatin1Char('/') + parts[1] + QLatin1Char('/') + parts[0];
    return *date;
}

QCoro::Task<QList<EleveItem>> EcoleDetailPage::_chargerEleves()
{
    const std::optional<QString> annee = m_anneeUuid;
    const std::optional<QString> section = m_sectionUuid;
    const std::optional<QString> classe = m_classeUuid;
    if (!annee || !section || !classe)
        co_return QList<EleveItem>{};
    const QString ecoleUuid = m_ecole.uuid;
    const SqlRows rows = co_await AppDatabase::instance().getElevesByFiltres(
        {*annee, *classe, ecoleUuid, *section, m_salleUuid});
    QList<EleveItem> eleves;
    eleves.reserve(rows.size());
    for (const SqlRow& row : rows) {
        EleveItem eleve;
        eleve.nom = row.textOr(QStringLiteral("nom"));
        eleve.postnom = row.textOr(QStringLiteral("postnom"));
        eleve.prenom = row.textOr(QStringLiteral("prenom"));
        eleve.dateNaissance = _formaterDate(row.text(QStringLiteral("date_naissance")));
        eleve.classeNom = row.textOr(QStringLiteral("classe_nom"));
        eleve.sexe = row.textOr(QStringLiteral("sexe"));
        if (!row.isNull(QStringLiteral("photo")))
            eleve.photo = row.value(QStringLiteral("photo")).toByteArray();
        eleve.uuid = row.text(QStringLiteral("uuid"));
        eleve.salleUuid = row.text(QStringLiteral("salle_uuid"));
        eleve.lieuxNaissance = row.text(QStringLiteral("lieux_naissance"));
        eleve.adresse = row.text(QStringLiteral("adresse"));
        eleve.nomPere = row.text(QStringLiteral("nom_pere"));
        eleve.nomMere = row.text(QStringLiteral("nom_mere"));
        eleve.nomTuteur = row.text(QStringLiteral("nom_tuteur"));
        eleve.telephone1 = row.text(QStringLiteral("telephone_1"));
        eleve.telephone2 = row.text(QStringLiteral("telephone_2"));
        eleve.emailTuteur = row.text(QStringLiteral("email_tuteur"));
        eleve.matriculeEpst = row.text(QStringLiteral("matricule_epst"));
        eleve.ecoleUuid = ecoleUuid;
        eleve.anneeUuid = annee;
        eleve.sectionUuid = section;
        eleve.classeUuid = classe;
        eleve.salleNom = row.text(QStringLiteral("salle_nom"));
        eleve.conduiteScore = 100 - static_cast<int>(row.integer(QStringLiteral("total_points_retranches")).value_or(0));
        eleves << eleve;
    }
    co_return eleves;
}

void EcoleDetailPage::_rechargerEleves()
{
    lancer(afficherEleves());
}

QCoro::Task<void> EcoleDetailPage::afficherEleves()
{
    const StillShown shown(this);
    QCoro::Task<QList<EleveItem>> chargement = _chargerEleves();
    m_elevesChargement = true;
    redrawTabs();
    // A newer load answers nothing here: only the latest one is shown.
    const std::optional<QList<EleveItem>> eleves = co_await m_elevesLoads.load(std::move(chargement));
    if (!shown || !eleves)
        co_return;
    m_eleves = *eleves;
    m_elevesChargement = false;
    // The open record takes its freshly read row, or the next redraw would put stale fields back.
    if (m_eleveSelectionne)
        for (const EleveItem& eleve : m_eleves)
            if (eleve.uuid && eleve.uuid == m_eleveSelectionne->uuid)
                m_eleveSelectionne = eleve;
    redrawTabs();
}

void EcoleDetailPage::_rechargerCours()
{
    if (!m_classeUuid || !m_anneeUuid) {
        lancer(afficherCours(aucuneLigne()));
        return;
    }
    lancer(afficherCours(AppDatabase::instance().getCoursByClasseAndAnnee({*m_anneeUuid, *m_classeUuid, m_salleUuid})));
}

QCoro::Task<void> EcoleDetailPage::afficherCours(QCoro::Task<SqlRows> chargement)
{
    const StillShown shown(this);
    m_coursChargement = true;
    redrawTabs();
    const std::optional<SqlRows> cours = co_await m_coursLoads.load(std::move(chargement));
    if (!shown || !cours)
        co_return;
    m_cours = *cours;
    m_coursChargement = false;
    redrawTabs();
}

void EcoleDetailPage::_rechargerFrais()
{
    lancer(afficherFrais());
}

QCoro::Task<void> EcoleDetailPage::afficherFrais()
{
    const StillShown shown(this);
    QCoro::Task<SqlRows> chargement =
        AppDatabase::instance().getFraisByFiltres({m_anneeUuid, m_classeUuid, m_ecole.uuid, m_sectionUuid});
    m_fraisChargement = true;
    redrawTabs();
    const std::optional<SqlRows> frais = co_await m_fraisLoads.load(std::move(chargement));
    if (!shown || !frais)
        co_return;
    m_frais = *frais;
    m_fraisChargement = false;
    redrawTabs();
}

QCoro::Task<void> EcoleDetailPage::_synchroniserDepuisPanneau()
{
    if (m_synchronisationEnCours)
        co_return;
    const StillShown shown(this);
    m_synchronisationEnCours = true;
    redrawFilters();
    bool ok = false;
    try {
        ok = co_await SyncService::instance().triggerAffectationSyncNow();
    } catch (...) {
        ok = false;
    }
    if (!shown)
        co_return;
    m_synchronisationEnCours = false;
    redrawFilters();
    _rechargerEleves();
    _rechargerCours();
    _rechargerFrais();
    if (ok)
        montrerMessage(QStringLiteral("Synchronisation terminée."), MeaningColors::success(), kSyncMessageMs, true);
    else
        montrerMessage(QStringLiteral("Synchronisation impossible (pas de connexion ou déjà en cours)."),
                       MeaningColors::warning(), kSyncMessageMs, true);
}

// ---- Screens shown in place of a tab's list ----

QCoro::Task<void> EcoleDetailPage::_ouvrirAjoutEleve()
{
    if (!m_classeUuid)
        co_return;
    if (!m_anneeUuid) {
        montrerMessage(QStringLiteral("Sélectionnez d'abord une année scolaire."), QColor(),
                       kMessageMs, false);
        co_return;
    }
    m_ajoutEleveOuvert = true;
    m_importElevesOuvert = false;
    m_eleveSelectionne.reset();
    redraw();
}

QCoro::Task<void> EcoleDetailPage::_ouvrirImportEleves()
{
    if (!m_classeUuid || !m_anneeUuid) {
        montrerMessage(QStringLiteral("Sélectionnez une année scolaire et une classe avant d'importer."), QColor(),
                       kMessageMs, false);
        co_return;
    }
    m_importElevesOuvert = true;
    m_ajoutEleveOuvert = false;
    m_eleveSelectionne.reset();
    redraw();
}

void EcoleDetailPage::_ouvrirDetailEleve(const EleveItem& eleve)
{
    m_eleveSelectionne = eleve;
    m_ajoutEleveOuvert = false;
    m_importElevesOuvert = false;
    redraw();
}

void EcoleDetailPage::_ouvrirDetailCours(const CoursItem& cours)
{
    m_coursSelectionne = cours;
    redraw();
}

QString EcoleDetailPage::_labelFor(const FilterOptions& options, const std::optional<QString>& uuid)
{
    if (!uuid)
        return {};
    for (const FilterOption& option : options)
        if (option.uuid == *uuid)
            return option.label;
    return {};
}

// Each builder gives its screen every argument it takes, in the screen's order.
QWidget* EcoleDetailPage::_buildAjoutEleveIntegre()
{
    if (!m_classeUuid || !m_anneeUuid)
        return StateFrame::message(QStringLiteral("Sélectionnez une année scolaire et une classe."));
    const QPointer<EcoleDetailPage> page(this);
    return new NouvelElevePage(
        m_ecole.uuid, *m_classeUuid, *m_anneeUuid, m_salleUuid, _labelFor(m_annees, m_anneeUuid),
        _labelFor(m_sections, m_sectionUuid), _labelFor(m_classes, m_classeUuid), salleLabel(), true,
        [page] {
            if (page)
                page->_fermerAjoutEleve();
        },
        [page]() -> QCoro::Task<> {
            if (page)
                co_await page->_onEleveAjoute();
        });
}

QWidget* EcoleDetailPage::_buildImportElevesIntegre()
{
    if (!m_classeUuid || !m_anneeUuid)
        return StateFrame::message(QStringLiteral("Sélectionnez une année scolaire et une classe."));
    const QPointer<EcoleDetailPage> page(this);
    return new ImportElevesPage(
        m_ecole.uuid, *m_anneeUuid, *m_classeUuid, m_salleUuid, _labelFor(m_annees, m_anneeUuid),
        _labelFor(m_sections, m_sectionUuid), _labelFor(m_classes, m_classeUuid), salleLabel(), true,
        [page] {
            if (page)
                page->_fermerImportEleves();
        },
        [page](bool importe) -> QCoro::Task<> {
            if (page)
                co_await page->_onImportElevesTermine(importe);
        });
}

QWidget* EcoleDetailPage::_buildDetailEleveIntegre()
{
    if (!m_eleveSelectionne)
        return new QWidget;
    const QPointer<EcoleDetailPage> page(this);
    return new EleveDetailPage(
        *m_eleveSelectionne, true,
        [page] {
            if (page)
                page->_fermerDetailEleve();
        },
        [page]() -> QCoro::Task<> {
            if (page)
                co_await page->_onDetailEleveModifie();
        });
}

QWidget* EcoleDetailPage::_buildDetailCoursIntegre()
{
    if (!m_coursSelectionne)
        return new QWidget;
    const QPointer<EcoleDetailPage> page(this);
    return new CoursDetailPage(
        *m_coursSelectionne, true,
        [page] {
            if (page)
                page->_fermerDetailCours();
        },
        [page] {
            if (page)
                page->_rechargerCours();
        });
}

std::optional<QString> EcoleDetailPage::salleLabel() const
{
    if (!m_salleUuid)
        return std::nullopt;
    return _labelFor(m_salles, m_salleUuid);
}

void EcoleDetailPage::_fermerAjoutEleve()
{
    m_ajoutEleveOuvert = false;
    redraw();
}

QCoro::Task<void> EcoleDetailPage::_onEleveAjoute()
{
    m_ajoutEleveOuvert = false;
    redraw();
    _rechargerEleves();
    co_return;
}

void EcoleDetailPage::_fermerImportEleves()
{
    m_importElevesOuvert = false;
    redraw();
}

QCoro::Task<void> EcoleDetailPage::_onImportElevesTermine(bool importe)
{
    m_importElevesOuvert = false;
    redraw();
    if (importe)
        _rechargerEleves();
    co_return;
}

void EcoleDetailPage::_fermerDetailEleve()
{
    m_eleveSelectionne.reset();
    redraw();
}

QCoro::Task<void> EcoleDetailPage::_onDetailEleveModifie()
{
    _rechargerEleves();
    co_return;
}

void EcoleDetailPage::_fermerDetailCours()
{
    m_coursSelectionne.reset();
    redraw();
    _rechargerCours();
}

QCoro::Task<void> EcoleDetailPage::_ajouterSalle()
{
    if (!m_classeUuid) {
        montrerMessage(QStringLiteral("Sélectionnez d'abord une classe."), QColor(), kMessageMs, false);
        co_return;
    }
    const StillShown shown(this);
    const std::optional<QString> numero = co_await AjoutSalleDialog::ask(this);
    if (!shown || !numero || numero->isEmpty() || !m_classeUuid)
        co_return;
    const QString classe = *m_classeUuid;
    QString salle;
    try {
        salle = co_await AppDatabase::instance().insertSalle(classe, m_ecole.uuid, *numero);
    } catch (...) {
        co_return;
    }
    if (!shown)
        co_return;
    co_await _chargerSallesPourClasse(classe);
    if (!shown)
        co_return;
    // The new room is chosen: its lists (none of the class's students yet) follow.
    m_salleUuid = salle;
    redraw();
    _rechargerEleves();
    _rechargerCours();
}

QCoro::Task<void> EcoleDetailPage::_ouvrirAffectationSalle(EleveItem eleve)
{
    if (!m_classeUuid || !m_anneeUuid || !eleve.uuid)
        co_return;
    if (m_salles.isEmpty()) {
        montrerMessage(QStringLiteral("Aucune salle disponible pour cette classe."), QColor(), kMessageMs, false);
        co_return;
    }
    const StillShown shown(this);
    const QString annee = *m_anneeUuid;
    const QString classe = *m_classeUuid;
    const std::optional<QString> salle = co_await AffectationSalleDialog::ask(this, eleve, m_salles);
    if (!salle || !shown)
        co_return;
    try {
        co_await AppDatabase::instance().updateEleveSalleAnnee({annee, classe, m_ecole.uuid, *eleve.uuid, salle});
    } catch (...) {
        co_return;
    }
    if (shown)
        _rechargerEleves();
}

// ---- Fees ----

QCoro::Task<void> EcoleDetailPage::_ouvrirAjoutFrais()
{
    const StillShown shown(this);
    const std::optional<NouveauFraisResult> reponse = co_await FraisDialog::ask(new AjoutFraisDialog(this));
    if (!reponse || reponse->nom.isEmpty() || !shown)
        co_return;
    // The cost holds at exactly the level of the filters: the school, a section or a class.
    try {
        co_await AppDatabase::instance().insertFrais({m_anneeUuid, m_classeUuid, reponse->cout, m_ecole.uuid, reponse->nom,
                                                      m_sectionUuid, reponse->sigle});
    } catch (...) {
        co_return;
    }
    if (shown)
        _rechargerFrais();
}

QCoro::Task<void> EcoleDetailPage::_ouvrirModificationFrais(SqlRow frais)
{
    const StillShown shown(this);
    std::optional<qint64> cout;
    if (const std::optional<double> valeur = frais.real(QStringLiteral("cout")))
        cout = static_cast<qint64>(std::trunc(*valeur));
    auto* dialog = new ModifFraisDialog(frais.textOr(QStringLiteral("nom")), cout, frais.text(QStringLiteral("sigle_monnaie")),
                                        this);
    const std::optional<NouveauFraisResult> reponse = co_await FraisDialog::ask(dialog);
    const std::optional<QString> uuid = frais.text(QStringLiteral("uuid"));
    if (!reponse || reponse->nom.isEmpty() || !shown || !uuid)
        co_return;
    try {
        co_await AppDatabase::instance().updateFrais({m_anneeUuid, m_classeUuid, reponse->cout, *uuid, reponse->nom,
                                                      m_sectionUuid, reponse->sigle});
    } catch (...) {
        co_return;
    }
    if (shown)
        _rechargerFrais();
}

// ---- Drawing ----

void EcoleDetailPage::montrerMessage(const QString& texte, const QColor& couleur, int durationMs, bool floating)
{
    ScaffoldMessenger* messenger = MyApp::scaffoldMessengerKey();
    if (!messenger)
        return;
    std::optional<QColor> background;
    if (couleur.isValid())
        background = couleur;
    messenger->showSnackBar({texte, background, std::nullopt, durationMs, floating});
}

void EcoleDetailPage::redraw()
{
    redrawFilters();
    redrawTabBar();
    redrawTabs();
}

void EcoleDetailPage::redrawFilters()
{
    const int panelScroll = m_panel ? m_panel->scrollValue() : 0;
    // The old views may be running the handler that redraws: they go when the event loop is free.
    for (QWidget* old : {static_cast<QWidget*>(m_panel.data()), static_cast<QWidget*>(m_bar.data())}) {
        if (!old)
            continue;
        old->hide();
        m_grid->removeWidget(old);
        old->deleteLater();
    }
    m_panel = nullptr;
    m_bar = nullptr;
    m_barDivider->setVisible(!m_wide);
    m_panelDivider->setVisible(m_wide);
    const QColor tabBackground = m_wide ? Theme::colors().surfaceContainerLowest : Theme::colors().surface;
    m_tabArea->setStyleSheet(QStringLiteral("#tabArea { background: %1; }").arg(Theme::css(tabBackground)));
    if (!m_wide) {
        m_bar = new FiltresBar(filterState());
        m_grid->addWidget(m_bar, 0, 0, 1, 3);
        return;
    }
    DesktopSelectionPanel::Config config;
    config.ecole = m_ecole;
    config.filtres = filterState();
    config.onglets = _ongletConfigs();
    config.ongletCourant = m_onglet;
    config.synchronisationEnCours = m_synchronisationEnCours;
    const QPointer<EcoleDetailPage> page(this);
    config.onSynchroniser = [page] {
        if (page)
            lancer(page->_synchroniserDepuisPanneau());
    };
    if (config.onglets.size() > 1)
        config.onOngletChoisi = [page](int index) {
            if (page)
                page->choisirOnglet(index);
        };
    m_panel = new DesktopSelectionPanel(std::move(config));
    m_panel->setScrollValue(panelScroll);
    m_grid->addWidget(m_panel, 2, 0);
}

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
        auto* bar = new OngletsBar;
        bar->setObjectName(QStringLiteral("ongletsBar"));
        bar->setExpanding(true);
        bar->setDrawBase(false);
        bar->setIconSize(QSize(20, 20));
        bar->setStyleSheet(QStringLiteral("QTabBar { background: %1; }"
                                          "QTabBar::tab { padding: 10px 12px; color: %2; background: transparent;"
                                          " border: none; border-top: 3px solid transparent; }"
                                          "QTabBar::tab:selected { color: %3; border-top: 3px solid %3; font-weight: bold; }")
                               .arg(Theme::css(Theme::colors().surfaceContainer), Theme::css(Theme::colors().onSurfaceVariant),
                                    Theme::css(Theme::colors().primary)));
        for (const OngletConfig& onglet : onglets)
            bar->addTab(MaterialIcon::icon(onglet.icone, Theme::colors().primary, 20), onglet.texte);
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
        const QSignalBlocker quiet(m_tabBar);
        m_tabBar->setCurrentIndex(m_onglet);
    }
}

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
    return Contenu::liste;
}

void EcoleDetailPage::redrawTabs()
{
    for (int i = 0; i < m_emplacements.size(); ++i)
        if (i == m_onglet)
            updateEmplacement(m_emplacements[i]);
    if (m_tabArea->currentIndex() != m_onglet)
        m_tabArea->setCurrentIndex(m_onglet);
}

void EcoleDetailPage::updateEmplacement(Emplacement& emplacement)
{
    const Contenu voulu = contenuVoulu(emplacement.onglet);
    if (emplacement.vue && emplacement.contenu == voulu) {
        // A list takes the page's new arguments; a screen in place keeps its own state.
        if (voulu == Contenu::liste)
            mettreAJourListe(emplacement.vue);
        else if (auto* dossier = qobject_cast<EleveDetailPage*>(emplacement.vue); dossier && m_eleveSelectionne)
            dossier->setEleve(*m_eleveSelectionne);
        return;
    }
    if (emplacement.vue) {
        garderFocus(emplacement.vue, emplacement.hote);
        emplacement.vue->hide();
        emplacement.hote->layout()->removeWidget(emplacement.vue);
        emplacement.vue->deleteLater();
    }
    emplacement.vue = construireContenu(emplacement.onglet, voulu);
    emplacement.contenu = voulu;
    emplacement.hote->layout()->addWidget(emplacement.vue);
}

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
    return new QWidget;
}

void EcoleDetailPage::mettreAJourListe(QWidget* vue)
{
    if (auto* eleves = qobject_cast<TabEleves*>(vue))
        eleves->setConfig(configEleves());
    else if (auto* cours = qobject_cast<TabCours*>(vue))
        cours->setConfig(configCours());
    else if (auto* frais = qobject_cast<TabFrais*>(vue))
        frais->setConfig(configFrais());
}

TabEleves::Config EcoleDetailPage::configEleves()
{
    const QPointer<EcoleDetailPage> page(this);
    TabEleves::Config config;
    config.estAdmin = estGestionnaire();
    config.chargement = m_elevesChargement;
    config.eleves = m_eleves;
    config.classeSelectionnee = m_classeUuid.has_value();
    config.onAjouter = [page] {
        if (page)
            lancer(page->_ouvrirAjoutEleve());
    };
    config.onImporter = [page] {
        if (page)
            lancer(page->_ouvrirImportEleves());
    };
    config.onOuvrirEleve = [page](const EleveItem& eleve) {
        if (page)
            page->_ouvrirDetailEleve(eleve);
    };
    config.onAffecterSalle = [page](const EleveItem& eleve) {
        if (page)
            lancer(page->_ouvrirAffectationSalle(eleve));
    };
    return config;
}

TabCours::Config EcoleDetailPage::configCours()
{
    const QPointer<EcoleDetailPage> page(this);
    TabCours::Config config;
    config.chargement = m_coursChargement;
    config.cours = m_cours;
    config.salleUuid = m_salleUuid;
    config.classeUuid = m_classeUuid;
    config.anneeUuid = m_anneeUuid;
    config.ecoleUuid = m_ecole.uuid;
    config.onOuvrirCours = [page](const CoursItem& item) {
        if (page)
            page->_ouvrirDetailCours(item);
    };
    return config;
}

TabFrais::Config EcoleDetailPage::configFrais()
{
    const QPointer<EcoleDetailPage> page(this);
    TabFrais::Config config;
    config.chargement = m_fraisChargement;
    config.frais = m_frais;
    config.estGestionnaire = estGestionnaire();
    config.onAjouter = [page] {
        if (page)
            lancer(page->_ouvrirAjoutFrais());
    };
    config.onModifier = [page](const SqlRow& row) {
        if (page)
            lancer(page->_ouvrirModificationFrais(row));
    };
    return config;
}

QWidget* EcoleDetailPage::contenu(OngletConfig::Onglet onglet) const
{
    for (const Emplacement& emplacement : m_emplacements)
        if (emplacement.onglet == onglet)
            return emplacement.vue;
    return nullptr;
}

TabEleves* EcoleDetailPage::tabEleves() const
{
    return qobject_cast<TabEleves*>(contenu(OngletConfig::Onglet::eleves));
}

TabCours* EcoleDetailPage::tabCours() const
{
    return qobject_cast<TabCours*>(contenu(OngletConfig::Onglet::cours));
}

TabFrais* EcoleDetailPage::tabFrais() const
{
    return qobject_cast<TabFrais*>(contenu(OngletConfig::Onglet::frais));
}

TabUtilisateurs* EcoleDetailPage::tabUtilisateurs() const
{
    return qobject_cast<TabUtilisateurs*>(contenu(OngletConfig::Onglet::utilisateurs));
}
