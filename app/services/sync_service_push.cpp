/*
 * Sends local rows that hold an unsent change to the server and writes the stamps it answers with
 * back into SQLite. Buckets, bulk tables and photos follow the same path: query, build the
 * payload, post through _sendWithToken, check the answer, write back. Lists are posted whole and
 * committed once per answer, while photos go one row per request. The token flags reset by
 * _pushPhase are shared by the requests that follow, so a renewal done for one serves the rest.
 */
#include "services/sync_service.h"

#include "config/app_mode.h"
#include "received/absolute_value.h"
#include "received/unsent_change.h"
#include "services/api_client.h"
#include "services/list_answer.h"
#include "services/push_payload.h"
#include "services/push_write_back.h"
#include "services/request_path_segment.h"
#include "services/sync_json.h"
#include "sqlite/sql_connection.h"
#include "sqlite/sqlite_database.h"
#include "store/app_database.h"
#include "store/format_error.h"

#include <QFile>

namespace {

// A number or null under the key counts as missing, so an answer row with a numeric "uuid" is
// skipped by the list loops instead of throwing from get.
std::optional<QString> textMember(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        return std::nullopt;
    return SyncJson::text(it->get<std::string>());
}

std::optional<QString> nonEmptyText(const SqlRow& row, const QString& column)
{
    const QVariant value = row.value(column);
    if (value.isNull() || value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

QString SyncService::_modeLabel(_PushMode mode)
{
    return mode == _PushMode::updateSync ? QStringLiteral("création/modification") : QStringLiteral("suppression");
}

// Prefers "new_sync" and reads "sync" only when the first is absent: an answer with new_sync 12
// and sync 0 gives 12, one with sync 9 alone gives 9.
ReceivedNumber SyncService::_responseSync(const Json& row)
{
    const ReceivedNumber stamp = ReceivedNumber::member(row, "new_sync");
    return stamp.absent() ? ReceivedNumber::member(row, "sync") : stamp;
}

// Only an object under "data" is returned, as a copy that no longer depends on the response; a
// list, a text or a missing member gives nothing.
std::optional<Json> SyncService::_responseData(const JsonResponse& response)
{
    if (!response.data || !response.data->is_object())
        return std::nullopt;
    const auto data = response.data->find("data");
    if (data == response.data->end() || !data->is_object())
        return std::nullopt;
    return *data;
}

// The push phase: new, changed and deleted local rows go to the server.
QCoro::Task<void> SyncService::_pushPhase()
{
    const Connection connection = co_await AppDatabase::instance().database();
    _logStep(QStringLiteral("Phase PUSH démarrée."));
    // _sendWithToken sets these flags to limit itself to one token request and one renewal;
    // clearing them here gives each push phase a new allowance.
    _tokenAskedInPhase = false;
    _tokenRenewedInPhase = false;
    for (const PushPayload::Bucket& spec : PushPayload::buckets()) {
        // The three filters do not overlap: sync 0 is new, sync -3 with id 7 is a change, and sync
        // -3 with id -7 is a deletion.
        co_await _pushBucket(connection, _PushMode::updateSync, spec, QStringLiteral("sync = 0"));
        co_await _pushBucket(connection, _PushMode::updateSync, spec, QStringLiteral("sync < 0 AND id > 0"));
        co_await _pushBucket(connection, _PushMode::deleteAfterOk, spec, QStringLiteral("id < 0 AND sync < 0"));
    }
    co_await _pushBulkTables(connection);
    co_await _pushBinaryPhotos(connection);
    _logStep(QStringLiteral("Phase PUSH terminée."));
}

// ---- Buckets of users, schools and assignments ----

QCoro::Task<void> SyncService::_pushBucket(Connection connection, _PushMode mode, PushPayload::Bucket spec,
                                           QString filter)
{
    // The filter picks its kind among the rows that hold a change waiting for the push.
    const SqlRows rows = co_await connection->query(QStringLiteral("SELECT * FROM ")
                                                    + SqliteDatabase::quoteIdentifier(spec.table) + QStringLiteral(" WHERE ")
                                                    + UnsentChange::held(spec.table) + QStringLiteral(" AND (") + filter
                                                    + QLatin1Char(')'));
    const QString label = _modeLabel(mode);
    _logStep(QStringLiteral("PUSH ") + spec.table + QStringLiteral(" (") + label + QStringLiteral(", filtre \"")
             + filter + QStringLiteral("\"): ") + QString::number(rows.size()) + QStringLiteral(" ligne(s) locale(s)."));
    if (rows.isEmpty())
        co_return;

    Json list = Json::array();
    // The credentials are unprotected only in the JSON sent; rows keeps the values as read, and
    // PushWriteBack is given those below.
    for (const SqlRow& row : rows)
        list.push_back(SyncJson::fromRow(AppDatabase::unprotectCredentials(spec.table, row)));
    const Json body{{spec.payloadKey.toStdString(), std::move(list)}};
    // The lambda may run twice, as _sendWithToken sends again after a renewed token, so it must
    // leave body intact. Capturing by reference holds because this coroutine waits for the result
    // before its locals go.
    const JsonResponse response = co_await _sendWithToken([&]() -> QCoro::Task<JsonResponse> {
        _logRequest(QStringLiteral("POST"), spec.endpoint, body);
        JsonResponse answer = co_await ApiClient::instance().post(spec.endpoint, body);
        _logResponse(QStringLiteral("POST"), spec.endpoint, answer);
        co_return answer;
    });
    const std::optional<Json> answered = ListAnswer::of(response);
    // Noted before the early return, so that an unusable answer is recorded too; no local row is
    // touched in that case.
    _note(response, answered.has_value());
    if (!answered)
        co_return;

    SyncBatch batch;
    const PushWriteBack writeBack(spec.table, rows);
    for (const Json& row : *answered) {
        if (!row.is_object())
            continue;
        const std::optional<QString> uuid = textMember(row, "uuid");
        if (!uuid)
            continue;
        if (mode == _PushMode::deleteAfterOk) {
            writeBack.remove(batch, *uuid);
            continue;
        }
        const ReceivedNumber stamp = _responseSync(row);
        // Both tests must come before the dereference: an absent stamp has no integer to store,
        // and _leftBehindFor turns away one that cannot be stored. The row then keeps its old
        // sync.
        if (!stamp.absent() && !_leftBehindFor(spec.table, stamp))
            writeBack.setSync(batch, *uuid, *stamp.integer());
    }
    co_await batch.commit(connection);
    _logStep(QStringLiteral("PUSH ") + spec.table + QStringLiteral(" (") + label
             + QStringLiteral(") appliqué localement."));
}

// ---- Bulk tables ----

QCoro::Task<void> SyncService::_pushBulkTables(Connection connection)
{
    _logStep(QStringLiteral("PUSH bulk des tables métier démarré."));
    for (const QString& table : PushPayload::bulkTables())
        co_await _pushBulk(connection, table);
    _logStep(QStringLiteral("PUSH bulk des tables métier terminé."));
}

// Unlike _pushBucket, sends new, changed and deleted rows of a table in a single list, then tells
// deletions apart by the signs of the id and sync in each answered row.
QCoro::Task<void> SyncService::_pushBulk(Connection connection, QString table)
{
    const QString quoted = SqliteDatabase::quoteIdentifier(table);
    const SqlRows rows = co_await connection->query(QStringLiteral("SELECT * FROM ") + quoted + QStringLiteral(" WHERE ")
                                                    + UnsentChange::held(table));
    _logStep(QStringLiteral("PUSH bulk ") + table + QStringLiteral(": ") + QString::number(rows.size())
             + QStringLiteral(" ligne(s) locale(s)."));
    if (rows.isEmpty())
        co_return;

    const PushPayload::ColumnKinds kinds = PushPayload::columnKinds(
        co_await connection->query(QStringLiteral("PRAGMA table_info(") + quoted + QLatin1Char(')')));
    Json list = Json::array();
    for (const SqlRow& row : rows)
        list.push_back(PushPayload::bulkRow(row, kinds));

    const QString prefix = AppMode::instance().apiPathPrefix();
    const QString path = PushPayload::bulkEndpoint(table);
    const JsonResponse response = co_await _sendWithToken([&]() -> QCoro::Task<JsonResponse> {
        _logRequest(QStringLiteral("POST"), path, list, prefix);
        JsonResponse answer = co_await ApiClient::instance().postList(path, list, prefix);
        _logResponse(QStringLiteral("POST"), path, answer, prefix);
        co_return answer;
    });
    const std::optional<Json> answered = ListAnswer::of(response, ListAnswer::Status::optional);
    _note(response, answered.has_value());
    if (!answered)
        co_return;

    SyncBatch batch;
    const PushWriteBack writeBack(table, rows);
    for (const Json& row : *answered) {
        if (!row.is_object())
            continue;
        const std::optional<QString> uuid = textMember(row, "uuid");
        if (!uuid)
            continue;
        const ReceivedNumber id = ReceivedNumber::member(row, "id");
        const ReceivedNumber sync = ReceivedNumber::member(row, "sync");
        // An answer that cannot be stored leaves its own row unsent, not the others.
        if (_leftBehindFor(table, id) || _leftBehindFor(table, sync))
            continue;
        // An absent number counts as 0, so both must be present and negative: id -12 with sync -3
        // removes the row, while id 12 with sync -3 goes on to the stamp below.
        if (id.integer().value_or(0) < 0 && sync.integer().value_or(0) < 0) {
            writeBack.remove(batch, *uuid); // the server has taken the deletion: the tombstone can go
            continue;
        }
        // No fallback to "sync" here, unlike _responseSync: in a bulk answer that member helps to
        // recognise a deletion, so a row without "new_sync" gets no new stamp.
        const ReceivedNumber stamp = ReceivedNumber::member(row, "new_sync");
        if (!stamp.absent() && !_leftBehindFor(table, stamp))
            writeBack.setSync(batch, *uuid, *stamp.integer());
    }
    co_await batch.commit(connection);
    _logStep(QStringLiteral("PUSH bulk ") + table + QStringLiteral(" appliqué localement."));
}

// ---- Photos ----

QCoro::Task<void> SyncService::_pushBinaryPhotos(Connection connection)
{
    _logStep(QStringLiteral("PUSH photos binaires démarré."));
    co_await _pushUtilisateurPhotos(connection);
    co_await _pushEcolePhotos(connection);
    co_await _pushElevePhotos(connection);
    _logStep(QStringLiteral("PUSH photos binaires terminé."));
}

QCoro::Task<void> SyncService::_pushUtilisateurPhotos(Connection connection)
{
    co_await _pushFilePhotos(connection, QStringLiteral("dorvel_photo_utilisateur"),
                             QStringLiteral("utilisateur_uuid"), QStringLiteral("/utilisateur/"),
                             QStringLiteral("PUSH photos utilisateur: "));
}

QCoro::Task<void> SyncService::_pushEcolePhotos(Connection connection)
{
    co_await _pushFilePhotos(connection, QStringLiteral("dorvel_photo_ecole"), QStringLiteral("ecole_uuid"),
                             QStringLiteral("/ecole/"), QStringLiteral("PUSH photos école: "));
}

// The row holds the path of the image, not its bytes. Each photo is sent and committed before the
// next is read, so if a later one throws, the stamps already received stay stored.
QCoro::Task<void> SyncService::_pushFilePhotos(Connection connection, QString table, QString ownerField,
                                               QString ownerPath, QString label)
{
    const QString quoted = SqliteDatabase::quoteIdentifier(table);
    const SqlRows rows = co_await connection->query(QStringLiteral("SELECT * FROM ") + quoted + QStringLiteral(" WHERE ")
                                                    + UnsentChange::held(table));
    _logStep(label + QString::number(rows.size()) + QStringLiteral(" ligne(s) locale(s)."));
    for (const SqlRow& row : rows) {
        const std::optional<QString> owner = nonEmptyText(row, ownerField);
        const std::optional<QString> filePath = nonEmptyText(row, QStringLiteral("chemin_photo"));
        if (!owner || !filePath || !QFile::exists(*filePath))
            continue;
        QFile file(*filePath);
        // A file that exists but cannot be opened is treated differently from a missing one: the
        // exception leaves the loop and ends the push phase.
        if (!file.open(QIODevice::ReadOnly))
            throw FormatError(QStringLiteral("Lecture impossible de la photo ") + *filePath + QLatin1Char('.'));
        // The owner becomes part of the URL path, so it must fit in one segment; the form field
        // below carries the unencoded value.
        const std::optional<QString> segment = RequestPathSegment::encode(*owner);
        if (!segment) {
            RequestPathSegment::logUnusable(*owner);
            continue;
        }
        const QByteArray bytes = file.readAll();
        const JsonResponse response = co_await _postPhotoMultipart(bytes, ownerPath + *segment + QStringLiteral("/photo"),
                                                                   ownerField, *owner, row);
        const ReceivedNumber stamp = _responseSync(_responseData(response).value_or(Json()));
        _note(response, !stamp.absent());
        if (stamp.absent() || _leftBehindFor(table, stamp))
            continue;
        SyncBatch batch;
        PushWriteBack(table, {row}).setSync(batch, row.textOr(QStringLiteral("uuid")), *stamp.integer());
        co_await batch.commit(connection);
    }
}

// The image bytes sit in the student row while the sync state sits in dorvel_photo_eleve. The LEFT
// JOIN keeps students that have no such state row yet, with NULL for its columns.
QCoro::Task<void> SyncService::_pushElevePhotos(Connection connection)
{
    const SqlRows rows = co_await connection->query(
        QStringLiteral("SELECT e.uuid AS eleve_uuid, e.photo AS photo, pe.uuid AS photo_uuid, pe.id AS photo_id, "
                       "pe.sync AS photo_sync FROM dorvel_eleve e LEFT JOIN dorvel_photo_eleve pe ON pe.eleve_uuid = e.uuid "
                       "WHERE ")
        + _unsentStudentPhotoFilter() + QStringLiteral(" ORDER BY e.rowid"));
    _logStep(QStringLiteral("PUSH photos élèves: ") + QString::number(rows.size())
             + QStringLiteral(" ligne(s) locale(s)."));
    for (const SqlRow& row : rows) {
        const std::optional<QString> eleve = nonEmptyText(row, QStringLiteral("eleve_uuid"));
        const QByteArray bytes = row.value(QStringLiteral("photo")).toByteArray();
        if (!eleve || bytes.isEmpty())
            continue;
        // Renames the joined columns to the names _postPhotoMultipart reads. With no state row,
        // sync is sent as 0 and the uuid is left out of the form.
        const SqlRow marker{{"uuid", row.value(QStringLiteral("photo_uuid"))},
                            {"id", row.value(QStringLiteral("photo_id"))},
                            {"sync", row.integer(QStringLiteral("photo_sync")).value_or(0)}};
        const std::optional<QString> segment = RequestPathSegment::encode(*eleve);
        if (!segment) {
            RequestPathSegment::logUnusable(*eleve);
            continue;
        }
        const JsonResponse response = co_await _postPhotoMultipart(
            bytes, QStringLiteral("/eleve/") + *segment + QStringLiteral("/photo"), QStringLiteral("eleve_uuid"), *eleve,
            marker);
        const std::optional<Json> data = _responseData(response);
        const ReceivedNumber stamp = _responseSync(data.value_or(Json()));
        _note(response, !stamp.absent());
        if (!data)
            continue;
        const std::optional<QString> photoUuid =
            textMember(*data, "uuid") ? textMember(*data, "uuid") : nonEmptyText(row, QStringLiteral("photo_uuid"));
        if (stamp.absent() || !photoUuid)
            continue;
        const QString table = QStringLiteral("dorvel_photo_eleve");
        const ReceivedNumber answeredId = ReceivedNumber::member(*data, "id");
        if (_leftBehindFor(table, stamp) || _leftBehindFor(table, answeredId))
            continue;
        // The id comes from the answer, else from the existing state row, else from the next free
        // one, so a known photo keeps its id when the server sends none.
        std::optional<qint64> photoId = answeredId.integer();
        if (!photoId)
            photoId = row.integer(QStringLiteral("photo_id"));
        if (!photoId)
            photoId = co_await _nextAbsId(connection);
        // Even the last source can fail; the photo is then counted as left behind and the loop
        // goes on with the next student.
        if (!photoId) {
            _logStep(AppDatabase::noFreeIdText(QStringLiteral("dorvel_photo_eleve")));
            _cycleTally.leaveBehind(1);
            continue;
        }
        // The state row may not exist yet, so it is inserted rather than stamped through a
        // SyncBatch. REPLACE drops a row that clashes on a unique key, and columns not listed here
        // then fall back to their defaults.
        co_await connection->execute(
            QStringLiteral("INSERT OR REPLACE INTO dorvel_photo_eleve (uuid, id, sync, eleve_uuid) VALUES (?, ?, ?, ?)"),
            {*photoUuid, *photoId, *stamp.integer(), *eleve});
    }
}

QCoro::Task<JsonResponse> SyncService::_postPhotoMultipart(QByteArray bytes, QString path, QString ownerField,
                                                           QString ownerUuid, SqlRow row)
{
    ApiClient::TextFields fields;
    fields.append({QStringLiteral("sync"), QString::number(row.integer(QStringLiteral("sync")).value_or(0))});
    fields.append({ownerField, ownerUuid});
    const QVariant id = row.value(QStringLiteral("id"));
    // The id goes out only when the column holds a number; 5.0 stored as a real is written as "5",
    // and NULL or text leaves the field out.
    if (id.typeId() == QMetaType::LongLong || id.typeId() == QMetaType::Double)
        fields.append({QStringLiteral("id"), QString::number(id.toLongLong())});
    if (const std::optional<QString> uuid = nonEmptyText(row, QStringLiteral("uuid")))
        fields.append({QStringLiteral("uuid"), *uuid});

    // This JSON copy of the text fields serves the request log only; the image bytes are not in
    // it.
    Json payload = Json::object();
    for (const auto& [name, value] : fields)
        payload[name.toStdString()] = value.toStdString();
    ApiClient::MultipartOptions options;
    options.fileField = QStringLiteral("photo");
    options.fileBytes = bytes;
    options.filename = ownerUuid + QStringLiteral(".jpg");
    co_return co_await _sendWithToken([&]() -> QCoro::Task<JsonResponse> {
        _logRequest(QStringLiteral("POST"), path, payload);
        JsonResponse answer = co_await ApiClient::instance().postMultipart(path, fields, options);
        _logResponse(QStringLiteral("POST"), path, answer);
        co_return answer;
    });
}

// A user whose start-up refresh failed (offline then) has no token: without this, each of his
// requests would be refused until the next start, his join request and its answer among them.
QCoro::Task<JsonResponse> SyncService::_sendWithToken(_Send send, QString phase, _TokenCare care)
{
    // With any other care the check before sending is skipped and each 401 may trigger a renewal.
    const bool oncePerPhase = care == _TokenCare::oncePerPhase;
    if (oncePerPhase && !ApiClient::instance().token && !_tokenAskedInPhase) {
        _tokenAskedInPhase = true;
        _logStep(phase + QStringLiteral(" : aucun jeton, vérification."));
        // A check that succeeded earlier says nothing of a token that is no longer there.
        _tokenVerified = false;
        // The result is not examined: the request goes out even without a token. The flag was set
        // before this wait, so a failed check is not repeated by the phase's later requests.
        co_await _ensureAuthToken(co_await AppDatabase::instance().database());
    }
    JsonResponse response = co_await send();
    // In a phase where the server refuses ten requests, the first leads to a renewal and the other
    // nine return their 401 at once.
    if (response.statusCode != 401 || (oncePerPhase && _tokenRenewedInPhase))
        co_return response;
    _tokenRenewedInPhase = true;
    _logStep(phase + QStringLiteral(" : jeton refusé, nouvelle vérification."));
    _tokenVerified = false;
    // One resend at most: a second 401 is returned as it is, and when no token is obtained the
    // caller gets the first refusal.
    if (co_await _ensureAuthToken(co_await AppDatabase::instance().database()))
        response = co_await send();
    co_return response;
}

// Gives nothing when the query returns no row or no integer, which the caller treats as no free id
// left.
QCoro::Task<std::optional<qint64>> SyncService::_nextAbsId(Connection connection)
{
    const SqlRows rows = co_await connection->query(AppDatabase::nextIdQuery(QStringLiteral("dorvel_photo_eleve")));
    co_return rows.isEmpty() ? std::nullopt : rows.first().integer(QStringLiteral("next_id"));
}
