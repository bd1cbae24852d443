/*
 * Fills the empty starting tables from the server and runs the synchronisation cycles.
 * syncIfNeeded downloads the reference set or the geographic set only when one of its tables is
 * empty. A cycle starts from the timer or from a trigger, and _syncRunning lets one run at a time;
 * both ways test the connectivity, then go through _runPhases, which tells the pages of stored
 * rows, to _exchangePhases, which pulls, pushes and turns _cycleTally into an outcome.
 * _tokenVerified spares another token check until it is cleared.
 */
#include "services/sync_service.h"

#include "config/server_settings.h"
#include "platform/core/error_text.h"
#include "received/absolute_value.h"
#include "received/unsent_change.h"
#include "services/action_rows.h"
#include "services/api_client.h"
#include "services/logged_request.h"
#include "services/network_exchange.h"
#include "services/stored_rows_notice.h"
#include "services/sync_json.h"
#include "sqlite/sql_connection.h"
#include "sqlite/sqlite_database.h"
#include "store/app_database.h"
#include "store/evaluation_marks.h"
#include "store/format_error.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace {

// The caller passes typeid of a caught reference, which gives the thrown type and not
// std::exception. __cxa_demangle returns memory from malloc: the name is copied into the QString
// before free, and the mangled name stands in when demangling fails.
QString typeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

std::optional<QString> nonEmptyText(const SqlRow& row, const QString& column)
{
    const QVariant value = row.value(column);
    if (value.isNull())
        return std::nullopt;
    const QString text = value.toString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The token of an answer to the token check that verified the user.
std::optional<QString> verifiedToken(const JsonResponse& response)
{
    if (!response.isHttpSuccess() || !response.data)
        return std::nullopt;
    const Json& data = *response.data;
    if (data.value("status", Json()) != "ok")
        return std::nullopt;
    const Json verified = data.value("data", Json());
    // Only the JSON boolean true passes: 1 or "true" compares unequal. The null default makes an
    // absent member fail the same test.
    if (!verified.is_object() || verified.value("verified", Json()) != true)
        return std::nullopt;
    const Json token = verified.value("token", Json());
    if (!token.is_string() || token.get<std::string>().empty())
        return std::nullopt;
    return SyncJson::text(token.get<std::string>());
}

} // namespace

// Each name is both the local table and the member of the answer that holds its rows; the order
// here is the order of insertion.
const QStringList SyncService::kReferenceTables{
    QStringLiteral("dorvel_droit"),          QStringLiteral("dorvel_section"),
    QStringLiteral("dorvel_classe"),         QStringLiteral("dorvel_cours"),
    QStringLiteral("dorvel_annee_scolaire"), QStringLiteral("dorvel_cours_classe"),
    QStringLiteral("dorvel_periode")};

const QStringList SyncService::kEtdTables{QStringLiteral("dorvel_province"), QStringLiteral("dorvel_territoire_ville"),
                                          QStringLiteral("dorvel_secteur_chafferie_commune")};

SyncService& SyncService::instance()
{
    static SyncService service;
    return service;
}

// A timer already running keeps its period: m_cyclePeriod is read only when
// startAffectationBackgroundSync creates one. The resolution timeout counts from the next
// connectivity test.
void SyncService::setDurations(std::chrono::milliseconds resolutionTimeout, std::chrono::milliseconds cyclePeriod)
{
    m_resolutionTimeout = resolutionTimeout;
    m_cyclePeriod = cyclePeriod;
}

// Stops the timer before clearing the flags, and puts back 5 seconds for a resolution and 1200
// seconds, 20 minutes, between cycles.
void SyncService::resetForTests()
{
    stopAffectationBackgroundSync();
    _syncRunning = false;
    _tokenVerified = false;
    m_resolutionTimeout = std::chrono::seconds(5);
    m_cyclePeriod = std::chrono::seconds(1200);
}

// ---- Log steps ----

QString SyncService::_displayUrl(const QString& path, const std::optional<QString>& prefix)
{
    return ApiClient::instance()._uri(path, prefix).toString(QUrl::FullyEncoded);
}

void SyncService::_logRequest(const QString& method, const QString& path, const std::optional<Json>& payload,
                              const std::optional<QString>& prefix)
{
    SyncLogger::logRequest(method, _displayUrl(path, prefix), payload);
}

void SyncService::_logResponse(const QString& method, const QString& path, const JsonResponse& response,
                               const std::optional<QString>& prefix)
{
    SyncLogger::logResponse(method, _displayUrl(path, prefix), response);
}

// The line and the tally go together here: a row only logged would be missing from the outcome the
// cycle reports.
void SyncService::_leaveBehind(const QString& table, int rows)
{
    _logStep(AbsoluteValue::refusalLine(table, rows));
    _cycleTally.leaveBehind(rows);
}

bool SyncService::_leftBehindFor(const QString& table, const ReceivedNumber& number)
{
    if (number.storableAsKey())
        return false;
    _logStep(number.leftBehindLine(table, 1));
    _cycleTally.leaveBehind(1);
    return true;
}

bool SyncService::_leftBehindUnlessReceived(const QString& table, const ReceivedNumber& id, const ReceivedNumber& sync)
{
    if (!UnsentChange::heldOnceReceived(id, sync))
        return false;
    _leaveBehindAsUnsent(table, 1);
    return true;
}

void SyncService::_leaveBehindAsUnsent(const QString& table, int rows)
{
    _logStep(UnsentChange::leftBehindLine(table, rows));
    _cycleTally.leaveBehind(rows);
}

// ---- Start-up download ----

QCoro::Task<void> SyncService::syncIfNeeded(TextCallback onError, Callback onNoInternet, TextCallback onProgress)
{
    const Connection connection = co_await AppDatabase::instance().database();
    _logStep(QStringLiteral("Vérification des données initiales."));
    const bool needsReference = co_await _anyTableEmpty(connection, kReferenceTables);
    const bool needsEtd = co_await _anyTableEmpty(connection, kEtdTables);
    Json state = Json::object();
    state["needsReference"] = needsReference;
    state["needsEtd"] = needsEtd;
    state["referenceTables"] = Json::array();
    for (const QString& table : kReferenceTables)
        state["referenceTables"].push_back(table.toStdString());
    state["etdTables"] = Json::array();
    for (const QString& table : kEtdTables)
        state["etdTables"].push_back(table.toStdString());
    _logData(QStringLiteral("État des tables initiales"), state);

    if (!needsReference && !needsEtd) {
        _logStep(QStringLiteral("Aucune synchronisation initiale nécessaire."));
        co_return;
    }
    // Tested only once something is missing: with filled tables an offline start ends above and
    // onNoInternet is not called.
    if (!co_await _hasInternetAccess()) {
        _logStep(QStringLiteral("Synchronisation initiale annulée : Internet indisponible."));
        if (onNoInternet)
            onNoInternet();
        co_return;
    }
    if (needsReference) {
        if (onProgress)
            onProgress(QStringLiteral("Chargement des données de référence…"));
        // A refused answer is reported through onError and returns normally, so the geographic set
        // is still tried; an exception ends the whole download.
        co_await _syncReferenceData(connection, onError);
    }
    if (needsEtd) {
        if (onProgress)
            onProgress(QStringLiteral("Chargement des données géographiques…"));
        co_await _syncEtdData(connection, onError);
    }
}

// The parameters are taken by value because a coroutine may outlive the caller's arguments: the
// frame keeps its own copies across each co_await. One empty table is enough for true, and so for
// the whole set to be asked for again.
QCoro::Task<bool> SyncService::_anyTableEmpty(Connection connection, QStringList tables)
{
    for (const QString& table : tables) {
        const SqlRows rows = co_await connection->query(QStringLiteral("SELECT COUNT(*) AS c FROM ")
                                                        + SqliteDatabase::quoteIdentifier(table));
        const qint64 count = rows.isEmpty() ? 0 : rows.first().integer(QStringLiteral("c")).value_or(0);
        if (count == 0)
            co_return true;
    }
    co_return false;
}

// Gives the data object of an answer whose status is "ok", or none. A failed request or another
// status is told to onError; an answer that is ok but has no data object gives none without a
// call.
std::optional<Json> SyncService::_startupListData(const JsonResponse& response, const QString& label,
                                                  const TextCallback& onError)
{
    auto report = [&](const QString& text) {
        if (onError)
            onError(text);
    };
    if (!response.isHttpSuccess() || !response.data) {
        QString text = label + QStringLiteral(" : échec HTTP ") + QString::number(response.statusCode);
        if (response.error)
            text += QStringLiteral(" — ") + SyncLogger::safeText(*response.error);
        report(text);
        return std::nullopt;
    }
    const Json& data = *response.data;
    // find on a value that is not an object gives end(), so a list as the answer is reported with
    // the status null instead of throwing.
    const auto status = data.find("status");
    if (status == data.end() || !status->is_string() || status->get<std::string>() != "ok") {
        const QString statusText = status == data.end() ? QStringLiteral("null") : SyncJson::textForm(*status);
        report(label + QStringLiteral(" : statut inattendu « ") + statusText + QStringLiteral(" »"));
        return std::nullopt;
    }
    const auto payload = data.find("data");
    if (payload == data.end() || !payload->is_object())
        return std::nullopt;
    return *payload;
}

QCoro::Task<void> SyncService::_syncReferenceData(Connection connection, TextCallback onError)
{
    const QString path = QStringLiteral("/get_reference_data");
    _logRequest(QStringLiteral("GET"), path);
    const JsonResponse response = co_await ApiClient::instance().get(path);
    _logResponse(QStringLiteral("GET"), path, response);
    const std::optional<Json> data = _startupListData(response, QStringLiteral("Référence"), onError);
    if (!data)
        co_return;
    for (const QString& table : kReferenceTables) {
        const Json rows = data->value(table.toStdString(), Json());
        _logStep(QStringLiteral("Insertion référence ") + table + QStringLiteral(": ") + QString::number(_rowCount(rows))
                 + QStringLiteral(" ligne(s) reçue(s)."));
        co_await _insertOrIgnoreAll(connection, table, rows);
    }
}

QCoro::Task<void> SyncService::_insertOrIgnoreAll(Connection connection, QString table, Json rows)
{
    if (!rows.is_array() || rows.empty()) {
        _logStep(QStringLiteral("Insertion ") + table + QStringLiteral(" ignorée : aucune ligne reçue."));
        co_return;
    }
    SyncBatch batch;
    int refused = 0;
    for (Json element : rows) {
        if (!element.is_object())
            continue;
        if (AbsoluteValue::refusesRow(element)) {
            ++refused;
            continue;
        }
        // toRow would turn action into a column of the row, so it is removed from this copy first.
        element.erase("action");
        // Credential columns are stored in the form protectCredentials gives them;
        // _ensureAuthToken has to undo it before it sends the code.
        batch.insertOrIgnore(table, AppDatabase::protectCredentials(table, SyncJson::toRow(element)));
    }
    if (refused > 0)
        _logStep(AbsoluteValue::refusalLine(table, refused));
    co_await batch.commit(connection);
    // The number said is that of the answer, refused and passed-over rows included: 10 received
    // with 2 refused still says 10.
    _logStep(QStringLiteral("Insertion ") + table + QStringLiteral(" terminée: ") + QString::number(rows.size())
             + QStringLiteral(" ligne(s) traitée(s)."));
}

QCoro::Task<void> SyncService::_syncEtdData(Connection connection, TextCallback onError)
{
    const QString path = QStringLiteral("/get_etd_data");
    _logRequest(QStringLiteral("GET"), path);
    const JsonResponse response = co_await ApiClient::instance().get(path);
    _logResponse(QStringLiteral("GET"), path, response);
    const std::optional<Json> data = _startupListData(response, QStringLiteral("Géo"), onError);
    if (!data)
        co_return;
    for (const QString& table : kEtdTables) {
        const Json actions = data->value(table.toStdString(), Json());
        _logStep(QStringLiteral("Synchronisation géographie ") + table + QStringLiteral(": ")
                 + QString::number(_rowCount(actions)) + QStringLiteral(" action(s) reçue(s)."));
        // One batch per table, committed before the next is read, so a failure on the third leaves
        // the first two stored.
        SyncBatch batch;
        // The number of refusals is dropped: they are already logged, and the tally belongs to a
        // cycle, which resets it when it starts.
        _applyActions(batch, actions, table);
        co_await batch.commit(connection);
    }
}

// ---- Action rows ----

int SyncService::_applyActions(SyncBatch& batch, const Json& received, const QString& table)
{
    if (!received.is_array()) {
        _logStep(QStringLiteral("Aucune action applicable pour ") + table + QLatin1Char('.'));
        return 0;
    }
    _logStep(QStringLiteral("Application ") + table + QStringLiteral(": ") + QString::number(received.size())
             + QStringLiteral(" action(s)."));
    // One ActionRows for the whole list, so that its refusals add up and are logged once per
    // reason instead of once per row. The count is handed back for the caller to tally.
    ActionRows rows(table);
    for (const Json& element : received)
        rows.apply(batch, element);
    return _logRefusals(rows);
}

int SyncService::_logRefusals(const ActionRows& rows)
{
    if (rows.refused() > 0)
        _logStep(AbsoluteValue::refusalLine(rows.table(), rows.refused()));
    if (rows.refusedMarks() > 0)
        _logStep(EvaluationMarks::refusalLine(rows.refusedMarks()));
    if (rows.refusedAsUnsent() > 0)
        _logStep(UnsentChange::leftBehindLine(rows.table(), rows.refusedAsUnsent()));
    return rows.refusedInAll();
}

// ---- Connectivity ----

QCoro::Task<bool> SyncService::_hasInternetAccess()
{
    const QString host = ServerSettings::host();
    _logStep(QStringLiteral("Test de connectivité vers ") + host + QLatin1Char('.'));
    const QString head = QStringLiteral("Connectivité ") + host + QStringLiteral(": ");
    if (host.isEmpty()) {
        _logStep(head + QStringLiteral("erreur adresse du serveur invalide."));
        co_return false;
    }
    NetworkExchange::Resolution resolution;
    try {
        resolution = co_await NetworkExchange::resolve(host, m_resolutionTimeout);
    } catch (const std::exception& error) {
        // A thrown error becomes resolution.error, so that it is logged and answered by the same
        // branch as one the resolver returns.
        resolution.error = QString::fromUtf8(error.what());
    }
    if (resolution.timedOut) {
        _logStep(head + QStringLiteral("erreur délai de résolution dépassé (")
                 + QString::number(m_resolutionTimeout.count()) + QStringLiteral(" ms)."));
        co_return false;
    }
    if (resolution.error) {
        _logStep(head + QStringLiteral("erreur ") + *resolution.error + QLatin1Char('.'));
        co_return false;
    }
    const bool reachable = resolution.hasAddress;
    _logStep(head + (reachable ? QStringLiteral("OK") : QStringLiteral("échec")) + QLatin1Char('.'));
    co_return reachable;
}

// ---- Cycles ----

QCoro::Task<void> SyncService::_runAffectationSyncSafe()
{
    // A tick that falls in a running cycle is dropped, not queued. The flag is set before the
    // first co_await, since another call can come in at any suspension.
    if (_syncRunning)
        co_return;
    _syncRunning = true;
    try {
        _logStep(QStringLiteral("Cycle de synchronisation arrière-plan démarré."));
        if (!co_await _hasInternetAccess()) {
            // This exit passes by the reset at the end, so it clears the flag itself; otherwise
            // all later cycles would be skipped.
            _syncRunning = false;
            co_return;
        }
        const CycleOutcome outcome = co_await _runPhases();
        // What the cycle got done, in the words "Synchroniser" would have shown.
        _logStep(outcome.isComplete() ? QStringLiteral("Cycle de synchronisation arrière-plan terminé.")
                                      : QStringLiteral("Cycle de synchronisation arrière-plan : ") + outcome.message());
    } catch (const std::exception& error) {
        _logStep(QStringLiteral("Cycle de synchronisation arrière-plan échoué: ") + errorText(error));
        // The error's type stands for its trace, on a line of the log like every other.
        _logStep(typeName(typeid(error)));
    } catch (...) {
        // Nothing may leave this coroutine as an exception: _startBackgroundCycle does not await
        // it, so no one would see the error.
        _logStep(QStringLiteral("Cycle de synchronisation arrière-plan échoué: erreur inconnue"));
    }
    _syncRunning = false;
}

void SyncService::_startBackgroundCycle()
{
    // Not awaited: the task finishes on its own and frees itself.
    auto cycle = _runAffectationSyncSafe();
    Q_UNUSED(cycle);
}

void SyncService::startAffectationBackgroundSync()
{
    if (_timer)
        return;
    // The first cycle starts now and not after a full period. The timer then ticks every
    // m_cyclePeriod, and a tick that finds a cycle still running does nothing.
    _startBackgroundCycle();
    _timer = std::make_unique<QTimer>();
    _timer->setInterval(m_cyclePeriod);
    QObject::connect(_timer.get(), &QTimer::timeout, [this] { _startBackgroundCycle(); });
    _timer->start();
}

// Only later ticks are prevented; a cycle already under way is neither cancelled nor awaited and
// clears _syncRunning when it ends.
void SyncService::stopAffectationBackgroundSync()
{
    if (_timer) {
        _timer->stop();
        _timer.reset();
    }
}

// The same run as triggerAffectationSyncWithOutcome, for callers that expect an exception: the
// error held in the outcome is thrown again here.
QCoro::Task<bool> SyncService::triggerAffectationSyncNow()
{
    const CycleOutcome outcome = co_await triggerAffectationSyncWithOutcome();
    if (outcome.error())
        std::rethrow_exception(outcome.error());
    co_return outcome.reachedServer();
}

QCoro::Task<CycleOutcome> SyncService::triggerAffectationSyncWithOutcome()
{
    if (_syncRunning)
        co_return CycleOutcome::of(CycleOutcome::Kind::notRun);
    // Taken before the connectivity test, so that a tick during the test is skipped.
    _syncRunning = true;
    CycleOutcome outcome = CycleOutcome::of(CycleOutcome::Kind::notRun);
    std::exception_ptr error;
    try {
        if (co_await _hasInternetAccess())
            outcome = co_await _runPhases();
    } catch (...) {
        // Held instead of thrown, so that the flag is cleared before the error goes back, inside
        // the outcome.
        error = std::current_exception();
    }
    _syncRunning = false;
    co_return error ? CycleOutcome::ofError(error) : outcome;
}

QCoro::Task<CycleOutcome> SyncService::_runPhases()
{
    // The open pages read again what a cycle stored, even one that a failure cut short.
    const Connection connection = co_await AppDatabase::instance().database();
    const auto written = [](SqliteDatabase& db) { return db.totalChanges(); };
    // The count of changes is compared with the one after the phases: 120 then 120 sends no
    // notice, 120 then 123 sends one.
    const qint64 writtenBefore = co_await connection->run(written);
    // co_await is not allowed in a catch handler, and the count after the phases needs one; the
    // failure is kept until the notice has gone out, then thrown again.
    std::exception_ptr failure;
    CycleOutcome outcome = CycleOutcome::of(CycleOutcome::Kind::notRun);
    try {
        outcome = co_await _exchangePhases();
    } catch (...) {
        failure = std::current_exception();
    }
    // The database may have been closed during the phases; then the count is not asked for and no
    // notice goes out.
    if (connection->isOpen()) {
        const qint64 writtenAfter = co_await connection->run(written);
        if (writtenAfter != writtenBefore)
            Q_EMIT StoredRowsNotice::instance().rowsStored();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return outcome;
}

QCoro::Task<CycleOutcome> SyncService::_exchangePhases()
{
    // Counted here and not by the network layer: the screens' own requests (pictures,
    // statistics) go on meanwhile and say nothing of this cycle.
    _cycleTally.reset();
    co_await _pullPhase();
    co_await _pushPhase();
    // With nothing to pull nor push, the token check alone tells whether the server is there.
    if (_cycleTally.sent() == 0) {
        // Cleared because _ensureAuthToken returns at once when the flag is set, and no request
        // would tell whether the server is there. Without a code, a telephone or a uuid it still
        // sends nothing.
        _tokenVerified = false;
        co_await _ensureAuthToken(co_await AppDatabase::instance().database());
    }
    const CycleOutcome outcome = CycleOutcome::ofTally(_cycleTally);
    // A name that resolves (an address typed as digits always does) says nothing of a server
    // that is down: only an answer does.
    if (outcome.kind() == CycleOutcome::Kind::unreached)
        _logStep(QStringLiteral("Synchronisation impossible : aucune requête n'a atteint le serveur."));
    else if (outcome.kind() == CycleOutcome::Kind::noCode)
        _logStep(QStringLiteral("Synchronisation impossible : aucune requête envoyée, l'utilisateur local n'a pas de "
                                "code de validation."));
    else if (outcome.kind() == CycleOutcome::Kind::incomplete)
        _logStep(outcome.message());
    co_return outcome;
}

// ---- Token check ----

QCoro::Task<bool> SyncService::_ensureAuthToken(Connection connection)
{
    if (_tokenVerified)
        co_return true;
    const SqlRows rows = co_await connection->query(QStringLiteral(
        "SELECT uuid, telephone, code_validation FROM dorvel_utilisateur WHERE type_utilisateur = 1 LIMIT 1"));
    if (rows.isEmpty())
        co_return false;
    const SqlRow user = AppDatabase::unprotectCredentials(QStringLiteral("dorvel_utilisateur"), rows.first());
    const auto uuid = nonEmptyText(user, QStringLiteral("uuid"));
    const auto telephone = nonEmptyText(user, QStringLiteral("telephone"));
    const auto code = nonEmptyText(user, QStringLiteral("code_validation"));
    if (!uuid || !telephone || !code)
        co_return false;

    Json body = Json::object();
    body["code_validation"] = code->toStdString();
    body["telephone"] = telephone->toStdString();
    body["uuid"] = uuid->toStdString();
    const JsonResponse response = co_await LoggedRequest::post(QStringLiteral("/utilisateur/verify"), std::move(body));

    const std::optional<QString> token = verifiedToken(response);
    // Noted before the test, so that an answer without a token is noted too, as unverified.
    _note(response, token.has_value());
    if (!token)
        co_return false;
    // The flag follows the token: from here on later calls return at once, and SyncLogger masks
    // this token in its lines, since masked reads it from ApiClient. A failed check returned above
    // and left the former token in place.
    ApiClient::instance().token = *token;
    _tokenVerified = true;
    co_return true;
}
