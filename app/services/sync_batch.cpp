#include "services/sync_batch.h"

#include "database/sql_connection.h"
#include "database/sqlite_database.h"
#include "services/sync_logger.h"

#include <QStringList>

namespace {

void noteUnknownColumns(SqliteDatabase& db, const QString& table, const SqlRow& row,
                        QMap<QString, QSet<QString>>& dropped)
{
    const QStringList known = db.columnsOf(table);
    for (const QString& column : row.columns())
        if (!known.contains(column))
            dropped[table].insert(column);
}

} // namespace

void SyncBatch::insertRow(const QString& table, const SqlRow& row, const QString& conflict)
{
    m_operations.append([table, row, conflict](SqliteDatabase& db, DroppedColumns& dropped) {
        noteUnknownColumns(db, table, row, dropped);
        // A row made only of unknown columns would insert a row of defaults: leave it out.
        if (db.knownColumnsOnly(table, row).isEmpty())
            return;
        db.insert(table, row, conflict);
    });
}

void SyncBatch::insertOrReplace(const QString& table, const SqlRow& row)
{
    insertRow(table, row, QStringLiteral("REPLACE"));
}

void SyncBatch::insertOrIgnore(const QString& table, const SqlRow& row)
{
    insertRow(table, row, QStringLiteral("IGNORE"));
}

void SyncBatch::updateBySync(const QString& table, const SqlRow& row, qint64 absSync)
{
    m_operations.append([table, row, absSync](SqliteDatabase& db, DroppedColumns& dropped) {
        noteUnknownColumns(db, table, row, dropped);
        db.update(table, row, QStringLiteral("ABS(sync) = ?"), {absSync});
    });
}

void SyncBatch::deleteByIdAndSync(const QString& table, qint64 absId, qint64 absSync)
{
    execute(QStringLiteral("DELETE FROM ") + SqliteDatabase::quoteIdentifier(table)
                + QStringLiteral(" WHERE ABS(id) = ? AND ABS(sync) = ?"),
            {absId, absSync});
}

void SyncBatch::execute(const QString& sql, const QVariantList& args)
{
    m_operations.append([sql, args](SqliteDatabase& db, DroppedColumns&) { db.execute(sql, args); });
}

QCoro::Task<void> SyncBatch::commit(std::shared_ptr<SqlConnection> connection)
{
    if (m_operations.isEmpty())
        co_return;
    const QList<Operation> operations = m_operations;
    const DroppedColumns dropped = co_await connection->run([operations](SqliteDatabase& db) {
        DroppedColumns unknown;
        db.transaction([&] {
            for (const Operation& operation : operations)
                operation(db, unknown);
        });
        return unknown;
    });
    m_operations.clear();
    for (auto it = dropped.cbegin(); it != dropped.cend(); ++it) {
        QStringList columns(it.value().cbegin(), it.value().cend());
        columns.sort();
        SyncLogger::logStep(QStringLiteral("Colonnes inconnues ignorées pour ") + it.key() + QStringLiteral(" : ")
                            + columns.join(QStringLiteral(", ")) + QLatin1Char('.'));
    }
}
