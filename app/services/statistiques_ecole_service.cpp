/*
 * Sends the waiting statistics rows to the server and downloads those of a zone into the local
 * store. Both public sends meet in _envoyer, which collects the rows, posts the sheets one by one
 * through a draft and the other rows in bulk, then records locally what the server confirmed.
 * telecharger goes the other way: the zone's sheets are applied first, then the pupil and staff
 * rows of each local sheet, from the stamps SyncCursors gives. Requests run one after another, and
 * a refusal throws: it ends the call, but what earlier requests recorded stays.
 */
#include "services/statistiques_ecole_service.h"

#include "config/app_mode.h"
#include "received/absolute_value.h"
#include "received/received_number.h"
#include "received/sync_cursors.h"
#include "received/unsent_change.h"
#include "services/api_client.h"
#include "services/sync_json.h"
#include "services/sync_logger.h"
#include "sqlite/sql_connection.h"
#include "sqlite/sqlite_database.h"
#include "store/app_database.h"
#include "store/format_error.h"
#include "store/state_error.h"

#include <nlohmann/json.hpp>

namespace {

const QString kInfoEcole = QStringLiteral("info_ecole");
// Columns of a sheet that travel as files: _envoyerInfoEcole takes them out of the JSON it posts.
const QStringList kPhotoColumns = {QStringLiteral("photo_1"), QStringLiteral("photo_2"), QStringLiteral("photo_3")};

QString statusText(const JsonResponse& response)
{
    return QString::number(response.statusCode);
}

// The list under "data" of the decoded answer, when it is one.
// The list under "data", taken out of the answer: a large list is not copied.
std::optional<Json> dataList(JsonResponse& response)
{
    if (!response.data || !response.data->is_object())
        return std::nullopt;
    const auto data = response.data->find("data");
    if (data == response.data->end() || !data->is_array())
        return std::nullopt;
    // Leaves a null in place of the list, so the answer must not be read for its data again.
    return std::exchange(*data, Json());
}

// A stamp or an id the server answered that cannot be stored (it would end the write, or leave
// no next id, or it is no number): logged, and the row stays waiting.
bool refusedAnswer(const QString& table, const ReceivedNumber& stamp, const ReceivedNumber& id)
{
    // One number that cannot be stored refuses the pair, and only the first such number is logged,
    // the stamp being looked at before the id.
    for (const ReceivedNumber* number : {&stamp, &id})
        if (!number->storableAsKey()) {
            SyncLogger::logStep(number->leftBehindLine(table, 1));
            return true;
        }
    return false;
}

void logRefused(const QString& table, int refused)
{
    if (refused > 0)
        SyncLogger::logStep(AbsoluteValue::refusalLine(table, refused));
}

std::optional<QString> textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    // On a value that is not an object, find answers end(), so the null that _answerObject gives
    // for an answer without a body reads here as a missing member.
    return it == object.end() ? std::nullopt : SyncJson::textOf(*it);
}

// The store's apply operations take plain JSON. The value is taken apart as it is converted
// (texts moved, each element let go once converted), so a large download (photos as base64) is
// never held twice.
nlohmann::json toPlainJson(Json&& value)
{
    // Recurses once per nesting level and leaves the given value hollowed out: callers must read
    // what they need from it, such as its size, before the call.
    switch (value.type()) {
    case Json::value_t::object: {
        nlohmann::json object = nlohmann::json::object();
        for (auto& [key, member] : value.get_ref<Json::object_t&>()) {
            object[key] = toPlainJson(std::move(member));
            member = Json();
        }
        return object;
    }
    case Json::value_t::array: {
        nlohmann::json list = nlohmann::json::array();
        auto& elements = list.get_ref<nlohmann::json::array_t&>();
        elements.reserve(value.size());
        for (Json& element : value.get_ref<Json::array_t&>()) {
            elements.push_back(toPlainJson(std::move(element)));
            element = Json();
        }
        return list;
    }
    case Json::value_t::string:
        return nlohmann::json(std::move(value.get_ref<std::string&>()));
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    case Json::value_t::number_unsigned:
        // Kept apart from the signed case so that a number above the largest signed 64-bit integer
        // keeps its value.
        return value.get<std::uint64_t>();
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::binary:
        return nlohmann::json::binary(value.get_binary());
    default:
        return nullptr;
    }
}

// Builds the query for the pupil or staff rows that wait under the local user's sheets; a row
// whose sheet is not stored locally is dropped by the join. With oneSheet, the sheet's placeholder
// comes before the user's, and the arguments must follow that order. The table name goes into the
// text unquoted, so pass only fixed names. Never-stamped rows come first, then changed ones, then
// deletions: ids 5 (sync 0), 3 (sync 9) and -4 (sync 7) are sent as 5, 3, -4.
QString pendingRowsQuery(const QString& table, bool oneSheet)
{
    return QStringLiteral("SELECT s.* FROM ") + table
        + QStringLiteral(" s INNER JOIN info_ecole i ON i.uuid = s.info_ecole_uuid WHERE ")
        + (oneSheet ? QStringLiteral("s.info_ecole_uuid = ? AND ") : QString())
        + QStringLiteral("i.utilisateur_uuid = ? AND s.terminee = 1 AND ") + UnsentChange::held(table, QStringLiteral("s"))
        + QStringLiteral(" ORDER BY CASE WHEN s.id < 0 THEN 3 WHEN s.sync = 0 THEN 1 ELSE 2 END, s.id");
}

} // namespace

StatistiquesEcoleService& StatistiquesEcoleService::instance()
{
    static StatistiquesEcoleService service;
    return service;
}

QString StatistiquesEcoleService::_prefix()
{
    return AppMode::instance().apiPathPrefix();
}

// Accepts both shapes of answer: {"data": {"draft_id": "a"}} gives the inner object, while
// {"draft_id": "a"} is given whole. Data that is a list also gives the whole answer, and an answer
// without decoded content gives null, so callers must expect a value that is not an object.
Json StatistiquesEcoleService::_answerObject(const JsonResponse& response)
{
    if (!response.data)
        return Json();
    const auto data = response.data->find("data");
    if (data != response.data->end() && data->is_object())
        return *data;
    return *response.data;
}

// The server's own error text wins over the fallback, which is used when that text is missing or
// empty. It never returns, so the code after a call to it handles successful answers only.
void StatistiquesEcoleService::_refuse(const JsonResponse& response, const QString& fallback)
{
    if (response.error && !response.error->isEmpty())
        throw StateError(*response.error);
    throw StateError(fallback);
}

// ---- Sends ----

QCoro::Task<StatistiquesEcoleEnvoiResult> StatistiquesEcoleService::envoyerEcole(QString infoEcoleUuid)
{
    co_return co_await _envoyer(infoEcoleUuid);
}

QCoro::Task<StatistiquesEcoleEnvoiResult> StatistiquesEcoleService::envoyerEnAttente()
{
    co_return co_await _envoyer(std::nullopt);
}

// Without a uuid it sends everything that waits, with one it keeps to that sheet. The arguments
// are taken by value, as in the other coroutines here, because they must outlive each suspension.
QCoro::Task<StatistiquesEcoleEnvoiResult> StatistiquesEcoleService::_envoyer(std::optional<QString> infoEcoleUuid)
{
    const Connection connection = co_await AppDatabase::instance().database();
    const std::optional<QString> utilisateur = co_await AppDatabase::instance().getUtilisateurUuid();
    if (!utilisateur)
        throw StateError(QStringLiteral("Aucun utilisateur local trouvé."));

    const LignesEnAttente lignes = co_await _lignesEnAttente(connection, *utilisateur, infoEcoleUuid);
    StatistiquesEcoleEnvoiResult result;
    // Counted before anything is sent, so it can exceed envoyes: 2 sheets, 30 pupil rows, 5 staff
    // rows and 1 deletion give 38, even if the server confirms only 36.
    result.total = lignes.total();
    if (result.total == 0)
        co_return result;

    // Sheets go before the rows that refer to them. A refused sheet throws here, so no pupil or
    // staff row leaves in that call.
    result.envoyes += co_await _envoyerInfosEcole(connection, lignes.fiches);
    result.envoyes += co_await _envoyerLot(connection, QStringLiteral("/statistiques-ecole/bulk"), lignes.eleves,
                                           QStringLiteral("statistiques_ecole"));
    result.envoyes += co_await _envoyerLot(connection, QStringLiteral("/statistiques-ecole-personnel/bulk"),
                                           lignes.personnel, QStringLiteral("statistiques_ecole_personnel"));
    // Deletions come last because a confirmed one removes the sheet locally, and pendingRowsQuery
    // then no longer finds the rows under it. If an earlier step fails, the sheet is still there
    // and its rows can be sent next time.
    if (!infoEcoleUuid)
        result.envoyes += co_await _envoyerLot(connection, QStringLiteral("/info-ecole/bulk"), lignes.fichesSupprimees,
                                               QStringLiteral("info_ecole"));
    co_return result;
}

QCoro::Task<StatistiquesEcoleService::LignesEnAttente> StatistiquesEcoleService::_lignesEnAttente(
    Connection connection, QString utilisateurUuid, std::optional<QString> infoEcoleUuid)
{
    const bool oneSheet = infoEcoleUuid.has_value();
    QVariantList sheetArgs{utilisateurUuid};
    QVariantList rowArgs{utilisateurUuid};
    if (oneSheet) {
        sheetArgs.append(*infoEcoleUuid);
        // The row queries name the sheet before the user, the sheet query the user before the
        // sheet: for one sheet, sheetArgs is {user, sheet} and rowArgs is {sheet, user}.
        rowArgs.prepend(*infoEcoleUuid);
    }
    LignesEnAttente lignes;
    // Sheets with a negative id are deletions and are left out here: they are read apart below and
    // go through the bulk route, not through a draft.
    lignes.fiches = co_await connection->query(
        QStringLiteral("SELECT * FROM info_ecole WHERE utilisateur_uuid = ? AND id >= 0 AND ") + UnsentChange::held(kInfoEcole)
            + (oneSheet ? QStringLiteral(" AND uuid = ?") : QString()) + QStringLiteral(" ORDER BY id"),
        sheetArgs);
    lignes.eleves = co_await connection->query(pendingRowsQuery(QStringLiteral("statistiques_ecole"), oneSheet), rowArgs);
    lignes.personnel =
        co_await connection->query(pendingRowsQuery(QStringLiteral("statistiques_ecole_personnel"), oneSheet), rowArgs);
    // A deletion names its sheet only: with every column (photos among them) a few deleted
    // sheets would pass the server's body limit and block every later send.
    if (!oneSheet)
        lignes.fichesSupprimees = co_await connection->query(
            QStringLiteral("SELECT uuid, id, sync FROM info_ecole WHERE utilisateur_uuid = ? AND id < 0 ORDER BY id"),
            {utilisateurUuid});
    co_return lignes;
}

QCoro::Task<int> StatistiquesEcoleService::_envoyerInfosEcole(Connection connection, SqlRows fiches)
{
    int envoyees = 0;
    // One sheet at a time: a refusal throws out of the loop and the remaining sheets are not
    // tried, while those already marked stay marked.
    for (const SqlRow& fiche : fiches)
        if (co_await _envoyerInfoEcole(connection, fiche))
            ++envoyees;
    co_return envoyees;
}

// Sends a sheet in three steps: create a draft from its columns, attach its photos, commit. The
// local row is touched only after the commit succeeds, so a failure at any step leaves it waiting,
// and the next send starts again with a new draft.
QCoro::Task<bool> StatistiquesEcoleService::_envoyerInfoEcole(Connection connection, SqlRow fiche)
{
    SqlRow copie = fiche;
    ApiClient::FileParts photos;
    for (const QString& column : kPhotoColumns) {
        const QVariant value = copie.value(column);
        // Removed whatever it holds: a photo that is null, empty or not a blob is neither in the
        // JSON nor among the files.
        copie.remove(column);
        if (value.typeId() == QMetaType::QByteArray && !value.toByteArray().isEmpty())
            photos.append({column, value.toByteArray()});
    }
    ApiClient& client = ApiClient::instance();

    const JsonResponse brouillon =
        co_await client.post(QStringLiteral("/info-ecole/brouillons"), SyncJson::fromRow(copie), _prefix());
    if (!brouillon.isHttpSuccess())
        _refuse(brouillon, QStringLiteral("Erreur serveur (") + statusText(brouillon)
                               + QStringLiteral(") lors de la création du brouillon."));
    const std::optional<QString> draftId = textOf(_answerObject(brouillon), "draft_id");
    // The id becomes part of the next two paths: "12" gives /info-ecole/brouillons/12/commit,
    // while an empty one would give a path with no draft in it.
    if (!draftId || draftId->isEmpty())
        throw FormatError(QStringLiteral("Identifiant de brouillon manquant."));
    const QString base = QStringLiteral("/info-ecole/brouillons/") + *draftId;

    // A sheet without photos skips this request and goes straight to the commit.
    if (!photos.isEmpty()) {
        ApiClient::MultipartOptions options;
        options.files = photos;
        options.prefix = _prefix();
        const JsonResponse envoi = co_await client.postMultipart(base + QStringLiteral("/photos"), {}, options);
        if (!envoi.isHttpSuccess())
            _refuse(envoi, QStringLiteral("Erreur serveur (") + statusText(envoi)
                               + QStringLiteral(") lors de l’envoi des photos."));
    }

    const JsonResponse validation = co_await client.post(base + QStringLiteral("/commit"), Json::object(), _prefix());
    if (!validation.isHttpSuccess())
        _refuse(validation, QStringLiteral("Erreur serveur (") + statusText(validation)
                                + QStringLiteral(") lors de la validation du brouillon."));
    co_return co_await _marquerInfoEcoleSynchronisee(connection, fiche.textOr(QStringLiteral("uuid")),
                                                     _answerObject(validation));
}

// Only a stamp recorded makes the sheet sent: without one it stays waiting, so it is not counted.
QCoro::Task<bool> StatistiquesEcoleService::_marquerInfoEcoleSynchronisee(Connection connection, QString infoEcoleUuid,
                                                                          Json answer)
{
    // A commit answered without a usable object confirms nothing: the sheet is left as it is and
    // not counted.
    if (!answer.is_object())
        co_return false;
    const ReceivedNumber answeredSync = ReceivedNumber::member(answer, "new_sync");
    const ReceivedNumber answeredId = ReceivedNumber::member(answer, "id");
    // Checked before any assignment is built, so a bad id also keeps a good stamp from being
    // written, and the reverse.
    if (refusedAnswer(kInfoEcole, answeredSync, answeredId))
        co_return false;
    const std::optional<qint64> newSync = answeredSync.integer();
    const std::optional<qint64> id = answeredId.integer();
    QStringList assignments;
    QVariantList args;
    // Assignments and arguments grow in step, since they are matched by position. An answer
    // {"new_sync": 41, "id": 7} gives SET sync = ?, id = ? with 41, 7 and then the uuid.
    if (newSync) {
        assignments.append(QStringLiteral("sync = ?"));
        args.append(*newSync);
    }
    if (id) {
        assignments.append(QStringLiteral("id = ?"));
        args.append(*id);
    }
    if (assignments.isEmpty())
        co_return false;
    // The uuid binds after the assigned values, as WHERE follows SET. The condition also demands
    // that the row still holds an unsent change, otherwise nothing is updated.
    args.append(infoEcoleUuid);
    const int changed = co_await connection->executeChanges(
        QStringLiteral("UPDATE info_ecole SET ") + assignments.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE uuid = ? AND ") + UnsentChange::held(kInfoEcole),
        args);
    // An id answered alone is stored but does not count as sent. Neither does a stamp whose update
    // met no row.
    co_return newSync.has_value() && changed > 0;
}

// Posts the rows as one list and answers how many the server confirmed and the local table
// accepted. Rows the answer does not name are left untouched, so they are not counted.
QCoro::Task<int> StatistiquesEcoleService::_envoyerLot(Connection connection, QString path, SqlRows rows,
                                                       QString table)
{
    // Saves a request when this kind of row has nothing waiting.
    if (rows.isEmpty())
        co_return 0;
    JsonResponse response =
        co_await ApiClient::instance().postList(path, SyncJson::fromRows(rows), _prefix());
    if (!response.isHttpSuccess())
        _refuse(response, QStringLiteral("Erreur serveur (") + statusText(response) + QStringLiteral(")."));
    const std::optional<Json> answered = dataList(response);
    // Without a list nothing is known to be confirmed, so it throws before any local write. An
    // empty list is valid and confirms no row.
    if (!answered)
        throw FormatError(QStringLiteral("Réponse du serveur invalide."));

    struct Confirmation {
        QString uuid;
        ReceivedNumber id;
        ReceivedNumber newSync;
    };
    // Elements that are not objects or carry no uuid are passed over, as they cannot be matched to
    // a local row; the others still count.
    QList<Confirmation> confirmations;
    for (const Json& element : *answered) {
        if (!element.is_object())
            continue;
        const std::optional<QString> uuid = textOf(element, "uuid");
        if (!uuid)
            continue;
        confirmations.append({*uuid, ReceivedNumber::member(element, "id"), ReceivedNumber::member(element, "new_sync")});
    }

    // Filled by the lambda through a reference. This is sound because the coroutine frame lives on
    // while it awaits, and the list is read only once run has finished.
    QList<ReceivedNumber> refused;
    const int confirmed = co_await connection->run([table, confirmations, &refused](SqliteDatabase& db) {
        int count = 0;
        const QString quoted = SqliteDatabase::quoteIdentifier(table);
        db.transaction([&] {
            for (const Confirmation& confirmation : confirmations) {
                // Reads the row again rather than trusting the one that was sent, because it may
                // have changed or gone during the request.
                const SqlRows local = db.query(QStringLiteral("SELECT id, sync FROM ") + quoted
                                                   + QStringLiteral(" WHERE uuid = ? LIMIT 1"),
                                               {confirmation.uuid});
                if (local.isEmpty())
                    continue;
                const qint64 localId = local.first().integer(QStringLiteral("id")).value_or(0);
                // The sign of the local id picks the branch: zero or more is a live row that
                // receives the stamp, below zero is a deletion waiting for its confirmation. A
                // missing id was read as 0, hence live.
                if (localId >= 0) {
                    // A row that no longer holds an unsent change, or an answer without a stamp,
                    // leaves the row alone and uncounted.
                    if (!UnsentChange::heldBy(table, local.first()) || confirmation.newSync.absent())
                        continue;
                    // Such a stamp cannot be stored (it would end the whole write-back, or it is
                    // no number): the row stays waiting.
                    if (!confirmation.newSync.storableAsKey()) {
                        refused.append(confirmation.newSync);
                        continue;
                    }
                    db.execute(QStringLiteral("UPDATE ") + quoted + QStringLiteral(" SET sync = ? WHERE uuid = ? AND ")
                                   + UnsentChange::held(table),
                               {*confirmation.newSync.integer(), confirmation.uuid});
                    ++count;
                } else if (confirmation.id.integer() == localId) {
                    // Reached only when the answer repeats the negative id: a local -12 is removed
                    // for an answered -12, but kept for 12 or for no id. If the same uuid is
                    // confirmed twice, the second finds no row and is not counted.
                    db.execute(QStringLiteral("DELETE FROM ") + quoted + QStringLiteral(" WHERE uuid = ?"),
                               {confirmation.uuid});
                    ++count;
                }
            }
        });
        return count;
    });
    for (const ReceivedNumber& stamp : refused)
        SyncLogger::logStep(stamp.leftBehindLine(table, 1));
    co_return confirmed;
}

// ---- Download ----

QCoro::Task<Json> StatistiquesEcoleService::_telechargerListe(QString path, Json body, QString refusalTail,
                                                              QString invalid)
{
    // refusalTail must start with its own space: with status 503, the sheets' message reads
    // "Erreur serveur (503) lors du téléchargement des écoles."
    JsonResponse response = co_await ApiClient::instance().post(path, body, _prefix());
    if (!response.isHttpSuccess())
        _refuse(response, QStringLiteral("Erreur serveur (") + statusText(response) + QLatin1Char(')') + refusalTail);
    std::optional<Json> rows = dataList(response);
    // A missing list is an error, whereas an empty one is returned as is and simply means that
    // nothing new was received.
    if (!rows)
        throw FormatError(invalid);
    co_return std::move(*rows);
}

// Makes one request for the sheets, then two for each local sheet of the zone: 10 sheets take 21
// requests. If one fails the counts are lost with the exception, though earlier lists have already
// been applied.
QCoro::Task<StatistiquesEcoleTelechargementResult> StatistiquesEcoleService::telecharger(
    QString province, QString provinceEducationnelle, QString sousProvinceEduc)
{
    AppDatabase& store = AppDatabase::instance();
    const AppDatabase::ZoneStatistiques zone{province, provinceEducationnelle, sousProvinceEduc};
    // Each download asks beyond what a download of the same scope brought, never beyond the
    // stamps of the sheets this user sent.
    const auto db = co_await store.database();
    const QString zoneScope = SyncCursors::infoEcoleScope(province, provinceEducationnelle, sousProvinceEduc);
    const qint64 sync = co_await SyncCursors::lowest(*db, {zoneScope});
    Json fiches = co_await _telechargerListe(
        QStringLiteral("/info-ecole/sync"),
        Json{{"sync", sync},
             {"province", province.toStdString()},
             {"province_educationnelle", provinceEducationnelle.toStdString()},
             {"sous_province_educ", sousProvinceEduc.toStdString()}},
        QStringLiteral(" lors du téléchargement des écoles."),
        QStringLiteral("Réponse des fiches école invalide."));
    StatistiquesEcoleTelechargementResult result;
    // Must come before the list is moved into toPlainJson, which empties it. The same holds for
    // the pupil and staff lists below.
    result.recus = static_cast<int>(fiches.size());
    int fichesRefusees = 0;
    result.appliques = co_await store.applyInfoEcoleActions(toPlainJson(std::move(fiches)), &result.conserves,
                                                            zoneScope, &fichesRefusees);
    logRefused(QStringLiteral("info_ecole"), fichesRefusees);

    // Read after the sheets are applied, so that a school received just now gets its pupil and
    // staff rows in this same call. Sheets that were already stored are included too.
    const SqlRows locales = co_await store.getInfosEcolePourSynchronisation(zone);
    for (const SqlRow& locale : locales) {
        const QString uuid = locale.textOr(QStringLiteral("uuid"));
        // Each table of each school has a scope of its own, so the pupil rows of one school are
        // asked from their own stamp, whatever the other downloads reached.
        const QString elevesScope = SyncCursors::statisticsScope(QStringLiteral("statistiques_ecole"), uuid);
        const qint64 syncEleves = co_await SyncCursors::lowest(*db, {elevesScope});
        Json eleves = co_await _telechargerListe(
            QStringLiteral("/statistiques-ecole/sync"), Json{{"uuid", uuid.toStdString()}, {"sync", syncEleves}},
            QStringLiteral(" lors du téléchargement des statistiques de l’école ") + uuid
                + QLatin1Char('.'),
            QStringLiteral("Réponse des statistiques de l’école ") + uuid + QStringLiteral(" invalide."));
        result.recus += static_cast<int>(eleves.size());
        // Declared anew for each list, so the logged number concerns this school's pupil rows
        // alone.
        int elevesRefuses = 0;
        result.appliques +=
            co_await store.applyStatistiquesEcoleActions(uuid, toPlainJson(std::move(eleves)), &result.conserves,
                                                         elevesScope, &elevesRefuses);
        logRefused(QStringLiteral("statistiques_ecole"), elevesRefuses);

        // The staff rows repeat the pupil steps with their own scope, and are asked for only once
        // the pupil rows have been applied.
        const QString personnelScope = SyncCursors::statisticsScope(QStringLiteral("statistiques_ecole_personnel"), uuid);
        const qint64 syncPersonnel = co_await SyncCursors::lowest(*db, {personnelScope});
        Json personnel = co_await _telechargerListe(
            QStringLiteral("/statistiques-ecole-personnel/sync"),
            Json{{"uuid", uuid.toStdString()}, {"sync", syncPersonnel}},
            QStringLiteral(" lors du téléchargement du personnel de l’école ") + uuid
                + QLatin1Char('.'),
            QStringLiteral("Réponse du personnel de l’école ") + uuid + QStringLiteral(" invalide."));
        result.recus += static_cast<int>(personnel.size());
        int personnelRefuse = 0;
        result.appliques += co_await store.applyStatistiquesEcolePersonnelActions(
            uuid, toPlainJson(std::move(personnel)), &result.conserves, personnelScope, &personnelRefuse);
        logRefused(QStringLiteral("statistiques_ecole_personnel"), personnelRefuse);
    }
    co_return result;
}
