/*
 * Grants an empty lease at once; the surrounding transaction already holds the connection's.
 */
#include "sqlite/sql_transaction.h"

QCoro::Task<AsyncMutex::Lease> SqlTransaction::enter()
{
    co_return AsyncMutex::Lease();
}
