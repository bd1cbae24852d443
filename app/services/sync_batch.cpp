#include "services/sync_batch.h"

#include "received/unsent_change.h"
#include "services/group_merge.h"
#include "services/json.h"
#include "services/kept_rows_tally.h"
#include "services/sync_logger.h"
#include "sqlite/sql_connection.h"
#include "sqlite/sqlite_database.h"
#include "sqlite/sqlite_error.h"
#include "sqlite/sqlite_statement.h"
#include "store/evaluation_marks.h"

#include <QHash>

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include <sqlite3.h>

namespace {

using DroppedColumns = QMap<QString, QSet<QString>>;

// What the rows of a group do to local rows holding unsent changes (left for the push, or
// merged into), and how many they left.
struct LocalRowsRule {
    bool keepUnsent = false;
    KeptRowsTally& kept;
    GroupMerge::Tables& mergeable;
    // The pupil an answer speaks for alone (a parent's or tutor's pull).
    const std::optional<QString>& pupil;
};

const QString kByIdAndSync = QStringLiteral("ABS(id) = ? AND ABS(sync) = ?");

struct TableInfo {
    QStringList columns;
    QString primaryKey;
};

TableInfo tableInfo(SqliteDatabase& db, QHash<QString, TableInfo>& known, const QString& table)
{
    if (auto it = known.constFind(table); it != known.constEnd())
        return it.value();
    TableInfo info;
    const SqlRows rows =
        db.query(QStringLiteral("PRAGMA table_info(") + SqliteDatabase::quoteIdentifier(table) + QLatin1Char(')'));
    int keyColumns = 0;
    for (const SqlRow& row : rows) {
        const QString name = row.value(QStringLiteral("name")).toString();
        info.columns.append(name);
        if (row.integer(QStringLiteral("pk")).value_or(0) > 0) {
            ++keyColumns;
            info.primaryKey = name;
        }
    }
    // A composite key has no single conflict target: such a table is written by REPLACE.
    if (keyColumns != 1)
        info.primaryKey.clear();
    if (info.columns.isEmpty())
        throw SqliteError(SQLITE_ERROR, QStringLiteral("no such table: ") + table);
    known.insert(table, info);
    return info;
}

QString joined(const QStringList& parts)
{
    return parts.join(QStringLiteral(", "));
}

// Rows written by one statement: fewer statements to run, within SQLite's oldest limit of 999
// parameters.
constexpr qsizetype kRowsPerStatement = 64;
constexpr qsizetype kParameterLimit = 999;

// How the statement of a group is built: its known columns, quoted; its table's key and whether
// the rows carry it; whether local rows holding unsent changes are left alone; the index among
// the columns of a pupil's marks to merge (-1 for none).
struct GroupStatement {
    const QStringList& quoted;
    QString primaryKey;
    bool keyCarried = false;
    bool guarded = false;
    qsizetype marks = -1;
};

// The statement of a group over its known columns; an insert writes rowCount rows at once.
QString groupStatement(const SyncBatch::Group& group, const GroupStatement& shape, qsizetype rowCount)
{
    const QString table = SqliteDatabase::quoteIdentifier(group.table);
    const QStringList& quoted = shape.quoted;
    if (group.kind == SyncBatch::Kind::updateBySync) {
        QStringList assignments;
        for (qsizetype i = 0; i < quoted.size(); ++i) {
            const QString& column = quoted.at(i);
            const QString value = i == shape.marks ? QStringLiteral("(SELECT ")
                    + EvaluationMarks::ofOnePupil(table + QLatin1Char('.') + column, QStringLiteral("x.r"))
                    + QStringLiteral(" FROM (SELECT ? AS r) x)")
                                                   : QStringLiteral("?");
            assignments.append(column + QStringLiteral(" = ") + value);
        }
        return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + joined(assignments)
            + QStringLiteral(" WHERE ABS(sync) = ?")
            + (shape.guarded ? QStringLiteral(" AND ") + UnsentChange::noneHeld(group.table) : QString());
    }
    QStringList marks;
    for (qsizetype i = 0; i < quoted.size(); ++i)
        marks.append(QStringLiteral("?"));
    const QString oneRow = QLatin1Char('(') + joined(marks) + QLatin1Char(')');
    QStringList rows;
    for (qsizetype i = 0; i < rowCount; ++i)
        rows.append(oneRow);
    const QString values = QStringLiteral(" (") + joined(quoted) + QStringLiteral(") VALUES ") + joined(rows);
    if (group.kind == SyncBatch::Kind::insertOrIgnore)
        return QStringLiteral("INSERT OR IGNORE INTO ") + table + values;
    // Without a key among the columns there is nothing to meet: a plain insert, as REPLACE did.
    if (shape.primaryKey.isEmpty() || !shape.keyCarried)
        return QStringLiteral("INSERT OR REPLACE INTO ") + table + values;
    QStringList assignments;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        const QString& column = quoted.at(i);
        const QString pulled = QStringLiteral("excluded.") + column;
        assignments.append(column + QStringLiteral(" = ")
                           + (i == shape.marks ? EvaluationMarks::ofOnePupil(table + QLatin1Char('.') + column, pulled) : pulled));
    }
    return QStringLiteral("INSERT INTO ") + table + values + QStringLiteral(" ON CONFLICT(")
        + SqliteDatabase::quoteIdentifier(shape.primaryKey) + QStringLiteral(") DO UPDATE SET ") + joined(assignments)
        + (shape.guarded ? QStringLiteral(" WHERE ") + UnsentChange::noneHeld(group.table, table) : QString());
}

QVariant variantOf(const PackedRows::Value& value)
{
    switch (value.type) {
    case PackedRows::Type::null:
        return {};
    case PackedRows::Type::integer:
        return value.integer;
    case PackedRows::Type::real:
        return value.real;
    case PackedRows::Type::text:
        return QString::fromUtf8(value.text.data(), static_cast<qsizetype>(value.text.size()));
    }
    return {};
}

void bindValue(SqliteStatement& statement, int index, const PackedRows::Value& value)
{
    switch (value.type) {
    case PackedRows::Type::null:
        statement.bindNull(index);
        return;
    case PackedRows::Type::integer:
        statement.bindInteger(index, value.integer);
        return;
    case PackedRows::Type::real:
        statement.bindReal(index, value.real);
        return;
    case PackedRows::Type::text:
        statement.bindText(index, value.text);
        return;
    }
}

// The count first values of a packed row, in values.
void readPacked(const PackedRows& rows, qsizetype row, qsizetype count, std::vector<PackedRows::Value>& values)
{
    values.resize(static_cast<std::size_t>(count));
    PackedRows::Cursor cursor = rows.row(row);
    for (PackedRows::Value& value : values)
        value = cursor.next();
}

// What a packed statement binds after the rows' values, and the rows it met that hold unsent
// changes and their received version (found by key as the values are bound).
struct PackedWatch {
    const MergeableRows* mergeable = nullptr;
    qsizetype keyColumn = -1;
    std::vector<qsizetype> met;
    const std::string* trailing = nullptr;
    // Given the rows met by each statement once it ran, while their pages are still in the cache.
    std::function<void(const std::vector<qsizetype>&)> merge;
};

// Binds the values keep marks of count packed rows from first, in place, and runs the statement.
void runPacked(SqliteStatement& statement, const PackedRows& rows, qsizetype first, qsizetype count,
               const std::vector<bool>& keep, PackedWatch& watch)
{
    int index = 0;
    for (qsizetype r = first; r < first + count; ++r) {
        PackedRows::Cursor cursor = rows.row(r);
        qsizetype column = 0;
        for (const bool bound : keep) {
            const PackedRows::Value value = cursor.next();
            if (column++ == watch.keyColumn && value.type == PackedRows::Type::text
                && watch.mergeable->contains(value.text))
                watch.met.push_back(r);
            if (bound)
                bindValue(statement, ++index, value);
        }
    }
    if (watch.trailing)
        statement.bindText(++index, std::string_view(*watch.trailing));
    statement.run();
}

// The packed rows of a group, perStatement at a time through one prepared statement, the last
// few through one of their own.
// Answers how many of the rows changed nothing (a guarded upsert leaves unsent local rows).
template <typename StatementFor>
qsizetype applyPacked(SqliteDatabase& db, const SyncBatch::Group& group, qsizetype perStatement,
                      const QList<qsizetype>& kept, PackedWatch& watch, StatementFor statementFor)
{
    qsizetype unchanged = 0;
    std::vector<bool> keep(static_cast<std::size_t>(group.columns.size()), false);
    for (const qsizetype i : kept)
        keep[static_cast<std::size_t>(i)] = true;
    const auto run = [&](SqliteStatement& statement, qsizetype first, qsizetype count) {
        runPacked(statement, group.packed, first, count, keep, watch);
        unchanged += count - db.changes();
        if (watch.met.empty())
            return;
        watch.merge(watch.met);
        watch.met.clear();
    };
    const qsizetype rowCount = group.packed.rowCount();
    const qsizetype whole = rowCount / perStatement * perStatement;
    if (whole > 0) {
        SqliteStatement statement(db, statementFor(perStatement));
        for (qsizetype first = 0; first < whole; first += perStatement)
            run(statement, first, perStatement);
    }
    if (whole < rowCount) {
        SqliteStatement statement(db, statementFor(rowCount - whole));
        run(statement, whole, rowCount - whole);
    }
    return unchanged;
}

QVariantList variantsOf(const std::vector<PackedRows::Value>& values, const QList<qsizetype>& kept)
{
    QVariantList variants;
    variants.reserve(kept.size());
    for (const qsizetype i : kept)
        variants.append(variantOf(values[static_cast<std::size_t>(i)]));
    return variants;
}

// The pulled values of one merged row, in the order of its columns, and its key.
struct PulledRow {
    QString uuid;
    QVariantList values;
};

PulledRow packedRow(const SyncBatch::Group& group, qsizetype row, const QList<qsizetype>& kept, qsizetype key)
{
    std::vector<PackedRows::Value> all;
    readPacked(group.packed, row, group.columns.size(), all);
    return {variantOf(all[static_cast<std::size_t>(key)]).toString(), variantsOf(all, kept)};
}

// The merge of a group of pulledRows rows into the rows of its table that hold unsent changes
// and what they received, when there are any.
void startMerge(std::optional<GroupMerge>& merge, SqliteDatabase& db, const LocalRowsRule& rule, const QString& table,
                const QStringList& names, qsizetype pulledRows)
{
    MergeableRows& rows = GroupMerge::rowsOf(db, rule.mergeable, table, pulledRows);
    if (!rows.isEmpty())
        merge.emplace(rows, table, names);
}

QStringList namesOf(const SyncBatch::Group& group, const QList<qsizetype>& kept)
{
    QStringList names;
    for (const qsizetype i : kept)
        names.append(group.columns.at(i));
    return names;
}

// The packed updates of a group, each row's values followed by the stamp of the row it updates,
// through one prepared statement. Guarded, it counts the unsent rows they leave, and merges into
// those that kept what they received.
void applyUpdatesBySync(SqliteDatabase& db, const SyncBatch::Group& group, const QList<qsizetype>& kept,
                        const QStringList& names, const GroupStatement& shape, bool hasKey, const LocalRowsRule& rule)
{
    const qsizetype width = group.columns.size() + 1;
    const qsizetype rowCount = group.packed.rowCount();
    std::optional<GroupMerge> merge;
    if (shape.guarded && hasKey)
        startMerge(merge, db, rule, group.table, names, rowCount);
    int left = 0;
    std::vector<PackedRows::Value> values;
    // Unless a row merges into an unsent one or writes a row that waits for the push, the unsent
    // rows are the same before each row: counted once for them all.
    bool countedOnce = shape.guarded && !merge;
    if (countedOnce) {
        const qsizetype syncAt = group.columns.indexOf(QStringLiteral("sync"));
        const qsizetype idAt = group.columns.indexOf(QStringLiteral("id"));
        Json stamps = Json::array();
        for (qsizetype r = 0; r < rowCount && countedOnce; ++r) {
            readPacked(group.packed, r, width, values);
            countedOnce = !KeptRowsTally::writesUnsent(values, syncAt, idAt);
            stamps.push_back(values.back().integer);
        }
        if (countedOnce)
            left += KeptRowsTally::met(db, group.table, QStringLiteral("ABS(t.sync) = j.value"), stamps);
    }
    SqliteStatement statement(db, groupStatement(group, shape, 1));
    const std::string pupil = rule.pupil ? rule.pupil->toStdString() : std::string();
    for (qsizetype r = 0; r < rowCount; ++r) {
        readPacked(group.packed, r, width, values);
        const qint64 stamp = values.back().integer;
        if (shape.guarded && !countedOnce)
            left += KeptRowsTally::matching(db, group.table, QStringLiteral("ABS(sync) = ?"), {stamp});
        if (merge)
            left += merge->rows().metOnlyAsReceived(stamp);
        int index = 0;
        for (qsizetype k = 0; k < kept.size(); ++k) {
            // The pupil binds before the marks: it comes first in the statement's text.
            if (k == shape.marks)
                statement.bindText(++index, std::string_view(pupil));
            bindValue(statement, ++index, values[static_cast<std::size_t>(kept.at(k))]);
        }
        bindValue(statement, ++index, values.back());
        statement.run();
        if (!merge)
            continue;
        const std::vector<QString> meeting = merge->meeting(stamp);
        if (meeting.empty())
            continue;
        const QVariantList pulled = variantsOf(values, kept);
        for (const QString& uuid : meeting)
            merge->intoRow(db, uuid, pulled);
    }
    if (merge)
        merge->finishNow(db);
    if (shape.guarded)
        rule.kept.add(group.table, left);
}

void applyGroup(SqliteDatabase& db, const SyncBatch::Group& group, QHash<QString, TableInfo>& tables,
                DroppedColumns& dropped, const LocalRowsRule& rule)
{
    if (group.kind == SyncBatch::Kind::statement) {
        for (const QVariantList& args : group.rows)
            db.execute(group.sql, args);
        return;
    }
    const TableInfo info = tableInfo(db, tables, group.table);
    const bool guarded = rule.keepUnsent && info.columns.contains(QStringLiteral("sync"))
        && info.columns.contains(QStringLiteral("id"));
    const bool hasKey = info.columns.contains(QStringLiteral("uuid"));
    if (group.kind == SyncBatch::Kind::deleteWhere) {
        QString sql = QStringLiteral("DELETE FROM ") + SqliteDatabase::quoteIdentifier(group.table)
            + QStringLiteral(" WHERE ") + group.sql;
        if (guarded)
            sql += QStringLiteral(" AND ") + UnsentChange::noneHeld(group.table);
        // A deletion by id and stamp also meets a row changed here that lost the stamp it received.
        const bool byStamp = guarded && hasKey && group.sql == kByIdAndSync;
        // A guarded deletion removes only rows that hold no unsent change: those it leaves are
        // the same before each of its rows.
        if (guarded) {
            const bool byIdAndSync = group.sql == kByIdAndSync;
            Json keys = Json::array();
            for (const QVariantList& args : group.rows)
                keys.push_back(byIdAndSync ? Json::array({args.at(0).toLongLong(), args.at(1).toLongLong()})
                                           : Json(args.at(0).toString().toStdString()));
            const QString met = byIdAndSync ? QStringLiteral("ABS(t.id) = json_extract(j.value, '$[0]') AND ABS(t.sync) = "
                                                             "json_extract(j.value, '$[1]')")
                                            : QStringLiteral("t.uuid = j.value");
            rule.kept.add(group.table, KeptRowsTally::met(db, group.table, met, keys));
        }
        SqliteStatement statement(db, sql);
        for (const QVariantList& args : group.rows) {
            if (byStamp)
                rule.kept.add(group.table, GroupMerge::rowsOf(db, rule.mergeable, group.table, 0)
                                               .metOnlyAsReceived(args.at(1).toLongLong(), args.at(0).toLongLong()));
            for (int i = 0; i < args.size(); ++i)
                statement.bind(i + 1, args.at(i));
            statement.run();
        }
        return;
    }
    QList<qsizetype> kept;
    QStringList quoted;
    bool keyCarried = false;
    for (qsizetype i = 0; i < group.columns.size(); ++i) {
        const QString& column = group.columns.at(i);
        if (!info.columns.contains(column)) {
            dropped[group.table].insert(column);
            continue;
        }
        kept.append(i);
        quoted.append(SqliteDatabase::quoteIdentifier(column));
        keyCarried = keyCarried || column == info.primaryKey;
    }
    // Rows made only of unknown columns would write a row of defaults: they are left out.
    if (kept.isEmpty())
        return;
    const QStringList names = namesOf(group, kept);
    // A pupil's pull merges the marks it brings into those of the other pupils, wherever it meets
    // a row already held.
    const bool meetsHeldRows = group.kind == SyncBatch::Kind::updateBySync
        || (group.kind == SyncBatch::Kind::upsert && !info.primaryKey.isEmpty() && keyCarried);
    qsizetype marks = -1;
    if (rule.pupil && meetsHeldRows)
        for (qsizetype i = 0; i < names.size() && marks < 0; ++i)
            if (EvaluationMarks::holdsMarks(group.table, names.at(i)))
                marks = i;
    const bool allKept = kept.size() == group.columns.size();
    const auto appendKept = [&](QVariantList& args, const QVariantList& row) {
        if (allKept) {
            args.append(row);
        } else {
            for (const qsizetype i : kept)
                args.append(row.at(i));
        }
    };
    const GroupStatement shape{quoted, info.primaryKey, keyCarried, guarded, marks};

    if (group.kind == SyncBatch::Kind::updateBySync) {
        applyUpdatesBySync(db, group, kept, names, shape, hasKey, rule);
        return;
    }
    // Only an upsert that meets the row's key can leave it: a guarded one counts what it left.
    const bool countsLeft = guarded && group.kind == SyncBatch::Kind::upsert && !info.primaryKey.isEmpty()
        && keyCarried;
    // Rows of one statement are applied in their order, a later one meeting an earlier one's key
    // as it would in a statement of its own.
    const qsizetype perStatement =
        qBound<qsizetype>(1, (kParameterLimit - (marks >= 0 ? 1 : 0)) / kept.size(), kRowsPerStatement);
    const qsizetype key = group.columns.indexOf(QStringLiteral("uuid"));
    std::optional<GroupMerge> merge;
    if (countsLeft && info.primaryKey == QLatin1String("uuid"))
        startMerge(merge, db, rule, group.table, names, group.packed.rowCount() + group.rows.size());
    const std::string pupil = rule.pupil ? rule.pupil->toStdString() : std::string();
    if (!group.packed.isEmpty()) {
        PackedWatch watch;
        watch.mergeable = merge ? &merge->rows() : nullptr;
        watch.keyColumn = merge ? key : -1;
        watch.trailing = marks >= 0 ? &pupil : nullptr;
        watch.merge = [&](const std::vector<qsizetype>& met) {
            for (const qsizetype row : met) {
                const PulledRow pulled = packedRow(group, row, kept, key);
                merge->intoRow(db, pulled.uuid, pulled.values);
            }
        };
        const qsizetype left = applyPacked(db, group, perStatement, kept, watch,
                                           [&](qsizetype count) { return groupStatement(group, shape, count); });
        if (countsLeft)
            rule.kept.add(group.table, static_cast<int>(left));
        if (merge)
            merge->finishNow(db);
        return;
    }
    QHash<qsizetype, QString> statements;
    QVariantList args;
    for (qsizetype first = 0; first < group.rows.size(); first += perStatement) {
        const qsizetype count = qMin(perStatement, group.rows.size() - first);
        auto sql = statements.find(count);
        if (sql == statements.end())
            sql = statements.insert(count, groupStatement(group, shape, count));
        args.clear();
        args.reserve(count * kept.size() + 1);
        for (qsizetype i = first; i < first + count; ++i)
            appendKept(args, group.rows.at(i));
        if (marks >= 0)
            args.append(*rule.pupil);
        db.execute(*sql, args);
        if (countsLeft)
            rule.kept.add(group.table, static_cast<int>(count - db.changes()));
    }
    if (!merge)
        return;
    for (const QVariantList& row : group.rows) {
        const QString uuid = row.at(key).toString();
        if (!merge->rows().contains(uuid.toStdString()))
            continue;
        QVariantList values;
        for (const qsizetype i : kept)
            values.append(row.at(i));
        merge->intoRow(db, uuid, values);
    }
    merge->finishNow(db);
}

// Many updates or deletions touch more of a table's and its indexes' pages than SQLite's default
// cache holds, and each page then goes out and comes back during the transaction: such a
// transaction gets a cache in proportion to its rows while it runs, and the store's own after.
constexpr qint64 kCacheKibPerRow = 1;
constexpr qint64 kDefaultCacheKib = 2000;
constexpr qint64 kLargestCacheKib = 64 * 1024;

void inTransactionSizedFor(SqliteDatabase& db, const std::vector<SyncBatch::Group>& groups,
                           const std::function<void()>& body)
{
    qint64 rows = 0;
    for (const SyncBatch::Group& group : groups)
        if (group.kind == SyncBatch::Kind::updateBySync || group.kind == SyncBatch::Kind::deleteWhere)
            rows += group.rows.size() + group.packed.rowCount();
    const qint64 wanted = qMin(rows * kCacheKibPerRow, kLargestCacheKib);
    if (wanted <= kDefaultCacheKib) {
        db.transaction(body);
        return;
    }
    const SqlRows before = db.query(QStringLiteral("PRAGMA cache_size"));
    const qint64 kept = before.isEmpty() ? -kDefaultCacheKib
                                         : before.first().integer(QStringLiteral("cache_size")).value_or(-kDefaultCacheKib);
    db.execute(QStringLiteral("PRAGMA cache_size = ") + QString::number(-wanted));
    const auto restore = [&] { db.execute(QStringLiteral("PRAGMA cache_size = ") + QString::number(kept)); };
    try {
        db.transaction(body);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace

void SyncBatch::add(Kind kind, const QString& table, QStringList columns, QVariantList values)
{
    ++m_size;
    if (!m_groups.empty()) {
        Group& last = m_groups.back();
        if (last.kind == kind && last.table == table && last.columns == columns && last.packed.isEmpty()) {
            last.rows.append(std::move(values));
            return;
        }
    }
    Group group;
    group.kind = kind;
    group.table = table;
    group.columns = std::move(columns);
    group.rows.append(std::move(values));
    m_groups.push_back(std::move(group));
}

PackedRows& SyncBatch::insertOrReplaceRow(const QString& table, const QStringList& columns)
{
    return packedRow(Kind::upsert, table, columns);
}

PackedRows& SyncBatch::updateBySyncRow(const QString& table, const QStringList& columns)
{
    return packedRow(Kind::updateBySync, table, columns);
}

PackedRows& SyncBatch::packedRow(Kind kind, const QString& table, const QStringList& columns)
{
    ++m_size;
    const bool joinsLast = !m_groups.empty() && m_groups.back().kind == kind && m_groups.back().table == table
        && m_groups.back().columns == columns && m_groups.back().rows.isEmpty();
    if (!joinsLast) {
        Group group;
        group.kind = kind;
        group.table = table;
        group.columns = columns;
        m_groups.push_back(std::move(group));
    }
    PackedRows& rows = m_groups.back().packed;
    rows.startRow();
    return rows;
}

void SyncBatch::addRow(Kind kind, const QString& table, const SqlRow& row)
{
    QStringList columns;
    QVariantList values;
    columns.reserve(row.size());
    values.reserve(row.size());
    for (const auto& [column, value] : row) {
        columns.append(column);
        values.append(value);
    }
    add(kind, table, std::move(columns), std::move(values));
}

void SyncBatch::insertOrReplace(const QString& table, const SqlRow& row)
{
    addRow(Kind::upsert, table, row);
}

void SyncBatch::insertOrIgnore(const QString& table, const SqlRow& row)
{
    addRow(Kind::insertOrIgnore, table, row);
}

void SyncBatch::deleteByIdAndSync(const QString& table, qint64 absId, qint64 absSync)
{
    deleteWhere(table, kByIdAndSync, {absId, absSync});
}

void SyncBatch::deleteByUuid(const QString& table, const QString& uuid)
{
    deleteWhere(table, QStringLiteral("uuid = ?"), {uuid});
}

void SyncBatch::deleteWhere(const QString& table, const QString& condition, const QVariantList& args)
{
    ++m_size;
    if (!m_groups.empty()) {
        Group& last = m_groups.back();
        if (last.kind == Kind::deleteWhere && last.table == table && last.sql == condition) {
            last.rows.append(args);
            return;
        }
    }
    Group group;
    group.kind = Kind::deleteWhere;
    group.table = table;
    group.sql = condition;
    group.rows.append(args);
    m_groups.push_back(std::move(group));
}

void SyncBatch::execute(const QString& sql, const QVariantList& args)
{
    ++m_size;
    if (!m_groups.empty()) {
        Group& last = m_groups.back();
        if (last.kind == Kind::statement && last.sql == sql) {
            last.rows.append(args);
            return;
        }
    }
    Group group;
    group.sql = sql;
    group.rows.append(args);
    m_groups.push_back(std::move(group));
}

void SyncBatch::append(SyncBatch&& other)
{
    m_size += std::exchange(other.m_size, 0);
    if (m_groups.empty())
        m_groups = std::move(other.m_groups);
    else
        std::move(other.m_groups.begin(), other.m_groups.end(), std::back_inserter(m_groups));
    other.m_groups.clear();
}

QCoro::Task<void> SyncBatch::commit(std::shared_ptr<SqlConnection> connection, LocalChanges localChanges)
{
    if (m_groups.empty())
        co_return;
    // Moved out: the worker thread reads the rows without a copy, and the batch is empty after.
    auto groups = std::make_shared<const std::vector<Group>>(std::move(m_groups));
    m_groups.clear();
    m_size = 0;
    const bool keepUnsent = localChanges == LocalChanges::keepUnsent;
    const std::optional<QString> pupil = std::exchange(m_pupil, std::nullopt);
    const auto [dropped, kept] = co_await connection->run([groups, keepUnsent, pupil](SqliteDatabase& db) {
        DroppedColumns unknown;
        KeptRowsTally left;
        QHash<QString, TableInfo> tables;
        GroupMerge::Tables mergeable;
        const LocalRowsRule rule{keepUnsent, left, mergeable, pupil};
        inTransactionSizedFor(db, *groups, [&] {
            for (const Group& group : *groups)
                applyGroup(db, group, tables, unknown, rule);
        });
        return std::pair{unknown, left};
    });
    kept.log();
    for (auto it = dropped.cbegin(); it != dropped.cend(); ++it) {
        QStringList columns(it.value().cbegin(), it.value().cend());
        columns.sort();
        SyncLogger::logStep(QStringLiteral("Colonnes inconnues ignorées pour ") + it.key() + QStringLiteral(" : ")
                            + columns.join(QStringLiteral(", ")) + QLatin1Char('.'));
    }
}
