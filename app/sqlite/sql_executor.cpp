/*
 * Wraps SqliteDatabase calls in jobs for run(), which waits for a lease from enter(), executes the
 * job on the worker and hands back its result; the arguments are captured by value, so a job does
 * not depend on the caller's objects.
 */
#include "sqlite/sql_executor.h"

// Lambdas are named before they are awaited: GCC 12 destroys a capturing lambda temporary of a
// co_await expression twice.

QCoro::Task<SqlRows> SqlExecutor::query(QString sql, QVariantList args)
{
    auto job = [sql, args](SqliteDatabase& db) { return db.query(sql, args); };
    SqlRows rows = co_await run(std::move(job));
    co_return rows;
}

QCoro::Task<void> SqlExecutor::execute(QString sql, QVariantList args)
{
    auto job = [sql, args](SqliteDatabase& db) { db.execute(sql, args); };
    co_await run(std::move(job));
}

QCoro::Task<int> SqlExecutor::executeChanges(QString sql, QVariantList args)
{
    // Both calls sit in one job because the change count belongs to the connection: as two jobs,
    // another statement could run between them and its count would be returned.
    auto job = [sql, args](SqliteDatabase& db) {
        db.execute(sql, args);
        return db.changes();
    };
    const int changed = co_await run(std::move(job));
    co_return changed;
}

QCoro::Task<qint64> SqlExecutor::insert(QString table, SqlRow values, QString conflict)
{
    auto job = [table, values, conflict](SqliteDatabase& db) { return db.insert(table, values, conflict); };
    const qint64 rowId = co_await run(std::move(job));
    co_return rowId;
}

QCoro::Task<int> SqlExecutor::update(QString table, SqlRow values, QString where, QVariantList whereArgs)
{
    auto job = [table, values, where, whereArgs](SqliteDatabase& db) {
        return db.update(table, values, where, whereArgs);
    };
    const int changed = co_await run(std::move(job));
    co_return changed;
}

QCoro::Task<QStringList> SqlExecutor::columnsOf(QString table)
{
    auto job = [table](SqliteDatabase& db) { return db.columnsOf(table); };
    QStringList columns = co_await run(std::move(job));
    co_return columns;
}
