/*
 * Shows a pupil's payments, absences, behaviour, lost points and results in five tabs, and lets
 * the parent write to the school. The first showEvent starts _chargerDonnees, which shows the
 * loading view and awaits _relire. That runs _lire to collect everything into a Donnees, copies it
 * into the members if the page is still there, and calls redraw, which picks the loading, error or
 * tab view. Newly stored rows run _relire again without leaving the open tab. A sent message
 * triggers a full reload.
 */
#include "pages/parent/enfant_detail_page.h"

#include "pages/parent/enfant_tab_bar.h"
#include "pages/parent/message_ecole_sheet.h"
#include "pages/parent/tab_absences.h"
#include "pages/parent/tab_comportement.h"
#include "pages/parent/tab_paiements.h"
#include "pages/parent/tab_points_retranche.h"
#include "pages/parent/tab_resultats.h"
#include "pages/student/frais_calcul.h"
#include "platform/core/error_text.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/cross_fade.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "platform/ui/unsaved_typing.h"
#include "services/picture_download.h"
#include "services/stored_rows_notice.h"
#include "store/app_database.h"
#include "store/display_date_text.h"
#include "widgets/eleve_avatar.h"
#include "widgets/responsive_scaffold.h"
#include "widgets/state_frame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kDisciplineGenerale = QStringLiteral("Discipline générale");

// Absent and empty count alike, but a text of spaces is not blank.
bool isBlank(const std::optional<QString>& text)
{
    return !text || text->isEmpty();
}

// Walks the list in order, so the first entry with this key wins if there are duplicates.
std::optional<double> markUnder(const Cotes& cotes, const QString& key)
{
    for (const auto& [cle, cote] : cotes)
        if (cle == key)
            return cote;
    return std::nullopt;
}

// A real stored value cut towards zero; 0 when there is none.
qint64 pointsOf(const SqlRow& row)
{
    const std::optional<double> value = row.real(QStringLiteral("point_retrancher"));
    // NaN and infinity are turned away because converting them to an integer is undefined.
    // Otherwise 2.9 becomes 2 and 0.9 becomes 0.
    if (!value || !std::isfinite(*value))
        return 0;
    return static_cast<qint64>(std::trunc(*value));
}

// QIcon uses the On pixmap for a checked button, so the chosen tab turns to the primary colour
// without further code.
QIcon ongletIcone(MaterialIcon::Kind kind)
{
    QIcon icon;
    icon.addPixmap(MaterialIcon::pixmap(kind, Theme::colors().onSurfaceVariant, 24), QIcon::Normal, QIcon::Off);
    icon.addPixmap(MaterialIcon::pixmap(kind, Theme::colors().primary, 24), QIcon::Normal, QIcon::On);
    return icon;
}

void showMessage(const QString& text, std::optional<QColor> color)
{
    // Without a messenger for the window the text is dropped silently.
    if (ScaffoldMessenger* messenger = ScaffoldMessenger::windowMessenger())
        messenger->showSnackBar({text, color, std::nullopt, 4000, true});
}

} // namespace

// The result of one complete reading. _relire copies it into the members only on success, so the
// tabs never mix two readings.
struct EnfantDetailPage::Donnees {
    // The year really used, which may differ from the one asked for when _lire had to fall back.
    std::optional<QString> annee;
    QString label;
    QList<PaiementEleveItem> paiements;
    QList<AbsenceItem> absences;
    QList<ComportementItem> comportements;
    QList<PointRetrancheItem> points;
    QList<EvaluationItem> resultats;
};

EnfantDetailPage::EnfantDetailPage(EleveItem eleve, QString ecoleUuid, std::optional<QString> anneeUuid,
                                   QString anneeLabel, QWidget* parent)
    : QWidget(parent), m_eleve(std::move(eleve)), m_ecoleUuid(std::move(ecoleUuid)),
      m_anneeUuidDemandee(std::move(anneeUuid)), m_anneeLabelDemande(std::move(anneeLabel)),
      m_host(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("enfantDetailPage"));
    m_host->setContentsMargins(0, 0, 0, 0);
    // The form stands over the window, out of the page, yet goes with it.
    UnsavedTyping::declare(this, [this] { return m_sheet ? m_sheet->saisieEnCours() : std::nullopt; });
    // Puts a view in place before the page is first shown; reading the store waits for showEvent.
    redraw();
    // What a cycle stored shows on the tab the parent is reading.
    connect(&StoredRowsNotice::instance(), &StoredRowsNotice::rowsStored, this, [this] {
        // Nothing is refreshed before the first showEvent has started its own load. Passing false
        // keeps the current tab.
        if (m_started && !isBlank(m_eleve.uuid))
            UnawaitedTask::start(_relire(false));
    });
}

EnfantDetailPage::~EnfantDetailPage()
{
    // The form stands over the whole window, not inside the page.
    if (m_sheet)
        m_sheet->fermer();
}

void EnfantDetailPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the page again after hiding it does not load a second time.
    if (m_started)
        return;
    m_started = true;
    UnawaitedTask::start(_chargerDonnees());
}

QString EnfantDetailPage::_formatIsoDateToDisplay(const std::optional<QString>& text)
{
    return DisplayDateText::shown(text, QStringLiteral("—"));
}

PaiementEleveItem EnfantDetailPage::_paiementDepuis(const SqlRow& row, const QString& devise)
{
    PaiementEleveItem paiement;
    const std::optional<QString> frais = row.text(QStringLiteral("frais_uuid"));
    // Only the first eight characters of the fee's uuid are shown, so one starting with
    // "3f2a9c1e-77" reads "Frais (3f2a9c1e)".
    paiement.libelle = QStringLiteral("Frais (") + (frais ? frais->left(8) : QStringLiteral("N/A")) + QLatin1Char(')');
    paiement.montant = row.real(QStringLiteral("montant")).value_or(0);
    paiement.devise = devise;
    paiement.date = _formatIsoDateToDisplay(row.text(QStringLiteral("date_paiement")));
    // The status is deduced from the free text of the observation: "En ATTENTE de validation"
    // gives "en attente", and anything without that word counts as "payé".
    paiement.statut = row.textOr(QStringLiteral("observation")).toLower().contains(QStringLiteral("attente"))
                          ? QStringLiteral("en attente")
                          : QStringLiteral("payé");
    return paiement;
}

// 2 and 3 points are "moyen" and 4 or more "grave". Everything below 2 is "mineur", including 0
// and negative values.
QString EnfantDetailPage::_gravite(qint64 points)
{
    if (points < 2)
        return QStringLiteral("mineur");
    if (points < 4)
        return QStringLiteral("moyen");
    return QStringLiteral("grave");
}

QCoro::Task<void> EnfantDetailPage::_chargerDonnees()
{
    // Without a uuid there is nothing to look up, so the error view appears at once and the store
    // is not read.
    if (isBlank(m_eleve.uuid)) {
        m_chargement = false;
        m_erreur = QStringLiteral("Élève introuvable (uuid manquant).");
        redraw();
        co_return;
    }
    // Both fields must be set before redraw, which chooses the view from them.
    m_chargement = true;
    m_erreur.reset();
    redraw();
    co_await _relire(true);
}

// Reads again and applies the outcome without showing the loading view first. Only a full load
// passes true for premierOnglet.
QCoro::Task<void> EnfantDetailPage::_relire(bool premierOnglet)
{
    // Created before the first co_await, because the page may be destroyed while the reading runs
    // and no member may be used afterwards without this check.
    const StillShown shown(this);
    // The year requested at construction wins over the pupil's own. If the outcome is blank, _lire
    // picks a year itself.
    const std::optional<QString> annee = m_anneeUuidDemandee ? m_anneeUuidDemandee : m_eleve.anneeUuid;
    // A newer reading replaces this one.
    const auto result = co_await m_lectures.load(_lire(annee, m_anneeLabelDemande));
    // Leaves without touching a member if the page is gone or this reading has been superseded.
    if (!shown || !result)
        co_return;
    // A success clears an earlier error. A failure keeps the previous data in the members, but
    // redraw shows the error view instead of the tabs.
    m_erreur = result->failure ? std::optional<QString>(errorText(result->failure)) : std::nullopt;
    if (!m_erreur) {
        const Donnees& donnees = result->value;
        m_anneeUuid = donnees.annee;
        m_anneeLabel = donnees.label;
        m_paiements = donnees.paiements;
        m_absences = donnees.absences;
        m_comportements = donnees.comportements;
        m_pointsRetranches = donnees.points;
        m_resultats = donnees.resultats;
    }
    m_chargement = false;
    // A full load goes back to the first tab; a background refresh stays on the one being read.
    if (premierOnglet)
        m_ongletCourant = 0;
    redraw();
}

// Reads everything the tabs show; it touches no member, so that it may outlive the page.
QCoro::Task<EnfantDetailPage::Donnees> EnfantDetailPage::_lire(std::optional<QString> annee, QString label)
{
    AppDatabase& store = AppDatabase::instance();
    // Copied before the first co_await, while the page certainly exists; the coroutine then works
    // only on its own copies.
    const EleveItem eleve = m_eleve;
    const QString ecoleUuid = m_ecoleUuid;
    const QString eleveUuid = eleve.uuid.value_or(QString());
    Donnees donnees;
    // With no year given, the first one the store returns for the school is taken, along with its
    // label. If the school has none, the year stays blank: payments and results are skipped, but
    // messages are still read.
    if (isBlank(annee)) {
        const SqlRows annees = co_await store.getAnneesScolairesByEcole(ecoleUuid);
        if (!annees.isEmpty()) {
            if (const std::optional<QString> uuid = annees.first().text(QStringLiteral("uuid")))
                annee = uuid;
            if (const std::optional<QString> nom = annees.first().text(QStringLiteral("annee")))
                label = *nom;
        }
    }
    donnees.annee = annee;
    donnees.label = label;
    const QString anneeTexte = annee.value_or(QString());

    if (!anneeTexte.isEmpty()) {
        // Each payment in its fee's currency, as the student record counts it.
        const SqlRows frais = co_await store.getFraisByEleveEtAnnee({anneeTexte, eleveUuid, ecoleUuid});
        const SqlRows paiements = co_await store.getPaiementsByEleveEtAnnee({anneeTexte, eleveUuid});
        for (const SqlRow& row : paiements)
            donnees.paiements << _paiementDepuis(row, FraisCalcul::devisePaiement(row, frais));
    }

    // The pupil's uuid is the key here, and _onEnvoyer files new messages under the same one.
    const SqlRows messages = co_await store.getMessagesByNiveau(eleveUuid);
    for (const SqlRow& row : messages) {
        // Only a message that names another year is left out. One without a year appears whatever
        // year is shown, and with no year selected all are kept.
        const QString anneeMessage = row.textOr(QStringLiteral("annee_scolaire_uuid")).trimmed();
        if (!anneeTexte.isEmpty() && !anneeMessage.isEmpty() && anneeMessage != anneeTexte)
            continue;
        const QString objet = row.textOr(QStringLiteral("objet")).trimmed();
        const QString texte = row.textOr(QStringLiteral("message")).trimmed();
        const QString date = _formatIsoDateToDisplay(row.text(QStringLiteral("date_message")));
        const qint64 points = pointsOf(row);
        // The subject alone decides the lists, and one message may feed several. "Absence et
        // comportement" with 3 points adds an absence, a "moyen" behaviour entry and a 3 point
        // deduction.
        const QString sujet = objet.toLower();
        if (sujet.contains(QStringLiteral("absence")))
            donnees.absences << AbsenceItem{date, kDisciplineGenerale, false};
        if (sujet.contains(QStringLiteral("comportement")))
            donnees.comportements << ComportementItem{date, texte.isEmpty() ? objet : texte, _gravite(points),
                                                      QStringLiteral("École")};
        // Points are already cut to whole numbers, so a stored 0.9 adds no row here.
        if (points >= 1)
            donnees.points << PointRetrancheItem{date, objet.isEmpty() ? QStringLiteral("Incident") : objet,
                                                 kDisciplineGenerale, static_cast<double>(points)};
    }

    if (anneeTexte.isEmpty())
        co_return donnees;
    // Second key under which a mark may be stored. The three parts are joined by single spaces
    // even when one is empty, so the stored key has to be spelled the same way.
    const QString nomCle = eleve.nom + QLatin1Char(' ') + eleve.postnom + QLatin1Char(' ') + eleve.prenom;
    const SqlRows evaluations = co_await store.getResultatsEleveByAnnee({anneeTexte, eleveUuid});
    for (const SqlRow& row : evaluations) {
        const std::optional<QString> evaluationUuid = row.text(QStringLiteral("evaluation_uuid"));
        // The marks are looked up by this uuid, so a row without one cannot be used.
        if (isBlank(evaluationUuid))
            continue;
        const Cotes cotes = co_await store.getCotesByEvaluation(*evaluationUuid);
        std::optional<double> cote = markUnder(cotes, eleveUuid);
        // The uuid is tried first because two pupils may share a name; the name serves only when
        // the uuid finds no mark.
        if (!cote)
            cote = markUnder(cotes, nomCle);
        // An evaluation for which this pupil has no mark is left out rather than shown as zero.
        if (!cote)
            continue;
        EvaluationItem evaluation;
        evaluation.typeNom = row.textOr(QStringLiteral("type_nom"), QStringLiteral("Évaluation"));
        evaluation.date = _formatIsoDateToDisplay(row.text(QStringLiteral("date_evaluation")));
        // A missing maximum is taken as 20.
        evaluation.maximum = row.real(QStringLiteral("maximum")).value_or(20);
        evaluation.matiere = row.textOr(QStringLiteral("matiere"));
        // Holds this pupil's mark alone, filed under the name even when it was found by uuid.
        evaluation.cotes = {{nomCle, cote}};
        evaluation.uuid = evaluationUuid;
        donnees.resultats << evaluation;
    }
    co_return donnees;
}

// Single entry point for the tab bar and the scaffold's destinations, so that the pages and both
// selectors stay on the same index.
void EnfantDetailPage::selectTab(int index)
{
    // m_tabs is null while the loading or error view is shown, and there is nothing to switch
    // then.
    if (index < 0 || index >= ongletsCount || !m_tabs)
        return;
    if (index != m_ongletCourant) {
        // The fade is given the old page before the index changes and the new one after, so these
        // three lines must keep their order.
        const CrossFade fade(m_tabs->currentWidget(), m_tabs);
        m_tabs->setCurrentIndex(index);
        fade.into(m_tabs->currentWidget());
    }
    m_ongletCourant = index;
    if (m_tabBar)
        m_tabBar->setCurrentIndex(index);
    // The rail that called here is rebuilt once its click is over.
    QTimer::singleShot(0, this, [this] {
        // Reads the members when the timer fires, not when it was set, because a redraw in between
        // may have replaced or cleared the scaffold. With the page as context, the call is dropped
        // if the page is destroyed.
        if (m_scaffold)
            m_scaffold->setSelectedIndex(m_ongletCourant);
    });
}

void EnfantDetailPage::redraw()
{
    // These point into the view about to be replaced. They are cleared first, and each builder
    // sets again only those its view has.
    m_scaffold = nullptr;
    m_tabBar = nullptr;
    m_tabs = nullptr;
    // Loading takes precedence over an error, and an error over the tabs.
    if (m_chargement)
        setView(_buildChargement());
    else if (m_erreur)
        setView(_buildErreur());
    else
        setView(_buildOnglets());
}

QWidget* EnfantDetailPage::_buildChargement()
{
    QWidget* page = StateFrame::loading(40, 4, StateFrame::Placement::filling());
    page->setAutoFillBackground(true);
    return page;
}

QWidget* EnfantDetailPage::_buildErreur()
{
    // Reads m_erreur without a check, so it may be called only while an error is set, as redraw
    // ensures.
    QWidget* body = new StateFrame(StateFrame::text(QStringLiteral("Erreur chargement données élève: ") + *m_erreur,
                                                    {.objectName = QStringLiteral("erreurTexte"), .font = Theme::bodyLarge()}),
                                   StateFrame::Placement::filling());
    ResponsiveScaffold::Config config;
    config.appBar = new AppBar(m_eleve.nomComplet());
    config.body = body;
    config.maxContentWidth = 1100;
    auto* scaffold = new ResponsiveScaffold(config);
    scaffold->setObjectName(QStringLiteral("errorView"));
    m_scaffold = scaffold;
    return scaffold;
}

QWidget* EnfantDetailPage::_buildOnglets()
{
    m_tabs = new QStackedWidget;
    m_tabs->setObjectName(QStringLiteral("enfantTabs"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The order of these pages must match the onglets table below, since the same index selects a
    // page, a tab and a destination.
    m_tabs->addWidget(new TabPaiements(m_paiements));
    m_tabs->addWidget(new TabAbsences(m_absences));
    m_tabs->addWidget(new TabComportement(m_comportements));
    m_tabs->addWidget(new TabPointsRetranche(m_pointsRetranches));
    m_tabs->addWidget(new TabResultats(m_resultats, m_eleve.nomComplet()));
    // The page is rebuilt at each refresh, so the tab being read has to be selected again here.
    m_tabs->setCurrentIndex(m_ongletCourant);

    // Each entry carries two labels: the first for the tab bar, the second for the scaffold's
    // destinations. They differ only for "Points retranchés", shortened to "Points".
    const std::pair<MaterialIcon::Kind, std::pair<QString, QString>> onglets[] = {
        {MaterialIcon::Kind::payments, {QStringLiteral("Paiements"), QStringLiteral("Paiements")}},
        {MaterialIcon::Kind::eventBusy, {QStringLiteral("Absences"), QStringLiteral("Absences")}},
        {MaterialIcon::Kind::psychology, {QStringLiteral("Comportement"), QStringLiteral("Comportement")}},
        {MaterialIcon::Kind::removeCircle, {QStringLiteral("Points retranchés"), QStringLiteral("Points")}},
        {MaterialIcon::Kind::grade, {QStringLiteral("Résultats"), QStringLiteral("Résultats")}},
    };
    QList<EnfantTabBar::Onglet> tabs;
    QList<NavigationDestination> destinations;
    for (const auto& [kind, labels] : onglets) {
        tabs << EnfantTabBar::Onglet{ongletIcone(kind), labels.first};
        destinations << NavigationDestination{MaterialIcon::icon(kind, Theme::colors().onSurfaceVariant),
                                              MaterialIcon::icon(kind, Theme::colors().onSecondaryContainer), labels.second};
    }
    m_tabBar = new EnfantTabBar(tabs);
    m_tabBar->setCurrentIndex(m_ongletCourant);
    connect(m_tabBar, &EnfantTabBar::tabChosen, this, &EnfantDetailPage::selectTab);

    ResponsiveScaffold::Config config;
    config.appBar = _buildAppBar();
    config.body = m_tabs;
    config.bottomBar = m_tabBar;
    config.floatingActionButton = _buildMessageButton();
    config.maxContentWidth = 1100;
    config.destinations = destinations;
    config.selectedIndex = m_ongletCourant;
    config.onDestinationSelected = [this](int index) { selectTab(index); };
    auto* scaffold = new ResponsiveScaffold(config);
    scaffold->setObjectName(QStringLiteral("tabsView"));
    m_scaffold = scaffold;
    return scaffold;
}

// Starts from an AppBar with an empty title, hides its label, and inserts a block with the avatar,
// name and class in its layout.
QWidget* EnfantDetailPage::_buildAppBar()
{
    auto* bar = new AppBar(QString());
    // The cast is unchecked and relies on AppBar being laid out by a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    // Must run before the labels below are added, or the search could find and hide one of them.
    if (auto* ownTitle = bar->findChild<PlainLabel*>())
        ownTitle->hide();
    auto* title = new QWidget(bar);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(12);
    titleRow->addWidget(
        new EleveAvatar(m_eleve.photoUrl, PictureDownload::fetch, std::nullopt, m_eleve.initiales(), m_eleve.sexe, 18));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* nom = new PlainLabel(m_eleve.nomComplet());
    nom->setObjectName(QStringLiteral("enfantNom"));
    QFont bold = Theme::titleMedium();
    bold.setBold(true);
    nom->setFont(bold);
    texts->addWidget(nom);
    QString sousTitre = m_eleve.classeNom;
    // The separator appears only with a year label; otherwise the class name stands alone.
    if (!m_anneeLabel.isEmpty())
        sousTitre += QStringLiteral(" • ") + m_anneeLabel;
    auto* classe = new PlainLabel(sousTitre);
    classe->setObjectName(QStringLiteral("enfantSousTitre"));
    classe->setFont(Theme::bodySmall());
    classe->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::colors().onSurfaceVariant)));
    texts->addWidget(classe);
    titleRow->addLayout(texts, 1);
    row->insertWidget(2, title, 1);
    return bar;
}

QWidget* EnfantDetailPage::_buildMessageButton()
{
    const ColorScheme& colors = Theme::colors();
    auto* button = new QPushButton(QStringLiteral("Message à l'école"));
    button->setObjectName(QStringLiteral("messageEcoleButton"));
    button->setIcon(MaterialIcon::icon(MaterialIcon::Kind::send, colors.onPrimaryContainer, 20));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton#messageEcoleButton { background: %1; color: %2; border-radius: 16px;"
                                         " padding: 16px 20px; min-height: 24px; font-weight: 600; }"
                                         "QPushButton#messageEcoleButton:hover { background: %3; }")
                              .arg(Theme::css(colors.primaryContainer), Theme::css(colors.onPrimaryContainer),
                                   Theme::css(colors.primaryContainer.darker(106))));
    connect(button, &QPushButton::clicked, this, &EnfantDetailPage::_envoyerMessage);
    return button;
}

void EnfantDetailPage::setView(QWidget* view)
{
    StateFrame::replace(m_host, m_view, view);
}

void EnfantDetailPage::_envoyerMessage()
{
    // One form at a time: a second click does nothing while a form is open.
    if (m_sheet || !window())
        return;
    // The window is the parent, so the form covers all of it and is not destroyed with a rebuilt
    // view.
    auto* sheet = new MessageEcoleSheet(m_eleve.nomComplet(), window());
    m_sheet = sheet;
    // Closed means gone for the page, even before the deletion has run.
    connect(sheet, &MessageEcoleSheet::closed, this, [this] { m_sheet = nullptr; });
    connect(sheet, &MessageEcoleSheet::envoyer, this, [this, sheet] {
        // Passed as a QPointer because the form may be closed and deleted while the message is
        // being stored.
        UnawaitedTask::start(_onEnvoyer(QPointer<MessageEcoleSheet>(sheet)));
    });
    sheet->open();
}

// Stores the message, then either reports the failure or closes the form and reloads the page. The
// form and the page can each disappear during the wait, so both are checked again after it.
QCoro::Task<void> EnfantDetailPage::_onEnvoyer(QPointer<MessageEcoleSheet> sheet)
{
    // The tests run in this order: the form must exist before it is asked anything, and a send
    // already running stops a second one before validation. The last test is what allows
    // m_eleve.uuid to be dereferenced below.
    if (!sheet || sheet->isEnvoiEnCours() || !sheet->validate() || isBlank(m_eleve.uuid))
        co_return;
    const StillShown shown(this);
    AppDatabase::NouveauMessage message;
    // A blank year is stored as none, and _lire then shows the message under every year.
    message.anneeScolaireUuid = isBlank(m_anneeUuid) ? std::nullopt : m_anneeUuid;
    message.message = sheet->message().trimmed();
    message.niveauUuid = *m_eleve.uuid;
    message.objet = sheet->objet().trimmed();
    sheet->setErreur(std::nullopt);
    // Set before the wait, so that another press meanwhile is stopped by the first check.
    sheet->setEnvoiEnCours(true);
    std::optional<QString> erreur;
    try {
        co_await AppDatabase::instance().insertMessage(message);
    } catch (...) {
        // The exception is kept as text, so that success and failure are both handled below, after
        // the try block.
        erreur = errorText(std::current_exception());
    }
    if (erreur) {
        // The form stays open with what was typed, so that the parent can try again.
        const QString texte = QStringLiteral("Échec de l'envoi du message : ") + *erreur;
        // The error goes into the form if it is still open, otherwise into a snack bar if the page
        // is still shown, and nowhere if both are gone.
        if (sheet) {
            sheet->setEnvoiEnCours(false);
            sheet->setErreur(texte);
        } else if (shown) {
            showMessage(texte, MeaningColors::failure());
        }
        co_return;
    }
    // The form is closed even if the page is no longer shown, because it lives in the window and
    // not in the page.
    if (sheet)
        sheet->fermer();
    if (!shown)
        co_return;
    // A full load, so the page returns to its first tab. The confirmation comes after it and
    // appears even if this reload fails, since the message is already stored.
    co_await _chargerDonnees();
    // Checked again because the page may also have gone during the reload.
    if (!shown)
        co_return;
    showMessage(QStringLiteral("Message envoyé à l'école"), std::nullopt);
}
