/*
 * Pulls what the server holds for the local user into the SQLite store. The phase goes through
 * administered schools, then pending assignments, then the tables of each approved role with their
 * fee costs, media, messages and photos; later steps query rows that earlier ones stored, so their
 * order matters. A list request starts from a stored stamp, a reader decodes the rows as the
 * answer arrives, and once the answer's envelope is accepted the rows go into one SyncBatch
 * together with the cursor advances. An answer set aside here queues no rows and moves no cursor,
 * so a later cycle asks from the same stamp.
 */
#include "services/sync_service.h"

#include "received/sync_cursors.h"
#include "services/api_client.h"
#include "services/pulled_lists_reader.h"
#include "services/pulled_messages_reader.h"
#include "services/role_tables.h"
#include "services/sync_json.h"
#include "sqlite/sql_connection.h"
#include "sqlite/sqlite_database.h"
#include "store/app_database.h"
#include "store/format_error.h"

#include <QSet>
#include <QUrl>

#include <qcoro/qcorotimer.h>

namespace {

const QString kUtilisateur = QStringLiteral("dorvel_utilisateur");
const QString kEleve = QStringLiteral("dorvel_eleve");
// A scalar subquery meant to be pasted after "a.utilisateur_uuid = ". With no local user it yields
// NULL, the comparison is never true, and the phase's queries return no rows instead of failing.
const QString kLocalUser =
    QStringLiteral("(SELECT uuid FROM dorvel_utilisateur WHERE type_utilisateur = 1 LIMIT 1)");
// The three conditions below expect the assignment table under the alias "a". Approved and pending
// are exact complements, with NULL and the empty text both counting as no date, so an assignment
// falls under one or the other and never under both.
const QString kApproved = QStringLiteral("a.date_affectation IS NOT NULL AND a.date_affectation <> ''");
const QString kPending = QStringLiteral("(a.date_affectation IS NULL OR a.date_affectation = '')");
const QString kNotRevoked = QStringLiteral("(a.date_revocation IS NULL OR a.date_revocation = '')");
// An assignment of a school created here whose creation has not reached the server: the school
// and the assignment were never sent. The server would refuse to say anything of them; the push
// of this cycle sends them and the next cycle pulls them. "IS" keeps a NULL stamp from making the
// whole condition NULL, which NOT would not turn true.
const QString kNewSchool = QStringLiteral(
    "(a.sync IS 0 AND EXISTS (SELECT 1 FROM dorvel_ecole e WHERE e.uuid = a.ecole_uuid AND e.sync = 0))");

// The "data" member, in place, of an answer that is 2xx, an object and "status" "ok".
template <typename Response>
auto okDataOf(Response& response) -> decltype(&*response.data)
{
    // The pointer returned points inside the response, which must outlive it; from a non-const
    // response the caller may move the rows out through it. A "data" member that is JSON null
    // still gives a non-null pointer, which is why callers also test for an object or an array.
    if (!response.isHttpSuccess() || !response.data || !response.data->is_object())
        return nullptr;
    auto& body = *response.data;
    const auto status = body.find("status");
    if (status == body.end() || !status->is_string() || status->template get<std::string>() != "ok")
        return nullptr;
    const auto data = body.find("data");
    return data == body.end() ? nullptr : &*data;
}

// Why a "/sync/tables" answer that okData refused is set aside, for its log line.
QString setAsideReason(const JsonResponse& response)
{
    // The checks run from the outermost failure inwards: no answer, HTTP refusal, not JSON, not an
    // object, wrong status, wrong "data". Each one relies on those before it having passed. Final
    // full stops are cut because the caller ends its log line with its own.
    if (response.statusCode == 0) {
        QString error = response.error.value_or(QStringLiteral("aucune réponse du serveur"));
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        return error;
    }
    if (!response.isHttpSuccess()) {
        QString reason = QStringLiteral("réponse HTTP ") + QString::number(response.statusCode);
        // A refusal the server explains (401, 403 with a JSON message) says why.
        if (response.data && response.error && response.error != response.body) {
            QString message = response.error->trimmed();
            if (message.endsWith(QLatin1Char('.')))
                message.chop(1);
            reason += QStringLiteral(" : ") + message;
        }
        return reason;
    }
    // chopped(0) leaves the text whole, so an error that is empty or has no final full stop passes
    // through unchanged.
    if (!response.data)
        return response.error ? response.error->chopped(response.error->endsWith(QLatin1Char('.')) ? 1 : 0)
                              : QStringLiteral("réponse qui n'est pas du JSON");
    // The client puts any value other than an object under "data": the text tells them apart.
    const QString text = response.body.value_or(QString()).trimmed();
    // trimmed() does not remove a byte order mark, so an object preceded by one is tested for
    // separately. A missing body becomes the empty text and is reported here as not being an
    // object.
    if (!text.startsWith(QLatin1Char('{')) && !text.startsWith(QStringLiteral("\uFEFF{")))
        return QStringLiteral("réponse qui n'est pas un objet JSON");
    const Json& body = *response.data;
    const auto status = body.find("status");
    // A missing status is shown as the text form of a JSON null, which keeps it apart in the log
    // from a status that is present but different.
    if (status == body.end() || !status->is_string() || status->get<std::string>() != "ok")
        return QStringLiteral("statut « ") + SyncJson::textForm(status == body.end() ? Json() : *status)
            + QStringLiteral(" » au lieu de « ok »");
    // Reached only when the status is "ok", so what is left is a "data" member that is absent or
    // of another type.
    return QStringLiteral("« data » n'est pas un objet");
}

// Gives nothing for NULL and also for a number, which is not converted. An empty text does come
// back as a value, so callers that need a usable uuid test isEmpty() as well.
std::optional<QString> textValue(const SqlRow& row, const QString& column)
{
    const QVariant value = row.value(column);
    if (value.isNull() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// NULL counts as 0, the stamp of a row that has none yet. A real number loses its fraction, so
// 1700.9 gives 1700. Any other type throws, and nothing in this phase catches it: the exception
// leaves the phase through the awaiting caller instead of asking the server from a wrong stamp.
qint64 stampOf(const SqlRow& row, const QString& column)
{
    const QVariant value = row.value(column);
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    if (value.typeId() == QMetaType::Double)
        return static_cast<qint64>(value.toDouble());
    throw FormatError(QStringLiteral("Horodatage local invalide : ") + value.toString());
}

QStringList coutFraisScopes(const QStringList& fraisUuids)
{
    QStringList scopes;
    for (const QString& frais : fraisUuids)
        scopes.append(SyncCursors::coutFraisScope(frais));
    return scopes;
}

QStringList messagesScopes(const QStringList& niveaux)
{
    QStringList scopes;
    for (const QString& niveau : niveaux)
        scopes.append(SyncCursors::messagesScope(niveau));
    return scopes;
}

Json toJsonList(const QStringList& values)
{
    Json list = Json::array();
    for (const QString& value : values)
        list.push_back(value.toStdString());
    return list;
}

// Keeps the order of first appearance: "b", "a", "b", "" gives "b", "a". The set only answers
// whether a value was seen, so list and set must be passed together through the whole build.
void appendUnique(QStringList& list, QSet<QString>& seen, const QString& value)
{
    if (value.isEmpty() || seen.contains(value))
        return;
    seen.insert(value);
    list.append(value);
}

// The child a parent's or tutor's assignment names: its pulls are that child's alone.
std::optional<QString> scopedChild(const QString& roleNom, const std::optional<QString>& eleveUuid)
{
    // An empty uuid counts as no child, like a missing one. The request body, the cursor scope and
    // the batch all follow this decision, so they agree on whether the pull is one child's.
    if (!RoleTables::sendsChild(roleNom) || !eleveUuid || eleveUuid->isEmpty())
        return std::nullopt;
    return eleveUuid;
}

// Student photos travel through their own calls: a student row never overwrites one, and a
// row that carried nothing else is left out.
Json withoutStudentPhotos(Json rows)
{
    // The size is tested after the erase: a row of "action" and "photo" falls to 1 member and is
    // dropped, while "action", "uuid" and "photo" falls to 2 and is kept. A row that had no photo
    // is kept whatever it holds.
    Json kept = Json::array();
    for (Json& row : rows) {
        if (row.is_object() && row.contains("photo")) {
            row.erase("photo");
            if (row.size() == 1 && row.contains("action"))
                continue;
        }
        kept.push_back(std::move(row));
    }
    return kept;
}

// Each administered school with the stamp its users and assignments pull stored, not the
// highest over the school's assignments: those that a table pull brought or this installation
// pushed would skip the requests, and their users, that this pull has not brought yet.
QCoro::Task<SqlRows> withEcoleSyncSeeds(std::shared_ptr<SqlConnection> connection, SqlRows administered)
{
    // The scopes are built in row order, so scopes.at(i) belongs to administered[i]; skipping a
    // row in the first loop would shift the stamps to other schools. A school with no stored
    // cursor gets 0 from value(), which asks for everything.
    QStringList scopes;
    for (const SqlRow& row : administered)
        scopes.append(SyncCursors::ecoleAffectationsScope(row.textOr(QStringLiteral("ecole_uuid"))));
    const QHash<QString, qint64> cursors = co_await SyncCursors::read(*connection, scopes);
    for (int i = 0; i < administered.size(); ++i)
        administered[i].append(QStringLiteral("sync_seed"), cursors.value(scopes.at(i)));
    co_return administered;
}

} // namespace

// ---- Cycle control ----

QCoro::Task<void> SyncService::stopAffectationBackgroundSyncAndWait()
{
    // The stop is requested before the wait, otherwise the loop could wait on a cycle nobody has
    // asked to end. Sleeping 20 ms through the coroutine hands control back to the event loop, so
    // the running cycle can go on and clear the flag; a blocking wait on the same thread would
    // hold it up.
    stopAffectationBackgroundSync();
    while (_syncRunning)
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
}

// ---- Phase ----

// The pull phase: what the server holds for the local user comes into the store.
QCoro::Task<void> SyncService::_pullPhase()
{
    const Connection connection = co_await AppDatabase::instance().database();
    // What is known of the token is good for one phase only, so it is forgotten before the first
    // request goes out.
    _tokenVerified = false;
    _tokenAskedInPhase = false;
    _tokenRenewedInPhase = false;
    _logStep(QStringLiteral("Phase PULL démarrée."));

    // This query only feeds the log: the same condition, negated, keeps these schools out of the
    // two later queries on approved assignments. GROUP BY names a school once even when several of
    // its assignments match, in the order of its earliest row.
    const SqlRows created = co_await connection->query(
        QStringLiteral("SELECT a.ecole_uuid AS ecole_uuid FROM dorvel_affectation a WHERE a.utilisateur_uuid = ")
        + kLocalUser + QStringLiteral(" AND ") + kNewSchool
        + QStringLiteral(" GROUP BY a.ecole_uuid ORDER BY MIN(a.rowid)"));
    for (const SqlRow& row : created)
        _logStep(QStringLiteral("PULL école ") + row.textOr(QStringLiteral("ecole_uuid"))
                 + QStringLiteral(" ignorée : pas encore envoyée au serveur, la phase PUSH l'envoie."));

    // Grouping by school gives one request per school even if the user holds several administrator
    // assignments there. The role name is compared in lower case, so its spelling in the store
    // does not matter.
    SqlRows administered = co_await connection->query(
        QStringLiteral("SELECT a.ecole_uuid AS ecole_uuid "
                       "FROM dorvel_affectation a JOIN dorvel_droit d ON d.uuid = a.droit_uuid "
                       "WHERE a.utilisateur_uuid = ")
        + kLocalUser + QStringLiteral(" AND LOWER(d.nom) = 'administrateur' AND ") + kApproved
        + QStringLiteral(" AND ") + kNotRevoked + QStringLiteral(" AND NOT ") + kNewSchool
        + QStringLiteral(" GROUP BY a.ecole_uuid ORDER BY MIN(a.rowid)"));
    administered = co_await withEcoleSyncSeeds(connection, std::move(administered));
    _logData(QStringLiteral("PULL écoles administrateur"), SyncJson::fromRows(administered));
    for (const SqlRow& row : administered) {
        const auto ecole = textValue(row, QStringLiteral("ecole_uuid"));
        if (ecole && !ecole->isEmpty())
            co_await _pullEcoleSync(connection, *ecole, stampOf(row, QStringLiteral("sync_seed")));
    }

    // Queried only after the school pulls have been applied, so an assignment they have just
    // approved or revoked is no longer asked about here.
    const SqlRows pending = co_await connection->query(
        QStringLiteral("SELECT a.ecole_uuid AS ecole_uuid, a.utilisateur_uuid AS utilisateur_uuid, a.sync AS sync "
                       "FROM dorvel_affectation a WHERE a.utilisateur_uuid = ")
        + kLocalUser + QStringLiteral(" AND ") + kPending
        + QStringLiteral(" AND ") + kNotRevoked + QStringLiteral(" ORDER BY a.rowid"));
    _logData(QStringLiteral("PULL affectations en attente"), SyncJson::fromRows(pending));
    for (const SqlRow& row : pending) {
        const auto ecole = textValue(row, QStringLiteral("ecole_uuid"));
        const auto utilisateur = textValue(row, QStringLiteral("utilisateur_uuid"));
        // The sign of the stored stamp is dropped before it is sent: -42 is asked as 42. The stamp
        // is the assignment row's own, not a cursor.
        if (ecole && !ecole->isEmpty() && utilisateur && !utilisateur->isEmpty())
            co_await _pullAffectation(connection, *ecole, qAbs(stampOf(row, QStringLiteral("sync"))), *utilisateur);
    }

    // Comes last because it reads the approved assignments from the store: one approved by the
    // pulls above gets its tables in this same phase.
    co_await _pullTablesSyncForEcoles(connection);
    _logStep(QStringLiteral("Phase PULL terminée."));
}

QString SyncService::_encodeQuery(const QueryPairs& pairs)
{
    // Keys and values are encoded before they are joined, so a "&" or "=" inside a value cannot be
    // taken for a separator: "a&b" becomes "a%26b".
    QStringList encoded;
    for (const auto& [key, value] : pairs)
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=')
                       + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return encoded.join(QLatin1Char('&'));
}

// ---- Users and assignments ----

QCoro::Task<void> SyncService::_pullEcoleSync(Connection connection, QString ecoleUuid, qint64 sync)
{
    const QString path = QStringLiteral("/affectation/ecole/sync?")
        + _encodeQuery({{QStringLiteral("ecole_uuid"), ecoleUuid}, {QStringLiteral("sync"), QString::number(sync)}});
    // Declared outside the send because the decoded rows are taken from it after the answer is in.
    // It is built anew inside the lambda, so a second run of the request does not add its rows to
    // those of a refused answer.
    std::unique_ptr<PulledListsReader> lists;
    JsonResponse response = co_await _sendWithToken(
        [&]() -> QCoro::Task<JsonResponse> {
            lists = std::make_unique<PulledListsReader>(PulledListsReader::Lists{
                {QStringLiteral("utilisateurs"), kUtilisateur},
                {QStringLiteral("affectations"), QStringLiteral("dorvel_affectation")}});
            _logRequest(QStringLiteral("GET"), path);
            JsonResponse answer = co_await ApiClient::instance().getReadingLists(path, lists->reader());
            _logResponse(QStringLiteral("GET"), path, answer);
            co_return answer;
        },
        QStringLiteral("PULL"));
    Json* data = okDataOf(response);
    // Noted before the early return, so that an answer set aside is reported too.
    _note(response, data && data->is_object());
    if (!data || !data->is_object())
        co_return;
    // The stamp asked is the assignments': the users come along with theirs.
    const QString affectations = QStringLiteral("affectations");
    co_await _applyPulledLists(connection, *lists, *data, false, [&](const QString& member) {
        return member == affectations ? QStringList{SyncCursors::ecoleAffectationsScope(ecoleUuid)} : QStringList{};
    });
    _logStep(QStringLiteral("PULL école ") + ecoleUuid + QStringLiteral(" appliqué."));
}

QCoro::Task<void> SyncService::_pullAffectation(Connection connection, QString ecoleUuid, qint64 sync,
                                                QString utilisateurUuid)
{
    const QString path = QStringLiteral("/affectation?")
        + _encodeQuery({{QStringLiteral("ecole_uuid"), ecoleUuid},
                        {QStringLiteral("utilisateur_uuid"), utilisateurUuid},
                        {QStringLiteral("sync"), QString::number(sync)}});
    // A user whose start-up refresh failed has no token yet: the request would be refused.
    std::unique_ptr<PulledListsReader> lists;
    JsonResponse response = co_await _sendWithToken(
        [&]() -> QCoro::Task<JsonResponse> {
            // Here "data" is itself the list of rows, not an object of named lists, hence
            // wholeData() and the array test below.
            lists = std::make_unique<PulledListsReader>(
                PulledListsReader::wholeData(QStringLiteral("dorvel_affectation")));
            _logRequest(QStringLiteral("GET"), path);
            JsonResponse answer = co_await ApiClient::instance().getReadingLists(path, lists->reader());
            _logResponse(QStringLiteral("GET"), path, answer);
            co_return answer;
        },
        QStringLiteral("PULL"));
    Json* data = okDataOf(response);
    _note(response, data && data->is_array());
    if (!data || !data->is_array())
        co_return;
    // No cursor scopes are given, so this pull advances no cursor: the next request for the
    // assignment starts again from the stamp in its row.
    co_await _applyPulledLists(connection, *lists, *data, false);
    _logStep(QStringLiteral("PULL affectation ") + ecoleUuid + QLatin1Char('/') + utilisateurUuid
             + QStringLiteral(" appliqué."));
}

// ---- School tables by role ----

QCoro::Task<void> SyncService::_pullTablesSyncForEcoles(Connection connection)
{
    _logStep(QStringLiteral("PULL tables métier par rôle démarré."));
    // The rows are not grouped by school: a user with two roles in one school gets two pulls, each
    // with its own tables and cursors. An assignment with a negative id is left out, while one
    // without an id is kept.
    const SqlRows assignments = co_await connection->query(
        QStringLiteral("SELECT a.ecole_uuid AS ecole_uuid, LOWER(d.nom) AS role_nom, a.code AS eleve_uuid "
                       "FROM dorvel_affectation a JOIN dorvel_droit d ON d.uuid = a.droit_uuid "
                       "WHERE a.utilisateur_uuid = ")
        + kLocalUser + QStringLiteral(" AND ") + kApproved + QStringLiteral(" AND ") + kNotRevoked
        + QStringLiteral(" AND NOT ") + kNewSchool + QStringLiteral(" AND (a.id IS NULL OR a.id >= 0) ORDER BY a.rowid"));
    _logData(QStringLiteral("PULL écoles approuvées"), SyncJson::fromRows(assignments));

    for (const SqlRow& row : assignments) {
        const auto ecole = textValue(row, QStringLiteral("ecole_uuid"));
        const auto role = textValue(row, QStringLiteral("role_nom"));
        if (!ecole || ecole->isEmpty() || !role || role->isEmpty())
            continue;
        const std::optional<QStringList> tables = RoleTables::tablesFor(*role);
        // A role without a table list skips only this assignment; the loop goes on with the
        // others.
        if (!tables) {
            _logStep(QStringLiteral("PULL ignoré pour ") + *ecole + QStringLiteral(" : rôle inconnu ") + *role
                     + QLatin1Char('.'));
            continue;
        }
        const std::optional<QString> child = scopedChild(*role, textValue(row, QStringLiteral("eleve_uuid")));
        const bool applied = co_await _pullTablesOfAssignment(connection, *ecole, *role, *tables, child);
        // The pulls below choose what to ask from rows the table pull brings, such as fees, rooms
        // and pupils. When its answer was set aside they are skipped for this assignment, and the
        // next one is still tried.
        if (!applied)
            continue;
        if (tables->contains(QStringLiteral("dorvel_cout_frais")))
            co_await _pullCoutFraisSync(connection, *ecole);
        co_await _pullLeconMediaSync(connection, *ecole, *role, child);
        co_await _pullMessagesSync(connection, *ecole);
        co_await _pullElevePhotosSync(connection, *ecole, *role, child);
    }
    _logStep(QStringLiteral("PULL tables métier par rôle terminé."));
}

// Returns true only once the answer has been applied, and false when it was set aside with its
// reason logged. The caller uses this to decide whether the dependent pulls run.
QCoro::Task<bool> SyncService::_pullTablesOfAssignment(Connection connection, QString ecoleUuid, QString roleNom,
                                                       QStringList tables, std::optional<QString> eleveUuid)
{
    const QStringList requested = RoleTables::requestedTables(tables);
    const bool sendsChild = scopedChild(roleNom, eleveUuid).has_value();
    // Each table's stamp is how far this school, role and child have come, not the table's
    // highest stamp over every school and every push.
    const auto scopeOf = [=](const QString& table) {
        // The same function names the cursor when it is read for the request and when it is
        // advanced after the answer. If the two differed, the stamp asked would never move.
        // Without a child the scope carries none, even if the assignment's code holds a value.
        return SyncCursors::tablesScope(ecoleUuid, roleNom, sendsChild ? eleveUuid : std::nullopt, table);
    };
    QStringList scopes;
    for (const QString& table : requested)
        scopes.append(scopeOf(table));
    const QHash<QString, qint64> cursors = co_await SyncCursors::read(*connection, scopes);
    Json body = Json::object();
    body["ecole_uuid"] = ecoleUuid.toStdString();
    body["tables"] = Json::array();
    // A table never pulled under this scope has no entry in the hash and is sent with 0, so a
    // newly added table comes in full while the others continue from their stamps.
    for (const QString& table : requested)
        body["tables"].push_back(Json{{"table", table.toStdString()}, {"sync", cursors.value(scopeOf(table))}});
    if (sendsChild)
        body["eleve_uuid"] = eleveUuid->toStdString();

    const QString path = QStringLiteral("/sync/tables");
    // The lists are applied as they are decoded: a large answer is never held whole. A token the
    // server no longer knows (a server restored from a copy, a token revoked) is renewed and the
    // request tried again, rather than refused until the next start.
    std::unique_ptr<PulledListsReader> lists;
    JsonResponse response = co_await _sendWithToken(
        [&]() -> QCoro::Task<JsonResponse> {
            lists = std::make_unique<PulledListsReader>(requested);
            _logRequest(QStringLiteral("POST"), path, body);
            JsonResponse answer = co_await ApiClient::instance().postReadingLists(path, body, lists->reader());
            _logResponse(QStringLiteral("POST"), path, answer);
            co_return answer;
        },
        QStringLiteral("PULL tables ") + ecoleUuid, _TokenCare::atEachRefusal);
    Json* data = okDataOf(response);
    _note(response, data && data->is_object());
    if (!data || !data->is_object()) {
        _logStep(QStringLiteral("PULL tables ") + ecoleUuid + QStringLiteral(" ignoré : ") + setAsideReason(response)
                 + QLatin1Char('.'));
        co_return false;
    }

    // Each list advances its own table's cursor, not one shared by the request. The child is
    // passed on so that the batch knows the rows speak for that pupil alone.
    co_await _applyPulledLists(connection, *lists, *data, true,
                               [&](const QString& table) { return QStringList{scopeOf(table)}; },
                               sendsChild ? eleveUuid : std::nullopt);
    _logStep(QStringLiteral("PULL tables métier appliqué pour ") + ecoleUuid + QStringLiteral(" (") + roleNom
             + QStringLiteral(")."));
    co_return true;
}

// ---- Applying pulled rows ----

// Student photos come out of their rows here; the columns a row does not carry keep their
// local value through the batch's upsert.
QCoro::Task<SyncService::_PulledTable> SyncService::_preparePulledTable(Connection connection, QString table,
                                                                        Json received, bool messageRules)
{
    Q_UNUSED(connection);
    Q_UNUSED(messageRules);
    // Counted before the rows are moved and before the photo filter, so the log tells what the
    // server sent: of 5 rows where 2 held only a photo, 5 are received and 3 go on to be applied.
    const int count = _rowCount(received);
    _PulledTable pulled{table, std::move(received), count};
    if (table == kEleve && pulled.actions.is_array())
        pulled.actions = withoutStudentPhotos(std::move(pulled.actions));
    co_return pulled;
}

QCoro::Task<std::optional<QString>> SyncService::_localUserUuid(Connection connection)
{
    const SqlRows rows = co_await connection->query(
        QStringLiteral("SELECT uuid FROM dorvel_utilisateur WHERE type_utilisateur = 1 LIMIT 1"));
    co_return rows.isEmpty() ? std::nullopt : textValue(rows.first(), QStringLiteral("uuid"));
}

// Pulled user rows may touch type_utilisateur, so these statements must be queued after them. The
// flag is first taken from any other user, then given to the local one. When there was no local
// user before the pull, nobody keeps the flag, so a pulled row cannot become the local user.
void SyncService::_keepLocalUserIdentity(SyncBatch& batch, const std::optional<QString>& localUserUuid)
{
    if (!localUserUuid) {
        batch.execute(QStringLiteral("UPDATE dorvel_utilisateur SET type_utilisateur = 0 WHERE type_utilisateur = 1"));
        return;
    }
    batch.execute(
        QStringLiteral("UPDATE dorvel_utilisateur SET type_utilisateur = 0 WHERE type_utilisateur = 1 AND uuid <> ?"),
        {*localUserUuid});
    batch.execute(QStringLiteral("UPDATE dorvel_utilisateur SET type_utilisateur = 1 WHERE uuid = ?"),
                  {*localUserUuid});
}

// The lists the reader took come with their statements ready; any other member (not a list)
// goes the way of a decoded one. With logReceived, each list is announced with its count first.
QCoro::Task<void> SyncService::_applyPulledLists(Connection connection, PulledListsReader& lists, Json& data,
                                                 bool logReceived, CursorScopes cursorScopes,
                                                 std::optional<QString> pupil)
{
    bool touchesUsers = false;
    for (const auto& [member, table] : lists.lists())
        touchesUsers = touchesUsers || table == kUtilisateur;
    // Read before the batch is committed: afterwards the flag in the store could already be the
    // one a pulled row brought. Pulls without a user list skip the query.
    const std::optional<QString> localUser =
        touchesUsers ? co_await _localUserUuid(connection) : std::optional<QString>();

    SyncBatch batch;
    if (pupil)
        batch.speaksForPupil(*pupil);
    for (const auto& [member, table] : lists.lists()) {
        if (lists.took(member)) {
            if (logReceived)
                _logStep(QStringLiteral("PULL table ") + table + QStringLiteral(": ")
                         + QString::number(lists.received(member)) + QStringLiteral(" action(s) reçue(s)."));
            _logStep(QStringLiteral("Application ") + table + QStringLiteral(": ")
                     + QString::number(lists.applicable(member)) + QStringLiteral(" action(s)."));
            // The refusals are logged and tallied while the reader still holds the list's
            // statements, before moveTo() hands them to the batch.
            _cycleTally.leaveBehind(_logRefusals(*lists.rows(member)));
            lists.moveTo(batch, member);
            // The cursor advance is queued behind the rows it accounts for, in the same batch. An
            // empty list has no stamp above 0 and leaves the cursor where it is, as does a call
            // made without scopes.
            if (const qint64 stamp = lists.highestStamp(member); stamp > 0 && cursorScopes)
                for (const QString& scope : cursorScopes(member))
                    batch.execute(SyncCursors::advanceStatement(), {scope, stamp});
            continue;
        }
        // For a list the reader did not take. A member absent from "data" stays a JSON null and
        // goes through the same preparation. This path advances no cursor.
        Json received;
        if (member == QLatin1String(PulledListsReader::kWholeData))
            received = std::move(data);
        else if (const auto list = data.find(member.toStdString()); list != data.end())
            received = std::move(*list);
        const _PulledTable pulled = co_await _preparePulledTable(connection, table, std::move(received));
        if (logReceived)
            _logStep(QStringLiteral("PULL table ") + pulled.table + QStringLiteral(": ")
                     + QString::number(pulled.received) + QStringLiteral(" action(s) reçue(s)."));
        _cycleTally.leaveBehind(_applyActions(batch, pulled.actions, pulled.table));
    }
    if (touchesUsers)
        _keepLocalUserIdentity(batch, localUser);
    // One commit covers the lists, the cursors and the local user's flag. keepUnsent is there for
    // local changes that have not been pushed yet.
    co_await batch.commit(connection, SyncBatch::LocalChanges::keepUnsent);
}

// ---- Fee costs ----

QCoro::Task<QStringList> SyncService::_fraisUuidsByEcole(Connection connection, QString ecoleUuid)
{
    const SqlRows rows = co_await connection->query(
        QStringLiteral("SELECT uuid FROM dorvel_frais WHERE ecole_uuid = ? AND uuid IS NOT NULL AND TRIM(uuid) <> '' "
                       "ORDER BY rowid"),
        {ecoleUuid});
    QStringList uuids;
    QSet<QString> seen;
    // Trimmed before the duplicate test, so " x " and "x" make one entry.
    for (const SqlRow& row : rows)
        appendUnique(uuids, seen, row.textOr(QStringLiteral("uuid")).trimmed());
    co_return uuids;
}

// A fee that came with a later pull has a cursor of its own: its earlier costs still come.
QCoro::Task<qint64> SyncService::_computeCoutFraisSync(Connection connection, QStringList fraisUuids)
{
    // One stamp serves the whole request, so it has to be the one of the fee that is least far
    // along: with cursors at 300 and 120 it asks from 120. Costs the first fee already has may
    // come again, but none of the second's are missed.
    const qint64 stamp = co_await SyncCursors::lowest(*connection, coutFraisScopes(fraisUuids));
    co_return stamp;
}

QCoro::Task<void> SyncService::_pullCoutFraisSync(Connection connection, QString ecoleUuid)
{
    // The fees come from the store, where the table pull that ran just before has put this
    // school's new ones. With none, there is nothing to name in the request.
    const QStringList frais = co_await _fraisUuidsByEcole(connection, ecoleUuid);
    if (frais.isEmpty()) {
        _logStep(QStringLiteral("PULL cout_frais ") + ecoleUuid + QStringLiteral(" ignoré : aucun frais local."));
        co_return;
    }
    const qint64 stamp = co_await _computeCoutFraisSync(connection, frais);
    const Json body{{"frais_uuid", toJsonList(frais)}, {"sync", stamp}};
    const QString path = QStringLiteral("/cout-frais/sync");
    _logRequest(QStringLiteral("POST"), path, body);
    PulledListsReader lists(PulledListsReader::wholeData(QStringLiteral("dorvel_cout_frais")));
    JsonResponse response = co_await ApiClient::instance().postReadingLists(path, body, lists.reader());
    _logResponse(QStringLiteral("POST"), path, response);
    Json* data = okDataOf(response);
    _note(response, data && data->is_array());
    if (!data || !data->is_array())
        co_return;
    // The answer holds every listed fee's costs beyond the stamp asked: each fee has come as far.
    co_await _applyPulledLists(connection, lists, *data, true,
                               [&](const QString&) { return coutFraisScopes(frais); });
    _logStep(QStringLiteral("PULL cout_frais ") + ecoleUuid + QStringLiteral(" appliqué."));
}

// ---- Messages ----

QCoro::Task<QStringList> SyncService::_messageNiveauUuids(Connection connection, QString ecoleUuid)
{
    // Messages are addressed to a level: the school itself, a section, a room or a pupil. The
    // queries share the alias "v" and a single parameter, the school's uuid, so one loop runs them
    // all.
    const QStringList queries = {
        QStringLiteral("SELECT uuid AS v FROM dorvel_ecole WHERE uuid = ?"),
        QStringLiteral("SELECT uuid AS v FROM dorvel_section_ecole WHERE ecole_uuid = ? ORDER BY rowid"),
        QStringLiteral("SELECT uuid AS v FROM dorvel_salle WHERE ecole_uuid = ? ORDER BY rowid"),
        QStringLiteral("SELECT DISTINCT eleve_uuid AS v FROM dorvel_eleve_salle_annee "
                       "WHERE ecole_uuid = ? AND eleve_uuid IS NOT NULL"),
    };
    QStringList niveaux;
    QSet<QString> seen;
    for (const QString& sql : queries) {
        const SqlRows rows = co_await connection->query(sql, {ecoleUuid});
        for (const SqlRow& row : rows)
            if (const auto value = textValue(row, QStringLiteral("v")))
                appendUnique(niveaux, seen, *value);
    }
    co_return niveaux;
}

// A level that came with a later pull (a new pupil, a new room) has a cursor of its own.
QCoro::Task<qint64> SyncService::_computeMessageSync(Connection connection, QStringList niveaux)
{
    const qint64 stamp = co_await SyncCursors::lowest(*connection, messagesScopes(niveaux));
    co_return stamp;
}

QCoro::Task<void> SyncService::_pullMessagesSync(Connection connection, QString ecoleUuid)
{
    const QString head = QStringLiteral("PULL messages ") + ecoleUuid;
    // This request does not go through _sendWithToken, so the token is obtained first, and without
    // one the pull is skipped and logged.
    if (!co_await _ensureAuthToken(connection)) {
        _logStep(head + QStringLiteral(" ignoré : token indisponible."));
        co_return;
    }
    const QStringList niveaux = co_await _messageNiveauUuids(connection, ecoleUuid);
    if (niveaux.isEmpty()) {
        _logStep(head + QStringLiteral(" ignoré : aucun niveau local."));
        co_return;
    }
    const qint64 stamp = co_await _computeMessageSync(connection, niveaux);
    const Json body{{"sync", stamp}, {"niveau_uuid", toJsonList(niveaux)}};
    const QString path = QStringLiteral("/message/sync");
    _logRequest(QStringLiteral("POST"), path, body);
    // The rows become statements as they are decoded: the list is never held as a value.
    PulledMessagesReader messages;
    const JsonResponse response = co_await ApiClient::instance().postReadingLists(path, body, messages.reader());
    _logResponse(QStringLiteral("POST"), path, response);
    // okDataOf is not used here because it would hide why the server said no: a 2xx object whose
    // status is not "ok" goes on to the end of the method, where its message is logged.
    if (!response.isHttpSuccess() || !response.data || !response.data->is_object()) {
        _note(response, false);
        co_return;
    }

    const Json& answer = *response.data;
    const auto status = answer.find("status");
    if (status != answer.end() && status->is_string() && status->get<std::string>() == "ok") {
        const auto rows = answer.find("data");
        // The rows themselves are in the reader; "data" is looked at only to confirm that the
        // answer has the expected form before anything is stored.
        _note(response, rows != answer.end() && rows->is_array());
        if (rows == answer.end() || !rows->is_array())
            co_return;
        // The count announced by the server serves only the closing log line. If it is missing or
        // not a number, the line is written without it.
        std::optional<qint64> announced;
        if (const auto count = answer.find("count"); count != answer.end() && count->is_number())
            announced = ReceivedNumber::of(*count).integer();
        const QString table = QStringLiteral("dorvel_message");
        // The two kinds of refused row are reported separately, and both before the batch is
        // built, so they are tallied whatever the commit does.
        if (messages.refused() > 0)
            _leaveBehind(table, messages.refused());
        if (messages.refusedAsUnsent() > 0)
            _leaveBehindAsUnsent(table, messages.refusedAsUnsent());
        SyncBatch batch;
        messages.moveTo(batch);
        // Every level named in the request moves to the highest stamp, even one without messages:
        // asked from 80 with a newest row at 150, all go to 150. An answer without a stamp above 0
        // moves none.
        if (messages.highestStamp() > 0)
            for (const QString& scope : messagesScopes(niveaux))
                batch.execute(SyncCursors::advanceStatement(), {scope, messages.highestStamp()});
        co_await batch.commit(connection, SyncBatch::LocalChanges::keepUnsent);
        QString line = head + QStringLiteral(" appliqué: ") + QString::number(messages.received())
            + QStringLiteral(" ligne(s)");
        if (announced)
            line += QStringLiteral(" sur ") + QString::number(*announced) + QStringLiteral(" annoncée(s)");
        _logStep(line + QLatin1Char('.'));
        co_return;
    }

    _note(response, false);
    // The message inside "detail" comes first. The top-level one is tried only when "detail" is
    // absent or not an object, so a "detail" object without a message gives a log line without a
    // reason. The value is kept as JSON, so a message that is not a text can still be logged.
    std::optional<Json> reason;
    const auto detail = answer.find("detail");
    if (detail != answer.end() && detail->is_object()) {
        if (const auto message = detail->find("message"); message != detail->end() && !message->is_null())
            reason = *message;
    } else if (const auto message = answer.find("message"); message != answer.end() && !message->is_null()) {
        reason = *message;
    }
    _logStep(head + QStringLiteral(" refusé par le serveur")
             + (reason ? QStringLiteral(": ") + SyncJson::textForm(*reason) : QString()) + QLatin1Char('.'));
}
