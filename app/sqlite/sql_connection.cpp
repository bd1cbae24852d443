/*
 * Queues work on one database behind m_gate: a statement takes the lease through enter(), while
 * transaction() and close() hold it across their worker jobs, so neither begins before earlier
 * lease holders are done.
 */
#include "sqlite/sql_connection.h"

#include "sqlite/sqlite_error.h"

SqlConnection::SqlConnection(std::shared_ptr<SqliteDatabase> db) : SqlExecutor(db), m_path(db->path())
{
}

QCoro::Task<AsyncMutex::Lease> SqlConnection::enter()
{
    auto result = co_await m_gate.lock();
    co_return result;
}

QCoro::Task<void> SqlConnection::transaction(TransactionBody body)
{
    const SqlWorker::Work work;
    auto lease = co_await m_gate.lock();
    auto db = m_db;
    auto& worker = SqlWorker::instance();
    co_await worker.run([db] { db->execute(QStringLiteral("BEGIN IMMEDIATE")); });
    // A coroutine cannot co_await inside a catch handler, so the error is kept here and the
    // rollback awaited afterwards, still under the lease.
    std::exception_ptr failure;
    try {
        SqlTransaction txn(db);
        co_await body(txn);
        co_await worker.run([db] { db->execute(QStringLiteral("COMMIT")); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await worker.run([db] { db->rollbackQuietly(); });
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> SqlConnection::close()
{
    // Closed from the moment it is asked: nobody may be handed it while the statements queued
    // before the close finish.
    m_open = false;
    const SqlWorker::Work work;
    auto lease = co_await m_gate.lock();
    auto db = m_db;
    co_await SqlWorker::instance().run([db] { db->close(); });
}
