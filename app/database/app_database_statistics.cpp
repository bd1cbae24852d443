/*
 * Keeps the school sheets (info_ecole) with their pupil and staff statistics per school year and
 * term, and merges the server's rows into the same tables. The AppDatabase coroutines await the
 * connection, then either query it or hand run() a job that works on the SQLite handle. Local
 * edits and server rows take separate paths: an update marks the row for the next push, while a
 * server batch goes through applyEach, which sorts its rows into skip, delete or write. A negative
 * id marks a hidden row, which the listing queries leave out but the stamp queries still count.
 */
#include "database/app_database.h"

#include "database/state_error.h"

#include <nlohmann/json.hpp>

namespace {

const QString kInfoEcole = QStringLiteral("info_ecole");
const QString kStatistiques = QStringLiteral("statistiques_ecole");
const QString kPersonnel = QStringLiteral("statistiques_ecole_personnel");
const QString kNiveauParDefaut = QStringLiteral("Enseignement primaire");

// Throws instead of answering an empty uuid. Its callers ask for it before their first write, so a
// job without a local user stops with the tables untouched.
QString localUserUuid(SqliteDatabase& d)
{
    const SqlRows rows = d.query(QStringLiteral("SELECT uuid FROM dorvel_utilisateur WHERE type_utilisateur = 1 LIMIT 1"));
    if (rows.isEmpty() || rows.first().isNull(QStringLiteral("uuid")))
        throw StateError(QStringLiteral("Aucun utilisateur local trouvé."));
    return rows.first().textOr(QStringLiteral("uuid"));
}

// The single most specific condition of an area: sub-province, else educational province,
// else province, else none.
struct ZoneCondition {
    // Either empty or a whole clause with a leading blank and its own WHERE, so it can be appended
    // straight after a table name and extended with AND.
    QString where;
    QVariantList args;
};

ZoneCondition zoneCondition(const AppDatabase::ZoneStatistiques& zone)
{
    if (!zone.sousProvinceEduc.isEmpty())
        return {QStringLiteral(" WHERE sous_province_educ = ?"), {zone.sousProvinceEduc}};
    if (!zone.provinceEducationnelle.isEmpty())
        return {QStringLiteral(" WHERE province_educationnelle = ?"), {zone.provinceEducationnelle}};
    if (!zone.province.isEmpty())
        return {QStringLiteral(" WHERE province = ?"), {zone.province}};
    return {};
}

// The highest stamp whatever its sign: an edited row holds its stamp negated, so stamps 3 and -5
// give 5. NULL stamps are ignored by MAX, and COALESCE turns the NULL of an empty selection into
// 0. The parameters are taken by value so that they live in the coroutine frame across the await.
QCoro::Task<qint64> maxSync(std::shared_ptr<SqlConnection> db, QString table, QString where, QVariantList args)
{
    const SqlRows rows = co_await db->query(QStringLiteral("SELECT COALESCE(MAX(ABS(sync)), 0) AS max_sync FROM ")
                                                + table + where,
                                            args);
    co_return rows.isEmpty() ? 0 : rows.first().integer(QStringLiteral("max_sync")).value_or(0);
}

// ---- the server's rows ----

QVariant sqlValue(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
        return {};
    case nlohmann::json::value_t::boolean:
        return QVariant::fromValue<qint64>(value.get<bool>() ? 1 : 0);
    case nlohmann::json::value_t::number_integer:
        return QVariant::fromValue<qint64>(value.get<qint64>());
    case nlohmann::json::value_t::number_unsigned:
        return QVariant::fromValue<qint64>(static_cast<qint64>(value.get<quint64>()));
    case nlohmann::json::value_t::number_float:
        return value.get<double>();
    case nlohmann::json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string&>());
    default:
        // An array or an object is kept as its JSON text, so that a nested value still fits one
        // column.
        return QString::fromStdString(value.dump());
    }
}

// The pointer leads into row and is valid only as long as row is; null means the key is absent,
// which differs from a key holding JSON null.
const nlohmann::json* member(const nlohmann::json& row, const char* key)
{
    const auto it = row.find(key);
    return it == row.end() ? nullptr : &*it;
}

// An absent key and an explicit null both take the fallback, so a default also replaces a null
// sent by the server. Without a fallback the result is an invalid QVariant.
QVariant valueOr(const nlohmann::json& row, const char* key, const QVariant& fallback = {})
{
    const nlohmann::json* value = member(row, key);
    return value && !value->is_null() ? sqlValue(*value) : fallback;
}

// A value that is no string is compared by its JSON spelling: the number 5 gives "5". Absent and
// null both give an empty text, which actionKind then treats as missing.
QString textOf(const nlohmann::json* value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return QString::fromStdString(value->get_ref<const std::string&>());
    return QString::fromStdString(value->dump());
}

enum class ActionKind { Skip, Delete, Write };

// An action of blanks only, or a row without uuid, is skipped; "D" (any case) before the first
// "|" deletes; anything else writes.
ActionKind actionKind(const nlohmann::json& row, QString& uuid)
{
    const QString action = textOf(member(row, "action")).trimmed();
    uuid = textOf(member(row, "uuid"));
    if (action.isEmpty() || uuid.isEmpty())
        return ActionKind::Skip;
    // Only the whole first segment counts: "d|x" gives "D" and deletes, while "DEL|x" gives "DEL"
    // and writes.
    const QString firstSegment = action.section(QLatin1Char('|'), 0, 0).toUpper();
    return firstSegment == QLatin1String("D") ? ActionKind::Delete : ActionKind::Write;
}

// Columns a and b of table t give "INSERT OR REPLACE INTO t (a, b) VALUES (?, ?)". Names cannot be
// bound in SQL, so table and columns must come from the constants here, never from a received row.
// REPLACE removes the conflicting row first, so a column left out of the list loses its stored
// value.
QString insertOrReplace(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    return QStringLiteral("INSERT OR REPLACE INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

using Keys = std::vector<const char*>;

// These groups feed both the column lists and the bound values, so a name added to one of them
// extends the statement and its values together.
const Keys kInfoEcoleTexts = {"province",         "province_educationnelle", "sous_province_educ", "type_ecole",
                              "id_dinacope",      "arrete",                  "nom_etablissement",  "adresse_etablissement",
                              "nom_chef_etab",    "numero_promoteur",        "telephone"};
const Keys kInfoEcolePosition = {"latitude", "longitude", "altitude", "precision"};
const Keys kInfoEcolePhotos = {"photo_1", "photo_2", "photo_3"};
const Keys kStatistiquesCounts = {"nbre_eleve", "nbre_eleve_garcon", "nbre_eleve_fille", "nbre_eleve_par_classe",
                                  "nbre_salle"};
const Keys kPersonnelCounts = {"nbre_enseignant",      "nbre_enseignant_homme", "nbre_enseignant_femme",
                               "nbre_administratif",   "nbre_administratif_h",  "nbre_administratif_f",
                               "nbre_ouvrier",         "nbre_ouvrier_h",        "nbre_ouvrier_f"};

QStringList columnList(std::initializer_list<Keys> groups)
{
    QStringList columns;
    for (const Keys& group : groups)
        for (const char* key : group)
            columns.append(QLatin1String(key));
    return columns;
}

// The order is a contract with infoEcoleValues, because the placeholders are bound by position: 3
// keys, 11 texts, 2 single columns, 4 position columns and 3 photos make 23 on both sides. A
// column added to one side alone shifts or breaks the binding.
QStringList infoEcoleColumns()
{
    return columnList({{"uuid", "id", "sync"}, kInfoEcoleTexts, {"niveau_option", "utilisateur_uuid"},
                       kInfoEcolePosition, kInfoEcolePhotos});
}

// Same contract with the values built in applyStatistiquesEcoleActions: 7 leading columns, 5
// counts and the 2 that appendCounts adds last make 14.
QStringList statistiquesColumns()
{
    return columnList({{"uuid", "id", "sync", "info_ecole_uuid", "annee_scoalire", "trimestre", "niveau_option"},
                       kStatistiquesCounts, {"etape_saisie", "terminee"}});
}

// Matched by applyStatistiquesEcolePersonnelActions: 6 leading columns, as there is no
// niveau_option here, then 9 counts and 2 closing columns make 17.
QStringList personnelColumns()
{
    return columnList({{"uuid", "id", "sync", "info_ecole_uuid", "annee_scoalire", "trimestre"}, kPersonnelCounts,
                       {"etape_saisie", "terminee"}});
}

QVariantList infoEcoleValues(const nlohmann::json& row, const QString& uuid)
{
    QVariantList values{uuid, valueOr(row, "id"), valueOr(row, "sync")};
    for (const char* column : kInfoEcoleTexts)
        values.append(valueOr(row, column));
    values.append(valueOr(row, "niveau_option", kNiveauParDefaut));
    values.append(valueOr(row, "utilisateur_uuid"));
    for (const char* column : kInfoEcolePosition)
        values.append(valueOr(row, column));
    for (const char* column : kInfoEcolePhotos) {
        const nlohmann::json* photo = member(row, column);
        // Photos bypass valueOr because they arrive encoded and are stored as bytes; a photo that
        // is absent or cannot be decoded becomes an invalid QVariant.
        values.append(photo ? AppDatabase::_decodeBase64Blob(*photo) : QVariant());
    }
    return values;
}

// The row's counts, then the entry step and the finished flag with their defaults.
void appendCounts(QVariantList& values, const nlohmann::json& row, const Keys& counts)
{
    for (const char* column : counts)
        values.append(valueOr(row, column));
    // These two must stay last and in this order, as both column lists end with etape_saisie and
    // terminee. A row that omits them is stored with 0 and 1.
    values.append(valueOr(row, "etape_saisie", QVariant::fromValue<qint64>(0)));
    values.append(valueOr(row, "terminee", QVariant::fromValue<qint64>(1)));
}

// A row that names no sheet, or null, is not counted as naming another one, so it can still be
// stored under the requested sheet.
bool namesAnotherSheet(const nlohmann::json& row, const QString& infoEcoleUuid)
{
    const nlohmann::json* sheet = member(row, "info_ecole_uuid");
    return sheet && !sheet->is_null() && textOf(sheet) != infoEcoleUuid;
}

// Runs apply(row, uuid, kind) for every object of the list in one transaction; answers the sum.
template <typename Apply>
int applyEach(SqliteDatabase& d, const nlohmann::json& rows, Apply apply)
{
    int applied = 0;
    d.transaction([&] {
        if (!rows.is_array())
            return;
        QString uuid;
        for (const nlohmann::json& row : rows) {
            if (!row.is_object())
                continue;
            // actionKind overwrites uuid for each row, so the one variable can be reused without
            // carrying a value over from the row before.
            const ActionKind kind = actionKind(row, uuid);
            if (kind != ActionKind::Skip)
                applied += apply(row, uuid, kind);
        }
    });
    return applied;
}

// Checked beforehand because QByteArray::fromBase64 by default skips characters it does not know
// and would turn damaged text into wrong bytes. At most two closing "=" count as padding: "QQ=="
// passes, while "Q===" fails because its second character is still "=". Line breaks and blanks
// fail as well, and an empty text passes.
bool isStrictBase64(const QByteArray& text)
{
    if (text.size() % 4 != 0)
        return false;
    qsizetype padding = 0;
    while (padding < 2 && padding < text.size() && text.at(text.size() - 1 - padding) == '=')
        ++padding;
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        const char c = text.at(i);
        const bool inAlphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
            || c == '/';
        if (!inAlphabet)
            return false;
    }
    return true;
}

} // namespace

QCoro::Task<SqlRows> AppDatabase::getInfosEcole()
{
    auto db = co_await database();
    // NOCASE folds ASCII letters only, so accented capitals and small letters still sort apart.
    co_return co_await db->query(
        QStringLiteral("SELECT * FROM info_ecole WHERE id >= 0 ORDER BY nom_etablissement COLLATE NOCASE"));
}

QCoro::Task<SqlRows> AppDatabase::getStatistiquesEcole(QString infoEcoleUuid)
{
    auto db = co_await database();
    co_return co_await db->query(QStringLiteral("SELECT * FROM statistiques_ecole WHERE info_ecole_uuid = ? AND id >= 0 "
                                                "ORDER BY annee_scoalire DESC, trimestre DESC, niveau_option ASC"),
                                 {infoEcoleUuid});
}

QCoro::Task<SqlRows> AppDatabase::getStatistiquesEcolePersonnel(QString infoEcoleUuid)
{
    auto db = co_await database();
    co_return co_await db->query(QStringLiteral("SELECT * FROM statistiques_ecole_personnel "
                                                "WHERE info_ecole_uuid = ? AND id >= 0 "
                                                "ORDER BY annee_scoalire DESC, trimestre DESC"),
                                 {infoEcoleUuid});
}

// Looks up the term before the given one in the same school year, going by the first character
// alone: "2..." leads to the first term, "3..." to the second, and any other text answers none
// without a query. The two term names are compared exactly, so they must match the stored
// spelling, capitals and blanks included.
QCoro::Task<std::optional<SqlRow>> AppDatabase::getStatistiquesPrecedentes(StatistiquesPrecedentesCle cle)
{
    auto db = co_await database();
    QString precedent;
    if (cle.trimestre.startsWith(QLatin1Char('2')))
        precedent = QStringLiteral("1 er Trimestre");
    else if (cle.trimestre.startsWith(QLatin1Char('3')))
        precedent = QStringLiteral("2 ème trimestre");
    else
        co_return std::nullopt;
    const SqlRows rows = co_await db->query(
        QStringLiteral("SELECT * FROM statistiques_ecole WHERE info_ecole_uuid = ? AND annee_scoalire = ? "
                       "AND trimestre = ? AND niveau_option = ? AND id >= 0 ORDER BY ABS(id) DESC LIMIT 1"),
        {cle.infoEcoleUuid, cle.anneeScolaire, precedent, cle.niveauOption});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QCoro::Task<QString> AppDatabase::insertInfoEcole(SqlRow valeurs)
{
    auto db = co_await database();
    // The id is computed and the row written inside one job; splitting them over two run() calls
    // would let another insert take the same id in between.
    co_return co_await db->run([valeurs](SqliteDatabase& d) {
        const QString owner = localUserUuid(d);
        const QString uuid = newUuid();
        SqlRow row{{QStringLiteral("uuid"), uuid}, {QStringLiteral("id"), nextId(d, kInfoEcole)}, {QStringLiteral("sync"), 0}};
        for (const auto& [column, value] : valeurs)
            row.insert(column, value);
        row.insert(QStringLiteral("utilisateur_uuid"), owner);
        d.insert(kInfoEcole, row);
        return uuid;
    });
}

QCoro::Task<void> AppDatabase::updateInfoEcole(QString infoEcoleUuid, SqlRow valeurs)
{
    auto db = co_await database();
    co_await db->run([infoEcoleUuid, valeurs](SqliteDatabase& d) {
        SqlRow changes = valeurs;
        // Saving an edit also records the local user as the sheet's owner, the column that
        // supprimerInfoEcole later compares.
        changes.insert(QStringLiteral("utilisateur_uuid"), localUserUuid(d));
        d.transaction([&] {
            // No matching row means an unknown uuid; throwing here also skips the marking below.
            if (d.update(kInfoEcole, changes, QStringLiteral("uuid = ?"), {infoEcoleUuid}) == 0)
                throw StateError(QStringLiteral("Établissement introuvable."));
            // Marked in the same transaction as the change, so that the new values and their
            // pending state are stored together. A stamp of 42 becomes -42, which maxSync still
            // reads as 42.
            markRowPendingSyncNow(d, kInfoEcole, infoEcoleUuid);
        });
    });
}

namespace {

// Serves both statistics tables, which share the four columns set here; the remaining ones come
// from valeurs. Sync 0 is the state of a row created locally.
QCoro::Task<QString> insertSheetRow(std::shared_ptr<SqlConnection> db, QString table, QString infoEcoleUuid,
                                    SqlRow valeurs)
{
    co_return co_await db->run([table, infoEcoleUuid, valeurs](SqliteDatabase& d) {
        const QString uuid = AppDatabase::newUuid();
        SqlRow row{{QStringLiteral("uuid"), uuid},
                   {QStringLiteral("id"), AppDatabase::nextId(d, table)},
                   {QStringLiteral("sync"), 0},
                   {QStringLiteral("info_ecole_uuid"), infoEcoleUuid}};
        for (const auto& [column, value] : valeurs)
            row.insert(column, value);
        d.insert(table, row);
        return uuid;
    });
}

QCoro::Task<void> updateSheetRow(std::shared_ptr<SqlConnection> db, QString table, QString uuid, SqlRow valeurs)
{
    co_await db->run([table, uuid, valeurs](SqliteDatabase& d) {
        // One transaction for both steps: new values without the pending mark would be missed by
        // the next push.
        d.transaction([&] {
            d.update(table, valeurs, QStringLiteral("uuid = ?"), {uuid});
            AppDatabase::markRowPendingSyncNow(d, table, uuid);
        });
    });
}

} // namespace

QCoro::Task<QString> AppDatabase::insertStatistiquesEcole(QString infoEcoleUuid, SqlRow valeurs)
{
    co_return co_await insertSheetRow(co_await database(), kStatistiques, infoEcoleUuid, valeurs);
}

QCoro::Task<void> AppDatabase::updateStatistiquesEcole(QString uuid, SqlRow valeurs)
{
    co_await updateSheetRow(co_await database(), kStatistiques, uuid, valeurs);
}

QCoro::Task<QString> AppDatabase::insertStatistiquesEcolePersonnel(QString infoEcoleUuid, SqlRow valeurs)
{
    co_return co_await insertSheetRow(co_await database(), kPersonnel, infoEcoleUuid, valeurs);
}

QCoro::Task<void> AppDatabase::updateStatistiquesEcolePersonnel(QString uuid, SqlRow valeurs)
{
    co_await updateSheetRow(co_await database(), kPersonnel, uuid, valeurs);
}

// Hides rows instead of deleting them: id 12 becomes -12, which drops out of the reads that ask
// for id >= 0, while its absolute value still counts when nextId picks a new id. The "id >= 0" in
// each statement makes a second call harmless; without it, -12 would turn back into 12.
QCoro::Task<void> AppDatabase::supprimerInfoEcole(QString infoEcoleUuid)
{
    auto db = co_await database();
    co_await db->run([infoEcoleUuid](SqliteDatabase& d) {
        const QString owner = localUserUuid(d);
        d.transaction([&] {
            d.execute(QStringLiteral("UPDATE statistiques_ecole SET id = -id WHERE info_ecole_uuid = ? AND id >= 0"),
                      {infoEcoleUuid});
            d.execute(QStringLiteral("UPDATE statistiques_ecole_personnel SET id = -id "
                                     "WHERE info_ecole_uuid = ? AND id >= 0"),
                      {infoEcoleUuid});
            d.execute(QStringLiteral("UPDATE info_ecole SET id = -id WHERE uuid = ? AND utilisateur_uuid = ? AND id >= 0"),
                      {infoEcoleUuid, owner});
        });
    });
}

QCoro::Task<qint64> AppDatabase::getInfoEcoleMaxSync(ZoneStatistiques zone)
{
    // Hidden sheets count too, as the condition does not look at the id: their stamps were already
    // received.
    const ZoneCondition condition = zoneCondition(zone);
    co_return co_await maxSync(co_await database(), kInfoEcole, condition.where, condition.args);
}

QCoro::Task<qint64> AppDatabase::getStatistiquesEcoleMaxSync(QString infoEcoleUuid)
{
    co_return co_await maxSync(co_await database(), kStatistiques, QStringLiteral(" WHERE info_ecole_uuid = ?"),
                               {infoEcoleUuid});
}

QCoro::Task<qint64> AppDatabase::getStatistiquesEcolePersonnelMaxSync(QString infoEcoleUuid)
{
    co_return co_await maxSync(co_await database(), kPersonnel, QStringLiteral(" WHERE info_ecole_uuid = ?"),
                               {infoEcoleUuid});
}

QCoro::Task<SqlRows> AppDatabase::getInfosEcolePourSynchronisation(ZoneStatistiques zone)
{
    auto db = co_await database();
    const ZoneCondition condition = zoneCondition(zone);
    // An empty condition has no WHERE to extend, so the id filter must bring its own; otherwise it
    // joins the area's condition with AND.
    const QString where = condition.where.isEmpty() ? QStringLiteral(" WHERE id >= 0")
                                                    : condition.where + QStringLiteral(" AND id >= 0");
    co_return co_await db->query(
        QStringLiteral("SELECT uuid FROM info_ecole") + where + QStringLiteral(" ORDER BY nom_etablissement COLLATE NOCASE"),
        condition.args);
}

// Answers the number of rows written plus what the deletes report; skipped rows add nothing. The
// rows are moved into the job, which must own them because it runs on the connection's worker
// while this coroutine waits.
QCoro::Task<int> AppDatabase::applyInfoEcoleActions(nlohmann::json rows)
{
    auto db = co_await database();
    co_return co_await db->run([rows = std::move(rows)](SqliteDatabase& d) {
        const QString write = insertOrReplace(kInfoEcole, infoEcoleColumns());
        return applyEach(d, rows, [&](const nlohmann::json& row, const QString& uuid, ActionKind kind) {
            if (kind == ActionKind::Write) {
                d.execute(write, infoEcoleValues(row, uuid));
                return 1;
            }
            // A sheet removed by the server is really deleted, along with its statistics in both
            // tables. The sheet goes last, so the count is read after the delete on info_ecole and
            // not after those of its statistics.
            d.execute(QStringLiteral("DELETE FROM statistiques_ecole WHERE info_ecole_uuid = ?"), {uuid});
            d.execute(QStringLiteral("DELETE FROM statistiques_ecole_personnel WHERE info_ecole_uuid = ?"), {uuid});
            d.execute(QStringLiteral("DELETE FROM info_ecole WHERE uuid = ?"), {uuid});
            return d.changes();
        });
    });
}

QCoro::Task<int> AppDatabase::applyStatistiquesEcoleActions(QString infoEcoleUuid, nlohmann::json rows)
{
    auto db = co_await database();
    co_return co_await db->run([infoEcoleUuid, rows = std::move(rows)](SqliteDatabase& d) {
        const QString write = insertOrReplace(kStatistiques, statistiquesColumns());
        return applyEach(d, rows, [&](const nlohmann::json& row, const QString& uuid, ActionKind kind) {
            if (kind == ActionKind::Delete) {
                // Both keys must match, so a delete received for one school cannot remove a row
                // kept under another.
                d.execute(QStringLiteral("DELETE FROM statistiques_ecole WHERE uuid = ? AND info_ecole_uuid = ?"),
                          {uuid, infoEcoleUuid});
                return d.changes();
            }
            // The value list below binds the requested uuid, not the row's own, so without this
            // test a row of another school would be stored under this one. It is passed over and
            // adds 0 to the count.
            if (namesAnotherSheet(row, infoEcoleUuid))
                return 0;
            // Follows statistiquesColumns position by position; appendCounts then completes it.
            QVariantList values{uuid,
                                valueOr(row, "id"),
                                valueOr(row, "sync"),
                                infoEcoleUuid,
                                valueOr(row, "annee_scoalire"),
                                valueOr(row, "trimestre"),
                                valueOr(row, "niveau_option", kNiveauParDefaut)};
            appendCounts(values, row, kStatistiquesCounts);
            d.execute(write, values);
            return 1;
        });
    });
}

QCoro::Task<int> AppDatabase::applyStatistiquesEcolePersonnelActions(QString infoEcoleUuid, nlohmann::json rows)
{
    auto db = co_await database();
    co_return co_await db->run([infoEcoleUuid, rows = std::move(rows)](SqliteDatabase& d) {
        const QString write = insertOrReplace(kPersonnel, personnelColumns());
        return applyEach(d, rows, [&](const nlohmann::json& row, const QString& uuid, ActionKind kind) {
            if (kind == ActionKind::Delete) {
                d.execute(QStringLiteral("DELETE FROM statistiques_ecole_personnel WHERE uuid = ? "
                                         "AND info_ecole_uuid = ?"),
                          {uuid, infoEcoleUuid});
                return d.changes();
            }
            // Follows personnelColumns position by position, the counts and closing pair coming
            // from appendCounts.
            QVariantList values{uuid,          valueOr(row, "id"),
                                valueOr(row, "sync"), infoEcoleUuid,
                                valueOr(row, "annee_scoalire"), valueOr(row, "trimestre")};
            appendCounts(values, row, kPersonnelCounts);
            d.execute(write, values);
            return 1;
        });
    });
}

// Accepts a photo either as an array of byte numbers or as Base64 text, with or without a data
// address in front. Any other type, a blank text or invalid Base64 answers an invalid QVariant
// instead of an error, so the rest of the row is still stored.
QVariant AppDatabase::_decodeBase64Blob(const nlohmann::json& value)
{
    if (value.is_array()) {
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>(value.size()));
        // The cast keeps the low eight bits, so 200 is stored as the byte 0xC8. An element that is
        // no number makes get<int>() throw, and the error leaves through the job.
        for (const nlohmann::json& byte : value)
            bytes.append(static_cast<char>(byte.get<int>()));
        return bytes;
    }
    if (!value.is_string())
        return {};
    const QString text = QString::fromStdString(value.get_ref<const std::string&>());
    if (text.trimmed().isEmpty())
        return {};
    // A data address ("data:image/png;base64,...") carries the bytes after its comma.
    const QByteArray encoded = text.section(QLatin1Char(','), -1).toLatin1();
    // The blank test above works on a trimmed copy, but this text is untrimmed: a blank before or
    // after the Base64 makes it invalid. Without a comma, section() gives the whole text, so bare
    // Base64 takes the same path.
    if (!isStrictBase64(encoded))
        return {};
    return QByteArray::fromBase64(encoded);
}
