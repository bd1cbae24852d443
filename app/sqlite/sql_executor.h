#pragma once

#include "sqlite/async_mutex.h"
#include "sqlite/sql_row.h"
#include "sqlite/sql_worker.h"
#include "sqlite/sqlite_database.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <type_traits>

// Something statements run on: the open connection, or a transaction open on it. Every call
// runs on the database worker and answers on the event loop.
class SqlExecutor {
public:
    virtual ~SqlExecutor() = default;

    QCoro::Task<SqlRows> query(QString sql, QVariantList args = {});
    QCoro::Task<void> execute(QString sql, QVariantList args = {});
    // Answers the number of rows changed.
    QCoro::Task<int> executeChanges(QString sql, QVariantList args = {});
    QCoro::Task<qint64> insert(QString table, SqlRow values, QString conflict = {});
    QCoro::Task<int> update(QString table, SqlRow values, QString where, QVariantList whereArgs = {});
    QCoro::Task<QStringList> columnsOf(QString table);

    // Runs job(SqliteDatabase&) on the worker in one piece: nothing else runs on the
    // connection meanwhile.
    template <typename F>
    auto run(F job) -> QCoro::Task<std::invoke_result_t<F, SqliteDatabase&>>
    {
        using R = std::invoke_result_t<F, SqliteDatabase&>;
        const SqlWorker::Work work;
        auto lease = co_await enter();
        auto db = m_db;
        auto bound = [db, job = std::move(job)]() mutable { return job(*db); };
        if constexpr (std::is_void_v<R>) {
            co_await SqlWorker::instance().run(std::move(bound));
        } else {
            R result = co_await SqlWorker::instance().run(std::move(bound));
            co_return result;
        }
    }

protected:
    explicit SqlExecutor(std::shared_ptr<SqliteDatabase> db) : m_db(std::move(db)) {}
    // The connection waits for a running transaction; a transaction goes straight in.
    virtual QCoro::Task<AsyncMutex::Lease> enter() = 0;

    std::shared_ptr<SqliteDatabase> m_db;
};
