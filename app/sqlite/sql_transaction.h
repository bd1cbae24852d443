#pragma once

#include "sqlite/sql_executor.h"

// A transaction open on the connection; statements run on it go in at once, while those run
// on the connection wait until it ends.
class SqlTransaction : public SqlExecutor {
public:
    explicit SqlTransaction(std::shared_ptr<SqliteDatabase> db) : SqlExecutor(std::move(db)) {}

protected:
    QCoro::Task<AsyncMutex::Lease> enter() override;
};
