/*
 * Decides which page the user sees at startup and swaps pages in a stacked layout. The first show
 * starts a run: _refresh numbers it, and _follow awaits the outcome and replaces the splash with
 * the page for it, or with an error page if an exception arrives. Under that, the store checks,
 * the token request and the synchronisation run side by side with the minimum splash time. m_state
 * carries the run number, the loading message and the values the code-validation page needs. Since
 * the gate can go away at a suspension, code resuming after a co_await tests alive before it
 * touches members.
 */
#include "main/startup_gate.h"

#include "main/error_page.h"
#include "main/my_app.h"
#include "main/splash_page.h"
#include "pages/schools/liste_ecoles_page.h"
#include "pages/start/code_validation_page.h"
#include "pages/start/identification_page.h"
#include "platform/core/error_text.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/unawaited_task.h"
#include "services/api_client.h"
#include "services/logged_request.h"
#include "services/sync_service.h"
#include "services/verified_token.h"
#include "store/app_database.h"

#include <QStackedLayout>

#include <QTimer>

#include <qcoro/qcorotimer.h>

const QString StartupGate::kNoInternetText =
    QStringLiteral("Pas de connexion internet — les données seront chargées au prochain démarrage.");

namespace {
// The tests run left to right: data must exist before it is dereferenced and be an object before a
// key is read. A missing status yields a null Json, which does not equal "ok".
bool answersOk(const JsonResponse& response)
{
    return response.isHttpSuccess() && response.data && response.data->is_object()
           && response.data->value("status", Json()) == "ok";
}
} // namespace

StartupGate::StartupGate(AppDatabase& database, QWidget* parent) : StartupGate(database, Options{}, parent) {}

StartupGate::StartupGate(AppDatabase& database, Options options, QWidget* parent)
    : QWidget(parent), m_database(database), m_options(std::move(options)), m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("startupGate"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    // The first splash is made with the gate, so that it is built and polished with the root
    // (while the store opens) rather than when the root shows.
    m_splash = new SplashPage(QString());
    showPage(m_splash);
}

void StartupGate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        _refresh();
    }
}

void StartupGate::_refresh()
{
    // Set here too, so that a direct call before the first show keeps showEvent from starting a
    // second run.
    m_started = true;
    // A new number makes older runs stale: if run 1 is still waiting when run 2 starts, _follow(1)
    // finds 1 != 2 and shows nothing.
    const quint64 run = ++m_state.run;
    m_state.loadingMessage.clear();
    // The first run shows the splash made with the gate.
    if (run > 1) {
        m_splash = new SplashPage(QString());
        showPage(m_splash);
    }
    UnawaitedTask::start(_follow(run));
}

QCoro::Task<void> StartupGate::_follow(quint64 run)
{
    StillShown alive(this);
    std::optional<AppStartState> outcome;
    QString failure;
    try {
        outcome = co_await _loadWithMinDelay();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // alive comes first because reading m_state needs the gate to exist.
    if (!alive || run != m_state.run)
        co_return;
    if (!outcome)
        showPage(new ErrorPage(failure));
    else
        showPage(pageFor(*outcome));
}

QCoro::Task<AppStartState> StartupGate::_loadWithMinDelay()
{
    // A QCoro task starts when called, so the work already runs during the minimum. Work of 1500
    // ms against a minimum of 4000 ms ends at about 4000, work of 6000 ms at about 6000. An
    // exception stays in the task until the last co_await, so an error page also waits for the
    // minimum.
    QCoro::Task<AppStartState> tasks = _runStartupTasks();
    // A precise timer: a coarse one may end the minimum a few percent early.
    QTimer minimum;
    minimum.setTimerType(Qt::PreciseTimer);
    minimum.setSingleShot(true);
    minimum.start(m_options.minimumSplash);
    co_await minimum;
    co_return co_await std::move(tasks);
}

QCoro::Task<AppStartState> StartupGate::_runStartupTasks()
{
    StillShown alive(this);
    // The reference lives in the coroutine frame, so the later store calls do not go through this.
    AppDatabase& database = m_database;
    if (!co_await database.hasUtilisateur())
        co_return AppStartState::noUser;
    if (co_await database.needsCodeValidation()) {
        const std::optional<QString> telephone = co_await database.getUtilisateurTelephone();
        const std::optional<QString> uuid = co_await database.getUtilisateurUuid();
        const bool unreadable = co_await database.hasUnreadableCodeValidation();
        // The values are gathered in locals and stored together, ready for pageFor to read once
        // _follow resumes.
        if (alive) {
            m_state.telephone = telephone;
            m_state.uuid = uuid;
            m_state.storedCodeUnreadable = unreadable;
        }
        co_return AppStartState::needsValidation;
    }
    if (!alive)
        co_return AppStartState::ready;
    co_await _recupererToken();
    if (!alive)
        co_return AppStartState::ready;
    // The callbacks may fire after the gate is destroyed; the QPointer is then null and they do
    // nothing.
    QPointer<StartupGate> gate(this);
    co_await SyncService::instance().syncIfNeeded(
        [gate](const QString& text) {
            if (gate)
                gate->_showErrorToast(text);
        },
        [gate] {
            if (gate)
                gate->_showNoInternetToast();
        },
        [gate](const QString& text) {
            if (gate)
                gate->_setLoadingMessage(text);
        });
    if (alive)
        _setLoadingMessage(QString());
    co_return AppStartState::ready;
}

QCoro::Task<void> StartupGate::_recupererToken()
{
    StillShown alive(this);
    AppDatabase& database = m_database;
    try {
        const std::optional<QString> telephone = co_await database.getUtilisateurTelephone();
        const std::optional<QString> uuid = co_await database.getUtilisateurUuid();
        const std::optional<QString> code = co_await database.getUtilisateurCodeValidation();
        // Without all three values there is no request, and the client's present token stays.
        if (!telephone || !uuid || !code)
            co_return;
        if (alive)
            _setLoadingMessage(QStringLiteral("Authentification…"));
        Json body = Json::object();
        body["code_validation"] = code->toStdString();
        body["telephone"] = telephone->toStdString();
        body["uuid"] = uuid->toStdString();
        const JsonResponse response = co_await LoggedRequest::post(QStringLiteral("/utilisateur/verify"), body);
        if (!answersOk(response))
            co_return;
        if (const std::optional<QString> token = VerifiedToken::_extractVerifiedToken(response.data))
            ApiClient::instance().token = token;
    } catch (...) {
        // The start goes on without a fresh token; the synchronisation checks it again later.
    }
}

void StartupGate::_setLoadingMessage(const QString& message)
{
    m_state.loadingMessage = message;
    // m_splash turns null once showPage's deferred deletion has run; the message is still kept in
    // m_state.
    if (m_splash)
        m_splash->setMessage(message);
}

void StartupGate::_showErrorToast(const QString& text)
{
    ScaffoldMessenger* messenger = MyApp::scaffoldMessengerKey();
    if (!messenger)
        return;
    messenger->showSnackBar({text, MeaningColors::failure(), MaterialIcon::Kind::error, 6000, true});
}

void StartupGate::_showNoInternetToast()
{
    ScaffoldMessenger* messenger = MyApp::scaffoldMessengerKey();
    if (!messenger)
        return;
    messenger->showSnackBar({kNoInternetText, MeaningColors::noConnection(), MaterialIcon::Kind::wifiOff, 5000, true});
}

QWidget* StartupGate::pageFor(AppStartState outcome)
{
    switch (outcome) {
    case AppStartState::ready:
        return m_options.readyPage ? m_options.readyPage() : new ListeEcolesPage;
    case AppStartState::needsValidation: {
        auto* page = new CodeValidationPage(m_database, m_state.telephone.value_or(QString()),
                                            m_state.uuid.value_or(QString()), [gate = QPointer<StartupGate>(this)] {
                                                if (gate)
                                                    gate->_refresh();
                                            });
        if (m_state.storedCodeUnreadable)
            page->showStoredCodeUnreadable();
        return page;
    }
    case AppStartState::noUser:
        break;
    }
    return new IdentificationPage(m_database, [gate = QPointer<StartupGate>(this)] {
        if (gate)
            gate->_refresh();
    });
}

// The layout makes the gate the page's parent. The new page becomes current before the old one is
// taken out, so the stack is not left empty between them.
void StartupGate::showPage(QWidget* page)
{
    QWidget* old = m_page;
    m_page = page;
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    if (old) {
        m_stack->removeWidget(old);
        // The old page may be the one whose callback called _refresh; deleting it at once would
        // destroy it while its own code is still running.
        old->deleteLater();
    }
}
