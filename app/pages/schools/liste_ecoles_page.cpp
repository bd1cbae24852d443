/*
 * Shows the user's schools and runs the actions around them. The first show starts a load and the
 * background synchronisation; a load reads rows, merges them into schools, stores list and error,
 * then redraws the body from the page's state. Coroutines test after a wait whether the page is
 * still shown before touching its members. The manual synchronisation and the wizards end in a
 * full reload, whereas rows stored by another cycle refresh the list without the loading ring.
 * Seven taps on the title lead, after confirmation, to the production switch, which ends the
 * application.
 */
#include "pages/schools/liste_ecoles_page.h"

#include "config/app_mode.h"
#include "pages/join_school/rejoindr_ecole_page.h"
#include "pages/new_school/nouvelle_ecole_page.h"
#include "pages/schools/dashboard.h"
#include "pages/schools/empty_schools_view.h"
#include "pages/schools/production_switch_dialog.h"
#include "pages/schools/tappable_title.h"
#include "pages/statistics/statistiques_ecole_page.h"
#include "platform/core/error_text.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/progress_ring.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "services/stored_rows_notice.h"
#include "services/sync_service.h"
#include "store/app_database.h"
#include "store/state_error.h"
#include "widgets/centered_content.h"
#include "widgets/responsive_scaffold.h"
#include "widgets/state_frame.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace {

// The first six taps return early and the seventh opens the confirmation.
constexpr int kTapsToSwitch = 7;

// Keys must be lower case and without outer spaces, since _parseRole normalises a name that way
// before the lookup. Accented names are listed with and without their accents because the
// comparison is exact. The map is built once, on the first call.
const std::map<QString, RoleUtilisateur>& roleNames()
{
    static const std::map<QString, RoleUtilisateur> names{
        {QStringLiteral("administrateur"), RoleUtilisateur::administrateur},
        {QStringLiteral("enseignant"), RoleUtilisateur::enseignant},
        {QStringLiteral("parent"), RoleUtilisateur::parent},
        {QStringLiteral("tuteur"), RoleUtilisateur::tuteur},
        {QStringLiteral("élève"), RoleUtilisateur::eleve},
        {QStringLiteral("eleve"), RoleUtilisateur::eleve},
        {QStringLiteral("caissier"), RoleUtilisateur::caissier},
        {QStringLiteral("préfet"), RoleUtilisateur::prefet},
        {QStringLiteral("prefet"), RoleUtilisateur::prefet},
        {QStringLiteral("inspecteur"), RoleUtilisateur::inspecteur},
        {QStringLiteral("directeur des études"), RoleUtilisateur::directeurEtudes},
        {QStringLiteral("directeur des etudes"), RoleUtilisateur::directeurEtudes},
        {QStringLiteral("directeur de discipline"), RoleUtilisateur::directeurDiscipline},
        {QStringLiteral("promoteur"), RoleUtilisateur::promoteur},
    };
    return names;
}

// Turns one database row into a school. A missing uuid throws, which makes the whole load fail
// instead of dropping the row, because the uuid is half of the key used to merge rows. Missing id
// and sync values become 0.
EcoleAvecRole ecoleFromRow(const SqlRow& row)
{
    const std::optional<QString> uuid = row.text(QStringLiteral("uuid"));
    if (!uuid)
        throw StateError(QStringLiteral("école sans uuid"));
    EcoleAvecRole ecole;
    ecole.uuid = *uuid;
    ecole.id = row.integer(QStringLiteral("id")).value_or(0);
    ecole.sync = row.integer(QStringLiteral("sync")).value_or(0);
    ecole.nom = row.textOr(QStringLiteral("nom"));
    ecole.sigle = row.textOr(QStringLiteral("sigle"));
    ecole.adresse = row.textOr(QStringLiteral("adresse"));
    ecole.devise = row.textOr(QStringLiteral("devise"));
    ecole.role = ListeEcolesPage::_parseRole(row.text(QStringLiteral("role_nom")));
    ecole.cheminPhoto = row.text(QStringLiteral("chemin_photo"));
    const std::optional<QString> date = row.text(QStringLiteral("date_affectation"));
    // The assignment date doubles as the approval mark: a missing, empty or blank date means not
    // approved.
    ecole.approuve = date && !date->trimmed().isEmpty();
    return ecole;
}

void showMessage(const QString& text, const QColor& color)
{
    // Without a messenger for the window the message is dropped.
    if (ScaffoldMessenger* messenger = ScaffoldMessenger::windowMessenger())
        messenger->showSnackBar({text, color, std::nullopt, ListeEcolesPage::kMessageMs, true});
}

// Under the button with the right edges aligned, moved left no further than the window's left edge.
QPoint menuPositionUnder(const QWidget* button, const QMenu* menu)
{
    // With the button's right edge at 300 and a menu 200 wide, the menu starts at 100. A menu 350
    // wide would start at -50 and is held at the window's left edge, here 0.
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
    const int windowLeft = button->window()->mapToGlobal(QPoint(0, 0)).x();
    return {qMax(windowLeft, corner.x() - menu->sizeHint().width()), corner.y()};
}

QToolButton* appBarButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(48, 48);
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 24px; background: transparent; }"
                                         "QToolButton:hover { background: %1; }"
                                         "QToolButton::menu-indicator { image: none; }")
                              .arg(Theme::css(Theme::colors().surfaceContainerHighest)));
    return button;
}

} // namespace

// buildAppBar must run before redrawBody, which uses the title bar's synchronise button and ring,
// and m_bodyHost must exist before a body is placed in it.
ListeEcolesPage::ListeEcolesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("listeEcolesPage"));
    auto* bodyFrame = new QWidget;
    m_bodyHost = new QVBoxLayout(bodyFrame);
    m_bodyHost->setContentsMargins(0, 0, 0, 0);
    bodyFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ResponsiveScaffold::Config config;
    config.appBar = buildAppBar();
    config.body = new CenteredContent(bodyFrame);
    config.maxContentWidth = 1100;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponsiveScaffold(config, this));
    // The listener holds a guarded pointer, so a call after the page is gone does nothing. The
    // returned number is kept to remove the listener in the destructor.
    m_modeListener = AppMode::instance().addListener([page = QPointer<ListeEcolesPage>(this)] {
        if (page)
            page->m_title->setBadgeVisible(AppMode::instance().mode() == AppModeValue::demo);
    });
    // Sets the badge for the present mode, without waiting for a change of mode.
    m_title->setBadgeVisible(AppMode::instance().mode() == AppModeValue::demo);
    redrawBody();
    // A cycle that stored rows, the periodic one included, shows in the list; the manual one
    // reloads it once it is over.
    connect(&StoredRowsNotice::instance(), &StoredRowsNotice::rowsStored, this, [this] {
        // Before the first show there is nothing to refresh, as showEvent will do the first load.
        if (m_started && !m_syncing)
            UnawaitedTask::start(relire());
    });
}

// Stops the background synchronisation only if showEvent started it; a page that was never shown
// leaves it alone.
ListeEcolesPage::~ListeEcolesPage()
{
    AppMode::instance().removeListener(m_modeListener);
    if (m_started)
        SyncService::instance().stopAffectationBackgroundSync();
}

QWidget* ListeEcolesPage::buildAppBar()
{
    auto* bar = new AppBar(QStringLiteral("Mes écoles"));
    // The bar's own title gives way to one that carries the badge and takes taps.
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    // The bar's own title is hidden, not removed, so it still counts as an item in the row. The
    // insert positions 2 and 3 below depend on what AppBar has already placed there.
    if (auto* ownTitle = bar->findChild<PlainLabel*>())
        ownTitle->hide();
    m_title = new TappableTitle(QStringLiteral("Mes écoles"), bar);
    connect(m_title, &TappableTitle::tapped, this, &ListeEcolesPage::_onTitleTap);
    row->insertWidget(2, m_title);
    // The stretch after the title pushes the action widgets to the right.
    row->insertStretch(3, 1);

    // The holder keeps its 48 by 48 place while the button and the ring take turns, so the
    // neighbouring menu button does not move.
    auto* syncHolder = new QWidget(bar);
    syncHolder->setFixedSize(48, 48);
    m_syncButton = appBarButton(syncHolder);
    m_syncButton->setObjectName(QStringLiteral("appBarSyncButton"));
    m_syncButton->setToolTip(QStringLiteral("Synchroniser maintenant"));
    m_syncButton->setIcon(MaterialIcon::icon(MaterialIcon::Kind::sync, Theme::colors().onSurfaceVariant, 24));
    connect(m_syncButton, &QToolButton::clicked, this, [this] {
        UnawaitedTask::start(_onSyncManuel());
    });
    m_syncRing = new ProgressRing(20, 2, Qt::white, syncHolder);
    m_syncRing->setFixedSize(20, 20);
    // Centres the ring by hand, as the holder has no layout: (48 - 20) / 2 = 14.
    m_syncRing->move(14, 14);
    m_syncRing->hide();
    bar->addActionWidget(syncHolder);

    auto* menuButton = appBarButton(bar);
    menuButton->setObjectName(QStringLiteral("appBarMenuButton"));
    menuButton->setIcon(MaterialIcon::icon(MaterialIcon::Kind::moreVert, Theme::colors().onSurfaceVariant, 24));
    auto* menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("appBarMenu"));
    const std::pair<_MenuAction, std::pair<MaterialIcon::Kind, QString>> entries[] = {
        {_MenuAction::nouvelle, {MaterialIcon::Kind::add, QStringLiteral("Nouvelle école")}},
        {_MenuAction::rejoindre, {MaterialIcon::Kind::link, QStringLiteral("Rejoindre école")}},
        {_MenuAction::statistiques, {MaterialIcon::Kind::barChart, QStringLiteral("Statistiques école")}},
    };
    for (const auto& [action, look] : entries) {
        QAction* item = menu->addAction(MaterialIcon::icon(look.first, Theme::colors().onSurface, 18), look.second);
        item->setObjectName(menuActionText(action));
        // The init-capture copies the action out of the structured binding, which a C++17 lambda
        // cannot capture by name.
        connect(item, &QAction::triggered, this, [this, action = action] { runMenuAction(action); });
    }
    // Opened here rather than by the button, which would hang it from its left edge, past the window's.
    connect(menuButton, &QToolButton::clicked, menu, [menuButton, menu] { menu->popup(menuPositionUnder(menuButton, menu)); });
    bar->addActionWidget(menuButton);
    return bar;
}

// Gives the text used as object name for each menu entry, so changing a string changes how the
// entry is found by name.
QString ListeEcolesPage::menuActionText(_MenuAction action)
{
    switch (action) {
    case _MenuAction::nouvelle: return QStringLiteral("_MenuAction.nouvelle");
    case _MenuAction::rejoindre: return QStringLiteral("_MenuAction.rejoindre");
    case _MenuAction::statistiques: return QStringLiteral("_MenuAction.statistiques");
    }
    return {};
}

// Single entry point for the menu, the empty view and the dashboard's buttons. The two wizards are
// coroutines started without waiting; the statistics call returns at once.
void ListeEcolesPage::runMenuAction(_MenuAction action)
{
    switch (action) {
    case _MenuAction::nouvelle: {
        UnawaitedTask::start(_onAjouterEcole());
        return;
    }
    case _MenuAction::rejoindre: {
        UnawaitedTask::start(_onRattacherEcole());
        return;
    }
    case _MenuAction::statistiques:
        _onStatistiquesEcole();
        return;
    }
}

// Case and outer spaces do not matter: " Préfet " becomes "préfet" and gives prefet. An absent or
// unknown name falls back to enseignant rather than failing.
RoleUtilisateur ListeEcolesPage::_parseRole(const std::optional<QString>& nom)
{
    if (!nom)
        return RoleUtilisateur::enseignant;
    const auto found = roleNames().find(nom->toLower().trimmed());
    return found == roleNames().end() ? RoleUtilisateur::enseignant : found->second;
}

// Reads the rows and merges those with the same uuid and role, keeping the order of first
// appearance. Rows (A, parent, pending), (A, parent, approved) and (A, caissier, pending) give two
// entries: A as an approved parent and A as a pending caissier.
QCoro::Task<QList<EcoleAvecRole>> ListeEcolesPage::_chargerEcoles()
{
    const SqlRows rows = co_await AppDatabase::instance().getEcolesAvecRole();
    QList<EcoleAvecRole> ecoles;
    ecoles.reserve(rows.size());
    // A parent of two children, or a school with two photos, gives a row each: the school shows
    // once for a role, approved when one of its assignments is.
    std::map<std::pair<QString, RoleUtilisateur>, qsizetype> placeOf;
    for (const SqlRow& row : rows) {
        EcoleAvecRole ecole = ecoleFromRow(row);
        // The size before appending is the index the new school will take. try_emplace leaves an
        // existing entry untouched, so a repeated key yields the place of the first. The indexes
        // stay valid because the list only grows at its end.
        const auto [place, nouvelle] = placeOf.try_emplace({ecole.uuid, ecole.role}, ecoles.size());
        if (nouvelle) {
            ecoles << std::move(ecole);
            continue;
        }
        EcoleAvecRole& vue = ecoles[place->second];
        vue.approuve = vue.approuve || ecole.approuve;
        // The first photo found wins; later rows can only fill a gap.
        if (!vue.cheminPhoto)
            vue.cheminPhoto = ecole.cheminPhoto;
    }
    co_return ecoles;
}

// Hiding and showing the page again neither reloads the list nor starts the synchronisation a
// second time.
void ListeEcolesPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    UnawaitedTask::start(reload());
    SyncService::instance().startAffectationBackgroundSync();
}

// Puts the loading ring up before reading, unlike relire alone, which leaves the present body in
// place until the result arrives.
QCoro::Task<void> ListeEcolesPage::reload()
{
    m_loading = true;
    redrawBody();
    co_await relire();
}

QCoro::Task<void> ListeEcolesPage::relire()
{
    const StillShown shown(this);
    // A newer load replaces this one.
    const auto result = co_await m_loads.load(_chargerEcoles());
    // Stops when the page is no longer shown or when this load was replaced. In the second case
    // m_loading is left alone, since the newer load will clear it.
    if (!shown || !result)
        co_return;
    // List and error come from the same result, so a successful read clears an earlier failure and
    // a failed one does not leave the old list behind a new error.
    m_ecoles = result->value;
    m_echec = result->failure ? std::optional<QString>(errorText(result->failure)) : std::nullopt;
    m_loading = false;
    redrawBody();
}

// Chooses the body from the state, in this order: loading, failure, no school, dashboard. Failure
// is tested before emptiness so that an unreadable list is not presented as having no school.
void ListeEcolesPage::redrawBody()
{
    redrawSyncState();
    if (m_loading) {
        setBody(StateFrame::loading());
        return;
    }
    if (m_echec) {
        setBody(new StateFrame(StateFrame::failure(QStringLiteral("Impossible de charger les écoles : ") + *m_echec),
                               StateFrame::Placement::filling()));
        return;
    }
    if (m_ecoles.isEmpty()) {
        setBody(new EmptySchoolsView([this] { runMenuAction(_MenuAction::nouvelle); },
                                     [this] { runMenuAction(_MenuAction::rejoindre); }));
        return;
    }
    SchoolsHeader::Actions actions;
    actions.nouvelleEcole = [this] { runMenuAction(_MenuAction::nouvelle); };
    actions.rejoindre = [this] { runMenuAction(_MenuAction::rejoindre); };
    // The callback stays empty during a manual cycle, which is how the dashboard is told that no
    // other can be started.
    if (!m_syncing)
        actions.synchroniser = [this] {
            UnawaitedTask::start(_onSyncManuel());
        };
    setBody(new SchoolsDashboard(m_ecoles, m_syncing, std::move(actions)));
}

// Updates the button, the ring and an existing dashboard in place, without rebuilding the body.
// With no body yet, or with another kind of body, the cast gives null and the dashboard step is
// skipped.
void ListeEcolesPage::redrawSyncState()
{
    m_syncButton->setEnabled(!m_syncing);
    m_syncButton->setVisible(!m_syncing);
    m_syncRing->setVisible(m_syncing);
    if (auto* dashboard = qobject_cast<SchoolsDashboard*>(m_body.data())) {
        std::function<void()> synchroniser;
        if (!m_syncing)
            synchroniser = [this] {
                UnawaitedTask::start(_onSyncManuel());
            };
        dashboard->setSyncing(m_syncing, std::move(synchroniser));
    }
}

void ListeEcolesPage::setBody(QWidget* body)
{
    StateFrame::replace(m_bodyHost, m_body, body);
}

QCoro::Task<void> ListeEcolesPage::_onAjouterEcole()
{
    co_await openWizard(new NouvelleEcolePage);
}

QCoro::Task<void> ListeEcolesPage::_onRattacherEcole()
{
    co_await openWizard(new RejoindrEcolePage);
}

// Takes charge of the wizard from the caller: without a navigator it is deleted here, otherwise it
// goes to push. The list is reloaded once the wizard closes, however it ended, so a cancelled
// wizard causes a reload too.
QCoro::Task<void> ListeEcolesPage::openWizard(QWidget* wizard)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        delete wizard;
        co_return;
    }
    // Taken before the wait because the page may disappear while the wizard is open.
    const StillShown shown(this);
    co_await navigator->push(wizard);
    if (!shown)
        co_return;
    co_await reload();
}

void ListeEcolesPage::_onStatistiquesEcole()
{
    if (Navigator* navigator = Navigator::of(this)) {
        // Nothing waits for the statistics page, and its closing changes nothing here.
        UnawaitedTask::start(navigator->push(new StatistiquesEcolePage));
    }
}

QCoro::Task<void> ListeEcolesPage::_onSyncManuel()
{
    if (m_syncing)
        co_return;
    const StillShown shown(this);
    // Set before the wait, so a second request during the cycle returns at once and the rowsStored
    // handler leaves the refresh to this method.
    m_syncing = true;
    redrawSyncState();
    const CycleOutcome outcome = co_await SyncService::instance().triggerAffectationSyncWithOutcome();
    if (!shown)
        co_return;
    // Cleared before the reload so that the redrawn body offers synchronisation again. The reload
    // is not awaited, and the message therefore does not wait for the list to be read.
    m_syncing = false;
    UnawaitedTask::start(reload());
    showMessage(outcome.message(), outcome.isComplete() ? MeaningColors::success() : MeaningColors::warning());
}

// Does nothing in production, as the switch goes one way. Taps add up without any time limit
// between them.
void ListeEcolesPage::_onTitleTap()
{
    if (AppMode::instance().mode() == AppModeValue::production)
        return;
    if (++m_titleTaps < kTapsToSwitch)
        return;
    // Reset before asking, so after a refusal seven new taps are needed.
    m_titleTaps = 0;
    UnawaitedTask::start(_confirmerPassageProduction());
}

// The steps are awaited one after another: confirm, stop the synchronisation, close and rename the
// database, record production mode, quit. The mode changes after the rename, so an exception from
// the rename leaves the mode as it was and the application running.
QCoro::Task<void> ListeEcolesPage::_confirmerPassageProduction()
{
    if (!co_await ProductionSwitchDialog::ask(this))
        co_return;
    // A running cycle would hold the file open, or reopen it, while it is renamed.
    co_await SyncService::instance().stopAffectationBackgroundSyncAndWait();
    co_await AppDatabase::instance().fermerEtRenommer();
    co_await AppMode::instance().activerProduction();
    QCoreApplication::exit(0);
}
