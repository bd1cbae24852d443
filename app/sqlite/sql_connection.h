#pragma once

#include "sqlite/sql_executor.h"
#include "sqlite/sql_transaction.h"

#include <functional>

// The open database file. Statements queue one after another; a transaction holds the
// connection for itself until it commits or rolls back.
class SqlConnection : public SqlExecutor {
public:
    using TransactionBody = std::function<QCoro::Task<void>(SqlTransaction&)>;

    explicit SqlConnection(std::shared_ptr<SqliteDatabase> db);

    QString path() const { return m_path; }

    // Everything the body writes lands together or not at all; the body's error is rethrown.
    QCoro::Task<void> transaction(TransactionBody body);
    QCoro::Task<void> close();
    bool isOpen() const { return m_open; }

protected:
    QCoro::Task<AsyncMutex::Lease> enter() override;

private:
    QString m_path;
    AsyncMutex m_gate;
    bool m_open = true;
};
