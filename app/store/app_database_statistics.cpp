/*
 * Keeps school sheets and their pupil and staff statistics in three SQLite tables, both for local
 * entry and for exchange with a server. Local inserts start with a sync of 0, local updates mark
 * the row as unsent, and a local deletion negates the id, which is why the lists read only ids
 * from 0 up. Received lists go through one shared loop that skips, deletes or writes row by row
 * inside a transaction, while the table-specific callbacks leave rows with unsent changes alone.
 * Received values are bound by position, so the column lists and the binding code must change
 * together.
 */
#include "store/app_database.h"

#include "received/absolute_value.h"
#include "received/json_sql_value.h"
#include "received/received_number.h"
#include "received/sync_cursors.h"
#include "received/unsent_change.h"
#include "sqlite/sqlite_statement.h"
#include "store/state_error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace {

const QString kInfoEcole = QStringLiteral("info_ecole");
const QString kStatistiques = QStringLiteral("statistiques_ecole");
const QString kPersonnel = QStringLiteral("statistiques_ecole_personnel");

// Throws when there is no user of type 1 or its uuid is NULL. The callers ask for it before their
// first write, so a sheet is not touched when no owner can be named.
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
    // Starts with a space and the WHERE keyword so that it can be appended straight after a table
    // name. Empty means the whole table.
    QString where;
    QVariantList args;
};

// The first filled level wins and the wider ones are ignored: with both a sub-province and a
// province given, only the sub-province is compared.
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

QCoro::Task<qint64> maxSync(std::shared_ptr<SqlConnection> db, QString table, QString where, QVariantList args)
{
    // ABS makes a negative stamp count by its size, so 12 and -40 give 40. On an empty selection
    // MAX is NULL, which COALESCE turns into 0.
    const SqlRows rows = co_await db->query(QStringLiteral("SELECT COALESCE(MAX(ABS(sync)), 0) AS max_sync FROM ")
                                                + table + where,
                                            args);
    co_return rows.isEmpty() ? 0 : rows.first().integer(QStringLiteral("max_sync")).value_or(0);
}

// ---- the server's rows ----
// Values are bound straight from the decoded answer, with no QString or QVariant per value: a
// list holds thousands of rows. Each shortcut keeps the result the QString reading gave.

const nlohmann::json* member(const nlohmann::json& row, const char* key)
{
    // A missing key gives nullptr, but a JSON null gives a valid pointer to a null value, so
    // callers test for both. The pointer leads into the row and holds only while the row does.
    const auto it = row.find(key);
    return it == row.end() ? nullptr : &*it;
}

// Missing and null read as an empty text. Other values than strings become their JSON text, so 5
// reads as "5" and true as "true".
QString textOf(const nlohmann::json* value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return QString::fromStdString(value->get_ref<const std::string&>());
    return QString::fromStdString(value->dump());
}

bool isAscii(std::string_view text)
{
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // as smaller than 0x80.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Well-formed UTF-8 that does not open with a byte order mark: exactly the texts
// QString::fromUtf8 keeps byte for byte.
bool keptAsIsByQString(std::string_view text)
{
    const QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
    return !bytes.startsWith("\xEF\xBB\xBF") && bytes.isValidUtf8();
}

// Binds one row's values in column order, then runs the statement. Texts and bytes are bound in
// place, so the decoded answer must outlive run(); values spelled here are kept until then.
class RowWriter {
public:
    // Only a reference is kept, so the statement must outlive the writer. The callers declare
    // their statements first for that reason.
    explicit RowWriter(SqliteStatement& statement) : m_statement(statement) {}

    // Each add call fills exactly one parameter and moves to the next, so the calls must match the
    // statement's marks in number and order.
    void addNull() { m_statement.bindNull(next()); }
    void addInteger(qint64 value) { m_statement.bindInteger(next(), value); }
    // Binds without the check addText makes. It is meant for text already well formed, such as the
    // default level or a sheet uuid that came out of a QString.
    void addUtf8(std::string_view utf8) { m_statement.bindText(next(), utf8); }

    // A text as QString reads it: the rare bytes it would mend go through QString.
    void addText(std::string_view utf8)
    {
        if (keptAsIsByQString(utf8))
            m_statement.bindText(next(), utf8);
        else
            m_statement.bindText(next(), QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }

    // Numbers as numbers, booleans as 0/1; objects and arrays as their JSON text.
    void addValue(const nlohmann::json& value)
    {
        // writeSqlValue settles which kind of SQL value the JSON becomes and reports it through
        // these callbacks. Being local to a member function, the struct may use the writer's
        // private statement and counter.
        struct Sink {
            RowWriter& writer;
            void null() { writer.addNull(); }
            void integer(qint64 v) { writer.addInteger(v); }
            void real(double v) { writer.m_statement.bindReal(writer.next(), v); }
            void text(std::string_view utf8) { writer.addText(utf8); }
            void spelled(std::string json)
            {
                // The JSON text arrives as a temporary and binding keeps only its address. It is
                // moved into the deque first, otherwise its bytes would be gone by the time the
                // statement runs.
                writer.m_spelled.push_back(std::move(json));
                writer.addText(writer.m_spelled.back());
            }
        };
        writeSqlValue(value, Sink{*this});
    }

    // A missing or null member binds NULL, or the fallback.
    void addMember(const nlohmann::json& row, const char* key)
    {
        const nlohmann::json* value = member(row, key);
        value && !value->is_null() ? addValue(*value) : addNull();
    }
    // The fallback replaces only a missing or null member. A value that is present stays, even 0:
    // "terminee": 0 is stored as 0 although its fallback is 1.
    void addMember(const nlohmann::json& row, const char* key, qint64 fallback)
    {
        const nlohmann::json* value = member(row, key);
        value && !value->is_null() ? addValue(*value) : addInteger(fallback);
    }
    void addMember(const nlohmann::json& row, const char* key, std::string_view fallback)
    {
        const nlohmann::json* value = member(row, key);
        value && !value->is_null() ? addValue(*value) : addUtf8(fallback);
    }
    void addMembers(const nlohmann::json& row, const std::vector<const char*>& keys)
    {
        // A missing member still takes its parameter, as NULL, so the number of bound values does
        // not depend on what the row contains.
        for (const char* key : keys)
            addMember(row, key);
    }

    // Bytes, or NULL for an invalid value.
    void addBytes(const QVariant& bytes)
    {
        // Validity is the test, not length: an empty byte array is a valid QVariant and goes on to
        // the blob binding.
        if (!bytes.isValid())
            return addNull();
        m_kept.push_back(bytes.toByteArray());
        m_statement.bindBlob(next(), m_kept.back());
    }

    // Returns the number of rows changed and makes the writer ready for the next row. The kept
    // texts and bytes are released only after the statement has run, because it reads them in
    // place.
    int run()
    {
        const int changed = m_statement.run();
        m_next = 1;
        m_spelled.clear();
        m_kept.clear();
        return changed;
    }

private:
    int next() { return m_next++; }

    SqliteStatement& m_statement;
    // SQLite numbers its parameters from 1.
    int m_next = 1;
    // Deques: what they hold stays in place while more is added.
    std::deque<std::string> m_spelled;
    std::deque<QByteArray> m_kept;
};

// Write covers both new and changed rows, since the statement it leads to inserts or replaces.
// Delete removes the local row for good, unlike a local deletion, which only negates the id.
enum class ActionKind { Skip, Delete, Write };

// Blanks only skip; "D" (any case) before the first "|" deletes; anything else writes.
ActionKind actionKindOf(const QString& text)
{
    const QString action = text.trimmed();
    if (action.isEmpty())
        return ActionKind::Skip;
    // "D|x" and " d " delete. "DEL" writes, and so does "|D", whose first segment is empty.
    return action.section(QLatin1Char('|'), 0, 0).toUpper() == QLatin1String("D") ? ActionKind::Delete
                                                                                   : ActionKind::Write;
}

// The same rule read in place on ASCII, where QString's blanks are exactly these.
ActionKind actionKindOfAscii(std::string_view text)
{
    // The range from tab to carriage return takes in the line feed, vertical tab and form feed
    // between them.
    const auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return ActionKind::Skip;
    // Without a bar, find answers npos and substr then takes the whole text, so a plain "D" needs
    // no case of its own.
    const std::string_view firstSegment = text.substr(0, text.find('|'));
    return firstSegment == "D" || firstSegment == "d" ? ActionKind::Delete : ActionKind::Write;
}

ActionKind actionKindOf(const nlohmann::json* action)
{
    // Text outside ASCII takes the QString path because trimmed() also removes blanks such as the
    // no-break space, which the byte version does not know. A missing action reads as empty there
    // and is skipped; a number such as 1 becomes "1" and writes.
    if (action && action->is_string() && isAscii(action->get_ref<const std::string&>()))
        return actionKindOfAscii(action->get_ref<const std::string&>());
    return actionKindOf(textOf(action));
}

// The row's uuid as UTF-8 (another value than a text as its JSON text, kept in `spelled`);
// empty when it is missing, null, or reads as an empty text.
std::string_view uuidOf(const nlohmann::json& row, std::string& spelled)
{
    // The returned view points into the row or into spelled, so it lasts only until spelled is
    // written again. A uuid given as the number 42 is read as "42".
    const nlohmann::json* uuid = member(row, "uuid");
    if (!uuid || uuid->is_null())
        return {};
    if (!uuid->is_string()) {
        spelled = uuid->dump();
        return spelled;
    }
    const std::string& text = uuid->get_ref<const std::string&>();
    // A lone byte order mark is what QString reads as nothing.
    return text == "\xEF\xBB\xBF" ? std::string_view() : std::string_view(text);
}

// The sheet a pupils list is written for, in both spellings.
struct Sheet {
    // Compared with texts that had to be read through QString.
    QString uuid;
    // Compared byte for byte and bound in place, so the sheet must live until the statement has
    // run.
    std::string utf8;
};

// A row that names no sheet is not taken as belonging elsewhere: it is accepted and stored under
// the sheet the list was asked for.
bool namesAnotherSheet(const nlohmann::json& row, const Sheet& sheet)
{
    const nlohmann::json* named = member(row, "info_ecole_uuid");
    if (!named || named->is_null())
        return false;
    // An ASCII text equals the sheet's uuid exactly when its bytes do.
    if (named->is_string() && isAscii(named->get_ref<const std::string&>()))
        return named->get_ref<const std::string&>() != sheet.utf8;
    return textOf(named) != sheet.uuid;
}

// One mark is made per column: "uuid" and "id" give "(uuid, id) VALUES (?, ?)". On a conflict
// SQLite deletes the old row before inserting, so a column left out of the list falls back to its
// default instead of keeping its value.
QString insertOrReplace(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    return QStringLiteral("INSERT OR REPLACE INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

using Keys = std::vector<const char*>;

// The names in these lists serve twice, as columns in the SQL and as keys looked up in the
// received row. Their order is also the binding order, so a name can be added or moved in one
// place for both uses.
const Keys kInfoEcoleTexts = {"province",         "province_educationnelle", "sous_province_educ", "type_ecole",
                              "id_dinacope",      "arrete",                  "nom_etablissement",  "adresse_etablissement",
                              "nom_chef_etab",    "numero_promoteur",        "telephone"};
const Keys kInfoEcolePosition = {"latitude", "longitude", "altitude", "precision"};
// Kept apart from the other names because these members are decoded into bytes and not bound as
// they come.
const Keys kInfoEcolePhotos = {"photo_1", "photo_2", "photo_3"};
const Keys kStatistiquesCounts = {"nbre_eleve", "nbre_eleve_garcon", "nbre_eleve_fille", "nbre_eleve_par_classe",
                                  "nbre_salle"};
const Keys kPersonnelCounts = {"nbre_enseignant",      "nbre_enseignant_homme", "nbre_enseignant_femme",
                               "nbre_administratif",   "nbre_administratif_h",  "nbre_administratif_f",
                               "nbre_ouvrier",         "nbre_ouvrier_h",        "nbre_ouvrier_f"};
// Stands in for a missing or null level, both in the school sheets and in the pupil statistics.
constexpr std::string_view kNiveauParDefaut = "Enseignement primaire";

// Joins the groups in the order given, which lets the fixed names of a table be mixed with the
// shared lists above.
QStringList columnList(std::initializer_list<Keys> groups)
{
    QStringList columns;
    for (const Keys& group : groups)
        for (const char* key : group)
            columns.append(QLatin1String(key));
    return columns;
}

// These 23 columns (3, 11, 2, 4 and 3) must match, one for one, the values addInfoEcoleValues
// binds.
QStringList infoEcoleColumns()
{
    return columnList({{"uuid", "id", "sync"}, kInfoEcoleTexts, {"niveau_option", "utilisateur_uuid"},
                       kInfoEcolePosition, kInfoEcolePhotos});
}

// Seven leading columns, five counts and two closing ones make 14, in the order
// applyStatistiquesEcoleActions binds them.
QStringList statistiquesColumns()
{
    return columnList({{"uuid", "id", "sync", "info_ecole_uuid", "annee_scoalire", "trimestre", "niveau_option"},
                       kStatistiquesCounts, {"etape_saisie", "terminee"}});
}

// Six leading columns, nine counts and two closing ones make 17. There is no level column here,
// unlike in the pupil statistics.
QStringList personnelColumns()
{
    return columnList({{"uuid", "id", "sync", "info_ecole_uuid", "annee_scoalire", "trimestre"}, kPersonnelCounts,
                       {"etape_saisie", "terminee"}});
}

void addInfoEcoleValues(RowWriter& write, const nlohmann::json& row, std::string_view uuid)
{
    // The uuid already read is bound, not the row's member, so a uuid sent as a number is stored
    // as the same text the pending check looked for.
    write.addText(uuid);
    write.addMember(row, "id");
    write.addMember(row, "sync");
    write.addMembers(row, kInfoEcoleTexts);
    write.addMember(row, "niveau_option", kNiveauParDefaut);
    write.addMember(row, "utilisateur_uuid");
    write.addMembers(row, kInfoEcolePosition);
    for (const char* column : kInfoEcolePhotos) {
        // Each photo takes one parameter whatever it holds: the decoded bytes, or NULL when it is
        // missing or cannot be decoded. Skipping the call instead would leave the statement one
        // value short.
        const nlohmann::json* photo = member(row, column);
        write.addBytes(photo ? AppDatabase::_decodeBase64Blob(*photo) : QVariant());
    }
}

// The row's counts, then the entry step and the finished flag with their defaults.
void addCounts(RowWriter& write, const nlohmann::json& row, const Keys& counts)
{
    write.addMembers(row, counts);
    write.addMember(row, "etape_saisie", qint64{0});
    write.addMember(row, "terminee", qint64{1});
}

// Whether the local row of a uuid holds a change not yet sent (never sent, changed, or deleted
// locally): a download keeps such a row as it is, so no unsent work is lost. The no-op update
// counts the row it matches.
class PendingLocally {
public:
    // The statement is prepared once per list and run again for each row. The table name has to be
    // part of the SQL text because SQLite cannot bind a name; callers pass the constants above.
    PendingLocally(SqliteDatabase& d, const QString& table)
        : m_statement(d, QStringLiteral("UPDATE ") + table
                             + QStringLiteral(" SET uuid = uuid WHERE uuid = ? AND ") + UnsentChange::held(table))
    {
    }

    bool operator()(std::string_view uuid)
    {
        // A new writer starts again at parameter 1. A uuid not yet stored matches no row and
        // answers false, so new rows from the server pass.
        RowWriter check(m_statement);
        check.addText(uuid);
        return check.run() > 0;
    }

private:
    SqliteStatement m_statement;
};

// A row kept for its unsent change is counted apart and not applied.
int keep(int* kept)
{
    // The 0 goes back through the callback, so a kept row adds nothing to the number applied. The
    // counter is optional.
    if (kept)
        ++*kept;
    return 0;
}

// The absolute value of a row's stamp, 0 when it carries none.
qint64 stampOf(const nlohmann::json& row)
{
    // Answering 0 for a missing stamp means such a row cannot raise the cursor.
    const nlohmann::json* sync = member(row, "sync");
    return sync ? AbsoluteValue::of(*sync).value_or(0) : 0;
}

// Runs apply(row, uuid, kind) for every object of the list in one transaction; answers the sum.
// The scope's cursor, when given, moves to the highest stamp of the rows in the same transaction.
// A row whose id or stamp has no absolute value would fail its write, and the whole list with it:
// it is left out alone, counted in refused when given.
template <typename Apply>
int applyEach(SqliteDatabase& d, const nlohmann::json& rows, const std::optional<QString>& cursorScope, int* refused,
              Apply apply)
{
    // Sums what the callback answers, not the rows received: a deletion that found nothing, a kept
    // row and a skipped row add 0.
    int applied = 0;
    d.transaction([&] {
        // An answer that is not a list applies nothing and leaves the cursor where it was.
        if (!rows.is_array())
            return;
        // Declared outside the loop because the uuid view may point into it. Each row is finished
        // with its uuid before the next one overwrites the text.
        std::string spelledUuid;
        qint64 highest = 0;
        for (const nlohmann::json& row : rows) {
            if (!row.is_object())
                continue;
            // Action and uuid are looked at before the refusal test, so a row that would be
            // skipped anyway is not counted as refused.
            const ActionKind kind = actionKindOf(member(row, "action"));
            const std::string_view uuid = uuidOf(row, spelledUuid);
            if (kind == ActionKind::Skip || uuid.empty())
                continue;
            if (AbsoluteValue::refusesRow(row)) {
                if (refused)
                    ++*refused;
                continue;
            }
            applied += apply(row, uuid, kind);
            // The stamp counts for every row handed to the callback, even one kept for its unsent
            // change, but not for skipped or refused rows. Stamps 7 and 9 with a skipped 12 give
            // 9.
            highest = std::max(highest, stampOf(row));
        }
        // A list without usable stamps leaves the cursor alone. Moving it in the same transaction
        // as the rows prevents a cursor that is ahead of rows that were never stored.
        if (cursorScope && highest > 0)
            SyncCursors::advanceNow(d, *cursorScope, highest);
    });
    return applied;
}

// This check is needed because QByteArray::fromBase64 by default passes over characters it does
// not know instead of failing. "QUI=" is accepted, "QUI" fails on its length, and "Q=I=" fails on
// the sign in its middle. An empty text passes.
bool isStrictBase64(const QByteArray& text)
{
    if (text.size() % 4 != 0)
        return false;
    // At most two closing signs count as padding. A third one stays in the part checked against
    // the alphabet and is refused there.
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

// Sheets deleted locally have a negative id and are left out. NOCASE ignores case for ASCII
// letters only, so accented capitals sort apart from their small letters.
QCoro::Task<SqlRows> AppDatabase::getInfosEcole()
{
    auto db = co_await database();
    co_return co_await db->query(
        QStringLiteral("SELECT * FROM info_ecole WHERE id >= 0 ORDER BY nom_etablissement COLLATE NOCASE"));
}

// Latest year first, and within it the latest term: the term texts begin with their number, so
// descending text order puts the third before the second.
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

// Finds the same sheet, year and level one term earlier. The first term, or a text starting with
// anything but 2 or 3, has no predecessor within the year and gives an empty optional.
QCoro::Task<std::optional<SqlRow>> AppDatabase::getStatistiquesPrecedentes(StatistiquesPrecedentesCle cle)
{
    auto db = co_await database();
    QString precedent;
    // Only the first character of the given term is read, but the text searched for is compared
    // whole. These two spellings must therefore stay exactly as the rows store them.
    if (cle.trimestre.startsWith(QLatin1Char('2')))
        precedent = QStringLiteral("1 er Trimestre");
    else if (cle.trimestre.startsWith(QLatin1Char('3')))
        precedent = QStringLiteral("2 ème trimestre");
    else
        co_return std::nullopt;
    // If several rows match, the one with the highest id is taken.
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
    // The next id is worked out in the same job that inserts the row, not in an earlier one.
    co_return co_await db->run([valeurs](SqliteDatabase& d) {
        const QString owner = localUserUuid(d);
        const QString uuid = newUuid();
        // A sync of 0 means the row adds nothing to the highest stamp that maxSync reports.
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
        // The local user becomes the sheet's owner with each change, and supprimerInfoEcole later
        // compares that owner before it hides the sheet.
        changes.insert(QStringLiteral("utilisateur_uuid"), localUserUuid(d));
        d.transaction([&] {
            // No row changed means the uuid is unknown. Throwing here leaves the callback before
            // anything is marked as unsent.
            if (d.update(kInfoEcole, changes, QStringLiteral("uuid = ?"), {infoEcoleUuid}) == 0)
                throw StateError(QStringLiteral("Établissement introuvable."));
            // The change and its mark share one transaction. A changed row without the mark would
            // look settled to the download, which could then replace it with the server's values.
            UnsentChange::markNow(d, kInfoEcole, infoEcoleUuid);
        });
    });
}

namespace {

// Shared by the pupil and staff tables, which start with the same four columns. The connection is
// taken as a shared pointer by value, so it stays alive while the task is suspended.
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
        // Change and unsent mark go together, for the same reason as in updateInfoEcole.
        d.transaction([&] {
            d.update(table, valeurs, QStringLiteral("uuid = ?"), {uuid});
            UnsentChange::markNow(d, table, uuid);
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

QCoro::Task<void> AppDatabase::supprimerInfoEcole(QString infoEcoleUuid)
{
    auto db = co_await database();
    co_await db->run([infoEcoleUuid](SqliteDatabase& d) {
        // Read before the transaction, so a missing local user throws before any id has been
        // changed.
        const QString owner = localUserUuid(d);
        d.transaction([&] {
            // The rows are hidden and not removed: id 17 becomes -17, which the lists pass over
            // while the row stays available as an unsent deletion. The test on id keeps a second
            // call from turning -17 back into 17.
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

// No test on the id here, unlike in the lists: a sheet deleted locally still counts with its
// stamp.
QCoro::Task<qint64> AppDatabase::getInfoEcoleMaxSync(ZoneStatistiques zone)
{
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
    // The id test needs WHERE when the area sets no condition and AND when it does: a province
    // gives " WHERE province = ? AND id >= 0".
    const QString where = condition.where.isEmpty() ? QStringLiteral(" WHERE id >= 0")
                                                    : condition.where + QStringLiteral(" AND id >= 0");
    co_return co_await db->query(
        QStringLiteral("SELECT uuid FROM info_ecole") + where + QStringLiteral(" ORDER BY nom_etablissement COLLATE NOCASE"),
        condition.args);
}

// The kept and refused counters are optional. They are raised from inside the job and not reset
// first, so they must stay alive until the task has finished and start at a value the caller
// chose.
QCoro::Task<int> AppDatabase::applyInfoEcoleActions(nlohmann::json rows, int* kept, std::optional<QString> curseur,
                                                    int* refused)
{
    auto db = co_await database();
    // The decoded list is moved into the job, which then owns it. Texts are bound in place from
    // it, so it has to last through the whole loop.
    co_return co_await db->run([rows = std::move(rows), kept, curseur, refused](SqliteDatabase& d) {
        PendingLocally pending(d, kInfoEcole);
        // The statements are prepared once and reused for each row of the list; they stand before
        // the writers that refer to them.
        SqliteStatement insert(d, insertOrReplace(kInfoEcole, infoEcoleColumns()));
        SqliteStatement deletePupils(d, QStringLiteral("DELETE FROM statistiques_ecole WHERE info_ecole_uuid = ?"));
        SqliteStatement deleteStaff(d,
                                    QStringLiteral("DELETE FROM statistiques_ecole_personnel WHERE info_ecole_uuid = ?"));
        SqliteStatement deleteSheet(d, QStringLiteral("DELETE FROM info_ecole WHERE uuid = ?"));
        RowWriter write(insert);
        RowWriter removePupils(deletePupils);
        RowWriter removeStaff(deleteStaff);
        RowWriter removeSheet(deleteSheet);
        return applyEach(d, rows, curseur, refused, [&](const nlohmann::json& row, std::string_view uuid, ActionKind kind) {
            // Asked before the action is looked at, so a deletion sent by the server also spares a
            // sheet that has an unsent change.
            if (pending(uuid))
                return keep(kept);
            if (kind == ActionKind::Write) {
                addInfoEcoleValues(write, row, uuid);
                write.run();
                return 1;
            }
            // The sheet's pupils and staff go first; the count is the sheet's own row.
            int removed = 0;
            for (RowWriter* removal : {&removePupils, &removeStaff, &removeSheet}) {
                removal->addText(uuid);
                removed = removal->run();
            }
            return removed;
        });
    });
}

QCoro::Task<int> AppDatabase::applyStatistiquesEcoleActions(QString infoEcoleUuid, nlohmann::json rows, int* kept,
                                                            std::optional<QString> curseur, int* refused)
{
    auto db = co_await database();
    co_return co_await db->run([infoEcoleUuid, rows = std::move(rows), kept, curseur, refused](SqliteDatabase& d) {
        // Built once per list: its UTF-8 form is bound in place for each row and must outlast
        // every run.
        const Sheet sheet{infoEcoleUuid, infoEcoleUuid.toStdString()};
        PendingLocally pending(d, kStatistiques);
        SqliteStatement insert(d, insertOrReplace(kStatistiques, statistiquesColumns()));
        SqliteStatement remove(d,
                               QStringLiteral("DELETE FROM statistiques_ecole WHERE uuid = ? AND info_ecole_uuid = ?"));
        RowWriter write(insert);
        RowWriter removal(remove);
        return applyEach(d, rows, curseur, refused, [&](const nlohmann::json& row, std::string_view uuid, ActionKind kind) {
            // Only writes are tested here, since the DELETE statement itself compares the sheet.
            // Coming before the pending check, it also keeps a row of another sheet out of the
            // kept count.
            if (kind == ActionKind::Write && namesAnotherSheet(row, sheet))
                return 0;
            if (pending(uuid))
                return keep(kept);
            if (kind == ActionKind::Delete) {
                removal.addText(uuid);
                removal.addUtf8(sheet.utf8);
                return removal.run();
            }
            write.addText(uuid);
            write.addMember(row, "id");
            write.addMember(row, "sync");
            // The sheet asked for is bound, not the row's own member, so a row that names none
            // still lands under the right sheet.
            write.addUtf8(sheet.utf8);
            write.addMember(row, "annee_scoalire");
            write.addMember(row, "trimestre");
            write.addMember(row, "niveau_option", kNiveauParDefaut);
            addCounts(write, row, kStatistiquesCounts);
            write.run();
            return 1;
        });
    });
}

QCoro::Task<int> AppDatabase::applyStatistiquesEcolePersonnelActions(QString infoEcoleUuid, nlohmann::json rows,
                                                                      int* kept, std::optional<QString> curseur,
                                                                      int* refused)
{
    auto db = co_await database();
    co_return co_await db->run([infoEcoleUuid, rows = std::move(rows), kept, curseur, refused](SqliteDatabase& d) {
        // Kept as a string for the whole job because addUtf8 binds its bytes in place.
        const std::string sheet = infoEcoleUuid.toStdString();
        PendingLocally pending(d, kPersonnel);
        SqliteStatement insert(d, insertOrReplace(kPersonnel, personnelColumns()));
        SqliteStatement remove(d, QStringLiteral("DELETE FROM statistiques_ecole_personnel WHERE uuid = ? "
                                                 "AND info_ecole_uuid = ?"));
        RowWriter write(insert);
        RowWriter removal(remove);
        return applyEach(d, rows, curseur, refused, [&](const nlohmann::json& row, std::string_view uuid, ActionKind kind) {
            // The row's own info_ecole_uuid is not read in this list: written rows go under the
            // sheet asked for, and deletions are limited to it by the SQL.
            if (pending(uuid))
                return keep(kept);
            if (kind == ActionKind::Delete) {
                removal.addText(uuid);
                removal.addUtf8(sheet);
                return removal.run();
            }
            // The order follows personnelColumns, which goes from the term straight to the counts
            // without a level.
            write.addText(uuid);
            write.addMember(row, "id");
            write.addMember(row, "sync");
            write.addUtf8(sheet);
            write.addMember(row, "annee_scoalire");
            write.addMember(row, "trimestre");
            addCounts(write, row, kPersonnelCounts);
            write.run();
            return 1;
        });
    });
}

// Accepts a picture either as a list of byte values or as base64 text. An invalid QVariant means
// no picture, and addBytes turns it into NULL.
QVariant AppDatabase::_decodeBase64Blob(const nlohmann::json& value)
{
    if (value.is_array()) {
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>(value.size()));
        // Only a list of byte values is a picture: any other element makes it none.
        for (const nlohmann::json& byte : value) {
            // [255, 216] gives two bytes, while [255, 256] gives no picture at all, not a
            // shortened one.
            const std::optional<qint64> read = ReceivedNumber::of(byte).integer();
            if (!read || *read < 0 || *read > 255)
                return {};
            bytes.append(static_cast<char>(*read));
        }
        return bytes;
    }
    if (!value.is_string())
        return {};
    const QString text = QString::fromStdString(value.get_ref<const std::string&>());
    // Blank text has to be caught here, because an empty text would pass the base64 check and
    // count as a picture of no bytes.
    if (text.trimmed().isEmpty())
        return {};
    // A data address ("data:image/png;base64,...") carries the bytes after its comma.
    const QByteArray encoded = text.section(QLatin1Char(','), -1).toLatin1();
    if (!isStrictBase64(encoded))
        return {};
    return QByteArray::fromBase64(encoded);
}
