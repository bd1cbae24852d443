#pragma once

#include "received/received_number.h"
#include "services/api_response.h"
#include "services/cycle_outcome.h"
#include "services/cycle_tally.h"
#include "services/pull_reach.h"
#include "services/push_payload.h"
#include "services/sync_batch.h"
#include "services/sync_logger.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ActionRows;
class PulledListsReader;
class SqlConnection;

// Keeps the local store and the server in step: the start-up download of the reference and
// geographic lists, and the cycle (connectivity test, pull phase, push phase), one at a time,
// in the background while the schools home is shown and on request.
class SyncService {
public:
    using TextCallback = std::function<void(const QString&)>;
    using Callback = std::function<void()>;
    using Connection = std::shared_ptr<SqlConnection>;

    static SyncService& instance();

    static const QStringList kReferenceTables;
    static const QStringList kEtdTables;

    QCoro::Task<void> syncIfNeeded(TextCallback onError, Callback onNoInternet, TextCallback onProgress);
    void startAffectationBackgroundSync();
    void stopAffectationBackgroundSync();
    // False when a cycle is already running, the server cannot be reached, no request of the
    // cycle got an answer or none could be sent; an error inside the cycle reaches the caller.
    QCoro::Task<bool> triggerAffectationSyncNow();
    // The same cycle, with what it got done: complete only when every request it made succeeded.
    // Never throws: an error that ended the cycle is in the outcome.
    QCoro::Task<CycleOutcome> triggerAffectationSyncWithOutcome();

    // Shared steps of the phases.
    // Answers how many rows it refused (logged here).
    static int _applyActions(SyncBatch& batch, const Json& received, const QString& table);
    // Logs the rows refused among those applied, by reason; answers how many they are.
    static int _logRefusals(const ActionRows& rows);
    QCoro::Task<bool> _ensureAuthToken(Connection connection);
    QCoro::Task<bool> _hasInternetAccess();

    bool isSyncRunning() const { return _syncRunning; }
    bool isBackgroundSyncStarted() const { return _timer != nullptr; }
    // Tests shorten the waits; the defaults are 5 s for the resolution and 1200 s between cycles.
    void setDurations(std::chrono::milliseconds resolutionTimeout, std::chrono::milliseconds cyclePeriod);
    void resetForTests();

private:
    SyncService() = default;

    QCoro::Task<void> _runAffectationSyncSafe();
    void _startBackgroundCycle();
    static QCoro::Task<bool> _anyTableEmpty(Connection connection, QStringList tables);
    QCoro::Task<void> _syncReferenceData(Connection connection, TextCallback onError);
    QCoro::Task<void> _insertOrIgnoreAll(Connection connection, QString table, Json rows);
    QCoro::Task<void> _syncEtdData(Connection connection, TextCallback onError);
    // Shared by the two start-up lists: answers the "data" object when the answer is usable,
    // and reports a refused or unexpected answer through onError.
    std::optional<Json> _startupListData(const JsonResponse& response, const QString& label,
                                         const TextCallback& onError);

    // The two phases of a cycle, in sync_service_pull.cpp and sync_service_push.cpp.
    QCoro::Task<void> _pullPhase();
    QCoro::Task<void> _pushPhase();
    // Both phases, and what their requests got done. A cycle that stored rows says so through
    // StoredRowsNotice, even one that a failure cut short.
    QCoro::Task<CycleOutcome> _runPhases();
    QCoro::Task<CycleOutcome> _exchangePhases();
    // Each step of a cycle counts its request once, with the answer it acted on.
    template <typename T>
    void _note(const ApiResponse<T>& response, bool usable)
    {
        _cycleTally.note(response.statusCode, response.reached, usable);
    }
    // Rows of table the cycle leaves where they are, their id or stamp refused: logged once,
    // and counted so the cycle says it is incomplete.
    void _leaveBehind(const QString& table, int rows);
    // Whether a received id or stamp cannot be stored; if so its row is left behind so.
    bool _leftBehindFor(const QString& table, const ReceivedNumber& number);
    // Whether a received row to be stored with this id and stamp would hold a change waiting for
    // the push (UnsentChange): without a stamp, with one of 0 or below, or with a negative id,
    // the push would take it for a change made here. If so it is left behind alone, logged and
    // counted as the pulled table rows are.
    bool _leftBehindUnlessReceived(const QString& table, const ReceivedNumber& id, const ReceivedNumber& sync);
    // Logs and counts rows of table left behind so.
    void _leaveBehindAsUnsent(const QString& table, int rows);

    // Log steps.
    static void _logStep(const QString& text) { SyncLogger::logStep(text); }
    static void _logData(const QString& label, const Json& data) { SyncLogger::logData(label, data); }
    static QString _formatLogData(const Json& data) { return SyncLogger::formatLogData(data); }
    static QString _displayUrl(const QString& path, const std::optional<QString>& prefix = std::nullopt);
    static void _logRequest(const QString& method, const QString& path, const std::optional<Json>& payload = std::nullopt,
                            const std::optional<QString>& prefix = std::nullopt);
    static void _logResponse(const QString& method, const QString& path, const JsonResponse& response,
                             const std::optional<QString>& prefix = std::nullopt);
    static int _rowCount(const Json& value) { return value.is_array() ? static_cast<int>(value.size()) : 0; }

    std::unique_ptr<QTimer> _timer;
    bool _syncRunning = false;
    bool _tokenVerified = false;
    // What the running phase (pull or push) did for its token through _sendWithToken: asked for
    // one when there was none, renewed a refused one. Cleared at the start of each phase.
    bool _tokenAskedInPhase = false;
    bool _tokenRenewedInPhase = false;
    CycleTally _cycleTally;
    std::chrono::milliseconds m_resolutionTimeout{std::chrono::seconds(5)};
    std::chrono::milliseconds m_cyclePeriod{std::chrono::seconds(1200)};

    // ---- Pull, push, lesson media and student photos ----
public:
    // Stops the background cycle and completes once no cycle is running any more (the
    // production switch closes the database only after that).
    QCoro::Task<void> stopAffectationBackgroundSyncAndWait();

private:
    using QueryPairs = QList<std::pair<QString, QString>>;

    // Pull.
    QCoro::Task<void> _pullEcoleSync(Connection connection, QString ecoleUuid, qint64 sync);
    QCoro::Task<void> _pullAffectation(Connection connection, QString ecoleUuid, qint64 sync, QString utilisateurUuid);
    QCoro::Task<void> _pullTablesSyncForEcoles(Connection connection);
    QCoro::Task<bool> _pullTablesOfAssignment(Connection connection, QString ecoleUuid, QString roleNom,
                                              QStringList tables, std::optional<QString> eleveUuid);
    QCoro::Task<void> _pullCoutFraisSync(Connection connection, QString ecoleUuid);
    static QCoro::Task<QStringList> _fraisUuidsByEcole(Connection connection, QString ecoleUuid);
    static QCoro::Task<qint64> _computeCoutFraisSync(Connection connection, QStringList fraisUuids);
    QCoro::Task<void> _pullMessagesSync(Connection connection, QString ecoleUuid);
    static QCoro::Task<QStringList> _messageNiveauUuids(Connection connection, QString ecoleUuid);
    static QCoro::Task<qint64> _computeMessageSync(Connection connection, QStringList niveaux);
    static QString _encodeQuery(const QueryPairs& pairs);
    // One table of a pull answer, made ready for the batch (student photos left out: they
    // travel through their own calls).
    struct _PulledTable {
        QString table;
        Json actions;
        int received = 0;
    };
    // Messages: a row without "action" is an insert, and any code without "D" writes the row.
    static QCoro::Task<_PulledTable> _preparePulledTable(Connection connection, QString table, Json received,
                                                         bool messageRules = false);
    static QCoro::Task<std::optional<QString>> _localUserUuid(Connection connection);
    // The local user stays the one who registered on this machine.
    static void _keepLocalUserIdentity(SyncBatch& batch, const std::optional<QString>& localUserUuid);
    // The cursors a list's highest stamp moves, by the list's member in the answer.
    using CursorScopes = std::function<QStringList(const QString& member)>;
    // Applies the answer's lists in one transaction, with the cursors of their scopes; with
    // logReceived, each list is announced with its count first.
    // pupil: the child a parent's or tutor's pull speaks for alone.
    QCoro::Task<void> _applyPulledLists(Connection connection, PulledListsReader& lists, Json& data, bool logReceived,
                                        CursorScopes cursorScopes = {}, std::optional<QString> pupil = std::nullopt);

    // Push.
    enum class _PushMode { updateSync, deleteAfterOk };
    static QString _modeLabel(_PushMode mode);
    // The answered stamp: "new_sync", else "sync".
    static ReceivedNumber _responseSync(const Json& row);
    static std::optional<Json> _responseData(const JsonResponse& response);
    QCoro::Task<void> _pushBucket(Connection connection, _PushMode mode, PushPayload::Bucket spec, QString filter);
    QCoro::Task<void> _pushBulkTables(Connection connection);
    QCoro::Task<void> _pushBulk(Connection connection, QString table);
    QCoro::Task<void> _pushBinaryPhotos(Connection connection);
    QCoro::Task<void> _pushUtilisateurPhotos(Connection connection);
    QCoro::Task<void> _pushEcolePhotos(Connection connection);
    QCoro::Task<void> _pushFilePhotos(Connection connection, QString table, QString ownerField, QString ownerPath,
                                      QString label);
    QCoro::Task<void> _pushElevePhotos(Connection connection);
    QCoro::Task<JsonResponse> _postPhotoMultipart(QByteArray bytes, QString path, QString ownerField,
                                                  QString ownerUuid, SqlRow row);
    // How _sendWithToken looks after the token of a request.
    enum class _TokenCare {
        // With no token, one is asked for first; a token refused (401) is renewed and the request
        // sent again: each once a phase.
        oncePerPhase,
        // A token refused is renewed and the request sent again, at each refusal: the tables of
        // each school are asked for with a token checked for them.
        atEachRefusal,
    };
    // One request with a token. send logs and sends it (again after a renewal); phase names the
    // step in the log.
    using _Send = std::function<QCoro::Task<JsonResponse>()>;
    QCoro::Task<JsonResponse> _sendWithToken(_Send send, QString phase = QStringLiteral("PUSH"),
                                             _TokenCare care = _TokenCare::oncePerPhase);
    // None when the table has no id left (AppDatabase::nextId).
    static QCoro::Task<std::optional<qint64>> _nextAbsId(Connection connection);

    // Lesson media and student photos, each pulled as far as its school, role (and child) has
    // stored them.
    QCoro::Task<void> _pullLeconMediaSync(Connection connection, QString ecoleUuid, QString roleNom,
                                          std::optional<QString> eleveUuid);
    static QCoro::Task<void> _ensureLeconMediaTable(Connection connection);
    static QCoro::Task<qint64> _computeSalleLeconMediaSync(Connection connection, QString scope);
    // lessonsPulled: the role pulls lessons, so a medium whose lesson is not here yet waits for it.
    QCoro::Task<PullReach::Item> _downloadAndStoreLeconMedia(Connection connection, Json media, bool lessonsPulled);
    QCoro::Task<void> _deletePulledLeconMedia(Connection connection, Json media);
    static void _updateLeconMediaPathColumn(SqliteDatabase& db, const QString& leconUuid,
                                            std::optional<qint64> range, const std::optional<QString>& path);
    QCoro::Task<void> _pullElevePhotosSync(Connection connection, QString ecoleUuid, QString roleNom,
                                           std::optional<QString> eleveUuid);
    static QCoro::Task<qint64> _computeElevePhotoSync(Connection connection, QString scope);
    QCoro::Task<PullReach::Item> _pullElevePhoto(Connection connection, Json row);
    // The students whose photo was changed here and waits for the push (alias e: dorvel_eleve,
    // pe: its dorvel_photo_eleve rows, joined on the student).
    static QString _unsentStudentPhotoFilter();
    // ---- end of pull, push, lesson media and student photos ----
};
