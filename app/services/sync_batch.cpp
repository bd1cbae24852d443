#include "services/sync_batch.h"

#include "database/received_versions.h"
#include "database/sql_connection.h"
#include "database/sqlite_database.h"
#include "database/sqlite_error.h"
#include "database/sqlite_statement.h"
#include "services/sync_logger.h"

#include <QHash>

#include <iterator>
#include <utility>

#include <sqlite3.h>

namespace {

using DroppedColumns = QMap<QString, QSet<QString>>;
using KeptRows = QMap<QString, int>;

// What the rows of a group do to local rows holding unsent changes, and how many they left.
struct LocalRowsRule {
    bool keepUnsent = false;
    KeptRows& kept;
    // By table, the rows whose received version is kept: read once a commit, when first needed.
    QHash<QString, QSet<QString>>& received;
};

// A local row takes a pulled version whole when it holds no change waiting for the push: a
// server stamp (sync > 0) and no local deletion (id not negative). A row without a stamp holds
// none either: every change here writes 0 or a negative stamp, and the push never sends it.
QString takesPulledVersion(const QString& qualifier = {})
{
    const QString q = qualifier.isEmpty() ? QString() : qualifier + QLatin1Char('.');
    return QStringLiteral("(") + q + QStringLiteral("sync IS NULL OR (") + q + QStringLiteral("sync > 0 AND COALESCE(")
        + q + QStringLiteral("id, 0) >= 0))");
}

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

// The statement of a group over its known columns; an insert writes rowCount rows at once.
QString groupStatement(const SyncBatch::Group& group, const QStringList& quoted, const QString& primaryKey,
                       bool keyCarried, qsizetype rowCount, bool guarded)
{
    const QString table = SqliteDatabase::quoteIdentifier(group.table);
    if (group.kind == SyncBatch::Kind::updateBySync) {
        QStringList assignments;
        for (const QString& column : quoted)
            assignments.append(column + QStringLiteral(" = ?"));
        return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + joined(assignments)
            + QStringLiteral(" WHERE ABS(sync) = ?") + (guarded ? QStringLiteral(" AND ") + takesPulledVersion() : QString());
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
    if (primaryKey.isEmpty() || !keyCarried)
        return QStringLiteral("INSERT OR REPLACE INTO ") + table + values;
    QStringList assignments;
    for (const QString& column : quoted)
        assignments.append(column + QStringLiteral(" = excluded.") + column);
    return QStringLiteral("INSERT INTO ") + table + values + QStringLiteral(" ON CONFLICT(")
        + SqliteDatabase::quoteIdentifier(primaryKey) + QStringLiteral(") DO UPDATE SET ") + joined(assignments)
        + (guarded ? QStringLiteral(" WHERE ") + takesPulledVersion(table) : QString());
}

// The local rows a guarded update or deletion leaves alone, counted before it runs.
int unsentRowsMatching(SqliteDatabase& db, const QString& table, const QString& condition, const QVariantList& args)
{
    const SqlRows rows = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + SqliteDatabase::quoteIdentifier(table)
                                      + QStringLiteral(" WHERE (") + condition + QStringLiteral(") AND NOT (")
                                      + takesPulledVersion() + QLatin1Char(')'),
                                  args);
    return rows.isEmpty() ? 0 : static_cast<int>(rows.first().integer(QStringLiteral("n")).value_or(0));
}

const QSet<QString>& receivedVersions(SqliteDatabase& db, const LocalRowsRule& rule, const QString& table)
{
    auto found = rule.received.find(table);
    if (found == rule.received.end())
        found = rule.received.insert(table, ReceivedVersions::uuidsNow(db, table));
    return *found;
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

// A pulled row brought into a local row that holds unsent changes and the version it last
// received: each column that still holds its received value takes the pulled one, the others
// keep what was typed here. The row stays marked, its stamp moved to the pulled one, so that the
// push sends both edits; what it received is now the pulled row.
class ReceivedVersionMerge {
public:
    ReceivedVersionMerge(const QString& table, const QStringList& columns) : m_table(table), m_columns(columns)
    {
        const QString quotedTable = SqliteDatabase::quoteIdentifier(table);
        QStringList assignments;
        for (const QString& column : columns) {
            const QString quoted = SqliteDatabase::quoteIdentifier(column);
            if (column == QLatin1String("uuid"))
                continue;
            if (column == QLatin1String("sync"))
                assignments.append(quoted + QStringLiteral(" = CASE WHEN ") + quoted
                                   + QStringLiteral(" < 0 THEN -ABS(COALESCE(NULLIF(?, 0), ") + quoted
                                   + QStringLiteral(")) ELSE ") + quoted + QStringLiteral(" END"));
            else
                assignments.append(quoted + QStringLiteral(" = CASE WHEN ")
                                   + ReceivedVersions::unchangedHere(quotedTable, quoted) + QStringLiteral(" THEN ? ELSE ")
                                   + quoted + QStringLiteral(" END"));
        }
        if (!assignments.isEmpty())
            m_sql = QStringLiteral("UPDATE ") + quotedTable + QStringLiteral(" SET ") + joined(assignments)
                + QStringLiteral(" WHERE uuid = ? AND NOT ") + takesPulledVersion();
    }

    void apply(SqliteDatabase& db, const QString& uuid, const QVariantList& values) const
    {
        if (m_sql.isEmpty())
            return;
        QVariantList args;
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            const QString& column = m_columns.at(i);
            if (column == QLatin1String("uuid"))
                continue;
            if (column != QLatin1String("sync"))
                args << m_table << column;
            args.append(values.at(i));
        }
        args.append(uuid);
        db.execute(m_sql, args);
        if (db.changes() > 0)
            ReceivedVersions::replaceNow(db, m_table, uuid, m_columns, values);
    }

private:
    QString m_table;
    QStringList m_columns;
    QString m_sql;
};

// The rows of an upsert group that met local rows holding unsent changes and their received
// version, merged into them. Rows without a received version stay whole, as they are.
void mergeIntoReceivedVersions(SqliteDatabase& db, const SyncBatch::Group& group, const QList<qsizetype>& kept,
                               const LocalRowsRule& rule)
{
    const QSet<QString>& received = receivedVersions(db, rule, group.table);
    if (received.isEmpty())
        return;
    const qsizetype key = group.columns.indexOf(QStringLiteral("uuid"));
    QStringList names;
    for (const qsizetype i : kept)
        names.append(group.columns.at(i));
    const ReceivedVersionMerge merge(group.table, names);
    QVariantList values;
    if (group.packed.isEmpty()) {
        for (const QVariantList& row : group.rows) {
            const QString uuid = row.at(key).toString();
            if (!received.contains(uuid))
                continue;
            values.clear();
            for (const qsizetype i : kept)
                values.append(row.at(i));
            merge.apply(db, uuid, values);
        }
        return;
    }
    std::vector<PackedRows::Value> row(static_cast<std::size_t>(group.columns.size()));
    for (qsizetype r = 0; r < group.packed.rowCount(); ++r) {
        PackedRows::Cursor cursor = group.packed.row(r);
        for (PackedRows::Value& value : row)
            value = cursor.next();
        const PackedRows::Value& keyValue = row[static_cast<std::size_t>(key)];
        if (keyValue.type != PackedRows::Type::text)
            continue;
        const QString uuid = QString::fromUtf8(keyValue.text.data(), static_cast<qsizetype>(keyValue.text.size()));
        if (!received.contains(uuid))
            continue;
        values.clear();
        for (const qsizetype i : kept)
            values.append(variantOf(row[static_cast<std::size_t>(i)]));
        merge.apply(db, uuid, values);
    }
}

// Binds the values keep marks of count packed rows from first, in place, and runs the statement.
void runPacked(SqliteStatement& statement, const PackedRows& rows, qsizetype first, qsizetype count,
               const std::vector<bool>& keep)
{
    int index = 0;
    for (qsizetype r = first; r < first + count; ++r) {
        PackedRows::Cursor cursor = rows.row(r);
        for (const bool bound : keep) {
            const PackedRows::Value value = cursor.next();
            if (!bound)
                continue;
            switch (value.type) {
            case PackedRows::Type::null:
                statement.bindNull(++index);
                break;
            case PackedRows::Type::integer:
                statement.bindInteger(++index, value.integer);
                break;
            case PackedRows::Type::real:
                statement.bindReal(++index, value.real);
                break;
            case PackedRows::Type::text:
                statement.bindText(++index, value.text);
                break;
            }
        }
    }
    statement.run();
}

// The packed rows of a group, perStatement at a time through one prepared statement, the last
// few through one of their own.
// Answers how many of the rows changed nothing (a guarded upsert leaves unsent local rows).
template <typename StatementFor>
qsizetype applyPacked(SqliteDatabase& db, const SyncBatch::Group& group, qsizetype perStatement,
                      const QList<qsizetype>& kept, StatementFor statementFor)
{
    qsizetype unchanged = 0;
    std::vector<bool> keep(static_cast<std::size_t>(group.columns.size()), false);
    for (const qsizetype i : kept)
        keep[static_cast<std::size_t>(i)] = true;
    const qsizetype rowCount = group.packed.rowCount();
    const qsizetype whole = rowCount / perStatement * perStatement;
    if (whole > 0) {
        SqliteStatement statement(db, statementFor(perStatement));
        for (qsizetype first = 0; first < whole; first += perStatement) {
            runPacked(statement, group.packed, first, perStatement, keep);
            unchanged += perStatement - db.changes();
        }
    }
    if (whole < rowCount) {
        SqliteStatement statement(db, statementFor(rowCount - whole));
        runPacked(statement, group.packed, whole, rowCount - whole, keep);
        unchanged += rowCount - whole - db.changes();
    }
    return unchanged;
}

// An update of the row of a stamp (its values, then the stamp) that met local rows holding
// unsent changes and their received version, merged into them.
void mergeUpdateIntoReceivedVersions(SqliteDatabase& db, const QString& table, const ReceivedVersionMerge& merge,
                                     const QVariantList& args, const QSet<QString>& received)
{
    const SqlRows rows = db.query(QStringLiteral("SELECT uuid FROM ") + SqliteDatabase::quoteIdentifier(table)
                                      + QStringLiteral(" WHERE ABS(sync) = ? AND NOT ") + takesPulledVersion(),
                                  {args.constLast()});
    const QVariantList values = args.mid(0, args.size() - 1);
    for (const SqlRow& row : rows)
        if (const std::optional<QString> uuid = row.text(QStringLiteral("uuid")); uuid && received.contains(*uuid))
            merge.apply(db, *uuid, values);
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
    if (group.kind == SyncBatch::Kind::deleteWhere) {
        QString sql = QStringLiteral("DELETE FROM ") + SqliteDatabase::quoteIdentifier(group.table)
            + QStringLiteral(" WHERE ") + group.sql;
        if (guarded)
            sql += QStringLiteral(" AND ") + takesPulledVersion();
        for (const QVariantList& args : group.rows) {
            if (guarded)
                rule.kept[group.table] += unsentRowsMatching(db, group.table, group.sql, args);
            db.execute(sql, args);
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
    const bool allKept = kept.size() == group.columns.size();
    const auto appendKept = [&](QVariantList& args, const QVariantList& row) {
        if (allKept) {
            args.append(row);
            return;
        }
        for (const qsizetype i : kept)
            args.append(row.at(i));
        // The update's stamp follows the columns.
        for (qsizetype i = group.columns.size(); i < row.size(); ++i)
            args.append(row.at(i));
    };

    if (group.kind == SyncBatch::Kind::updateBySync) {
        const QString sql = groupStatement(group, quoted, info.primaryKey, keyCarried, 1, guarded);
        const bool merges = guarded && info.columns.contains(QStringLiteral("uuid"))
            && !receivedVersions(db, rule, group.table).isEmpty();
        QStringList names;
        for (const qsizetype i : kept)
            names.append(group.columns.at(i));
        const ReceivedVersionMerge merge(group.table, names);
        QVariantList args;
        for (const QVariantList& row : group.rows) {
            args.clear();
            appendKept(args, row);
            if (guarded)
                rule.kept[group.table] +=
                    unsentRowsMatching(db, group.table, QStringLiteral("ABS(sync) = ?"), {args.constLast()});
            db.execute(sql, args);
            if (merges)
                mergeUpdateIntoReceivedVersions(db, group.table, merge, args, receivedVersions(db, rule, group.table));
        }
        return;
    }
    // Only an upsert that meets the row's key can leave it: a guarded one counts what it left.
    const bool countsLeft = guarded && group.kind == SyncBatch::Kind::upsert && !info.primaryKey.isEmpty()
        && keyCarried;
    // Rows of one statement are applied in their order, a later one meeting an earlier one's key
    // as it would in a statement of its own.
    const qsizetype perStatement = qBound<qsizetype>(1, kParameterLimit / kept.size(), kRowsPerStatement);
    const bool merges = countsLeft && info.primaryKey == QLatin1String("uuid");
    if (!group.packed.isEmpty()) {
        const qsizetype left = applyPacked(db, group, perStatement, kept, [&](qsizetype count) {
            return groupStatement(group, quoted, info.primaryKey, keyCarried, count, guarded);
        });
        if (countsLeft)
            rule.kept[group.table] += static_cast<int>(left);
        if (merges && left > 0)
            mergeIntoReceivedVersions(db, group, kept, rule);
        return;
    }
    QHash<qsizetype, QString> statements;
    QVariantList args;
    bool anyLeft = false;
    for (qsizetype first = 0; first < group.rows.size(); first += perStatement) {
        const qsizetype count = qMin(perStatement, group.rows.size() - first);
        auto sql = statements.find(count);
        if (sql == statements.end())
            sql = statements.insert(count, groupStatement(group, quoted, info.primaryKey, keyCarried, count, guarded));
        args.clear();
        args.reserve(count * kept.size());
        for (qsizetype i = first; i < first + count; ++i)
            appendKept(args, group.rows.at(i));
        db.execute(*sql, args);
        if (countsLeft) {
            const int left = static_cast<int>(count - db.changes());
            rule.kept[group.table] += left;
            anyLeft = anyLeft || left > 0;
        }
    }
    if (merges && anyLeft)
        mergeIntoReceivedVersions(db, group, kept, rule);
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
    ++m_size;
    const bool joinsLast = !m_groups.empty() && m_groups.back().kind == Kind::upsert && m_groups.back().table == table
        && m_groups.back().columns == columns && m_groups.back().rows.isEmpty();
    if (!joinsLast) {
        Group group;
        group.kind = Kind::upsert;
        group.table = table;
        group.columns = columns;
        m_groups.push_back(std::move(group));
    }
    PackedRows& rows = m_groups.back().packed;
    rows.startRow();
    return rows;
}

void SyncBatch::addRow(Kind kind, const QString& table, const SqlRow& row, const QVariantList& extra)
{
    QStringList columns;
    QVariantList values;
    columns.reserve(row.size());
    values.reserve(row.size() + extra.size());
    for (const auto& [column, value] : row) {
        columns.append(column);
        values.append(value);
    }
    values.append(extra);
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

void SyncBatch::updateBySync(const QString& table, const SqlRow& row, qint64 absSync)
{
    addRow(Kind::updateBySync, table, row, {absSync});
}

void SyncBatch::deleteByIdAndSync(const QString& table, qint64 absId, qint64 absSync)
{
    deleteWhere(table, QStringLiteral("ABS(id) = ? AND ABS(sync) = ?"), {absId, absSync});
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
    const auto [dropped, kept] = co_await connection->run([groups, keepUnsent](SqliteDatabase& db) {
        DroppedColumns unknown;
        KeptRows left;
        QHash<QString, TableInfo> tables;
        QHash<QString, QSet<QString>> received;
        const LocalRowsRule rule{keepUnsent, left, received};
        db.transaction([&] {
            for (const Group& group : *groups)
                applyGroup(db, group, tables, unknown, rule);
        });
        return std::pair{unknown, left};
    });
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        if (it.value() > 0)
            SyncLogger::logStep(QStringLiteral("PULL table ") + it.key() + QStringLiteral(" : ")
                                + QString::number(it.value())
                                + QStringLiteral(" ligne(s) locale(s) modifiée(s) conservée(s) en attente d'envoi."));
    for (auto it = dropped.cbegin(); it != dropped.cend(); ++it) {
        QStringList columns(it.value().cbegin(), it.value().cend());
        columns.sort();
        SyncLogger::logStep(QStringLiteral("Colonnes inconnues ignorées pour ") + it.key() + QStringLiteral(" : ")
                            + columns.join(QStringLiteral(", ")) + QLatin1Char('.'));
    }
}
