/*
 * Pulls lesson media classroom by classroom and student photos school by school, storing the media
 * as files named in media_lecon and dorvel_lecon and the photos as bytes in dorvel_eleve with a
 * marker row in dorvel_photo_eleve. Both pulls read the cursor of their scope, ask the server for
 * the rows after that stamp, note the answer in the cycle tally and handle the rows one by one.
 * Each handled row answers stored, passedOver or failed, and PullReach gathers these with the
 * stamps. The cursor is written only after the last row, so an exception in between leaves it
 * where it was. Database changes that belong together share one transaction, and a photo waiting
 * for the push wins over the server's.
 */
#include "services/sync_service.h"

#include "received/absolute_value.h"
#include "received/received_number.h"
#include "received/sync_cursors.h"
#include "received/unsent_change.h"
#include "services/api_client.h"
#include "services/list_answer.h"
#include "services/media_path_rules.h"
#include "services/request_path_segment.h"
#include "services/role_tables.h"
#include "services/sync_json.h"
#include "sqlite/sql_connection.h"
#include "store/app_database.h"
#include "store/format_error.h"
#include "store/schema_definition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace {

// A member in text form, trimmed; none when missing or null.
std::optional<QString> trimmedText(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end())
        return std::nullopt;
    const std::optional<QString> text = SyncJson::textOf(*it);
    // A member that is present but blank gives an empty text, not none, which is why callers that
    // need a value also test isEmpty().
    return text ? std::optional<QString>(text->trimmed()) : std::nullopt;
}

std::optional<qint64> intMember(const Json& row, const char* key)
{
    // Goes through ReceivedNumber, so the value used here is read the same way as the one
    // _leftBehindFor checks.
    return ReceivedNumber::member(row, key).integer();
}

// A member of a photo row that must be a text when present.
struct PhotoText {
    std::optional<QString> text;
    // Tells a member of another type from a missing one: text is none in both cases.
    bool wrongType = false;
};

PhotoText photoText(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return {};
    // Nothing is converted here: the number 12 under "uuid" gives wrongType, and the caller then
    // leaves the row behind.
    if (!it->is_string())
        return {std::nullopt, true};
    return {SyncJson::text(it->get<std::string>())};
}

QString notATextLine(const QString& table, const char* key)
{
    // The count is fixed at 1 because the caller logs one line per row and stops at the first
    // member of the wrong type.
    return QStringLiteral("Table ") + table + QStringLiteral(" : 1 ligne(s) reçue(s) refusée(s), « ")
        + QString::fromLatin1(key) + QStringLiteral(" » n’est pas un texte.");
}

QVariant orNull(const std::optional<qint64>& value)
{
    // A missing number is stored as NULL rather than 0, so the column does not show a value the
    // server never sent.
    return value ? QVariant(*value) : QVariant();
}

void logDownload(const QString& url, int status, qint64 bytes)
{
    SyncLogger::logStep(QStringLiteral("← GET ") + url + QStringLiteral(" HTTP ") + QString::number(status)
                        + QStringLiteral(" (") + QString::number(bytes) + QStringLiteral(" octet(s))."));
}

void logDownload(const QString& url, const BytesResponse& response)
{
    // An answer without a body is logged as 0 bytes.
    logDownload(url, response.statusCode, response.data ? response.data->size() : 0);
}

bool hasBytes(const BytesResponse& response)
{
    // A successful answer with an empty body counts as no picture, so an empty photo never
    // replaces a stored one.
    return response.isHttpSuccess() && response.data && !response.data->isEmpty();
}

FormatError writeError(const QString& path, const QString& reason)
{
    return FormatError(QStringLiteral("Écriture impossible du fichier ") + path + QStringLiteral(" : ") + reason);
}

// The folders that creating folder would add, deepest first.
QStringList missingFolders(const QString& folder)
{
    // With /d/a present and /d/a/b/c asked for, the answer is /d/a/b/c then /d/a/b; when the
    // folder exists, it is empty. cleanPath drops a trailing slash, without which path() would
    // answer the same folder instead of its parent.
    QStringList missing;
    QString path = QDir::cleanPath(folder);
    while (!QFileInfo::exists(path)) {
        missing.append(path);
        const QString parent = QFileInfo(path).path();
        // A root is its own parent, so a root that does not exist would otherwise loop for ever.
        if (parent == path)
            break;
        path = parent;
    }
    return missing;
}

void removeEmptyFolders(const QStringList& deepestFirst)
{
    // rmdir refuses a folder that still holds something, so one that received another file
    // meanwhile stays. A parent can only go after its child, hence the order of the list.
    for (const QString& path : deepestFirst)
        QDir().rmdir(path);
}

// The cursor moves once the list is gone through, over what the reach allows only.
QCoro::Task<void> advanceCursor(std::shared_ptr<SqlConnection> connection, QString scope, PullReach reach)
{
    // A reach of 0 gives nothing to record: the cursor is left alone and the next pull asks from
    // the same stamp.
    if (reach.stamp() > 0)
        co_await connection->execute(SyncCursors::advanceStatement(), {scope, reach.stamp()});
}

// A student's photo without a photo row was never sent.
QString unsentStudentPhotoFilter()
{
    // Needs the aliases e and pe, with pe joined by LEFT JOIN: an inner join would drop the
    // students who have a photo but no photo row. The parentheses keep the OR from escaping the
    // test on e.photo.
    return QStringLiteral("e.photo IS NOT NULL AND (pe.rowid IS NULL OR ")
        + UnsentChange::held(QStringLiteral("dorvel_photo_eleve"), QStringLiteral("pe")) + QLatin1Char(')');
}

// A student's local photo beside a pulled photo row: one waiting for the push, the row's own
// (same marker and stamp), or any other.
enum class LocalPhoto { unsent, current, other };

LocalPhoto localPhotoNow(SqliteDatabase& db, const QString& eleveUuid, const QString& photoUuid,
                         std::optional<qint64> sync)
{
    // Asked first, so a photo changed here is reported as unsent even when its row matches the
    // pulled uuid and stamp.
    const SqlRows unsent = db.query(QStringLiteral("SELECT 1 FROM dorvel_eleve e LEFT JOIN dorvel_photo_eleve pe "
                                                   "ON pe.eleve_uuid = e.uuid WHERE e.uuid = ? AND ")
                                        + unsentStudentPhotoFilter() + QStringLiteral(" LIMIT 1"),
                                    {eleveUuid});
    if (!unsent.isEmpty())
        return LocalPhoto::unsent;
    // Without a positive stamp there is nothing to compare, so the photo cannot be called current.
    if (!sync || *sync <= 0)
        return LocalPhoto::other;
    // All must agree: with stamp 40 stored, a pulled 40 for the same uuid and student is current,
    // while 41 is other and leads to a download. A photo column emptied meanwhile also gives
    // other.
    const SqlRows current = db.query(QStringLiteral("SELECT 1 FROM dorvel_photo_eleve pe JOIN dorvel_eleve e "
                                                    "ON e.uuid = pe.eleve_uuid WHERE pe.uuid = ? AND "
                                                    "pe.eleve_uuid = ? AND pe.sync = ? AND e.photo IS NOT NULL LIMIT 1"),
                                     {photoUuid, eleveUuid, *sync});
    return current.isEmpty() ? LocalPhoto::other : LocalPhoto::current;
}

using Statements = QList<std::pair<QString, QVariantList>>;

// Runs the statements in one transaction unless the student's photo waits for the push, looked
// at in that transaction so that a photo taken during the download is not replaced either;
// answers whether the photo was kept.
QCoro::Task<bool> writeUnlessUnsent(std::shared_ptr<SqlConnection> connection, QString eleveUuid,
                                    Statements statements)
{
    const bool kept = co_await connection->run([eleveUuid, statements](SqliteDatabase& db) {
        bool unsent = false;
        db.transaction([&] {
            // Only the unsent answer matters here, so the photo uuid is left empty and the stamp
            // absent. The return below leaves the transaction's lambda alone, with nothing
            // written.
            unsent = localPhotoNow(db, eleveUuid, QString(), std::nullopt) == LocalPhoto::unsent;
            if (unsent)
                return;
            for (const auto& [sql, args] : statements)
                db.execute(sql, args);
        });
        return unsent;
    });
    co_return kept;
}

const QString kPhotoKept = QStringLiteral(" conservée : photo locale en attente d'envoi.");

// Whether the medium's row holds that stamp and its file is still there.
QCoro::Task<bool> leconMediumHeld(std::shared_ptr<SqlConnection> connection, QString uuid, std::optional<qint64> stamp)
{
    // A stamp that is missing or not positive cannot show that the file on disk is the version the
    // server speaks of.
    if (!stamp || *stamp <= 0)
        co_return false;
    const SqlRows rows = co_await connection->query(
        QStringLiteral("SELECT path_media FROM media_lecon WHERE uuid = ? AND sync = ? LIMIT 1"), {uuid, *stamp});
    const QString path = rows.isEmpty() ? QString() : rows.first().textOr(QStringLiteral("path_media"));
    // The row alone is not enough: if its file has been deleted, the medium is reported as not
    // held and gets downloaded again.
    co_return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

// ---- Lesson media ----

QCoro::Task<void> SyncService::_ensureLeconMediaTable(Connection connection)
{
    // Run at the start of each media pull because the later steps read and write media_lecon.
    co_await connection->execute(SchemaDefinition::mediaLecon().createStatement());
}

// Makes one list request per classroom, each with its own cursor, so a room whose request fails is
// skipped and asked again from the same stamp while the others move on. A disk or database error
// is thrown instead and ends the pull for the remaining rooms.
QCoro::Task<void> SyncService::_pullLeconMediaSync(Connection connection, QString ecoleUuid, QString roleNom,
                                                   std::optional<QString> eleveUuid)
{
    co_await _ensureLeconMediaTable(connection);
    // A role without a table list counts as one that does not pull lessons, which decides what
    // happens to a medium whose lesson is absent.
    const bool lessonsPulled =
        RoleTables::tablesFor(roleNom).value_or(QStringList()).contains(QStringLiteral("dorvel_lecon"));
    const SqlRows rooms = co_await connection->query(
        QStringLiteral("SELECT uuid FROM dorvel_salle WHERE ecole_uuid = ? ORDER BY rowid"), {ecoleUuid});
    _logStep(QStringLiteral("PULL médias leçons ") + ecoleUuid + QStringLiteral(": ") + QString::number(rooms.size())
             + QStringLiteral(" salle(s)."));
    for (const SqlRow& room : rooms) {
        const QString salle = room.value(QStringLiteral("uuid")).toString().trimmed();
        if (salle.isEmpty())
            continue;
        const std::optional<QString> segment = RequestPathSegment::encode(salle);
        if (!segment) {
            RequestPathSegment::logUnusable(salle);
            continue;
        }
        // The scope joins school, role, child and classroom, so the progress of one role or child
        // does not move the cursor of another.
        const QString scope = SyncCursors::leconMediaScope(ecoleUuid, roleNom, eleveUuid, salle);
        const qint64 stamp = co_await _computeSalleLeconMediaSync(connection, scope);
        const QString path = QStringLiteral("/salle/") + *segment + QStringLiteral("/media?sync=") + QString::number(stamp);
        _logRequest(QStringLiteral("GET"), path);
        const JsonResponse response = co_await ApiClient::instance().get(path);
        _logResponse(QStringLiteral("GET"), path, response);
        const std::optional<Json> media = ListAnswer::of(response);
        // Noted before the early continue, so a refused or unreadable list still counts in the
        // outcome of the cycle.
        _note(response, media.has_value());
        if (!media)
            continue;
        _logStep(QStringLiteral("PULL médias leçons salle ") + salle + QStringLiteral(": ")
                 + QString::number(media->size()) + QStringLiteral(" média(s) reçu(s)."));
        PullReach reach;
        for (const Json& row : *media) {
            // Skipped before reach.add: such a row neither moves the cursor nor holds it back.
            if (!row.is_object() || trimmedText(row, "uuid").value_or(QString()).isEmpty())
                continue;
            // Read as the photos' numbers are: a stamp that cannot be stored would take the room's
            // cursor where no later medium follows it.
            const QString table = QStringLiteral("media_lecon");
            // The test stops at the first refused number, so a row with both a bad stamp and a bad
            // id is logged and counted once.
            if (_leftBehindFor(table, ReceivedNumber::member(row, "sync"))
                || _leftBehindFor(table, ReceivedNumber::member(row, "id")))
                continue;
            // A missing action means an insert. D is looked for first, so a code holding both U
            // and D deletes.
            const QString code = trimmedText(row, "action").value_or(QStringLiteral("I")).toUpper();
            PullReach::Item item = PullReach::Item::passedOver;
            if (code.contains(QLatin1Char('D'))) {
                co_await _deletePulledLeconMedia(connection, row);
                item = PullReach::Item::stored;
            } else if ((code.contains(QLatin1Char('I')) || code.contains(QLatin1Char('U')))
                       && !_leftBehindUnlessReceived(table, ReceivedNumber::member(row, "id"),
                                                     ReceivedNumber::member(row, "sync"))) {
                item = co_await _downloadAndStoreLeconMedia(connection, row, lessonsPulled);
            }
            reach.add(item, intMember(row, "sync"));
        }
        // Reached only when no row threw, so a medium that hit a disk error is listed again by a
        // later pull.
        co_await advanceCursor(connection, scope, reach);
    }
}

QCoro::Task<qint64> SyncService::_computeSalleLeconMediaSync(Connection connection, QString scope)
{
    // One scope is passed, so the lowest is simply that scope's own cursor.
    const qint64 stamp = co_await SyncCursors::lowest(*connection, {scope});
    co_return stamp;
}

// Works in an order that keeps file and rows in step: check the row and its lesson, skip a medium
// already held, download to a temporary file, move the earlier file aside, commit the new one,
// write the rows, then drop the earlier file. Passed over means the row cannot be used, failed
// means the cursor must wait for it, and local disk or database errors are thrown.
QCoro::Task<PullReach::Item> SyncService::_downloadAndStoreLeconMedia(Connection connection, Json media,
                                                                      bool lessonsPulled)
{
    const QString uuid = trimmedText(media, "uuid").value_or(QString());
    const QString lecon = trimmedText(media, "lecon_uuid").value_or(QString());
    const std::optional<qint64> range = intMember(media, "range_media");
    const std::optional<qint64> stamp = intMember(media, "sync");
    if (uuid.isEmpty() || lecon.isEmpty())
        co_return PullReach::Item::passedOver;
    const SqlRows lessons = co_await connection->query(
        QStringLiteral("SELECT ecole_uuid, annee_scolaire_uuid, salle_uuid FROM dorvel_lecon WHERE uuid = ? LIMIT 1"),
        {lecon});
    // A lesson that a later pull brings keeps its medium waiting: the cursor stays below it.
    // A role that never pulls lessons passes it over for good.
    if (lessons.isEmpty())
        co_return lessonsPulled ? PullReach::Item::failed : PullReach::Item::passedOver;

    const std::optional<QString> segment = RequestPathSegment::encode(uuid);
    if (!segment) {
        RequestPathSegment::logUnusable(uuid);
        co_return PullReach::Item::passedOver;
    }
    // Another role or child of the school, or an earlier failure, asks again for a medium
    // already here.
    if (co_await leconMediumHeld(connection, uuid, stamp))
        co_return PullReach::Item::stored;
    const QString path = QStringLiteral("/media-lecon/") + *segment + QStringLiteral("/binary");
    // Refers into lessons, which lives as long as this coroutine, so it stays valid across the
    // waits below.
    const SqlRow& lesson = lessons.first();
    // The folder comes from the lesson's own school, year and classroom as stored here, not from
    // the room whose list was asked for.
    const QString folder = MediaPathRules::targetDir(
        AppDatabase::databasesFolder(), lesson.text(QStringLiteral("ecole_uuid")),
        lesson.text(QStringLiteral("annee_scolaire_uuid")), lesson.text(QStringLiteral("salle_uuid")), lecon);
    const QString localPath = QDir(folder).filePath(MediaPathRules::fileName(trimmedText(media, "path_media"), uuid));
    // The medium goes to a temporary file beside its place as it arrives, and takes the place
    // of any earlier file only once it came whole: a cut download leaves nothing behind.
    const QStringList created = missingFolders(folder);
    // The missing folders had to be listed before this call, since afterwards none would be
    // missing and a failure could not tell which ones were new.
    if (!QDir().mkpath(folder))
        throw FormatError(QStringLiteral("Création impossible du dossier ") + folder + QLatin1Char('.'));
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        removeEmptyFolders(created);
        throw writeError(localPath, file.errorString());
    }
    _logRequest(QStringLiteral("GET"), path);
    const DownloadResponse response = co_await ApiClient::instance().download(path, file);
    logDownload(_displayUrl(path), response.statusCode, response.data.value_or(0));
    // For a download, data is the number of bytes written, not the bytes. The request is counted
    // before the disk check below, which may throw.
    _note(response, response.isHttpSuccess() && response.data.value_or(0) > 0);
    // Looked at before the HTTP status: a full disk can spoil a successful answer, and it must
    // surface as a write error rather than as a failed request.
    if (file.error() != QFileDevice::NoError) {
        // Copied first because cancelWriting replaces the error text with its own.
        const QString reason = file.errorString();
        file.cancelWriting();
        removeEmptyFolders(created);
        throw writeError(localPath, reason);
    }
    if (!response.isHttpSuccess() || response.data.value_or(0) <= 0) {
        file.cancelWriting();
        removeEmptyFolders(created);
        co_return PullReach::Item::failed;
    }
    // The earlier file of that name steps aside until the rows that name the new one are
    // written: a transaction that fails takes the new file out and puts the earlier one back.
    const QString aside = localPath + QStringLiteral(".precedent");
    const bool replaces = QFileInfo::exists(localPath);
    // QFile::rename does not overwrite, so a file left under this name by an interrupted run would
    // block the move below.
    QFile::remove(aside);
    if (replaces && !QFile::rename(localPath, aside)) {
        file.cancelWriting();
        throw writeError(localPath, QStringLiteral("le fichier précédent ne peut pas être déplacé"));
    }
    // Restores the state before the commit. The new file has to be removed first, as the rename
    // back would refuse an existing target; when there was no earlier file, the folders created
    // for this medium are removed instead.
    const auto putBack = [&] {
        QFile::remove(localPath);
        if (replaces)
            QFile::rename(aside, localPath);
        else
            removeEmptyFolders(created);
    };
    if (!file.commit()) {
        const QString reason = file.errorString();
        putBack();
        throw writeError(localPath, reason);
    }

    // The lesson never names a file that media_lecon does not hold, nor the other way round.
    const QVariantList values{uuid, orNull(intMember(media, "id")), orNull(stamp), lecon, orNull(range), localPath};
    try {
        co_await connection->run([values, lecon, range, localPath](SqliteDatabase& db) {
            db.transaction([&] {
                db.execute(QStringLiteral("INSERT OR REPLACE INTO media_lecon (uuid, id, sync, lecon_uuid, "
                                          "range_media, path_media) VALUES (?, ?, ?, ?, ?, ?)"),
                           values);
                _updateLeconMediaPathColumn(db, lecon, range, localPath);
            });
        });
    } catch (...) {
        putBack();
        throw;
    }
    // From here the rows name the new file, so the earlier one is no longer needed for a restore.
    QFile::remove(aside);
    _logStep(QStringLiteral("Média leçon ") + uuid + QStringLiteral(" enregistré localement: ") + localPath);
    co_return PullReach::Item::stored;
}

// Removes the file, the media_lecon row and the path held by the lesson. The stored row is read
// before it is deleted, because it alone knows the file's path and can supply the lesson and range
// when the server's row leaves them out.
QCoro::Task<void> SyncService::_deletePulledLeconMedia(Connection connection, Json media)
{
    const QString uuid = trimmedText(media, "uuid").value_or(QString());
    if (uuid.isEmpty())
        co_return;
    const SqlRows stored = co_await connection->query(
        QStringLiteral("SELECT path_media, lecon_uuid, range_media FROM media_lecon WHERE uuid = ? LIMIT 1"), {uuid});
    std::optional<QString> storedLecon;
    std::optional<qint64> storedRange;
    if (!stored.isEmpty()) {
        const SqlRow& row = stored.first();
        const QString filePath = row.textOr(QStringLiteral("path_media"));
        // A file already gone is no obstacle: the rows are cleared all the same.
        if (!filePath.isEmpty() && QFile::exists(filePath))
            QFile::remove(filePath);
        storedLecon = row.text(QStringLiteral("lecon_uuid"));
        // The database value takes the same route as a received number, so both ranges are read by
        // one rule.
        storedRange = ReceivedNumber::of(SyncJson::fromVariant(row.value(QStringLiteral("range_media")))).integer();
    }
    const std::optional<QString> receivedLecon = trimmedText(media, "lecon_uuid");
    const QString lecon = receivedLecon ? *receivedLecon : storedLecon.value_or(QString());
    const std::optional<qint64> receivedRange = intMember(media, "range_media");
    // The received range wins and the stored one fills the gap: with none received and 3 stored,
    // path_media_3 of the lesson is cleared.
    const std::optional<qint64> range = receivedRange ? receivedRange : storedRange;
    co_await connection->run([uuid, lecon, range](SqliteDatabase& db) {
        db.transaction([&] {
            db.execute(QStringLiteral("DELETE FROM media_lecon WHERE uuid = ?"), {uuid});
            _updateLeconMediaPathColumn(db, lecon, range, std::nullopt);
        });
    });
    _logStep(QStringLiteral("Média leçon ") + uuid + QStringLiteral(" supprimé localement."));
}

void SyncService::_updateLeconMediaPathColumn(SqliteDatabase& db, const QString& leconUuid,
                                              std::optional<qint64> range, const std::optional<QString>& path)
{
    // The lesson has columns path_media_1 to path_media_5. A range of 2 updates path_media_2; a
    // missing range, 0 or 6 changes nothing here, though the medium keeps its own row in
    // media_lecon.
    if (leconUuid.isEmpty() || !range || *range < 1 || *range > 5)
        return;
    // The column name is built from a checked range only.
    db.execute(QStringLiteral("UPDATE dorvel_lecon SET path_media_") + QString::number(*range)
                   + QStringLiteral(" = ? WHERE uuid = ?"),
               {path ? QVariant(*path) : QVariant(), leconUuid});
}

// ---- Student photos ----

QString SyncService::_unsentStudentPhotoFilter()
{
    // Gives the class the very condition localPhotoNow uses, so both agree on which photos are
    // waiting.
    return unsentStudentPhotoFilter();
}

QCoro::Task<qint64> SyncService::_computeElevePhotoSync(Connection connection, QString scope)
{
    const qint64 stamp = co_await SyncCursors::lowest(*connection, {scope});
    co_return stamp;
}

// The list holds only metadata; each picture is then fetched by its own request in
// _pullElevePhoto. A failed picture does not stop the loop, and photos stored after it are
// recognised by uuid and stamp when listed again, so they are not downloaded twice.
QCoro::Task<void> SyncService::_pullElevePhotosSync(Connection connection, QString ecoleUuid, QString roleNom,
                                                    std::optional<QString> eleveUuid)
{
    const std::optional<QString> segment = RequestPathSegment::encode(ecoleUuid);
    if (!segment) {
        RequestPathSegment::logUnusable(ecoleUuid);
        co_return;
    }
    const QString scope = SyncCursors::elevePhotosScope(ecoleUuid, roleNom, eleveUuid);
    const qint64 stamp = co_await _computeElevePhotoSync(connection, scope);
    const QString path =
        QStringLiteral("/ecole/") + *segment + QStringLiteral("/photos-eleves/sync?sync=") + QString::number(stamp);
    _logRequest(QStringLiteral("GET"), path);
    const JsonResponse response = co_await ApiClient::instance().get(path);
    _logResponse(QStringLiteral("GET"), path, response);
    const std::optional<Json> photos = ListAnswer::of(response);
    _note(response, photos.has_value());
    if (!photos)
        co_return;
    _logStep(QStringLiteral("PULL photos élèves ") + ecoleUuid + QStringLiteral(": ") + QString::number(photos->size())
             + QStringLiteral(" métadonnée(s) reçue(s)."));

    PullReach reach;
    for (const Json& row : *photos) {
        if (!row.is_object())
            continue;
        const PullReach::Item item = co_await _pullElevePhoto(connection, row);
        reach.add(item, intMember(row, "sync"));
    }
    co_await advanceCursor(connection, scope, reach);
}

// Decides one row in a fixed order: types, numbers, local photo, deletion, already current,
// download. The local photo is examined before any request, which spares a download whose result
// would be discarded.
QCoro::Task<PullReach::Item> SyncService::_pullElevePhoto(Connection connection, Json row)
{
    // A row that cannot be stored as it came is left behind alone: the photos after it go on.
    const QString table = QStringLiteral("dorvel_photo_eleve");
    const PhotoText uuid = photoText(row, "uuid");
    const PhotoText eleve = photoText(row, "eleve_uuid");
    const PhotoText action = photoText(row, "action");
    const std::pair<const char*, const PhotoText*> texts[] = {{"uuid", &uuid}, {"eleve_uuid", &eleve}, {"action", &action}};
    for (const auto& [key, member] : texts)
        if (member->wrongType) {
            _logStep(notATextLine(table, key));
            // Counted directly because the line just logged already names the reason; returning at
            // once keeps a row with several wrong members from being counted twice.
            _cycleTally.leaveBehind(1);
            co_return PullReach::Item::passedOver;
        }
    const ReceivedNumber receivedId = ReceivedNumber::member(row, "id");
    const ReceivedNumber receivedSync = ReceivedNumber::member(row, "sync");
    // A row that names no photo or no student is passed over without a log line or a count.
    if (!uuid.text || !eleve.text)
        co_return PullReach::Item::passedOver;
    if (_leftBehindFor(table, receivedId) || _leftBehindFor(table, receivedSync))
        co_return PullReach::Item::passedOver;
    const QString code = action.text.value_or(QStringLiteral("I")).toUpper();
    const std::optional<qint64> id = receivedId.integer();
    const std::optional<qint64> sync = receivedSync.integer();
    // A deletion is exempt: it stores neither id nor stamp, so it cannot leave a row that looks
    // like a change made here.
    if (!code.contains(QLatin1Char('D')) && _leftBehindUnlessReceived(table, receivedId, receivedSync))
        co_return PullReach::Item::passedOver;
    const LocalPhoto local = co_await connection->run(
        [eleve = *eleve.text, uuid = *uuid.text, sync](SqliteDatabase& db) { return localPhotoNow(db, eleve, uuid, sync); });
    // A photo taken here and not yet sent is the newer one: the push sends it over the server's.
    if (local == LocalPhoto::unsent) {
        _logStep(QStringLiteral("Photo élève ") + *eleve.text + kPhotoKept);
        // Answered as stored so that the cursor can pass this row; the local photo is to replace
        // the server's anyway.
        co_return PullReach::Item::stored;
    }
    if (code.contains(QLatin1Char('D'))) {
        // The photo row is deleted by its own uuid and the picture cleared by student, both or
        // neither. The local photo is checked again inside, since it may have changed after the
        // first look.
        const bool kept = co_await writeUnlessUnsent(
            connection, *eleve.text,
            {{QStringLiteral("DELETE FROM dorvel_photo_eleve WHERE uuid = ?"), {*uuid.text}},
             {QStringLiteral("UPDATE dorvel_eleve SET photo = NULL WHERE uuid = ?"), {*eleve.text}}});
        _logStep(QStringLiteral("Photo élève ") + *eleve.text + (kept ? kPhotoKept : QStringLiteral(" supprimée localement.")));
        co_return PullReach::Item::stored;
    }
    // Tested after the deletion on purpose: a D row carrying the stamp already held must still
    // remove the photo.
    if (local == LocalPhoto::current)
        co_return PullReach::Item::stored;
    const std::optional<QString> eleveSegment = RequestPathSegment::encode(*eleve.text);
    if (!eleveSegment) {
        RequestPathSegment::logUnusable(*eleve.text);
        co_return PullReach::Item::passedOver;
    }
    const QString photoPath = QStringLiteral("/eleve/") + *eleveSegment + QStringLiteral("/photo");
    _logRequest(QStringLiteral("GET"), photoPath);
    const BytesResponse picture = co_await ApiClient::instance().getBytes(photoPath);
    logDownload(_displayUrl(photoPath), picture);
    _note(picture, hasBytes(picture));
    // Failed rather than passed over, so the cursor waits and a later pull asks for the picture
    // again.
    if (!hasBytes(picture))
        co_return PullReach::Item::failed;
    // Marker and picture are written together, so a matching stamp in dorvel_photo_eleve can stand
    // for the picture itself when localPhotoNow looks for a current photo. If a photo was taken
    // during the download, neither is written.
    const bool kept = co_await writeUnlessUnsent(
        connection, *eleve.text,
        {{QStringLiteral("INSERT OR REPLACE INTO dorvel_photo_eleve (uuid, id, sync, eleve_uuid) VALUES (?, ?, ?, ?)"),
          {*uuid.text, orNull(id), orNull(sync), *eleve.text}},
         {QStringLiteral("UPDATE dorvel_eleve SET photo = ? WHERE uuid = ?"), {*picture.data, *eleve.text}}});
    _logStep(QStringLiteral("Photo élève ") + *eleve.text + (kept ? kPhotoKept : QStringLiteral(" enregistrée localement.")));
    co_return PullReach::Item::stored;
}
